// vn480ctl watch against emulators on pseudo-terminals: loggers attached at the start and
// plugged in later, restarts, unplugging, a folder that cannot be written, SIGTERM, and two
// loggers collected at the same time.

#include "app/daydate.h"
#include "data/all_data.h"
#include "data/one_data.h"
#include "files/data_file.h"
#include "logger_emulator.h"
#include "store/run_store.h"
#include "support/temp_runtime_dir.h"
#include "support/temp_settings.h"
#include "ctl_runner.h"
#include "platform/bridge_driver.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

namespace {

// What a watch run left: its exit status and output, plus the milliseconds from SIGTERM to the end
// of the process, or -1 when no SIGTERM was sent.
struct WatchRun {
    int exitCode = -1;
    QByteArray out, err;
    qint64 msAfterTerm = -1; // from SIGTERM to the end of the process
};

class CtlWatch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QFileInfo::exists(CtlTool()))
            GTEST_SKIP() << "vn480ctl is not built";
        // A static local, so the tool is asked only once per test program whether it has watch.
        static const bool hasWatch = CtlHasCommand(QStringLiteral("watch"));
        if (!hasWatch)
            GTEST_SKIP() << "vn480ctl is built without the widget library";
        // The fake home gets a Documents folder, which the save-failure test checks stays empty.
        ASSERT_TRUE(QDir(home_.path()).mkpath(QStringLiteral("Documents")));
    }

    // A logger with `points` recorded, still recording unless `stopped`.
    LoggerEmulator &Plug(const QString &serial, const QByteArray &name, int points, bool throttle = false)
    {
        // throttle paces the emulator at the line's speed; the tests set it when a download must
        // last long enough to be interfered with.
        EmulatorOptions options;
        options.throttle = throttle;
        options.serial = serial;
        // The fixture owns every emulator through unique_ptr, so the returned reference stays
        // valid when later plugs grow the vector.
        emulators_.push_back(std::make_unique<LoggerEmulator>(options));
        LoggerEmulator &e = *emulators_.back();
        e.State().name = name;
        RunProfile run;
        run.points = points;
        e.State().Preload(run);
        // A failed start is recorded as a failure, but the emulator is still returned.
        EXPECT_TRUE(e.Start());
        return e;
    }

    // The tool sees the temporary runtime folder, settings and home instead of the user's.
    QProcessEnvironment Env() const { return CtlEnv(runtime_.path(), settings_.path(), home_.path()); }
    QString OutDir() const { return work_.filePath(QStringLiteral("out")); }

    // Runs `vn480ctl watch --out DIR --json ARGS` while this process serves the emulators;
    // `step` sees the events so far every 10 ms (and may plug and unplug) until it returns
    // true; then the watch gets SIGTERM.
    WatchRun Watch(const QStringList &args, const std::function<bool(const std::vector<QJsonObject> &)> &step)
    {
        // Started only when SIGTERM is sent, so it stays invalid if step never returns true.
        QElapsedTimer sinceTerm;
        const CtlRun run = RunCtlPoking(
            QStringList{QStringLiteral("watch"), QStringLiteral("--out"), OutDir(), QStringLiteral("--json")} + args, Env(),
            work_.path(), [&](QProcess &p, const QByteArray &out) {
                // The whole output so far is parsed again on each poll, so step always sees every
                // event from the start.
                if (!step(Events(out)))
                    return false;
                sinceTerm.start();
                p.terminate();
                return true;
            });
        WatchRun r;
        r.exitCode = run.exitCode;
        r.out = run.out;
        r.err = run.err;
        r.msAfterTerm = sinceTerm.isValid() ? sinceTerm.elapsed() : -1;
        // A negative exit code is taken to mean the watch did not end after SIGTERM. The events so
        // far go into the failure message, and the result is still returned.
        if (run.exitCode < 0)
            ADD_FAILURE() << "the watch did not end by itself; events so far:\n" << r.out.constData();
        return r;
    }

    static std::vector<QJsonObject> Events(const QByteArray &out)
    {
        // One JSON object per non-empty line; a line that does not parse gives an empty object,
        // which matches no serial.
        std::vector<QJsonObject> events;
        for (const QByteArray &line : out.split('\n'))
            if (!line.isEmpty())
                events.push_back(QJsonDocument::fromJson(line).object());
        return events;
    }
    // The events of one bridge, in order: "found", "saved", …
    static QStringList Of(const std::vector<QJsonObject> &events, const QString &serial)
    {
        QStringList list;
        // Events without a serial field, or belonging to another bridge, are left out.
        for (const QJsonObject &e : events)
            if (e.value("serial").toString() == serial)
                list << e.value("event").toString();
        return list;
    }
    // The same without the store's events, which come when the store has answered.
    static QStringList CollectionOf(const std::vector<QJsonObject> &events, const QString &serial)
    {
        // stored and queued are dropped because they depend on when the store answers, not on the
        // collection itself.
        QStringList list = Of(events, serial);
        list.removeAll(QStringLiteral("stored"));
        list.removeAll(QStringLiteral("queued"));
        return list;
    }
    static QString FileOf(const std::vector<QJsonObject> &events, const QString &serial, const QString &event)
    {
        // Gives the file of the last matching event, or empty when there is none; after a second
        // save this is the second file.
        QString file;
        for (const QJsonObject &e : events)
            if (e.value("serial").toString() == serial && e.value("event").toString() == event)
                file = e.value("file").toString();
        return file;
    }

    // The saved file holds the emulator's memory: every point, dated when it was taken, with
    // the values the download of `vn480ctl download` reads from the same memory.
    void ExpectFileIsTheMemory(const QString &path, LoggerEmulator &e)
    {
        // Dates first: there must be exactly as many records as the emulator's pointer says. Each
        // must fall at runStart plus (i - 1) steps after 2000-01-01, within half a second.
        DataFileError error = DataFileError::None;
        const auto set = ReadDataFile(path, &error);
        ASSERT_TRUE(set) << path.toStdString() << " " << static_cast<int>(error);
        const LoggerState &s = e.State();
        ASSERT_EQ(set->size(), s.pointer);
        // runIntervalUnit 1 counts in minutes and any other unit in seconds. Five minutes give a
        // 300 s step, so record 3 falls 600 s after runStart.
        const std::int64_t step = s.runIntervalUnit == 1 ? s.runIntervalValue * 60LL : s.runIntervalValue;
        const double epoch = DateSerial(2000, 1, 1);
        for (int i = 1; i <= set->size(); ++i) {
            const std::int64_t seconds = s.runStart + (i - 1) * step;
            ASSERT_NEAR(set->RecDate->StoredValue(i), epoch + seconds / 86400.0, 0.5 / 86400) << "record " << i;
        }
        // Values next, checked against a separate `vn480ctl download` of the same memory; the mark
        // the watch left is cleared first.
        e.State().downloaded = false;
        const QString refPath = work_.filePath(QStringLiteral("reference.csv"));
        // A reference file from an earlier call in the same test is removed, so it cannot be read
        // in place of the new one.
        QFile::remove(refPath);
        const CtlRun ref = RunCtl({QStringLiteral("download"), QStringLiteral("--serial"), e.Options().serial,
                                   QStringLiteral("--out"), refPath},
                                  Env(), work_.path());
        ASSERT_EQ(ref.exitCode, 0) << ref.err.constData();
        const auto expected = ReadDataFile(refPath);
        ASSERT_TRUE(expected);
        // Both files must have the same, non-zero number of series, with identical stored values
        // record by record.
        ASSERT_EQ(set->DataValueCount(), expected->DataValueCount());
        ASSERT_GT(set->DataValueCount(), 0);
        for (int i = 1; i <= set->size(); ++i)
            for (int v = 1; v <= set->DataValueCount(); ++v)
                ASSERT_EQ(set->DataValue(v)->StoredValue(i), expected->DataValue(v)->StoredValue(i))
                    << "record " << i << " series " << v;
    }

    // Declared before emulators_, so the emulators are destroyed first, while these folders still
    // exist.
    TempRuntimeDir runtime_;
    QTemporaryDir work_;
    QTemporaryDir home_;
    TempSettings settings_;
    std::vector<std::unique_ptr<LoggerEmulator>> emulators_;
};

} // namespace

