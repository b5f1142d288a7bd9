// vn480ctl store: data files into SQLite and PostgreSQL and a period back out, as a user runs
// it; two desks importing the same runs into one PostgreSQL database at once.

#include "app/daydate.h"
#include "ctl_runner.h"
#include "data/all_data.h"
#include "data/one_data.h"
#include "files/data_file.h"
#include "store/run_store.h"
#include "support/temp_pg_database.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace
{

// A data file of `count` records every 10 s from `start` (local time); every fifth humidity
// cell is empty.
QString WriteRun(const QDir &dir, const QString &file, const QDateTime &start, int count, double offset = 0)
{
    // The logger name ROOM is what the export test later selects with --name, and the 10 s
    // interval matches the spacing of the dates written below.
    Class_AllData set;
    set.HardStatus.HARDSTAT_RECOGNITION_NAME = QStringLiteral("ROOM");
    set.HardStatus.HARDSTAT_REC_INTERVAL_UNIT = StatusCode::SECOND;
    set.HardStatus.HARDSTAT_REC_INTERVAL_VAL = 10;
    auto temp = std::make_shared<Class_OneData>(DataKindCode::TempC);
    auto hum = std::make_shared<Class_OneData>(DataKindCode::Humidity);
    for (int i = 0; i < count; ++i) {
        // Each record's date is the day number of start plus i * 10 seconds, with the product
        // taken in 64 bits.
        set.RecDate->AddOneData(DayNumberFromDateTime(start.addSecs(qint64(i) * 10)));
        // Only record 0 gets a true DataType entry; every later record gets false.
        set.DataType->AddOneData(i == 0);
        // Temperature rises by 0.01 per record and wraps every 1000 records, so i = 1234 gives
        // offset + 20 + 234 / 100 = offset + 22.34.
        temp->AddOneData(offset + 20 + (i % 1000) / 100.0);
        // Indices 4, 9, 14, … are empty; the others cycle from 40.0 to 69.9 every 300 records.
        hum->AddOneData(i % 5 == 4 ? kMissingValue : 40 + (i % 300) / 10.0);
    }
    set.DataValueAdd(temp);
    set.DataValueAdd(hum);
    const QString path = dir.filePath(file);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function returning void; the
    // path is returned even when saving failed.
    EXPECT_TRUE(SaveDataFile(path, set));
    return path;
}

qint64 Readings(int count)
{
    // The readings a run of `count` records should add: one temperature per record, plus the
    // humidity cells that are not empty. count / 5 of those are empty, so 600 records give 600 +
    // 600 - 120 = 1080.
    return count + count - count / 5;
}

// The sum of "N readings added" over a tool's output.
qint64 AddedIn(const QByteArray &out)
{
    qint64 sum = 0;
    // The pattern is static so it is compiled once; it matches each per-file line of the import
    // report and captures that line's count.
    static const QRegularExpression added(QStringLiteral(", (\\d+) readings added"));
    for (auto it = added.globalMatch(QString::fromUtf8(out)); it.hasNext();)
        sum += it.next().captured(1).toLongLong();
    return sum;
}

class CtlStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every test here runs the built tool as a separate process, so without the tool there is
        // nothing to test.
        if (!QFileInfo::exists(CtlTool()))
            GTEST_SKIP() << "vn480ctl is not built";
        dir_ = QDir(tmp_.path());
    }
    QProcessEnvironment Env() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // HOME and XDG_CONFIG_HOME point into the temporary folder, so any settings the tool reads
        // or writes there belong to this test alone.
        env.insert(QStringLiteral("HOME"), tmp_.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), tmp_.filePath(QStringLiteral("config")));
        return env;
    }
    CtlRun Store(const QStringList &args)
    {
        // Runs `vn480ctl store ARGS` with the temporary folder as working directory, so relative
        // --out names such as "period" land in dir_.
        return RunCtl(QStringList{QStringLiteral("store")} + args, Env(), tmp_.path());
    }

    // Removed, with everything in it, when the fixture is destroyed.
    QTemporaryDir tmp_;
    QDir dir_;
};

