// Converting a full ring memory (60,000 records) of a temperature/humidity logger into a
// data set: temperature, humidity and dew point.

#include "conversion/hard_model.h"
#include "data/all_data.h"
#include "data/sensor_data.h"
#include "device/correction_value.h"

#include <QStandardPaths>

#include <benchmark/benchmark.h>

namespace {

Class_SensorData FullMemory()
{
    Class_SensorData raw;
    for (int i = 0; i < 60000; ++i) {
        raw.Data1->AddOneData(5000 + (i * 7) % 3000); // about 0 to 30 degC
        raw.Data2->AddOneData(400 + (i * 13) % 2500); // about 10 to 80 %RH
    }
    return raw;
}

void BM_ConvertFullMemory(benchmark::State &state)
{
    // The temperature unit is read from the settings store; keep the user's store untouched.
    QStandardPaths::setTestModeEnabled(true);
    const Class_SensorData th = FullMemory();
    const Class_SensorData acm;
    Class_CorrectionValue cv;
    cv.CV_TEMP().CV_Intercept = 0.3;
    cv.CV_HUMI().CV_Slope = 1.02;
    Class_HardModel model;
    model.Model(0);
    for (auto _ : state) {
        std::shared_ptr<Class_AllData> all = model.GetAllData(th, acm, 1, cv);
        benchmark::DoNotOptimize(all.get());
    }
    state.SetItemsProcessed(state.iterations() * 60000);
}
BENCHMARK(BM_ConvertFullMemory)->Unit(benchmark::kMillisecond);

} // namespace