TEST_F(CtlWatch, CollectsLoggersPresentAtTheStartAndPluggedInLaterAndSkipsDownloadedOnes)
{
    LoggerEmulator &room = Plug(QStringLiteral("ZEB0E001"), "ROOM", 1200);
    // DONE is marked as already downloaded, so the watch must leave it alone.
    LoggerEmulator &done = Plug(QStringLiteral("ZEB0E002"), "DONE", 300);
    done.State().downloaded = true;
    LoggerEmulator *late = nullptr;
    // LATE is plugged in only once ROOM has been saved, from inside the poll, so it arrives while
    // the watch is already running. The watch is stopped when LATE is saved and DONE has been
    // reported.
    const WatchRun r = Watch({}, [&](const std::vector<QJsonObject> &events) {
        if (!late && Of(events, QStringLiteral("ZEB0E001")).contains(QStringLiteral("saved")))
            late = &Plug(QStringLiteral("ZEB0E003"), "LATE", 700);
        return Of(events, QStringLiteral("ZEB0E003")).contains(QStringLiteral("saved"))
               && Of(events, QStringLiteral("ZEB0E002")).contains(QStringLiteral("already downloaded"));
    });
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const auto events = Events(r.out);
    // Collection events only, so the result does not depend on when the store answered.
    EXPECT_EQ(CollectionOf(events, QStringLiteral("ZEB0E001")), QStringList({"found", "saved"})) << r.out.constData();
    EXPECT_EQ(Of(events, QStringLiteral("ZEB0E002")), QStringList({"found", "already downloaded"}));
    EXPECT_EQ(CollectionOf(events, QStringLiteral("ZEB0E003")), QStringList({"found", "saved"}));
    // Every event carries an ISO time, and ROOM's events also carry its name.
    for (const QJsonObject &e : events) {
        EXPECT_TRUE(QDateTime::fromString(e.value("time").toString(), Qt::ISODate).isValid());
        if (e.value("serial").toString() == QLatin1String("ZEB0E001")) {
            EXPECT_EQ(e.value("name").toString(), "ROOM");
        }
    }

    // Marked only after the save; the downloaded one was not touched.
    EXPECT_TRUE(room.State().downloaded);
    EXPECT_TRUE(late->State().downloaded);
    // Without --restart, a collected logger is left stopped; the skipped one keeps recording and
    // was never marked.
    EXPECT_EQ(room.State().operation, LoggerState::Operation::Stopped);
    EXPECT_EQ(done.State().operation, LoggerState::Operation::Recording);
    EXPECT_EQ(done.State().downloadedMarks, 0);
    // One folder per logger.
    EXPECT_EQ(QDir(OutDir() + QStringLiteral("/ZEB0E001")).entryList(QDir::Files).size(), 1);
    EXPECT_EQ(QDir(OutDir() + QStringLiteral("/ZEB0E003")).entryList(QDir::Files).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(OutDir() + QStringLiteral("/ZEB0E002")));

    const QString roomFile = FileOf(events, QStringLiteral("ZEB0E001"), QStringLiteral("saved"));
    // The saved file sits in the logger's folder, and its name starts with the logger's name,
    // ROOM_.
    EXPECT_TRUE(roomFile.startsWith(OutDir() + QStringLiteral("/ZEB0E001/ROOM_"))) << roomFile.toStdString();
    // Both collected files must hold the full memory of their logger.
    ExpectFileIsTheMemory(roomFile, room);
    ExpectFileIsTheMemory(FileOf(events, QStringLiteral("ZEB0E003"), QStringLiteral("saved")), *late);
}

