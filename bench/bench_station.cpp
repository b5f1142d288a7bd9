// The collection desk (vn480ctl watch --pdf) against full 60,000-point loggers at 115200 baud.
//
// BM_Station/N: N loggers plugged in before the watch starts; the time from the watch's start
// until every logger's PDF report is written. Counters: wire_ms, the line time of one logger's
// exchange (the bytes its emulator sent and received, 10 bits a byte), and ratio = time /
// wire_ms. One logger should take at most 1.10 x its wire time, two together at most 1.2 x the
// time of one (their ratios side by side), eight together at most 1.3 x. found_ms, saved_ms and
// report_ms show where the time goes; saved_ratio = saved_ms / wire_ms is the download with the
// others on the wire at the same time.
//
// BM_IdleStation/N: N bridges of loggers with nothing to collect; once each is reported, the
// watch's CPU time over 10 s of idling (cpu_percent of one core, from /proc).

#include "logger_emulator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <unistd.h>

namespace {

QString CtlPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/ctl/vn480ctl");
}

// `count` loggers at the line's pace with `points` recorded (serial numbers PREFIX001 …),
// announced in the current runtime folder; false when one does not start.
bool StartLoggers(std::vector<std::unique_ptr<LoggerEmulator>> &emulators, int count, const QString &prefix, int points,
                  bool downloaded)
{
    for (int i = 0; i < count; ++i) {
        EmulatorOptions options;
        options.throttle = true;
        options.serial = prefix + QStringLiteral("%1").arg(i + 1, 3, 10, QLatin1Char('0'));
        emulators.push_back(std::make_unique<LoggerEmulator>(options));
        RunProfile run;
        run.points = points;
        emulators.back()->State().Preload(run);
        emulators.back()->State().downloaded = downloaded;
        if (!emulators.back()->Start())
            return false;
    }
    return true;
}

// The watch sees the emulators' bridges and keeps its settings and recovery files apart.
void PrepareWatch(QProcess &watch, const QTemporaryDir &runtime, const QTemporaryDir &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    watch.setProcessEnvironment(env);
    watch.setStandardInputFile(QProcess::nullDevice());
}

void BM_Station(benchmark::State &st)
{
    const int loggers = static_cast<int>(st.range(0));
    if (!QFileInfo::exists(CtlPath())) {
        st.SkipWithError("vn480ctl is not built beside the benchmarks");
        return;
    }
    for (auto _ : st) {
        QTemporaryDir runtime, home, out;
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        std::vector<std::unique_ptr<LoggerEmulator>> emulators;
        if (!StartLoggers(emulators, loggers, QStringLiteral("ZEB0B"), 60000, false)) {
            st.SkipWithError("emulator did not start");
            return;
        }
        QProcess watch;
        PrepareWatch(watch, runtime, home);

        int reports = 0;
        QByteArray pending;
        QEventLoop loop;
        QElapsedTimer clock;
        double totalMs = 0, foundMs = 0, savedMs = 0;
        QObject::connect(&watch, &QProcess::readyReadStandardOutput, [&] {
            pending += watch.readAllStandardOutput();
            qsizetype nl;
            while ((nl = pending.indexOf('\n')) >= 0) {
                const QJsonObject e = QJsonDocument::fromJson(pending.left(nl)).object();
                pending.remove(0, nl + 1);
                const QString event = e.value("event").toString();
                if (event == QLatin1String("found") && foundMs == 0)
                    foundMs = clock.nsecsElapsed() / 1e6;
                if (event == QLatin1String("saved"))
                    savedMs = clock.nsecsElapsed() / 1e6;
                if (event == QLatin1String("report") && ++reports == loggers) {
                    totalMs = clock.nsecsElapsed() / 1e6;
                    loop.quit();
                }
                if (event == QLatin1String("failed"))
                    loop.quit();
            }
        });
        QObject::connect(&watch, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(600000, &loop, &QEventLoop::quit);
        clock.start();
        watch.start(CtlPath(), {QStringLiteral("watch"), QStringLiteral("--out"), out.path(), QStringLiteral("--pdf"),
                                QStringLiteral("--json")});
        loop.exec();
        watch.terminate();
        watch.waitForFinished(10000);
        if (reports != loggers) {
            st.SkipWithError("not every logger was collected and reported");
            return;
        }
        const LoggerEmulator &first = *emulators.front();
        const double wireMs = (first.BytesSent() + first.BytesReceived()) * 10.0 / 115200.0 * 1000.0;
        st.SetIterationTime(totalMs / 1000.0);
        st.counters["total_ms"] = totalMs;
        st.counters["wire_ms"] = wireMs;
        st.counters["ratio"] = wireMs > 0 ? totalMs / wireMs : 0;
        // Where the time goes: until the first logger's status was read, until the last file
        // was saved (and its memory marked), and the reports after that.
        st.counters["found_ms"] = foundMs;
        st.counters["saved_ms"] = savedMs;
        st.counters["report_ms"] = totalMs - savedMs;
        st.counters["saved_ratio"] = wireMs > 0 ? savedMs / wireMs : 0;
    }
}
BENCHMARK(BM_Station)->Arg(1)->Arg(2)->Arg(8)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// User and system time of a process so far, in clock ticks.
long long CpuTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // After the name: state is field 3, utime 14, stime 15 (1-based in proc(5)).
    if (fields.size() < 13)
        return -1;
    return fields[11].toLongLong() + fields[12].toLongLong();
}

