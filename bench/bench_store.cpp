// The run store: 60,000 records of three series into SQLite and into PostgreSQL, and one
// logger's month (260,000 readings) exported as a data file from each.
//
// PostgreSQL: the benchmarks use the server named by VN480_BENCH_POSTGRESQL_URL (a database the
// user may create tables in; its store tables are dropped between runs) and are skipped
// without it.

#include "app/daydate.h"
#include "data/all_data.h"
#include "files/data_file.h"
#include "store/run_store.h"

#include <benchmark/benchmark.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>

namespace
{

// Temperature, humidity and dew point every `interval` seconds from 1 March 2026, two decimals.
std::shared_ptr<Class_AllData> MakeSet(int records, int interval)
{
    auto set = std::make_shared<Class_AllData>();
    set->HardStatus.HARDSTAT_RECOGNITION_NAME = QStringLiteral("BNCH");
    set->HardStatus.HARDSTAT_REC_INTERVAL_VAL = interval;
    set->HardStatus.HARDSTAT_REC_INTERVAL_UNIT = 0;
    auto t = std::make_shared<Class_OneData>(DataKindCode::TempC);
    auto h = std::make_shared<Class_OneData>(DataKindCode::Humidity);
    auto d = std::make_shared<Class_OneData>(DataKindCode::DewPointC);
    const double start = DateSerial(2026, 3, 1);
    for (int i = 0; i < records; ++i) {
        set->RecDate->AddOneData(start + i * interval * kRecordSecondDays);
        set->DataType->AddOneData(i == 0);
        t->AddOneData(20 + (i % 1000) / 100.0);
        h->AddOneData(40 + (i % 3000) / 100.0);
        d->AddOneData(5 + (i % 700) / 100.0);
    }
    set->DataValueAdd(t);
    set->DataValueAdd(h);
    set->DataValueAdd(d);
    return set;
}

QString PostgresUrl()
{
    return qEnvironmentVariable("VN480_BENCH_POSTGRESQL_URL");
}

void DropTables(const QString &url)
{
    const auto loc = ParseStoreUrl(url, nullptr);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench-drop"));
        db.setHostName(loc->host);
        db.setPort(loc->port);
        db.setUserName(loc->user);
        db.setDatabaseName(loc->database);
        if (db.open())
            QSqlQuery(db).exec(QStringLiteral("DROP TABLE IF EXISTS readings, runs, schema_version"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-drop"));
}

// A fresh, empty store of the engine: a new SQLite file, or the PostgreSQL tables dropped.
bool FreshStore(benchmark::State &state, bool postgres, QTemporaryDir &dir, RunStore &store)
{
    StoreLocation loc;
    if (postgres) {
        if (PostgresUrl().isEmpty()) {
            state.SkipWithError("VN480_BENCH_POSTGRESQL_URL is not set");
            return false;
        }
        DropTables(PostgresUrl());
        loc = *ParseStoreUrl(PostgresUrl(), nullptr);
    } else {
        static int n = 0;
        loc.path = dir.filePath(QStringLiteral("bench%1.sqlite").arg(++n));
    }
    QString why;
    if (!store.Open(loc, &why)) {
        state.SkipWithError(why.toUtf8().constData());
        return false;
    }
    return true;
}

// 60,000 records x 3 series, from the data set to committed rows.
void BM_StoreRun(benchmark::State &state, bool postgres)
{
    const auto set = MakeSet(60000, 10);
    QTemporaryDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        RunStore store;
        if (!FreshStore(state, postgres, dir, store))
            break;
        state.ResumeTiming();
        QString why;
        const auto stored = store.Store(
            RunRecordFromSet(*set, QStringLiteral("ZEB0B001"), QStringLiteral("bench.csv")), &why);
        if (!stored || stored->readingsAdded != 180000)
            state.SkipWithError(why.isEmpty() ? "not every reading was added" : why.toUtf8().constData());
    }
    state.counters["readings/s"] =
        benchmark::Counter(180000.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_StoreRun, sqlite, false)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_StoreRun, postgresql, true)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// One logger's month, 86,667 records every 30 s x 3 series (260,001 readings), out of the store
// and written as a data file.
void BM_ExportMonth(benchmark::State &state, bool postgres)
{
    QTemporaryDir dir;
    RunStore store;
    if (!FreshStore(state, postgres, dir, store))
        return;
    const auto set = MakeSet(86667, 30);
    QString why;
    if (!store.Store(RunRecordFromSet(*set, QStringLiteral("ZEB0B001"), QStringLiteral("bench.csv")), &why)) {
        state.SkipWithError(why.toUtf8().constData());
        return;
    }
    StoreExportFilter filter;
    filter.serial = QStringLiteral("ZEB0B001");
    filter.from = QDateTime(QDate(2026, 3, 1), QTime(0, 0));
    filter.to = QDateTime(QDate(2026, 3, 31), QTime(23, 59));
    const QString path = dir.filePath(QStringLiteral("month.csv"));
    std::size_t readings = 0;
    for (auto _ : state) {
        const auto got = store.Export(filter, &why);
        if (!got) {
            state.SkipWithError(why.toUtf8().constData());
            break;
        }
        readings = got->times.size() * got->series.size();
        if (!SaveDataFile(path, *SetFromReadings(*got), &why))
            state.SkipWithError(why.toUtf8().constData());
    }
    state.counters["readings"] = double(readings);
}
BENCHMARK_CAPTURE(BM_ExportMonth, sqlite, false)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_ExportMonth, postgresql, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace
