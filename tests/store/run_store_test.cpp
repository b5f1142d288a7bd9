// The run store against the real engines: SQLite in a temporary folder and PostgreSQL on the
// server scripts/test starts (skipped, saying so, without it).

#include "app/daydate.h"
#include "data/all_data.h"
#include "data/one_data.h"
#include "files/data_file.h"
#include "store/run_store.h"
#include "support/temp_pg_database.h"

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

namespace
{

// A run of `count` records every `interval` seconds from `start` (local time): temperature
// 20 + i/100 and humidity 50 + i/10, with humidity missing where `missing` says so.
std::shared_ptr<Class_AllData> MakeRun(const QString &name, const QDateTime &start, int count,
                                       int interval = 60, const std::function<bool(int)> &missing = {})
{
    auto set = std::make_shared<Class_AllData>();
    set->HardStatus.HARDSTAT_RECOGNITION_NAME = name;
    set->HardStatus.HARDSTAT_REC_INTERVAL_UNIT = StatusCode::SECOND;
    set->HardStatus.HARDSTAT_REC_INTERVAL_VAL = interval;
    auto temp = std::make_shared<Class_OneData>(DataKindCode::TempC);
    auto hum = std::make_shared<Class_OneData>(DataKindCode::Humidity);
    for (int i = 0; i < count; ++i) {
        set->RecDate->AddOneData(DayNumberFromDateTime(start.addSecs(qint64(i) * interval)));
        set->DataType->AddOneData(i == 0 ? 1 : 0);
        temp->AddOneData(20 + i / 100.0);
        hum->AddOneData(missing && missing(i) ? kMissingValue : 50 + i / 10.0);
    }
    set->DataValueAdd(temp);
    set->DataValueAdd(hum);
    return set;
}

QDateTime Local(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi));
}

class RunStoreTest : public ::testing::TestWithParam<const char *>
{
protected:
    void SetUp() override
    {
        if (QString::fromLatin1(GetParam()) == QLatin1String("sqlite")) {
            url_ = QStringLiteral("sqlite:") + dir_.filePath(QStringLiteral("vn480.sqlite"));
        } else {
            if (TestPostgresUrl().isEmpty())
                GTEST_SKIP() << kNoPostgresMessage;
            pg_ = std::make_unique<TempPgDatabase>();
            ASSERT_FALSE(pg_->Url().isEmpty()) << pg_->Error().toStdString();
            url_ = pg_->Url();
        }
        Reopen(store_);
    }

    void Reopen(RunStore &store)
    {
        QString why;
        const auto loc = ParseStoreUrl(url_, &why);
        ASSERT_TRUE(loc) << why.toStdString();
        ASSERT_TRUE(store.Open(*loc, &why)) << why.toStdString();
    }

    StoredRun Store(const Class_AllData &set, const QString &serial = QStringLiteral("ZEB0A001"))
    {
        QString why;
        const auto got = store_.Store(RunRecordFromSet(set, serial, QStringLiteral("/data/run.csv")), &why);
        EXPECT_TRUE(got) << why.toStdString();
        return got.value_or(StoredRun{});
    }

    // One number from the store through a connection of its own (what another desk sees).
    qint64 Count(const QString &sql)
    {
        const auto loc = ParseStoreUrl(url_, nullptr);
        qint64 n = -1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(
                loc->engine == StoreEngine::SQLite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"),
                QStringLiteral("count"));
            if (loc->engine == StoreEngine::SQLite) {
                db.setDatabaseName(loc->path);
            } else {
                db.setHostName(loc->host);
                db.setPort(loc->port);
                db.setUserName(loc->user);
                db.setDatabaseName(loc->database);
            }
            if (db.open()) {
                QSqlQuery q(db);
                if (q.exec(sql) && q.next())
                    n = q.value(0).toLongLong();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("count"));
        return n;
    }

    QTemporaryDir dir_;
    std::unique_ptr<TempPgDatabase> pg_;
    QString url_;
    RunStore store_;
};

