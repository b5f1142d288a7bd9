// Comparing loggers: 20 data files of 60,000 records each (one a minute, each logger started
// a few seconds after the last, every fifth at two minutes). The comparison itself, the whole
// `vn480ctl compare --json` run (process start and file reading included), and a full redraw
// of the comparison graph at 1200 pixels wide.

#include "app/daydate.h"
#include "data/all_data.h"
#include "data/data_kind.h"
#include "data/logger_comparison.h"
#include "files/data_file.h"
#include "views/control_compare_graph.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

// Builds twenty synthetic two-series loggers once and times three consumers of them: the
// comparison routine called directly, the command-line tool run as a child process over the same
// sets saved as files, and a full redraw of the comparison graph. Loggers() keeps the sets in a
// function-local static, so every benchmark shares them and building them stays outside the timed
// loops. The tool benchmark writes its files once into a temporary directory that lives until the
// process exits. All three use limits of 2 and 8 and a 30-minute settle time, so they compare the
// same case.
constexpr int kLoggers = 20;
constexpr int kRecords = 60000;
const double kStart = DateSerial(2024, 5, 1);

std::shared_ptr<Class_AllData> MakeLogger(int logger)
{
    auto data = std::make_shared<Class_AllData>();
    // Every fifth logger (indices 4, 9, 14, 19) records every 120 s and the rest every 60 s; for
    // logger 4, 4 % 5 == 4 gives 120.
    const int interval = logger % 5 == 4 ? 120 : 60;
    data->HardStatus.HARDSTAT_REC_INTERVAL_VAL = interval;
    data->HardStatus.HARDSTAT_REC_INTERVAL_UNIT = StatusCode::SECOND;
    data->HardStatus.HARDSTAT_RECOGNITION_NAME = QStringLiteral("L%1").arg(logger + 1);
    auto t = std::make_shared<Class_OneData>(DataKindCode::TempC);
    auto h = std::make_shared<Class_OneData>(DataKindCode::Humidity);
    data->DataValueAdd(t);
    data->DataValueAdd(h);
    // Dates are in days, so each logger starts 7 s after the one before it; logger 3 begins
    // 21/86400 day after kStart.
    const double start = kStart + logger * 7.0 / 86400;
    for (int k = 0; k < kRecords; ++k) {
        data->RecDate->AddOneData(start + k * interval / 86400.0);
        // Only the first record carries DataType 1, so each logger holds a single run.
        data->DataType->AddOneData(k == 0 ? 1 : 0);
        // Rounded to one decimal. The offset of 0.1 degree per logger and the phase shift keep the
        // curves apart; for logger 0 at k = 0 the value is 5 + 0 + 3·sin(0) = 5.0.
        t->AddOneData(std::round((5 + logger * 0.1 + 3 * std::sin(k * 1e-3 + logger)) * 10) / 10);
        h->AddOneData(std::round((50 + 10 * std::sin(k * 7e-4 + logger)) * 10) / 10);
    }
    return data;
}

const std::vector<ComparisonInput> &Loggers()
{
    // The lambda runs on the first call only, and the language makes that initialization
    // thread-safe.
    static const std::vector<ComparisonInput> loggers = [] {
        std::vector<ComparisonInput> v;
        for (int l = 0; l < kLoggers; ++l)
            v.push_back({MakeLogger(l), QStringLiteral("l%1.csv").arg(l + 1), QStringLiteral("L%1").arg(l + 1)});
        return v;
    }();
    return loggers;
}

void BM_CompareCore(benchmark::State &state)
{
    const auto &loggers = Loggers();
    ComparisonOptions options;
    options.limits = {2.0, 8.0};
    // 1800 s matches the tool's --settle=30m, and the limits match --low=2 --high=8, so the direct
    // call and the tool do the same work.
    options.settleSeconds = 1800;
    for (auto _ : state) {
        const ComparisonResult r = CompareLoggers(loggers, options);
        if (!r.ok())
            state.SkipWithError("no comparison");
        // Keeps the compiler from discarding a call whose result would otherwise go unused.
        benchmark::DoNotOptimize(r.spreadMax);
    }
}
BENCHMARK(BM_CompareCore)->Unit(benchmark::kMillisecond);

void BM_CompareToolJson(benchmark::State &state)
{
    // Found relative to the benchmark executable's own directory; when it is absent the benchmark
    // is skipped, not failed.
    const QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/ctl/vn480ctl");
    if (!QFileInfo::exists(tool)) {
        state.SkipWithError("vn480ctl is not built beside the benchmarks");
        return;
    }
    // Static, so the files are written on the first call only and stay on disk while the benchmark
    // runs again.
    static QTemporaryDir dir;
    static QStringList files;
    if (files.isEmpty()) {
        for (const ComparisonInput &in : Loggers()) {
            const QString path = dir.filePath(in.file);
            QString reason;
            if (!SaveDataFile(path, *in.data, &reason)) {
                state.SkipWithError("the files could not be written");
                return;
            }
            files << path;
        }
    }
    for (auto _ : state) {
        QProcess p;
        p.start(tool, QStringList{QStringLiteral("compare"), QStringLiteral("--json"), QStringLiteral("--low=2"),
                                  QStringLiteral("--high=8"), QStringLiteral("--settle=30m")} + files);
        // Waits at most 60 s. A timeout or a non-zero exit ends the benchmark with an error.
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            state.SkipWithError("vn480ctl compare failed");
            return;
        }
    }
}
// The work happens in a child process, so this process's CPU time would miss it and wall time is
// used instead. Five iterations bound the cost of starting the tool and reading twenty files each
// time.
BENCHMARK(BM_CompareToolJson)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_CompareGraphRedraw(benchmark::State &state)
{
    Control_CompareGraph graph;
    // Two strips of 300 pixels each.
    graph.resize(1200, 2 * 300);
    graph.SetLoggers(Loggers(), {ComparisonSeries::Temperature, {}}, {2.0, 8.0});
    graph.show();
    // Lets the show and resize take effect before the layout is computed.
    QCoreApplication::processEvents();
    graph.GraphLayout();
    if (graph.StripCount() != 2 || graph.CurveCount(0) != kLoggers)
        state.SkipWithError("not 2 strips of 20 curves");
    for (auto _ : state)
        graph.AllDraw();
}
BENCHMARK(BM_CompareGraphRedraw)->Unit(benchmark::kMillisecond);

} // namespace