TEST_F(CtlStore, ImportTwicePrintsTheRunAndAddsNothingTheSecondTime)
{
    const QString a =
        WriteRun(dir_, QStringLiteral("a.csv"), QDateTime(QDate(2026, 3, 1), QTime(10, 0)), 600);
    const QString b =
        WriteRun(dir_, QStringLiteral("b.csv"), QDateTime(QDate(2026, 3, 2), QTime(10, 0)), 300);
    // The sqlite: prefix followed by a file path names a SQLite store.
    const QString db = QStringLiteral("sqlite:") + dir_.filePath(QStringLiteral("store.sqlite"));
    const CtlRun first = Store({QStringLiteral("import"), a, b, QStringLiteral("--db"), db,
                                QStringLiteral("--serial"), QStringLiteral("ZEB0S001")});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    // Runs are numbered in the order the files are given: a.csv is run 1 with 1080 readings and
    // b.csv is run 2 with 540.
    EXPECT_TRUE(
        first.out.contains("a.csv: run 1 (new), " + QByteArray::number(Readings(600)) + " readings added"))
        << first.out.toStdString();
    EXPECT_TRUE(
        first.out.contains("b.csv: run 2 (new), " + QByteArray::number(Readings(300)) + " readings added"))
        << first.out.toStdString();
    const CtlRun again = Store({QStringLiteral("import"), a, b, QStringLiteral("--db"), db,
                                QStringLiteral("--serial"), QStringLiteral("ZEB0S001")});
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    // The second import recognises both runs: the same numbers, no "(new)" mark and nothing added.
    EXPECT_TRUE(again.out.contains("a.csv: run 1, 0 readings added")) << again.out.toStdString();
    EXPECT_TRUE(again.out.contains("b.csv: run 2, 0 readings added")) << again.out.toStdString();
}

TEST_F(CtlStore, AnExportOfAPeriodAcrossTwoRunsOpensAgainWithTheSameValues)
{
    // The first run's 1000 records at 10 s span 22:00 to 00:46:30. The second starts at 06:00 with
    // temperatures raised by 5, so its values differ from the first run's.
    const QDateTime day1(QDate(2026, 3, 1), QTime(22, 0));
    const QDateTime day2(QDate(2026, 3, 2), QTime(6, 0));
    const QString a = WriteRun(dir_, QStringLiteral("a.csv"), day1, 1000);
    const QString b = WriteRun(dir_, QStringLiteral("b.csv"), day2, 1000, 5);
    const QString db = QStringLiteral("sqlite:") + dir_.filePath(QStringLiteral("store.sqlite"));
    ASSERT_EQ(Store({QStringLiteral("import"), a, b, QStringLiteral("--db"), db, QStringLiteral("--serial"),
                     QStringLiteral("ZEB0S001")})
                  .exitCode,
              0);
    // The period runs from midnight to 06:30, so it takes the tail of the first run and the head
    // of the second; --out without an extension is read back below as period.csv.
    const CtlRun out =
        Store({QStringLiteral("export"), QStringLiteral("--db"), db, QStringLiteral("--name"),
               QStringLiteral("ROOM"), QStringLiteral("--from"), QStringLiteral("2026/03/02 00:00"),
               QStringLiteral("--to"), QStringLiteral("2026/03/02 06:30"), QStringLiteral("--out"),
               QStringLiteral("period")});
    ASSERT_EQ(out.exitCode, 0) << out.err.toStdString();
    const auto got = ReadDataFile(dir_.filePath(QStringLiteral("period.csv")));
    ASSERT_TRUE(got);
    const auto ra = ReadDataFile(a);
    const auto rb = ReadDataFile(b);
    // 22:00 + 10 s steps: records 720..999 of the first run fall after midnight; 0..180 of the second.
    ASSERT_EQ(got->size(), 280 + 181);
    // Records are numbered from 1. Midnight is 7200 s after 22:00, so 0-based record 720 is the
    // first one kept and r = 1 maps to k = 721. From r = 281 on, r - 280 counts the second run's
    // records 1 to 181, ending at 06:30 (1800 s / 10 = 0-based record 180).
    for (int r = 1; r <= got->size(); ++r) {
        const bool first = r <= 280;
        const Class_AllData &src = first ? *ra : *rb;
        const int k = first ? 720 + r : r - 280;
        SCOPED_TRACE(r);
        ASSERT_EQ(got->RecDate->StoredValue(r), src.RecDate->StoredValue(k));
        // Series 1 is temperature and series 2 is humidity, in the order DataValueAdd put them.
        // Empty cells must still be empty in the export, and only filled cells are compared by
        // value.
        for (int s = 1; s <= 2; ++s) {
            ASSERT_EQ(got->DataValue(s)->IsMissing(r), src.DataValue(s)->IsMissing(k));
            if (!src.DataValue(s)->IsMissing(k)) {
                EXPECT_EQ(got->DataValue(s)->ConvertedValue(r), src.DataValue(s)->ConvertedValue(k));
            }
        }
    }
    // An existing file is not replaced without --force.
    const CtlRun again =
        Store({QStringLiteral("export"), QStringLiteral("--db"), db, QStringLiteral("--name"),
               QStringLiteral("ROOM"), QStringLiteral("--from"), QStringLiteral("2026/03/02 00:00"),
               QStringLiteral("--to"), QStringLiteral("2026/03/02 00:30"), QStringLiteral("--out"),
               QStringLiteral("period.csv")});
    // The export exits with status 1 and a hint at --force, and the file still has the 461 records
    // of the first export rather than the shorter period asked for.
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains("--force")) << again.err.toStdString();
    EXPECT_EQ(ReadDataFile(dir_.filePath(QStringLiteral("period.csv")))->size(), 461);
}

