// vn480ctl print: prints a data file to a PDF file with the print dialog's page layout,
// for reports made in batches. The list printout (information block and statistics, then
// the ruled record table) by default; --graph prints the graph control's strips, drawn
// offscreen at the size of a new data window's graph page.

#include "ctl_command.h"

#include "app/lang.h"
#include "data/all_data.h"
#include "files/data_file.h"
#include "printing/graph_print_images.h"
#include "printing/print_layout.h"
#include "views/control_data_graph.h"
#include "views/ui_metrics.h"

#include <QApplication>
#include <QTextStream>

namespace {

constexpr const char *kUsage =
    "print FILE.csv --pdf OUT.pdf [--list [--from N] [--to M] | --graph] [--no-info]";

// The graph page's size when the data window opens at its smallest (twips).
constexpr double kGraphWidthTwips = 9600;
constexpr double kGraphHeightTwips = 7200;

int Usage()
{
    QTextStream(stderr) << "usage: vn480ctl " << kUsage << "\n";
    return 2;
}

// Takes "--name VALUE" out of args; false when the name is there without a value.
bool TakeOption(QStringList &args, const QString &name, QString *value)
{
    const qsizetype at = args.indexOf(name);
    if (at < 0)
        return true;
    if (at + 1 >= args.size() || args[at + 1].startsWith(QStringLiteral("--")))
        return false;
    *value = args[at + 1];
    args.remove(at, 2);
    return true;
}

bool TakeNumber(QStringList &args, const QString &name, int *value, bool *given)
{
    QString text;
    if (!TakeOption(args, name, &text))
        return false;
    if (text.isNull())
        return true;
    bool ok = false;
    *value = text.toInt(&ok);
    *given = true;
    return ok;
}

int RunPrint(const QStringList &arguments)
{
    QStringList args = arguments;
    QString pdf;
    int from = 1;
    int to = 0;
    bool fromGiven = false;
    bool toGiven = false;
    if (!TakeOption(args, QStringLiteral("--pdf"), &pdf) || !TakeNumber(args, QStringLiteral("--from"), &from, &fromGiven) ||
        !TakeNumber(args, QStringLiteral("--to"), &to, &toGiven))
        return Usage();
    const bool list = args.removeAll(QStringLiteral("--list")) > 0;
    const bool graph = args.removeAll(QStringLiteral("--graph")) > 0;
    const bool noInfo = args.removeAll(QStringLiteral("--no-info")) > 0;
    if (args.size() != 1 || args[0].startsWith(QStringLiteral("--")) || pdf.isEmpty() || (list && graph) ||
        (graph && (fromGiven || toGiven)))
        return Usage();

    DataFileError error = DataFileError::None;
    const std::shared_ptr<Class_AllData> set = ReadDataFile(args[0], &error);
    if (!set) {
        QTextStream(stderr) << Lang().LANG_0057() << ": " << args[0] << "\n";
        return 1;
    }
    if (!toGiven)
        to = set->size();
    if (!graph && (from < 1 || to > set->size() || from > to)) {
        QTextStream(stderr) << "vn480ctl print: the range must lie within 1.." << set->size()
                            << " with --from not after --to\n";
        return 2;
    }

    printing::PrintRequest request;
    request.kind = graph ? printing::PrintKind::Graph : printing::PrintKind::List;
    request.printInfo = !noInfo;
    request.from = from;
    request.to = to;
    request.infoText = printing::BuildInfoText(*set, request.kind, from, to);

    std::unique_ptr<Control_DataGraph> control;
    if (graph) {
        control = std::make_unique<Control_DataGraph>();
        control->resize(TwipsX(control.get(), kGraphWidthTwips), TwipsY(control.get(), kGraphHeightTwips));
        control->SetData(set);
        control->show();
        QCoreApplication::processEvents();
        control->GraphLayout();
        request.graphImages = GraphPrintImages(*control);
    }

    if (!printing::PrintToPdfFile(pdf, *set, request)) {
        QTextStream(stderr) << Lang().LANG_PrintFailed() << ": " << pdf << "\n";
        return 1;
    }
    return 0;
}

QCoreApplication *MakePrintApp(int &argc, char **argv)
{
    // Drawn offscreen: the command never opens a window, with or without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    auto *app = new QApplication(argc, argv);
    InstallUiFontSubstitutes();
    return app;
}

} // namespace

VN480_CTL_APP_COMMAND(print, "print", kUsage, RunPrint, MakePrintApp);
