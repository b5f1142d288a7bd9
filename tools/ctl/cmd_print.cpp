// vn480ctl print: prints a data file to a PDF file with the print dialog's page layout,
// for reports made in batches. The list printout (information block and statistics, then
// the ruled record table) by default; --graph prints the graph control's strips, drawn
// offscreen at the size of a new data window's graph page.

#include "ctl_command.h"
#include "ctl_device.h"
#include "ctl_files.h"
#include "ctl_options.h"
#include "ctl_report.h"
#include "terminal_ui.h"

#include "app/lang.h"
#include "data/all_data.h"
#include "files/data_file.h"
#include "printing/print_layout.h"
#include "views/ui_metrics.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {

// True when the file starts as every PDF file does.
bool LooksLikePdf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(5) == "%PDF-";
}

bool SameFile(const QString &a, const QString &b)
{
    const QFileInfo x(a), y(b);
    if (x.exists() && y.exists())
        return x.canonicalFilePath() == y.canonicalFilePath();
    return x.absoluteFilePath() == y.absoluteFilePath();
}

int RunPrint(const QStringList &arguments)
{
    CtlArgs args;
    QString why;
    if (!args.Parse(arguments,
                    {{QStringLiteral("--pdf"), true}, {QStringLiteral("--list")}, {QStringLiteral("--graph")},
                     {QStringLiteral("--from"), true}, {QStringLiteral("--to"), true}, {QStringLiteral("--no-info")},
                     {QStringLiteral("--force")}, {QStringLiteral("--yes")}, {QStringLiteral("--no")}},
                    &why))
        return CtlUsageError("print", why);
    if (args.Positional().size() != 1)
        return CtlUsageError("print", args.Positional().isEmpty()
                                          ? QStringLiteral("no file given")
                                          : QStringLiteral("one file at a time (got %1)").arg(args.Positional().size()));
    std::optional<bool> answer;
    if (!ReadAnswerOptions(args, &answer, &why))
        return CtlUsageError("print", why);
    const QString given = args.Value(QStringLiteral("--pdf"));
    if (given.isEmpty())
        return CtlUsageError("print", QStringLiteral("--pdf needs the name of the PDF file to write"));
    const bool graph = args.Has(QStringLiteral("--graph"));
    if (graph && args.Has(QStringLiteral("--list")))
        return CtlUsageError("print", QStringLiteral("--list and --graph exclude each other"));
    const bool fromGiven = args.Has(QStringLiteral("--from"));
    const bool toGiven = args.Has(QStringLiteral("--to"));
    if (graph && (fromGiven || toGiven))
        return CtlUsageError("print", QStringLiteral("--from and --to belong to the list printout"));
    const auto fromNumber = CtlWholeNumber(args.Value(QStringLiteral("--from")), 1, 1000000000);
    const auto toNumber = CtlWholeNumber(args.Value(QStringLiteral("--to")), 1, 1000000000);
    if (fromGiven && !fromNumber)
        return CtlUsageError("print", QStringLiteral("--from takes a record number, not \"%1\"")
                                          .arg(args.Value(QStringLiteral("--from"))));
    if (toGiven && !toNumber)
        return CtlUsageError("print",
                             QStringLiteral("--to takes a record number, not \"%1\"").arg(args.Value(QStringLiteral("--to"))));
    const QString path = args.Positional().first();
    // As the print dialog names its PDF file: ".pdf" is appended when the name lacks it.
    const QString pdf = printing::WithPdfExtension(given);
    if (SameFile(given, path) || SameFile(pdf, path))
        return CtlUsageError("print", QStringLiteral("the PDF file would replace the data file %1").arg(path));
    QTextStream err(stderr);
    const QFileInfo target(pdf);
    if (target.isFile() && !args.Has(QStringLiteral("--force")) && !LooksLikePdf(pdf)) {
        err << Lang().LANG_PrintFailed() << "\n"
            << QDir::toNativeSeparators(pdf) << ": it exists and is not a PDF file; it was left as it is (--force "
            << "replaces it)\n";
        return 1;
    }

    // Read as the window opens it: the saved scaling of a current or voltage series is
    // applied only when the question is answered Yes.
    DataFileError error = DataFileError::None;
    qint64 line = 0;
    DataFileNotes notes;
    const std::shared_ptr<Class_AllData> set = OpenDataFileAsWindowDoes(path, answer, &error, &line, &notes);
    if (!set) {
        err << OpenFailureText(path, error, line) << "\n";
        return 1;
    }
    // Printed all the same, but whoever reads the paper should know what the file lacked.
    err << MissingRecordsLines(notes);
    const int from = fromGiven ? static_cast<int>(*fromNumber) : 1;
    const int to = toGiven ? static_cast<int>(*toNumber) : set->size();
    if (!graph && set->size() > 0 && (to > set->size() || from > to))
        return CtlUsageError("print", QStringLiteral("the records run from 1 to %1; --from %2 --to %3 is outside or reversed")
                                          .arg(set->size())
                                          .arg(from)
                                          .arg(to));

    // Progress on a terminal; Ctrl-C ends the run, and the unfinished file goes with it.
    InstallInterruptHandler();
    TerminalUserInterface ui(answer);
    printing::PrintCallbacks callbacks;
    callbacks.progress = [&ui](int percent) { ui.ShowProgress(percent, Lang().LANG_0073()); };
    callbacks.cancelled = [] { return Interrupted(); };
    ui.BeginProgress(0);
    QString reason;
    const bool printed = PrintSetToPdf(pdf, set, graph ? printing::PrintKind::Graph : printing::PrintKind::List,
                                       !args.Has(QStringLiteral("--no-info")), from, to, callbacks, &reason);
    ui.EndProgress();
    if (!printed && reason == printing::PrintCancelledReason()) {
        err << "interrupted; nothing was written\n";
        return InterruptedExitCode;
    }
    if (!printed) {
        err << Lang().LANG_PrintFailed() << "\n" << QDir::toNativeSeparators(pdf) << ": " << reason << "\n";
        return 1;
    }
    return 0;
}

} // namespace

VN480_CTL_APP_COMMAND(print, "print",
                      "print FILE.csv --pdf OUT.pdf [--list [--from N] [--to M] | --graph] [--no-info] [--force] "
                      "[--yes|--no]   print to PDF",
                      RunPrint,
                      "Prints a CSV data file to a PDF file (A4) with the print dialog's page layout.\n"
                      "\n"
                      "  --pdf OUT.pdf    the file to write (\".pdf\" is appended when the name lacks it); it\n"
                      "                   appears only when the printout is complete, never over the data file\n"
                      "  --force          replace an existing file that is not a PDF file\n"
                      "  --list           the ruled record list with the statistics (the default)\n"
                      "  --from N, --to M the records to list (default: all)\n"
                      "  --graph          the graph strips, drawn offscreen at a new data window's size\n"
                      "  --no-info        without the information block\n"
                      "  --yes, --no      answer the question whether to convert with the saved scaling (as\n"
                      "                   open does; without a terminal the answer is No)\n"
                      "\n"
                      "On a terminal the progress is shown; Ctrl-C ends the run and leaves no file.\n",
                      MakeOffscreenWidgetApp);