TEST_F(CtlWatch, RestartStartsANewRunWithTheSettingsItHadAndTheReportIsWritten)
{
    // Built by hand rather than with Plug, to preload a looping run at 5-minute intervals (unit
    // 1).
    EmulatorOptions options;
    options.throttle = false;
    options.serial = QStringLiteral("ZEB0E010");
    emulators_.push_back(std::make_unique<LoggerEmulator>(options));
    LoggerEmulator &fridge = *emulators_.back();
    fridge.State().name = "FRDG";
    RunProfile run;
    run.points = 400;
    run.loop = true;
    run.intervalUnit = 1;
    run.intervalValue = 5;
    fridge.State().Preload(run);
    // The logger's clock is off by an hour: the new run takes the computer's.
    fridge.State().SetClock(fridge.State().Clock() - 3600);
    ASSERT_TRUE(fridge.Start());

    // The watch stops as soon as the logger reports either restarted or failed, so a failure ends
    // the run quickly and shows up in the event list check.
    const WatchRun r = Watch({QStringLiteral("--restart"), QStringLiteral("--pdf")}, [&](const auto &events) {
        const QStringList of = Of(events, QStringLiteral("ZEB0E010"));
        return of.contains(QStringLiteral("restarted")) || of.contains(QStringLiteral("failed"));
    });
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const auto events = Events(r.out);
    // The PDF report is made after the save and before the restart.
    EXPECT_EQ(CollectionOf(events, QStringLiteral("ZEB0E010")), QStringList({"found", "saved", "report", "restarted"})) << r.out.constData();
    const QString csv = FileOf(events, QStringLiteral("ZEB0E010"), QStringLiteral("saved"));
    const QString pdf = FileOf(events, QStringLiteral("ZEB0E010"), QStringLiteral("report"));
    // The report sits beside the data file and has the same base name.
    EXPECT_EQ(QFileInfo(pdf).dir(), QFileInfo(csv).dir());
    EXPECT_EQ(QFileInfo(pdf).completeBaseName(), QFileInfo(csv).completeBaseName());
    QFile report(pdf);
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    // Every PDF file begins with the bytes %PDF-.
    EXPECT_EQ(report.read(5), "%PDF-");

    const LoggerState &s = fridge.State();
    // The new run is recording with the old name, interval and loop setting. The clock now agrees
    // with the computer's within 5 s, and the run started within 65 s of now rather than an hour
    // off.
    EXPECT_EQ(s.operation, LoggerState::Operation::Recording);
    EXPECT_EQ(s.name, "FRDG");
    EXPECT_EQ(s.intervalUnit, 1);
    EXPECT_EQ(s.intervalValue, 5);
    EXPECT_TRUE(s.loopNext);
    EXPECT_LE(std::abs(s.Clock() - LoggerState::SecondsFromLocalNow()), 5);
    EXPECT_LE(std::abs(s.runStart - LoggerState::SecondsFromLocalNow()), 65);
}

