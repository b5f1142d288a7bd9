// Real-time measurement's cost per reading: readings fed straight into the controller's
// DataAdd_, bound to an offscreen data window (graph following, list, information panel)
// with the journal on, at 10,000, 100,000 and 500,000 records; and the memory the whole
// process holds at 500,000 records beyond its empty start.

#include "app/daydate.h"
#include "app/user_interface.h"
#include "data/all_data.h"
#include "device/logger_session.h"
#include "device/real_time.h"
#include "files/real_time_journal.h"
#if __has_include("views/data_form.h") && __has_include("operations/real_time_window.h")
#define VN480_BENCH_DATA_FORM 1
#include "operations/real_time_window.h"
#include "views/data_form.h"
#else
#define VN480_BENCH_DATA_FORM 0
#endif

#include <QApplication>
#include <QMdiArea>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>

namespace {

const double kStart = DateSerial(2026, 5, 1);
constexpr double kStep = 2.0 / 86400; // one reading every 2 seconds

double Temp(int k) { return 21.0 + 4.0 * std::sin(k * 2e-4) + 0.3 * std::sin(k * 0.7); }
double Humi(int k) { return 55.0 - 12.0 * std::sin(k * 2e-4) + 1.5 * std::cos(k * 0.3); }
double Dew(int k) { return 11.0 + 2.0 * std::sin(k * 3e-4); }

void AddSeries(Class_AllData &set)
{
    for (int kind : {DataKindCode::TempC, DataKindCode::Humidity, DataKindCode::DewPointC}) {
        auto s = std::make_shared<Class_OneData>(kind);
        s->MinimumDigit(-2);
        set.DataValueAdd(s);
    }
}

std::shared_ptr<Class_AllData> Readings(int from, int count)
{
    auto set = std::make_shared<Class_AllData>();
    AddSeries(*set);
    for (int k = from; k < from + count; ++k) {
        set->RecDate->AddOneData(kStart + k * kStep);
        set->DataType->AddOneData(0);
        set->DataValue(1)->AddOneData(Temp(k));
        set->DataValue(2)->AddOneData(Humi(k));
        set->DataValue(3)->AddOneData(Dew(k));
    }
    return set;
}

long ResidentKiB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4;
}

// A controller whose window is a data window in an offscreen area, filled to `records`.
struct Run
{
    explicit Run(int records)
    {
        area.resize(1400, 1000);
        area.show();
        controller.RecordLimit = 10'000'000;
        controller.SetJournalFactory(&RealTimeJournal::Begin);
#if VN480_BENCH_DATA_FORM
        controller.SetWindowFactory([this](std::shared_ptr<Class_AllData> data) -> std::unique_ptr<IRealTimeWindow> {
            auto *form = new DataForm(silent);
            area.addSubWindow(form);
            form->AllDataSet(std::move(data));
            return std::make_unique<DataFormRealTimeWindow>(form, controller);
        });
#else
        // Without the data window in this tree: the controller and its journal alone.
        struct Bare : IRealTimeWindow {
            void ShowRealControls() override {}
            void HideRealControls() override {}
            bool AutoScroll() const override { return true; }
            void InfoUpdate() override {}
            void ApplyView(bool, double, double, const std::vector<std::pair<double, double>> &) override {}
            bool FileSaveCheck() override { return true; }
        };
        controller.SetWindowFactory([](std::shared_ptr<Class_AllData>) { return std::make_unique<Bare>(); });
#endif
        controller.RealStart(QStringLiteral("2秒"), false);
        controller.DataAdd_(Readings(0, 1));
        // The rest in chunks: the window follows a chunk as it does one reading, and no
        // temporary set of the whole size is ever held (it would stay in the heap's figure).
        constexpr int kChunk = 1000;
        for (int from = 1; from < records; from += kChunk)
            controller.Data()->DataAdd(*Readings(from, std::min(kChunk, records - from)));
        QCoreApplication::processEvents();
        next = records;
    }
    void AddOne()
    {
        controller.DataAdd_(Readings(next, 1));
        ++next;
    }
    // Nobody answers: the run is only measured.
    SilentUserInterface silent;
    LoggerSession session{silent};
    QMdiArea area;
    Class_RealTime controller{session};
    int next = 0;
};

QTemporaryDir *JournalFolder()
{
    static QTemporaryDir dir;
    static bool set = (qputenv("XDG_DATA_HOME", dir.path().toLocal8Bit()), true);
    (void)set;
    return &dir;
}

// First: the process is still at its empty start.
void BM_RealTimeMemory500k(benchmark::State &state)
{
    JournalFolder();
    // The program's empty start: its windows up once, so the style, the fonts and their glyph
    // caches are loaded, as they are before any measurement of the real program.
    {
        Run warmUp(10);
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    for (auto _ : state) {
        const long before = ResidentKiB();
        {
            // The last readings cross the 500,000th, as a run that reached it did.
            Run run(499995);
            for (int i = 0; i < 10; ++i)
                run.AddOne();
            QCoreApplication::processEvents();
            const double beyond = (ResidentKiB() - before) / 1024.0;
            state.counters["MiB_beyond_start"] = beyond;
            state.counters["MiB_at_start"] = before / 1024.0;
            // The set's own bytes: per record a stored double and an alarm-flag byte in each
            // of its columns (dates, markers and the value series).
            const Class_AllData &set = *run.controller.Data();
            const double setMiB = set.size() * (set.DataValueCount() + 2) * (sizeof(double) + 1) / 1048576.0;
            state.counters["MiB_set"] = setMiB;
            state.counters["beyond_per_set"] = beyond / setMiB;
        }
    }
}
BENCHMARK(BM_RealTimeMemory500k)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_RealTimeAppend(benchmark::State &state)
{
    JournalFolder();
    Run run(static_cast<int>(state.range(0)));
    if (!run.controller.Window() || !run.controller.Journal())
        state.SkipWithError("no window or no journal");
    for (auto _ : state) {
        run.AddOne();
        // Pending paints are part of the cost of a reading.
        QCoreApplication::processEvents();
    }
    state.counters["records"] = run.controller.Data()->size();
    state.counters["data_window"] = VN480_BENCH_DATA_FORM;
}
BENCHMARK(BM_RealTimeAppend)->Arg(10000)->Arg(100000)->Arg(500000)->Unit(benchmark::kMillisecond)->Iterations(1000)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace
