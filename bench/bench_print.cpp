// The print dialog and the list printout on large data sets, offscreen: opening the dialog
// on 500,000 records (the range lists must not format every record), and printing 1,000 and
// 10,000 records of the list to PDF (time should grow linearly with the records), and the
// graph printout of 500,000 records.

#include "app/daydate.h"
#include "app/user_interface.h"
#include "data/all_data.h"
#include "printing/graph_print_strips.h"
#include "printing/print_layout.h"
#include "printing/print_out_form.h"
#include "views/control_data_graph.h"
#include "views/ui_metrics.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

std::shared_ptr<Class_AllData> MakeData(int records)
{
    auto data = std::make_shared<Class_AllData>();
    data->DataFormType(DataFormTypeCode::Download);
    data->HardStatus.HARDSTAT_RECOGNITION_NAME = QStringLiteral("ROOM1");
    std::vector<std::shared_ptr<Class_OneData>> series;
    for (int kind : {DataKindCode::TempC, DataKindCode::Humidity, DataKindCode::DewPointC}) {
        auto s = std::make_shared<Class_OneData>(kind);
        s->MinimumDigit(-2);
        data->DataValueAdd(s);
        series.push_back(s);
    }
    const double start = DateSerial(2024, 5, 1);
    for (int k = 0; k < records; ++k) {
        data->RecDate->AddOneData(start + k * kSecondDays);
        data->DataType->AddOneData(k == 0 ? 1 : 0);
        series[0]->AddOneData(21.0 + 4.0 * std::sin(k * 2e-4));
        series[1]->AddOneData(55.0 - 12.0 * std::sin(k * 2e-4));
        series[2]->AddOneData(11.0 + std::sin(k * 1e-3));
    }
    return data;
}

void BM_OpenPrintDialog(benchmark::State &state)
{
    const auto data = MakeData(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        SilentUserInterface silent;
        PrintOutForm form(silent);
        form.Prepare(2, {}, data);
        form.show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(form.EstimatedPages());
        form.hide();
    }
}
BENCHMARK(BM_OpenPrintDialog)->Arg(500000)->Unit(benchmark::kMillisecond)->Iterations(5);

// Dropping the end list down on 500,000 records (the list shows around the 100th record).
void BM_OpenRangeList(benchmark::State &state)
{
    const auto data = MakeData(static_cast<int>(state.range(0)));
    SilentUserInterface silent;
    PrintOutForm form(silent);
    form.Prepare(2, {}, data);
    form.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        form.ListEndCombo()->showPopup();
        QCoreApplication::processEvents();
        form.ListEndCombo()->hidePopup();
    }
}
BENCHMARK(BM_OpenRangeList)->Arg(500000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PrintListToPdf(benchmark::State &state)
{
    const int records = static_cast<int>(state.range(0));
    const auto data = MakeData(records);
    QTemporaryDir dir;
    printing::PrintRequest request;
    request.from = 1;
    request.to = records;
    request.infoText = printing::BuildInfoText(*data, printing::PrintKind::List, 1, records);
    const QString path = dir.filePath(QStringLiteral("list.pdf"));
    for (auto _ : state) {
        if (!printing::PrintToPdfFile(path, *data, request))
            state.SkipWithError("printing failed");
    }
    state.SetItemsProcessed(state.iterations() * records);
}
BENCHMARK(BM_PrintListToPdf)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The graph printout of 500,000 records in three strips, drawn on the PDF writer's painter at
// its resolution (target: under 2 s and under 5 MB). The file size is reported as a counter.
void BM_PrintGraphToPdf(benchmark::State &state)
{
    const int records = static_cast<int>(state.range(0));
    auto data = MakeData(records);
    SilentUserInterface silent;
    Control_DataGraph graph(silent);
    graph.resize(1000, 900);
    graph.SetData(data);
    graph.show();
    graph.DataDispCheckValue(3, 1);
    QCoreApplication::processEvents();
    QTemporaryDir dir;
    printing::PrintRequest request;
    request.kind = printing::PrintKind::Graph;
    request.infoText = printing::BuildInfoText(*data, printing::PrintKind::Graph, 1, records);
    request.graphStrips = GraphPrintStrips(graph);
    const QString path = dir.filePath(QStringLiteral("graph.pdf"));
    for (auto _ : state) {
        if (!printing::PrintToPdfFile(path, *data, request))
            state.SkipWithError("printing failed");
    }
    state.counters["MB"] = QFileInfo(path).size() / 1e6;
}
BENCHMARK(BM_PrintGraphToPdf)->Arg(500000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallUiFontSubstitutes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