TEST_F(CtlStore, BadCommandLinesAreRefusedWithTheReason)
{
    const QString db = QStringLiteral("sqlite:") + dir_.filePath(QStringLiteral("s.sqlite"));
    // Each case pairs a refused command line with a piece of the reason expected on stderr.
    struct Case {
        QStringList args;
        const char *says;
    } cases[] = {
        {{QStringLiteral("import"), QStringLiteral("x.csv")}, "--db needs"},
        {{QStringLiteral("import"), QStringLiteral("x.csv"), QStringLiteral("--db"),
          QStringLiteral("postgresql://u:pw@h/d")},
         "PGPASSWORD"},
        {{QStringLiteral("import"), QStringLiteral("--db"), db}, "needs the data files"},
        {{QStringLiteral("copy"), QStringLiteral("--db"), db}, "unknown action"},
        {{QStringLiteral("export"), QStringLiteral("--db"), db, QStringLiteral("--from"),
          QStringLiteral("2026/03/01 00:00"), QStringLiteral("--to"), QStringLiteral("2026/03/02 00:00"),
          QStringLiteral("--out"), QStringLiteral("o.csv")},
         "--serial or --name"},
        {{QStringLiteral("export"), QStringLiteral("--db"), db, QStringLiteral("--serial"),
          QStringLiteral("Z"), QStringLiteral("--from"), QStringLiteral("March"), QStringLiteral("--to"),
          QStringLiteral("2026/03/02 00:00"), QStringLiteral("--out"), QStringLiteral("o.csv")},
         "not \"March\""},
    };
    // Every refusal exits with status 2, unlike the runtime failures in this file, which exit with
    // 1.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const CtlRun r = Store(c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
    }
    // None of the refused commands created the SQLite file, although four of them named it.
    EXPECT_FALSE(QFileInfo::exists(dir_.filePath(QStringLiteral("s.sqlite"))));
    // A file that does not open is reported, the others still go in, and the exit status says so.
    const QString good =
        WriteRun(dir_, QStringLiteral("good.csv"), QDateTime(QDate(2026, 3, 1), QTime(0, 0)), 10);
    // The missing file is listed first, so the good one is still imported after a failure; this
    // store is fresh, so the good file becomes run 1.
    const CtlRun r = Store({QStringLiteral("import"), dir_.filePath(QStringLiteral("missing.csv")), good,
                            QStringLiteral("--db"), db});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("missing.csv")) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("good.csv: run 1 (new)")) << r.out.toStdString();
}

