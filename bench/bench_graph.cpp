// The graph control's redraw on large data sets, offscreen: three shown series in
// strips of 1200 x 250 pixels.

#include "app/daydate.h"
#include "app/user_interface.h"
#include "data/all_data.h"
#include "views/control_data_graph.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

// Builds one-a-second sets of three series and shows them in a Control_DataGraph sized so that
// each strip is 1200 × 250 pixels. It times a full redraw over every record, a redraw of a
// 1000-record window in the middle, and appending one record, which redraws through the set's
// DataAdded. MakeGraph checks the strip geometry and marks the benchmark as errored if the layout
// comes out differently. The shared Temp, Humi and Curr functions make appended records continue
// the same curves.
const double kStart = DateSerial(2024, 5, 1);
constexpr double kInterval = 1.0 / 86400; // one record a second

// A slow wave with a small fast ripple, so a strip shows both a trend and detail.
double Temp(int k) { return 21.0 + 4.0 * std::sin(k * 2e-4) + 0.3 * std::sin(k * 0.7); }
double Humi(int k) { return 55.0 - 12.0 * std::sin(k * 2e-4) + 1.5 * std::cos(k * 0.3); }
double Curr(int k) { return 40.0 + 30.0 * std::sin(k * 1e-3) + std::sin(k * 0.9); }

std::shared_ptr<Class_AllData> MakeData(int records)
{
    auto data = std::make_shared<Class_AllData>();
    data->DataFormType(DataFormTypeCode::RealTime);
    for (int kind : {DataKindCode::TempC, DataKindCode::Humidity, DataKindCode::CurrentMicroAmpere}) {
        auto s = std::make_shared<Class_OneData>(kind);
        s->MinimumDigit(-2);
        data->DataValueAdd(s);
    }
    for (int k = 0; k < records; ++k) {
        data->RecDate->AddOneData(kStart + k * kInterval);
        data->DataType->AddOneData(k == 0 ? 1 : 0);
        data->DataValue(1)->AddOneData(Temp(k));
        data->DataValue(2)->AddOneData(Humi(k));
        data->DataValue(3)->AddOneData(Curr(k));
    }
    return data;
}

// A control whose three strips are 1200 x 250 pixels.
std::unique_ptr<Control_DataGraph> MakeGraph(std::shared_ptr<Class_AllData> data, benchmark::State &state)
{
    // Only drawn and measured: nobody is asked anything.
    static SilentUserInterface silent;
    auto graph = std::make_unique<Control_DataGraph>(silent);
    // The twips margins are added to the control's size so that the picture area itself is 1200
    // wide and each of the three strips is 250 high.
    graph->resize(1200 + graph->TwipsX(570), graph->TwipsY(645) + 3 * 250);
    graph->SetData(std::move(data));
    graph->show();
    // Lets the show and resize take effect before the strips are laid out.
    QCoreApplication::processEvents();
    graph->GraphLayout();
    if (graph->ShownGraphCount() != 3 || graph->GraphPicture(1)->width() != 1200 || graph->GraphPicture(1)->height() != 250)
        state.SkipWithError("strips are not 1200 x 250");
    return graph;
}

void BM_RedrawFullRange(benchmark::State &state)
{
    auto graph = MakeGraph(MakeData(static_cast<int>(state.range(0))), state);
    for (auto _ : state)
        graph->AllGraphDraw();
    state.counters["records"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_RedrawFullRange)->Arg(500000)->Unit(benchmark::kMillisecond);

void BM_RedrawZoomed1000(benchmark::State &state)
{
    auto graph = MakeGraph(MakeData(500000), state);
    // From record 250,000 to 999 intervals later, which is 1000 records counting both ends.
    const double left = kStart + 250000 * kInterval;
    graph->GraphDateTimeSub->Set_DispDate(left, left + 999 * kInterval);
    for (auto _ : state)
        graph->AllGraphDraw();
}
BENCHMARK(BM_RedrawZoomed1000)->Unit(benchmark::kMillisecond);

// One record appended to the set (which raises DataAdded: caches, then all strips redrawn).
// The view either follows the newest ten minutes, as the real-time automatic scroll does,
// or stays on the whole range.
void AddOneAndRedraw(benchmark::State &state, bool follow)
{
    int records = static_cast<int>(state.range(0));
    auto data = MakeData(records);
    auto graph = MakeGraph(data, state);
    // A one-record set reused each iteration; ChangeBaseValue rewrites its only record, at index
    // 1, with the next date and values.
    auto added = MakeData(1);
    for (auto _ : state) {
        const double date = kStart + records * kInterval;
        added->RecDate->ChangeBaseValue(1, date);
        added->DataValue(1)->ChangeBaseValue(1, Temp(records));
        added->DataValue(2)->ChangeBaseValue(1, Humi(records));
        added->DataValue(3)->ChangeBaseValue(1, Curr(records));
        // Following shows the 600 s before the new record; otherwise the view runs from the first
        // record. It is set before DataAdd so that the redraw DataAdd triggers uses it.
        graph->GraphDateTimeSub->Set_DispDate(follow ? date - 600 * kInterval : kStart, date);
        data->DataAdd(*added);
        ++records;
    }
    // Every appended record should have added one cache entry, so after the loop the count equals
    // the record total.
    if (graph->Caches().size() != records)
        state.SkipWithError("records were not cached");
}

void BM_AddOneFollowing(benchmark::State &state) { AddOneAndRedraw(state, true); }
void BM_AddOneFullRange(benchmark::State &state) { AddOneAndRedraw(state, false); }
// Sizes of 10,000, 100,000 and 500,000 records show how the cost of one append grows with the set.
BENCHMARK(BM_AddOneFollowing)->Arg(10000)->Arg(100000)->Arg(500000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddOneFullRange)->Arg(10000)->Arg(100000)->Arg(500000)->Unit(benchmark::kMillisecond);

} // namespace
