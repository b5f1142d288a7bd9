// The statistics of a 500,000-record series: extremes, mean, mean kinetic temperature and
// the records beyond both limits, computed at once; and the per-reading cost of following a
// growing set (what the statistics tab adds to each real-time reading).

#include "app/daydate.h"
#include "data/all_data.h"
#include "data/series_statistics.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

constexpr int kRecords = 500000;

double Temp(int k) { return 21.0 + 4.0 * std::sin(k * 2e-4) + 0.3 * std::sin(k * 0.7); }

std::shared_ptr<Class_AllData> TemperatureSet(int records)
{
    auto set = std::make_shared<Class_AllData>();
    set->HardStatus.HARDSTAT_REC_INTERVAL_VAL = 2;
    set->HardStatus.HARDSTAT_REC_INTERVAL_UNIT = StatusCode::SECOND;
    set->DataValueAdd(std::make_shared<Class_OneData>(DataKindCode::TempC));
    const double start = DateSerial(2026, 5, 1);
    for (int k = 0; k < records; ++k) {
        set->RecDate->AddOneData(start + k * 2.0 / 86400);
        set->DataType->AddOneData(k == 0 ? 1 : 0);
        set->DataValue(1)->AddOneData(Temp(k));
    }
    return set;
}

void BM_Statistics500k(benchmark::State &state)
{
    const auto set = TemperatureSet(kRecords);
    const SeriesLimits limits{18.5, 24.0};
    for (auto _ : state) {
        const SeriesStatistics s = ComputeSeriesStatistics(*set, 1, limits);
        benchmark::DoNotOptimize(s.mkt);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_Statistics500k)->Unit(benchmark::kMillisecond);

void BM_StatisticsPerReading(benchmark::State &state)
{
    const auto source = TemperatureSet(kRecords);
    auto grown = TemperatureSet(0);
    DataSetStatistics follower;
    follower.Reset(*grown, {SeriesLimits{18.5, 24.0}});
    int k = 0;
    // One reading appended and taken in per iteration (the append is part of the figure;
    // BM_StatisticsAppendOnly gives it alone).
    for (auto _ : state) {
        if (k == kRecords) {
            grown = TemperatureSet(0);
            follower.Reset(*grown, {SeriesLimits{18.5, 24.0}});
            k = 0;
        }
        ++k;
        grown->RecDate->AddOneData(source->RecDate->StoredValue(k));
        grown->DataType->AddOneData(0);
        grown->DataValue(1)->AddOneData(source->DataValue(1)->StoredValue(k));
        follower.Update(*grown);
    }
}
BENCHMARK(BM_StatisticsPerReading)->Unit(benchmark::kNanosecond);

void BM_StatisticsAppendOnly(benchmark::State &state)
{
    const auto source = TemperatureSet(kRecords);
    auto grown = TemperatureSet(0);
    int k = 0;
    for (auto _ : state) {
        if (k == kRecords) {
            grown = TemperatureSet(0);
            k = 0;
        }
        ++k;
        grown->RecDate->AddOneData(source->RecDate->StoredValue(k));
        grown->DataType->AddOneData(0);
        grown->DataValue(1)->AddOneData(source->DataValue(1)->StoredValue(k));
    }
}
BENCHMARK(BM_StatisticsAppendOnly)->Unit(benchmark::kNanosecond);

} // namespace