TEST_P(RunStoreTest, ImportingTheSameRunTwiceAddsNothingTheSecondTime)
{
    const auto set = MakeRun(QStringLiteral("ROOM"), Local(2026, 3, 1, 10), 500);
    const StoredRun first = Store(*set);
    EXPECT_TRUE(first.newRun);
    EXPECT_EQ(first.readingsAdded, 1000);
    const StoredRun again = Store(*set);
    EXPECT_FALSE(again.newRun);
    EXPECT_EQ(again.runId, first.runId);
    EXPECT_EQ(again.readingsAdded, 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM runs")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM readings")), 1000);
    EXPECT_EQ(Count(QStringLiteral("SELECT max(version) FROM schema_version")), 1);
}

TEST_P(RunStoreTest, ALaterLongerDownloadOfTheSameRunAddsOnlyTheNewReadings)
{
    const StoredRun first = Store(*MakeRun(QStringLiteral("ROOM"), Local(2026, 3, 1, 10), 300));
    const StoredRun longer = Store(*MakeRun(QStringLiteral("ROOM"), Local(2026, 3, 1, 10), 420));
    EXPECT_FALSE(longer.newRun);
    EXPECT_EQ(longer.runId, first.runId);
    EXPECT_EQ(longer.readingsAdded, 240);
    EXPECT_EQ(Count(QStringLiteral("SELECT records FROM runs")), 420);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM readings")), 840);
    // Another logger's run with the same name and start is a run of its own.
    EXPECT_TRUE(Store(*MakeRun(QStringLiteral("ROOM"), Local(2026, 3, 1, 10), 10), QStringLiteral("ZEB0A002"))
                    .newRun);
}

TEST_P(RunStoreTest, MissingValuesAreNotStored)
{
    const auto set =
        MakeRun(QStringLiteral("ROOM"), Local(2026, 3, 1), 100, 60, [](int i) { return i % 4 == 0; });
    EXPECT_EQ(Store(*set).readingsAdded, 100 + 75);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM readings WHERE series = '湿度'")), 75);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM readings WHERE unit = '%RH'")), 75);
}

TEST_P(RunStoreTest, ATimeARunHoldsTwiceKeepsItsFirstValue)
{
    // The logger's clock was set back by a minute during the run: records 3 and 4 repeat 1 and 2.
    const auto set = MakeRun(QStringLiteral("ROOM"), Local(2026, 3, 1), 6);
    set->RecDate->ChangeBaseValue(3, set->RecDate->StoredValue(1));
    set->RecDate->ChangeBaseValue(4, set->RecDate->StoredValue(2));
    EXPECT_EQ(Store(*set).readingsAdded, 8);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM readings WHERE value = 20")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM readings WHERE value = 20.02")), 0);
}

TEST_P(RunStoreTest, ARunInterruptedHalfWayLeavesNothingOfItVisible)
{
    const StoredRun before = Store(*MakeRun(QStringLiteral("ROOM"), Local(2026, 3, 1), 1000));
    int batches = 0;
    store_.SetBatchHook([&](qint64) { return ++batches < 2; });
    QString why;
    // A new run and a longer download of the stored one, each broken off after its first batch.
    EXPECT_FALSE(store_.Store(
        RunRecordFromSet(*MakeRun(QStringLiteral("NEW"), Local(2026, 4, 1), 1000), {}, {}), &why));
    EXPECT_GE(batches, 2) << why.toStdString();
    batches = 0;
    EXPECT_FALSE(store_.Store(RunRecordFromSet(*MakeRun(QStringLiteral("ROOM"), Local(2026, 3, 1), 3000),
                                               QStringLiteral("ZEB0A001"), {}),
                              &why));
    store_.SetBatchHook({});
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM runs")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT records FROM runs")), 1000);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM readings")), 2000);
    // The store still works afterwards, and the run then goes in whole.
    const StoredRun after = Store(*MakeRun(QStringLiteral("ROOM"), Local(2026, 3, 1), 3000));
    EXPECT_EQ(after.runId, before.runId);
    EXPECT_EQ(after.readingsAdded, 4000);
}