void BM_IdleStation(benchmark::State &st)
{
    const int bridges = static_cast<int>(st.range(0));
    if (!QFileInfo::exists(CtlPath())) {
        st.SkipWithError("vn480ctl is not built beside the benchmarks");
        return;
    }
    for (auto _ : st) {
        QTemporaryDir runtime, home, out;
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        std::vector<std::unique_ptr<LoggerEmulator>> emulators;
        if (!StartLoggers(emulators, bridges, QStringLiteral("ZEB0I"), 100, true)) {
            st.SkipWithError("emulator did not start");
            return;
        }
        QProcess watch;
        PrepareWatch(watch, runtime, home);
        int reported = 0;
        QByteArray pending;
        QEventLoop loop;
        QObject::connect(&watch, &QProcess::readyReadStandardOutput, [&] {
            pending += watch.readAllStandardOutput();
            qsizetype nl;
            while ((nl = pending.indexOf('\n')) >= 0) {
                const QJsonObject e = QJsonDocument::fromJson(pending.left(nl)).object();
                pending.remove(0, nl + 1);
                if (e.value("event").toString() == QLatin1String("already downloaded") && ++reported == bridges)
                    loop.quit();
            }
        });
        QObject::connect(&watch, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        watch.start(CtlPath(), {QStringLiteral("watch"), QStringLiteral("--out"), out.path(), QStringLiteral("--json")});
        loop.exec();
        if (reported != bridges) {
            watch.terminate();
            watch.waitForFinished(20000);
            st.SkipWithError("not every logger was reported");
            return;
        }
        const long long before = CpuTicks(watch.processId());
        QElapsedTimer clock;
        clock.start();
        QEventLoop idle;
        QTimer::singleShot(10000, &idle, &QEventLoop::quit);
        idle.exec();
        const long long after = CpuTicks(watch.processId());
        const double seconds = clock.nsecsElapsed() / 1e9;
        watch.terminate();
        watch.waitForFinished(20000);
        const double cpuSeconds = (after - before) / static_cast<double>(sysconf(_SC_CLK_TCK));
        st.SetIterationTime(seconds);
        st.counters["cpu_percent"] = seconds > 0 ? cpuSeconds / seconds * 100.0 : 0;
    }
}
BENCHMARK(BM_IdleStation)->Arg(16)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