TEST_F(CtlStore, TwoDesksImportingTheSameRunsIntoOnePostgresDatabaseAtOnceStoreEachOnce)
{
    // Needs a reachable PostgreSQL server. TempPgDatabase makes a database of its own on it; an
    // empty Url means it could not, and Error() gives the reason.
    if (TestPostgresUrl().isEmpty())
        GTEST_SKIP() << kNoPostgresMessage;
    TempPgDatabase pg;
    ASSERT_FALSE(pg.Url().isEmpty()) << pg.Error().toStdString();
    QStringList files;
    qint64 total = 0;
    // Four runs on consecutive days of 6000 records each, which makes 4 × 10800 = 43200 readings
    // in all.
    for (int i = 0; i < 4; ++i) {
        files << WriteRun(dir_, QStringLiteral("run%1.csv").arg(i),
                          QDateTime(QDate(2026, 3, 1 + i), QTime(8, 0)), 6000);
        total += Readings(6000);
    }
    // The second desk takes the files in the opposite order.
    QStringList reversed(files.rbegin(), files.rend());
    // The two imports run as separate processes at the same time. The second lists the files in
    // reverse, so both work through the same runs from opposite ends of the list.
    QProcess one, two;
    int finished = 0;
    QEventLoop loop;
    // Both processes get the test's environment, and the event loop ends once both have emitted
    // finished.
    for (QProcess *p : {&one, &two}) {
        p->setProcessEnvironment(Env());
        QObject::connect(p, &QProcess::finished, [&] {
            if (++finished == 2)
                loop.quit();
        });
    }
    // A two-minute cap quits the loop even if a process hangs; the exit codes checked below then
    // show it.
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    one.start(CtlTool(), QStringList{QStringLiteral("store"), QStringLiteral("import")} + files +
                             QStringList{QStringLiteral("--db"), pg.Url(), QStringLiteral("--serial"),
                                         QStringLiteral("ZEB0S001")});
    two.start(CtlTool(), QStringList{QStringLiteral("store"), QStringLiteral("import")} + reversed +
                             QStringList{QStringLiteral("--db"), pg.Url(), QStringLiteral("--serial"),
                                         QStringLiteral("ZEB0S001")});
    // The finished signals are only delivered while this event loop runs.
    loop.exec();
    const CtlRun a = CtlRunResult(one);
    const CtlRun b = CtlRunResult(two);
    ASSERT_EQ(a.exitCode, 0) << a.err.toStdString();
    ASSERT_EQ(b.exitCode, 0) << b.err.toStdString();
    // Every reading was added by exactly one of them.
    EXPECT_EQ(AddedIn(a.out) + AddedIn(b.out), total) << a.out.toStdString() << b.out.toStdString();

    // Reads back through RunStore. A window from February to April covers all four runs, which
    // must hold 24000 record times, not twice that.
    RunStore store;
    QString why;
    ASSERT_TRUE(store.Open(*ParseStoreUrl(pg.Url(), nullptr), &why)) << why.toStdString();
    StoreExportFilter all;
    all.serial = QStringLiteral("ZEB0S001");
    all.from = QDateTime(QDate(2026, 2, 1), QTime(0, 0));
    all.to = QDateTime(QDate(2026, 4, 1), QTime(0, 0));
    const auto got = store.Export(all, &why);
    ASSERT_TRUE(got) << why.toStdString();
    EXPECT_EQ(got->times.size(), 4u * 6000u);
    store.Close();
    // A direct SQL check under its own connection name, so Qt's default connection is left alone;
    // no password is set on it.
    const auto loc = ParseStoreUrl(pg.Url(), nullptr);
    {
        // The braces end db and q before removeDatabase is called, because Qt requires that no
        // live handles remain on a connection being removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("check"));
        db.setHostName(loc->host);
        db.setPort(loc->port);
        db.setUserName(loc->user);
        db.setDatabaseName(loc->database);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(
            q.exec(QStringLiteral("SELECT (SELECT count(*) FROM runs), (SELECT count(*) FROM readings)")) &&
            q.next());
        // One row per run and one row per stored reading: neither desk left a duplicate.
        EXPECT_EQ(q.value(0).toLongLong(), 4);
        EXPECT_EQ(q.value(1).toLongLong(), total);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
}

} // namespace