TEST_P(RunStoreTest, AnExportSpanningTwoRunsReadsBackAsOneFileWithEqualValues)
{
    const auto a =
        MakeRun(QStringLiteral("ROOM"), Local(2026, 3, 1, 0), 1440, 60, [](int i) { return i == 1439; });
    const auto b = MakeRun(QStringLiteral("ROOM"), Local(2026, 3, 2, 6), 720);
    Store(*a);
    Store(*b);
    Store(*MakeRun(QStringLiteral("ROOM"), Local(2026, 3, 1, 12), 100),
          QStringLiteral("ZEB0A009")); // another logger
    StoreExportFilter filter;
    filter.serial = QStringLiteral("ZEB0A001");
    filter.from = Local(2026, 3, 1, 23);
    filter.to = Local(2026, 3, 2, 7);
    QString why;
    const auto got = store_.Export(filter, &why);
    ASSERT_TRUE(got) << why.toStdString();
    ASSERT_EQ(got->series.size(), 2u);
    EXPECT_EQ(got->series[0].series, QStringLiteral("温度"));
    EXPECT_EQ(got->series[1].unit, QStringLiteral("%RH"));
    ASSERT_EQ(got->times.size(), 60u + 61u);

    const QString path = dir_.filePath(QStringLiteral("export.csv"));
    ASSERT_TRUE(SaveDataFile(path, *SetFromReadings(*got), &why)) << why.toStdString();
    const auto back = ReadDataFile(path);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 121);
    ASSERT_EQ(back->DataValueCount(), 2);
    EXPECT_EQ(back->HardStatus.INFOMATION_RECOGNITION_NAME(), QStringLiteral("ROOM"));
    EXPECT_EQ(back->DataValue(1)->SUB_DATA_KIND().value_(), DataKindCode::TempC);
    // The records of both runs, with the values they were stored with; the humidity that was
    // missing at the end of the first run is missing again.
    for (int r = 1; r <= 121; ++r) {
        const bool inA = r <= 60;
        const int i = inA ? 1380 + r - 1 : r - 61;
        const Class_AllData &src = inA ? *a : *b;
        SCOPED_TRACE(r);
        EXPECT_EQ(back->RecDate->StoredValue(r), src.RecDate->StoredValue(i + 1));
        EXPECT_DOUBLE_EQ(back->DataValue(1)->ConvertedValue(r), src.DataValue(1)->ConvertedValue(i + 1));
        EXPECT_EQ(back->DataValue(2)->IsMissing(r), src.DataValue(2)->IsMissing(i + 1));
        if (!src.DataValue(2)->IsMissing(i + 1)) {
            EXPECT_DOUBLE_EQ(back->DataValue(2)->ConvertedValue(r), src.DataValue(2)->ConvertedValue(i + 1));
        }
    }
    EXPECT_TRUE(got->runStarts[60]);
    EXPECT_FALSE(got->runStarts[0]);
}

TEST_P(RunStoreTest, AnExportByNameThatMatchesTwoLoggersIsRefusedNamingThem)
{
    Store(*MakeRun(QStringLiteral("ROOM"), Local(2026, 3, 1), 10), QStringLiteral("ZEB0A001"));
    Store(*MakeRun(QStringLiteral("ROOM"), Local(2026, 3, 1), 10), QStringLiteral("ZEB0A002"));
    StoreExportFilter filter;
    filter.name = QStringLiteral("ROOM");
    filter.from = Local(2026, 2, 1);
    filter.to = Local(2026, 4, 1);
    QString why;
    EXPECT_FALSE(store_.Export(filter, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("ZEB0A001 ROOM")) &&
                why.contains(QStringLiteral("ZEB0A002 ROOM")))
        << why.toStdString();
}