TEST_F(CtlWatch, ALoggerPulledOutDuringItsDownloadIsCollectedWhenItComesBack)
{
    // At the line's pace, so the download is still on the wire when the plug is pulled.
    LoggerEmulator &room = Plug(QStringLiteral("ZEB0E020"), "ROOM", 6000, true);
    // plugs counts the steps of the plug-pull sequence: 0 before the first pull, 4 once the logger
    // is plugged back the second time.
    int plugs = 0;
    QString firstFile;
    const WatchRun r = Watch({}, [&](const auto &events) {
        const QStringList of = Of(events, QStringLiteral("ZEB0E020"));
        // The plug is pulled once more than 20000 bytes have gone out, that is, during the
        // download.
        if (plugs == 0 && of.contains(QStringLiteral("found")) && room.BytesSent() > 20000) {
            room.Stop();
            ++plugs;
        } else if (plugs == 1 && of.contains(QStringLiteral("unplugged"))) {
            // After the pull, nothing is marked and no file has been written.
            EXPECT_FALSE(room.State().downloaded);
            EXPECT_TRUE(QDir(OutDir() + QStringLiteral("/ZEB0E020")).entryList(QDir::Files).isEmpty());
            EXPECT_TRUE(room.Start());
            ++plugs;
        } else if (plugs == 2 && of.count(QStringLiteral("saved")) == 1) {
            // Once more, with the memory unmarked again: the file is not replaced.
            firstFile = FileOf(events, QStringLiteral("ZEB0E020"), QStringLiteral("saved"));
            // The mark is cleared so that the next plug-in is downloaded again.
            room.State().downloaded = false;
            room.Stop();
            ++plugs;
        } else if (plugs == 3 && of.count(QStringLiteral("unplugged")) == 2) {
            EXPECT_TRUE(room.Start());
            ++plugs;
        }
        // Done once the logger is back a second time and has been saved twice.
        return plugs == 4 && of.count(QStringLiteral("saved")) == 2;
    });
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const auto events = Events(r.out);
    const QStringList of = Of(events, QStringLiteral("ZEB0E020"));
    // The interrupted download shows up as failed before the unplug.
    EXPECT_EQ(of.mid(0, 3), QStringList({"found", "failed", "unplugged"})) << r.out.constData();
    EXPECT_TRUE(room.State().downloaded);
    const QString second = FileOf(events, QStringLiteral("ZEB0E020"), QStringLiteral("saved"));
    // The second download did not replace the first file: it has the same base name with _2 added,
    // so ROOM_x becomes ROOM_x_2.
    EXPECT_EQ(QFileInfo(second).completeBaseName(), QFileInfo(firstFile).completeBaseName() + QStringLiteral("_2"));
    // Both files hold the complete memory.
    ExpectFileIsTheMemory(firstFile, room);
    ExpectFileIsTheMemory(second, room);
}

