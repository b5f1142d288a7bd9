#include "ctl_report.h"

#include "app/user_interface.h"
#include "data/all_data.h"
#include "printing/comparison_report.h"
#include "printing/graph_print_strips.h"
#include "views/control_compare_graph.h"
#include "views/control_data_graph.h"
#include "views/ui_metrics.h"

#include <QApplication>

#include <algorithm>

namespace {

// The graph page's size when the data window opens at its smallest (twips).
constexpr double kGraphWidthTwips = 9600;
constexpr double kGraphHeightTwips = 7200;

} // namespace

QCoreApplication *MakeOffscreenWidgetApp(int &argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    auto *app = new QApplication(argc, argv);
    InstallUiFontSubstitutes();
    return app;
}

bool PrintSetToPdf(const QString &pdf, const std::shared_ptr<Class_AllData> &set, printing::PrintKind kind, bool info,
                   int from, int to, const printing::PrintCallbacks &callbacks, QString *reason, bool statistics)
{
    printing::PrintRequest request;
    request.kind = kind;
    request.printInfo = info;
    request.from = from;
    request.to = to;
    request.infoText = printing::BuildInfoText(*set, statistics ? printing::PrintKind::List : kind, from, to);

    // The graph is only drawn to be printed: nobody is asked anything.
    SilentUserInterface silent;
    std::unique_ptr<Control_DataGraph> control;
    if (kind == printing::PrintKind::Graph) {
        control = std::make_unique<Control_DataGraph>(silent);
        // A report shows every series, the dew point too, each strip as tall as two would be
        // in the smallest window.
        const int strips = std::max(2, set->DataValueCount());
        control->resize(TwipsX(control.get(), kGraphWidthTwips), TwipsY(control.get(), kGraphHeightTwips * strips / 2));
        control->SetData(set);
        control->DispChangeEnableFrag(true);
        for (int i = 1; i <= set->DataValueCount(); ++i)
            control->DataDispCheckValue(i, 1);
        control->show();
        // The graph's own posted layout and resize events, delivered here without running the
        // event loop (nothing else may run in the middle of a command step).
        QCoreApplication::sendPostedEvents(control.get());
        control->GraphLayout();
        request.graphStrips = GraphPrintStrips(*control);
    }
    return printing::PrintToPdfFile(pdf, *set, request, callbacks, reason);
}

bool WriteComparisonPdf(const QString &pdf, const std::vector<ComparisonInput> &inputs, const ComparisonOptions &options,
                        const ComparisonResult &result, QString *reason)
{
    const SeriesLimits &limits = options.limits;
    Control_CompareGraph graph;
    graph.SetLoggers(inputs, options.series, limits);
    // The comparison window's graph: about 1200 by 300 pixels a strip.
    graph.resize(1200, 300 * std::max(1, graph.StripCount()));
    graph.GraphLayout();
    if (result.ok())
        graph.ShowPeriod(result.from, result.to);
    return printing::PrintComparisonReportToPdf(pdf, inputs, result, limits, CompareGraphPrintStrips(graph), reason);
}