TEST_P(RunStoreTest, TimesAreStoredAsAbsoluteTimes)
{
    const QDateTime start = Local(2026, 7, 1, 9, 30);
    Store(*MakeRun(QStringLiteral("ROOM"), start, 2));
    const qint64 epoch =
        Count(GetParam() == std::string("sqlite")
                  ? QStringLiteral("SELECT CAST(strftime('%s', first_time) AS integer) FROM runs")
                  : QStringLiteral("SELECT CAST(extract(epoch FROM first_time) AS bigint) FROM runs"));
    EXPECT_EQ(epoch, start.toSecsSinceEpoch());
}

TEST_P(RunStoreTest, AStoreOfANewerSchemaIsRefusedAndLeftAsItIs)
{
    Store(*MakeRun(QStringLiteral("ROOM"), Local(2026, 3, 1), 10));
    store_.Close();
    ASSERT_EQ(Count(QStringLiteral("SELECT count(*) FROM runs")), 1);
    // Written through a connection of its own, as a later program would.
    const auto loc = ParseStoreUrl(url_, nullptr);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(
            loc->engine == StoreEngine::SQLite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"), QStringLiteral("newer"));
        db.setDatabaseName(loc->engine == StoreEngine::SQLite ? loc->path : loc->database);
        db.setHostName(loc->host);
        db.setPort(loc->port);
        db.setUserName(loc->user);
        ASSERT_TRUE(db.open());
        ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("UPDATE schema_version SET version = 2")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("newer"));
    QString why;
    EXPECT_FALSE(store_.Open(*loc, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("schema version 2"))) << why.toStdString();
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM runs")), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, RunStoreTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto &info) { return std::string(info.param); });

TEST(StoreUrl, FormsAndTheirMistakes)
{
    struct Case {
        const char *url;
        bool ok;
        StoreEngine engine;
        const char *detail; // path / database, or a word of the error
    } cases[] = {
        {"sqlite:/srv/vn480.sqlite", true, StoreEngine::SQLite, "/srv/vn480.sqlite"},
        {"sqlite:relative/db.sqlite", true, StoreEngine::SQLite, "relative/db.sqlite"},
        {"postgresql://desk@db.example:5433/loggers", true, StoreEngine::PostgreSQL, "loggers"},
        {"postgresql://desk@db.example/loggers", true, StoreEngine::PostgreSQL, "loggers"},
        {"postgresql://desk:secret@db.example/loggers", false, StoreEngine::PostgreSQL, "PGPASSWORD"},
        {"postgresql://desk@db.example", false, StoreEngine::PostgreSQL, "USER@HOST"},
        {"sqlite:", false, StoreEngine::SQLite, "names no database file"},
        {"mysql://x@y/z", false, StoreEngine::SQLite, "not a store location"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        QString why;
        const auto loc = ParseStoreUrl(QString::fromUtf8(c.url), &why);
        ASSERT_EQ(loc.has_value(), c.ok) << why.toStdString();
        if (!c.ok) {
            EXPECT_TRUE(why.contains(QString::fromUtf8(c.detail))) << why.toStdString();
            continue;
        }
        EXPECT_EQ(loc->engine, c.engine);
        EXPECT_EQ(c.engine == StoreEngine::SQLite ? loc->path : loc->database, QString::fromUtf8(c.detail));
    }
    const auto pg = ParseStoreUrl(QStringLiteral("postgresql://desk@db.example:5433/loggers"), nullptr);
    EXPECT_EQ(pg->user, QStringLiteral("desk"));
    EXPECT_EQ(pg->host, QStringLiteral("db.example"));
    EXPECT_EQ(pg->port, 5433);
}

TEST(RunStoreOpen, AFileThatIsNotADatabaseIsRefusedAndLeftAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notes.sqlite"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QByteArray text = QByteArray("these are notes, not a database\n").repeated(100);
    f.write(text);
    f.close();
    RunStore store;
    QString why;
    StoreLocation loc;
    loc.path = path;
    EXPECT_FALSE(store.Open(loc, &why));
    EXPECT_FALSE(why.isEmpty());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), text);
}

} // namespace