TEST_F(CtlWatch, AFolderThatCannotBeWrittenIsRefusedBeforeAnyLoggerIsTouched)
{
    LoggerEmulator &room = Plug(QStringLiteral("ZEB0E030"), "ROOM", 100);
    // A plain file named file, so an output folder under it can never be created.
    QFile blocker(work_.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Runs without --json and without SIGTERM: the watch must end by itself.
    const CtlRun r = RunCtl({QStringLiteral("watch"), QStringLiteral("--out"), blocker.fileName() + QStringLiteral("/VN480")},
                            Env(), work_.path());
    // Expects status 2 with the statement that no logger was touched, no event output, and no
    // command received by the emulator.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(QString::fromUtf8(r.err).contains(QStringLiteral("no logger was touched"))) << r.err.constData();
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_EQ(room.CommandsReceived(), 0);
}

TEST_F(CtlWatch, SigtermDuringTwoDownloadsFinishesTheShortOneAndAbandonsTheLongOneUnmarked)
{
    // At the line's pace: the short download ends within the grace period, the long one not.
    LoggerEmulator &small = Plug(QStringLiteral("ZEB0E041"), "SMAL", 2000, true);
    LoggerEmulator &big = Plug(QStringLiteral("ZEB0E040"), "BIG ", 60000, true);
    // SIGTERM goes out once both loggers are found and both downloads are under way.
    const WatchRun r = Watch({}, [&](const auto &events) {
        return Of(events, QStringLiteral("ZEB0E040")).contains(QStringLiteral("found"))
               && Of(events, QStringLiteral("ZEB0E041")).contains(QStringLiteral("found")) && big.BytesSent() > 5000
               && small.BytesSent() > 2000;
    });
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    // The process must end within 15 s of SIGTERM.
    EXPECT_GE(r.msAfterTerm, 0);
    EXPECT_LT(r.msAfterTerm, 15000);
    const auto events = Events(r.out);
    // The short download still finished and was marked, with the full memory in its file.
    EXPECT_TRUE(Of(events, QStringLiteral("ZEB0E041")).contains(QStringLiteral("saved"))) << r.out.constData();
    EXPECT_TRUE(small.State().downloaded);
    ExpectFileIsTheMemory(FileOf(events, QStringLiteral("ZEB0E041"), QStringLiteral("saved")), small);
    // Abandoned: nothing marked and nothing half-written.
    EXPECT_FALSE(big.State().downloaded) << r.out.constData();
    EXPECT_TRUE(QDir(OutDir() + QStringLiteral("/ZEB0E040")).entryList(QDir::Files).isEmpty());
}

TEST_F(CtlWatch, EightLoggersComingAndGoingAreAllCollectedMarkedOnlyWithAFileAndRecordingAgain)
{
    // Eight loggers at the line's pace; three of them are pulled out during their download
    // (each at a different moment) and plugged in again, the rest go on meanwhile.
    std::vector<LoggerEmulator *> loggers;
    std::vector<int> points;
    for (int i = 0; i < 8; ++i) {
        // Point counts run 800, 1100, …, 2900, one per logger.
        points.push_back(800 + 300 * i);
        loggers.push_back(&Plug(QStringLiteral("ZEB0E08%1").arg(i), QByteArray("LG0") + QByteArray::number(i), points.back(), true));
    }
    // Loggers 1, 4 and 6 are the ones pulled out.
    const std::vector<int> pulled = {1, 4, 6};
    std::vector<int> state(8, 0); // 0 not yet pulled, 1 pulled, 2 back
    const WatchRun r = Watch({QStringLiteral("--restart")}, [&](const auto &events) {
        bool all = true;
        for (int i = 0; i < 8; ++i) {
            const QString serial = loggers[i]->Options().serial;
            const QStringList of = Of(events, serial);
            const bool isPulled = std::find(pulled.begin(), pulled.end(), i) != pulled.end();
            // The byte threshold 1500 + 1000 * i pulls each one at a different moment: at 2500,
            // 5500 and 7500 bytes.
            if (isPulled && state[i] == 0 && of.contains(QStringLiteral("found")) && loggers[i]->BytesSent() > 1500 + 1000 * i) {
                loggers[i]->Stop();
                state[i] = 1;
            } else if (state[i] == 1 && of.contains(QStringLiteral("unplugged"))) {
                EXPECT_TRUE(loggers[i]->Start());
                state[i] = 2;
            }
            // Done when every logger has been restarted and each pulled one is back.
            all = all && of.contains(QStringLiteral("restarted")) && (!isPulled || state[i] == 2);
        }
        return all;
    });
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const auto events = Events(r.out);
    for (int i = 0; i < 8; ++i) {
        LoggerEmulator &e = *loggers[i];
        const QString serial = e.Options().serial;
        const QStringList of = Of(events, serial);
        SCOPED_TRACE(serial.toStdString());
        // Marked exactly once, and only with its file: the whole memory of the run collected.
        EXPECT_EQ(of.count(QStringLiteral("saved")), 1) << r.out.constData();
        EXPECT_EQ(e.State().downloadedMarks, 1);
        const QString file = FileOf(events, serial, QStringLiteral("saved"));
        EXPECT_TRUE(file.startsWith(OutDir() + QLatin1Char('/') + serial + QLatin1Char('/'))) << file.toStdString();
        DataFileError error = DataFileError::None;
        const auto set = ReadDataFile(file, &error);
        ASSERT_TRUE(set) << file.toStdString();
        // The single file holds the whole run, and --restart left each logger recording.
        EXPECT_EQ(set->size(), points[i]);
        EXPECT_EQ(e.State().operation, LoggerState::Operation::Recording);
    }
}

namespace {

// What happens to the folder while the data is on the wire.
enum class FolderLoss {
    WholeFolderGone,        // a pulled USB stick, say
    LoggersFolderIsAFile,   // something else took the logger's folder name
};

// Runs the save-failure test once for each kind of folder loss.
class CtlWatchSaveFails : public CtlWatch, public ::testing::WithParamInterface<FolderLoss>
{
};

} // namespace

TEST_P(CtlWatchSaveFails, ALoggerWhoseSaveFailsIsRecoveredIntoTheRecoveredFolderAndNotMarked)
{
    LoggerEmulator &room = Plug(QStringLiteral("ZEB0E050"), "ROOM", 6000, true);
    // The folder that the logger's file would go into.
    const QString loggersFolder = QDir(OutDir()).filePath(QStringLiteral("ZEB0E050"));
    bool lost = false;
    const WatchRun r = Watch({}, [&](const auto &events) {
        const QStringList of = Of(events, QStringLiteral("ZEB0E050"));
        // Once the download has started, the folder is taken away: either the whole output folder
        // goes, or the logger's folder is replaced by a file of the same name. lost records
        // whether that worked.
        if (!lost && of.contains(QStringLiteral("found")) && room.BytesSent() > 1000) {
            if (GetParam() == FolderLoss::WholeFolderGone) {
                lost = QDir(OutDir()).removeRecursively();
            } else if (QDir(loggersFolder).removeRecursively()) {
                QFile file(loggersFolder);
                lost = file.open(QIODevice::WriteOnly);
            }
        }
        // Ends on failed or on saved, so a save that succeeds after all also ends the watch.
        return of.contains(QStringLiteral("failed")) || of.contains(QStringLiteral("saved"));
    });
    // Guards that the test really exercised a lost folder.
    ASSERT_TRUE(lost);
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_TRUE(Of(Events(r.out), QStringLiteral("ZEB0E050")).contains(QStringLiteral("failed"))) << r.out.constData();
    EXPECT_FALSE(room.State().downloaded) << r.out.constData();
    // Even when the whole output folder was removed, exactly one recovered .csv is expected in a
    // recovered folder under it, with a name ending in _recovered.csv.
    const QDir recoveredFolder(QDir(OutDir()).filePath(QStringLiteral("recovered")));
    const QStringList recovered = recoveredFolder.entryList({QStringLiteral("*.csv")}, QDir::Files);
    ASSERT_EQ(recovered.size(), 1) << r.out.constData();
    EXPECT_TRUE(recovered.first().endsWith(QStringLiteral("_recovered.csv"))) << recovered.first().toStdString();
    // Not where download's recovery files go.
    EXPECT_TRUE(QDir(home_.filePath(QStringLiteral("Documents"))).entryList(QDir::Files).isEmpty());
    // The recovered file still holds the whole memory, and the logger was not marked.
    ExpectFileIsTheMemory(recoveredFolder.filePath(recovered.first()), room);
}

INSTANTIATE_TEST_SUITE_P(Losses, CtlWatchSaveFails,
                         ::testing::Values(FolderLoss::WholeFolderGone, FolderLoss::LoggersFolderIsAFile));

TEST_F(CtlWatch, TwoLoggersAreCollectedAtTheSameTime)
{
    LoggerEmulator &a = Plug(QStringLiteral("ZEB0E061"), "ONE ", 6000, true);
    LoggerEmulator &b = Plug(QStringLiteral("ZEB0E062"), "TWO ", 6000, true);
    // When each logger answered its first and its last block read.
    QElapsedTimer clock;
    // span[k] holds the milliseconds of logger k's first and last block read, and -1 until the
    // first one.
    clock.start();
    qint64 span[2][2] = {{-1, -1}, {-1, -1}};
    int k = 0;
    for (LoggerEmulator *e : {&a, &b}) {
        qint64 *s = span[k++];
        // Each emulator's handler writes into its own row through s; only command lines starting
        // with 24 count as block reads.
        QObject::connect(e, &LoggerEmulator::CommandHandled, [s, &clock](const QByteArray &line, const QByteArray &) {
            if (!line.startsWith("24"))
                return;
            if (s[0] < 0)
                s[0] = clock.elapsed();
            s[1] = clock.elapsed();
        });
    }
    const WatchRun r = Watch({}, [&](const auto &events) {
        return Of(events, QStringLiteral("ZEB0E061")).contains(QStringLiteral("saved"))
               && Of(events, QStringLiteral("ZEB0E062")).contains(QStringLiteral("saved"));
    });
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    ASSERT_GE(span[0][0], 0);
    ASSERT_GE(span[1][0], 0);
    // The two intervals overlap when the later start comes before the earlier end: 100..900 and
    // 150..950 give 150 < 900.
    EXPECT_LT(std::max(span[0][0], span[1][0]), std::min(span[0][1], span[1][1]))
        << "block reads: " << span[0][0] << ".." << span[0][1] << " and " << span[1][0] << ".." << span[1][1];
    // Both loggers were marked after being read side by side.
    EXPECT_TRUE(a.State().downloaded);
    EXPECT_TRUE(b.State().downloaded);
}

namespace {

// The run the store holds for a bridge: its record count, or -1 when it has none.
qint64 StoredRecords(const QString &url, const QString &serial, const QString &name)
{
    // A window from 1990 to 2100 takes in any run. A failed open, a failed export and an empty
    // result all give -1.
    RunStore store;
    QString why;
    if (!store.Open(*ParseStoreUrl(url, nullptr), &why))
        return -1;
    StoreExportFilter filter;
    filter.serial = serial;
    filter.name = name;
    filter.from = QDateTime(QDate(1990, 1, 1), QTime(0, 0));
    filter.to = QDateTime(QDate(2100, 1, 1), QTime(0, 0));
    const auto got = store.Export(filter, &why);
    return got && !got->times.empty() ? qint64(got->times.size()) : -1;
}

} // namespace

TEST_F(CtlWatch, EveryCollectedRunAlsoGoesIntoTheFoldersStore)
{
    // Without --db, the store is vn480.sqlite in the output folder.
    Plug(QStringLiteral("ZEB0E071"), "ROOM", 400);
    const WatchRun r = Watch({}, [&](const auto &events) {
        return Of(events, QStringLiteral("ZEB0E071")).contains(QStringLiteral("stored"));
    });
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QStringList seen = Of(Events(r.out), QStringLiteral("ZEB0E071"));
    // stored comes only after saved.
    EXPECT_LT(seen.indexOf(QStringLiteral("saved")), seen.indexOf(QStringLiteral("stored"))) << seen.join(u' ').toStdString();
    // All 400 records are in the folder's store under the logger's serial and name.
    EXPECT_EQ(StoredRecords(QStringLiteral("sqlite:") + QDir(OutDir()).filePath(QStringLiteral("vn480.sqlite")),
                            QStringLiteral("ZEB0E071"), QStringLiteral("ROOM")),
              400);
}

TEST_F(CtlWatch, AStoreThatCannotBeReachedNeverStopsCollectionAndGetsTheRunWhenItIsBack)
{
    LoggerEmulator &room = Plug(QStringLiteral("ZEB0E072"), "ROOM", 400);
    // The store's folder is taken by a file until the run has been queued.
    const QString folder = work_.filePath(QStringLiteral("central"));
    // A plain file at the store's folder path, so the SQLite file under it cannot be created.
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString url = QStringLiteral("sqlite:") + folder + QStringLiteral("/vn480.sqlite");
    // The queue file the watch keeps in the output folder for runs the store has not yet taken.
    const QString queue = QDir(OutDir()).filePath(QStringLiteral("vn480-store-queue.txt"));
    bool queuedFileSeen = false;
    const WatchRun r = Watch({QStringLiteral("--db"), url}, [&](const auto &events) {
        const QStringList seen = Of(events, QStringLiteral("ZEB0E072"));
        // Once the run is queued and the blocker is still there, the callback notes whether the
        // queue file exists. It then puts a real folder in the blocker's place so the next attempt
        // can succeed.
        if (seen.contains(QStringLiteral("queued")) && QFileInfo(folder).isFile()) {
            queuedFileSeen = QFileInfo::exists(queue);
            QFile::remove(folder);
            QDir().mkpath(folder);
        }
        return seen.contains(QStringLiteral("stored"));
    });
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QStringList seen = Of(Events(r.out), QStringLiteral("ZEB0E072"));
    // From the save on, the sequence is saved, queued, stored.
    EXPECT_EQ(seen.mid(seen.indexOf(QStringLiteral("saved"))),
              (QStringList{QStringLiteral("saved"), QStringLiteral("queued"), QStringLiteral("stored")}));
    // Collection went on: the logger was downloaded and marked while the store was away.
    EXPECT_TRUE(room.State().downloaded);
    EXPECT_TRUE(queuedFileSeen);
    // The queue file is gone once the run has been stored.
    EXPECT_FALSE(QFileInfo::exists(queue));
    EXPECT_EQ(StoredRecords(url, QStringLiteral("ZEB0E072"), QStringLiteral("ROOM")), 400);
}

TEST_F(CtlWatch, ARunLeftInTheQueueByAnEarlierWatchIsStoredAtTheNextStart)
{
    ASSERT_TRUE(QDir().mkpath(OutDir()));
    // A live logger too, so the watch also has something to collect.
    Plug(QStringLiteral("ZEB0E073"), "ROOM", 100);
    // The earlier watch saved a file and could not store it.
    const QString file = QDir(OutDir()).filePath(QStringLiteral("EARLIER.csv"));
    {
        // A 50-record file of one temperature series, one minute apart from midnight, with the
        // name OLD.
        Class_AllData set;
        set.HardStatus.HARDSTAT_RECOGNITION_NAME = QStringLiteral("OLD");
        auto temp = std::make_shared<Class_OneData>(DataKindCode::TempC);
        for (int i = 0; i < 50; ++i) {
            set.RecDate->AddOneData(DateSerial(2026, 1, 1, 0, i));
            set.DataType->AddOneData(i == 0);
            temp->AddOneData(5 + i / 10.0);
        }
        set.DataValueAdd(temp);
        ASSERT_TRUE(SaveDataFile(file, set));
    }
    QFile queue(QDir(OutDir()).filePath(QStringLiteral("vn480-store-queue.txt")));
    ASSERT_TRUE(queue.open(QIODevice::WriteOnly));
    // A queue line is a serial, a tab, the file path and a newline; the serial ZEB0E999 belongs to
    // no emulator.
    queue.write("ZEB0E999\t" + file.toUtf8() + "\n");
    queue.close();
    // The watch runs until both the queued run and the live logger are stored.
    const WatchRun r = Watch({}, [&](const auto &events) {
        return Of(events, QStringLiteral("ZEB0E999")).contains(QStringLiteral("stored")) &&
               Of(events, QStringLiteral("ZEB0E073")).contains(QStringLiteral("stored"));
    });
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QString url = QStringLiteral("sqlite:") + QDir(OutDir()).filePath(QStringLiteral("vn480.sqlite"));
    // The queued run is stored under the queue's serial and the file's name, beside the live
    // logger's run.
    EXPECT_EQ(StoredRecords(url, QStringLiteral("ZEB0E999"), QStringLiteral("OLD")), 50);
    EXPECT_EQ(StoredRecords(url, QStringLiteral("ZEB0E073"), QStringLiteral("ROOM")), 100);
    // The queue file is removed afterwards.
    EXPECT_FALSE(queue.exists());
}

// vn480ctl's device commands against loggers that come and go beside them.
class CtlIdentity : public CtlWatch
{
};

TEST_F(CtlIdentity, UnpluggingALowerNumberedLoggerDoesNotDisturbAnothersDownloadOrItsMark)
{
    LoggerEmulator &first = Plug(QStringLiteral("ZEB0E091"), "ONE ", 6000, true);
    LoggerEmulator &second = Plug(QStringLiteral("ZEB0E092"), "TWO ", 6000, true);
    // The one with the higher port number is downloaded; the other one is pulled out under it,
    // so the driver numbers the remaining bridge anew.
    const auto a = BridgeDriver().LocateBridge(first.Options().serial);
    const auto b = BridgeDriver().LocateBridge(second.Options().serial);
    ASSERT_TRUE(a && b);
    // lower is the bridge with the smaller number, and target is the other one.
    LoggerEmulator &lower = a->number < b->number ? first : second;
    LoggerEmulator &target = a->number < b->number ? second : first;
    const QString out = work_.filePath(QStringLiteral("target.csv"));
    bool pulled = false;
    // Unlike Watch, this callback never sends SIGTERM. It pulls lower once 15000 bytes of target's
    // download have gone out, and the download must then end by itself.
    const CtlRun r = RunCtlPoking({QStringLiteral("download"), QStringLiteral("--serial"), target.Options().serial,
                                   QStringLiteral("--out"), out},
                                  Env(), work_.path(), [&](QProcess &, const QByteArray &) {
                                      if (!pulled && target.BytesSent() > 15000) {
                                          lower.Stop();
                                          pulled = true;
                                      }
                                      return pulled;
                                  });
    ASSERT_TRUE(pulled);
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    // Expects success with no warning at all, target marked with its full memory in the file, and
    // lower never marked.
    EXPECT_FALSE(r.err.contains("warning")) << r.err.constData();
    EXPECT_TRUE(target.State().downloaded);
    EXPECT_EQ(lower.State().downloadedMarks, 0);
    ExpectFileIsTheMemory(out, target);
}

TEST_F(CtlIdentity, ASecondProgramOnTheSameLoggerIsToldAnotherProgramIsUsingIt)
{
    LoggerEmulator &room = Plug(QStringLiteral("ZEB0E093"), "ROOM", 6000, true);
    const QString out = work_.filePath(QStringLiteral("room.csv"));
    CtlRun second;
    bool tried = false;
    // Once the first download is past 5000 bytes, a second process asks for the same logger's
    // status, a single time.
    const CtlRun first = RunCtlPoking({QStringLiteral("download"), QStringLiteral("--serial"), room.Options().serial,
                                       QStringLiteral("--out"), out},
                                      Env(), work_.path(), [&](QProcess &, const QByteArray &) {
                                          if (!tried && room.BytesSent() > 5000) {
                                              tried = true;
                                              second = RunCtl({QStringLiteral("status"), QStringLiteral("--serial"),
                                                               room.Options().serial},
                                                              Env(), work_.path());
                                          }
                                          return tried;
                                      });
    ASSERT_TRUE(tried);
    // The second process is turned away with status 1 and the reason.
    EXPECT_EQ(second.exitCode, 1) << second.err.constData();
    EXPECT_TRUE(second.err.contains("another program is using the logger")) << second.err.constData();
    // The first one was not disturbed.
    EXPECT_EQ(first.exitCode, 0) << first.err.constData();
    EXPECT_TRUE(room.State().downloaded);
    ExpectFileIsTheMemory(out, room);
}

