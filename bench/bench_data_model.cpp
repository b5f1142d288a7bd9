// Building and reading a large data set: 500,000 records (the end of a real-time run)
// of temperature, humidity and dew point with their dates and run markers.

#include "data/all_data.h"

#include <benchmark/benchmark.h>


#include <cstdio>
#include <malloc.h>
#include <memory>
#include <unistd.h>

namespace {

// Measures the in-memory data set three ways: the resident memory each record costs, read from
// /proc/self/statm; appending plus reading; and reading alone. MakeSet attaches three empty
// series, and Fill appends the same number of entries to the dates, the run markers and each
// series. ReadAll sums every converted value through 1-based indices, so every element is touched.
// The memory benchmark is registered first so that it runs on a heap nothing else has used yet.
constexpr int Records = 500000;

std::unique_ptr<Class_AllData> MakeSet()
{
    auto set = std::make_unique<Class_AllData>();
    set->DataValueAdd(std::make_shared<Class_OneData>(DataKindCode::TempC));
    set->DataValueAdd(std::make_shared<Class_OneData>(DataKindCode::Humidity));
    set->DataValueAdd(std::make_shared<Class_OneData>(DataKindCode::DewPointC));
    return set;
}

void Fill(Class_AllData &set)
{
    // A date in the date series' day units; each record adds one second.
    const double start = 45000.0;
    auto &temp = *set.DataValue(1);
    auto &humi = *set.DataValue(2);
    auto &dew = *set.DataValue(3);
    for (int i = 0; i < Records; ++i) {
        set.RecDate->AddOneData(start + i / 86400.0);
        set.DataType->AddOneData(i == 0 ? 1 : 0);
        // Modulo patterns vary the values without a generator; at i = 1000, 1000 % 997 = 3 gives
        // 20.039.
        temp.AddOneData(20.0 + (i % 997) * 0.013);
        humi.AddOneData(40.0 + (i % 631) * 0.047);
        dew.AddOneData(5.0 + (i % 389) * 0.021);
    }
}

double ReadAll(const Class_AllData &set)
{
    double sum = 0;
    // Series and values are indexed from 1, up to and including the count.
    for (int s = 1; s <= set.DataValueCount(); ++s) {
        const auto &series = *set.DataValue(s);
        for (int i = 1; i <= series.size(); ++i)
            sum += series.ConvertedValue(i);
    }
    // Relies on the dates and run markers having the same length, which Fill keeps.
    for (int i = 1; i <= set.RecDate->size(); ++i)
        sum += set.RecDate->ConvertedValue(i) + set.DataType->ConvertedValue(i);
    return sum;
}

long ResidentPages()
{
    long size = 0;
    long resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        // statm gives total and resident size in pages. A failed read leaves resident at 0.
        if (std::fscanf(f, "%ld %ld", &size, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident;
}

// Runs first, on a fresh heap: how much resident memory each record costs.
void BM_DataSetMemoryPerRecord(benchmark::State &state)
{
    for (auto _ : state) {
        // After free memory is returned, building the set must take new pages, so the growth in
        // resident pages shows its cost.
        malloc_trim(0);
        const long before = ResidentPages();
        auto set = MakeSet();
        Fill(*set);
        const long after = ResidentPages();
        benchmark::DoNotOptimize(set->size());
        state.counters["bytes_per_record"] =
            static_cast<double>(after - before) * static_cast<double>(sysconf(_SC_PAGESIZE)) / Records;
    }
}
// One iteration, since a second one would reuse heap freed by the first and read lower.
BENCHMARK(BM_DataSetMemoryPerRecord)->Iterations(1)->Unit(benchmark::kMillisecond);

// Appending every record and reading every value once.
void BM_DataSetAppendAndRead(benchmark::State &state)
{
    for (auto _ : state) {
        auto set = MakeSet();
        Fill(*set);
        benchmark::DoNotOptimize(ReadAll(*set));
    }
    state.SetItemsProcessed(state.iterations() * Records);
}
BENCHMARK(BM_DataSetAppendAndRead)->Unit(benchmark::kMillisecond);

// Reading alone, on a set built once.
void BM_DataSetRead(benchmark::State &state)
{
    auto set = MakeSet();
    Fill(*set);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadAll(*set));
    state.SetItemsProcessed(state.iterations() * Records);
}
BENCHMARK(BM_DataSetRead)->Unit(benchmark::kMillisecond);

} // namespace
