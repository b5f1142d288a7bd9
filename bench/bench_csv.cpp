// The data file on a real-time run's worth of records (500,000) with three value
// series: writing it, and reading it back into a data set.
//
// Besides the benchmarks, two modes for bench/csv_vs_pandas.sh:
//   bench_csv --make-file=PATH [--records=N]   writes the file and exits
//   bench_csv --read-once=PATH                 reads it once; prints seconds, file size
//                                              and the peak memory the read added

#include "app/daydate.h"
#include "data/all_data.h"
#include "files/data_file.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Generates a 500,000-record, three-series set once and times four things: turning it into file
// bytes, saving it to disk, parsing bytes already in memory, and reading the saved file end to
// end. BenchSet and BenchBytes cache their results in function-local statics, so generating and
// serializing stay out of the timed loops that do not measure them. main first points user
// settings at a temporary directory. It then runs one of the two script modes if asked, or the
// registered benchmarks otherwise.
constexpr int kRecords = 500000;

// Temperature, humidity and dew point every 10 seconds, with two decimals.
std::shared_ptr<Class_AllData> MakeSet(int records)
{
    auto set = std::make_shared<Class_AllData>();
    set->DataFormType(1);
    set->HardStatus.HARDSTAT_RECOGNITION_NAME = QStringLiteral("BNCH");
    set->HardStatus.HARDSTAT_REC_INTERVAL_VAL = 10;
    set->HardStatus.HARDSTAT_REC_INTERVAL_UNIT = 0;
    auto t = std::make_shared<Class_OneData>(11);
    auto h = std::make_shared<Class_OneData>(13);
    auto d = std::make_shared<Class_OneData>(14);
    const double start = DateSerial(2024, 5, 1, 9, 0, 0);
    // A linear congruential generator with a fixed seed, so every run and every --make-file writes
    // identical values.
    unsigned noise = 12345;
    for (int i = 0; i < records; ++i) {
        noise = noise * 1103515245u + 12345u;
        // Takes the bits from 16 up, modulo 2000, so r is 0 to 1999. For r = 1234, temperature is
        // 15 + 12.34 = 27.34 and humidity is 40 + (1234 % 997 = 237)/50 = 44.74.
        const int r = static_cast<int>((noise >> 16) % 2000);
        // Ten seconds per record, matching the interval value of 10 set above.
        set->RecDate->AddOneData(start + i * 10 * kSecondDays);
        set->DataType->AddOneData(i == 0 ? 1 : 0);
        t->AddOneData(15 + r / 100.0);
        h->AddOneData(40 + (r % 997) / 50.0);
        d->AddOneData(2 + (r % 313) / 40.0);
    }
    set->DataValueAdd(t);
    set->DataValueAdd(h);
    set->DataValueAdd(d);
    return set;
}

const std::shared_ptr<Class_AllData> &BenchSet()
{
    static const auto set = MakeSet(kRecords);
    return set;
}

const QByteArray &BenchBytes()
{
    // Serialized once from the cached set, so BM_ParseDataFile times only parsing.
    static const QByteArray bytes = WriteDataFileBytes(*BenchSet());
    return bytes;
}

void BM_WriteBytes(benchmark::State &state)
{
    const auto &set = BenchSet();
    for (auto _ : state) {
        const QByteArray bytes = WriteDataFileBytes(*set);
        benchmark::DoNotOptimize(bytes.size());
    }
    // Reports throughput in records per second.
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_WriteBytes)->Unit(benchmark::kMillisecond);

void BM_SaveDataFile(benchmark::State &state)
{
    const auto &set = BenchSet();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.csv"));
    for (auto _ : state) {
        if (!SaveDataFile(path, *set))
            state.SkipWithError("save failed");
    }
    // Uses the size of the last file written; each iteration writes the same set, so every file
    // has that size.
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}
BENCHMARK(BM_SaveDataFile)->Unit(benchmark::kMillisecond);

void BM_ParseDataFile(benchmark::State &state)
{
    const QByteArray &bytes = BenchBytes();
    for (auto _ : state) {
        const auto set = ParseDataFile(bytes, QStringLiteral("bench.csv"));
        // Comparing the record count makes a read that stops short count as a failure, not as a
        // faster run.
        if (!set || set->size() != kRecords)
            state.SkipWithError("read failed");
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ParseDataFile)->Unit(benchmark::kMillisecond);

void BM_ReadDataFile(benchmark::State &state)
{
    QTemporaryDir dir;
    // The file is saved once before the loop, so the loop times only opening and reading it. The
    // temporary directory is removed when the function returns.
    const QString path = dir.filePath(QStringLiteral("bench.csv"));
    if (!SaveDataFile(path, *BenchSet())) {
        state.SkipWithError("save failed");
        return;
    }
    for (auto _ : state) {
        const auto set = ReadDataFile(path);
        if (!set || set->size() != kRecords)
            state.SkipWithError("read failed");
    }
}
BENCHMARK(BM_ReadDataFile)->Unit(benchmark::kMillisecond);

// Resident memory now and at its peak, in kB (from /proc/self/status).
long StatusKb(const char *field)
{
    // Linux only; without the file the result is -1.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray &line : lines)
        if (line.startsWith(field))
            return line.mid(static_cast<qsizetype>(std::strlen(field))).trimmed().split(' ').value(0).toLong();
    return -1;
}

int ReadOnce(const QString &path)
{
    // Peak counters start from here: clear_refs 5 resets VmHWM to the present size.
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    // If clear_refs cannot be opened, VmHWM keeps the process's earlier peak and the added figure
    // can come out larger.
    if (reset.open(QIODevice::WriteOnly))
        reset.write("5");
    reset.close();
    // The resident size before the read is both the baseline printed and the base the peak is
    // measured from.
    const long before = StatusKb("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    DataFileError error = DataFileError::None;
    const auto set = ReadDataFile(path, &error);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Sampled right after the read, so peak minus before is the most the read pushed resident
    // memory above the baseline.
    const long peak = StatusKb("VmHWM:");
    if (!set) {
        std::fprintf(stderr, "read failed (%d)\n", static_cast<int>(error));
        return 1;
    }
    // One "key value" pair per line, so the script can take each field by its name.
    std::printf("records %d\nseconds %.4f\nfile_bytes %lld\npeak_added_kb %ld\nbaseline_kb %ld\n", set->size(), seconds,
                static_cast<long long>(QFileInfo(path).size()), peak - before, before);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The kinds read saved scalings: keep the benchmark away from the user's settings.
    QTemporaryDir settings;
    // Redirects native-format user settings to the temporary directory for the whole process,
    // before any set is built.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    int records = kRecords;
    // --records is read in a pass of its own, so it works before or after --make-file. std::stoi
    // throws on a value that is not a number.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--records=", 0) == 0)
            records = std::stoi(arg.substr(10));
    }
    // The first mode argument found decides. The benchmarks run only when neither mode is given.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--make-file=", 0) == 0)
            return SaveDataFile(QString::fromStdString(arg.substr(12)), *MakeSet(records)) ? 0 : 1;
        if (arg.rfind("--read-once=", 0) == 0)
            return ReadOnce(QString::fromStdString(arg.substr(12)));
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
