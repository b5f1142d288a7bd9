// vn480ctl status, download and realtime against the emulator (served in this process) over a
// pseudo-terminal, and the tool's failure when no logger is there.

#include "logger_emulator.h"
#include "support/temp_settings.h"
#include "support/temp_runtime_dir.h"
#include "ctl_runner.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Fixture with at most one emulator of its own; the two-logger test makes the second one locally.
class CtlDevice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QFileInfo::exists(CtlTool()))
            GTEST_SKIP() << "vn480ctl is not built";
    }
    // Destroys the emulator before the fixture's folders are removed.
    void TearDown() override
    {
        emulator_.reset();
    }

    LoggerEmulator &StartEmulator()
    {
        EmulatorOptions options;
        options.throttle = false;
        emulator_ = std::make_unique<LoggerEmulator>(options);
        EXPECT_TRUE(emulator_->Start());
        return *emulator_;
    }

    // Runs the tool without a terminal while this process's event loop serves the emulator.
    CtlRun Ctl(const QStringList &args)
    {
        // Starts from the system environment and overrides only the runtime and config folders;
        // unlike the faults fixture, HOME is left as it is.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), settings_.path());
        return RunCtl(args, env, work_.path());
    }

    TempRuntimeDir runtime_;
    QTemporaryDir work_;
    TempSettings settings_;
    std::unique_ptr<LoggerEmulator> emulator_;
};

} // namespace

TEST_F(CtlDevice, StatusJsonGivesTheNameWithoutTheLoggersPadding)
{
    // The logger pads the name with spaces; both name fields in the JSON must come back trimmed to
    // "AB".
    StartEmulator().State().name = "AB  ";
    CtlRun status = Ctl({"status", "--json"});
    ASSERT_EQ(status.exitCode, 0) << status.err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(status.out).object();
    EXPECT_EQ(o.value("HARDSTAT_RECOGNITION_NAME").toString(), "AB");
    EXPECT_EQ(o.value("INFOMATION_RECOGNITION_NAME").toString(), "AB");
}

TEST_F(CtlDevice, StatusThenDownloadThenTheMemoryIsMarked)
{
    StartEmulator().State().name = "ROOM";
    RunProfile run;
    run.points = 1200;
    emulator_->State().Preload(run);

    CtlRun status = Ctl({"status", "--json"});
    ASSERT_EQ(status.exitCode, 0) << status.err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(status.out).object();
    EXPECT_EQ(o.value("HARDSTAT_RECOGNITION_NAME").toString(), "ROOM");
    EXPECT_EQ(o.value("HARDSTAT_REC_POINT").toInt(), 1200);
    EXPECT_EQ(o.value("INFOMATION_VERSION").toString(), "v1.05");
    // Before the download, the flag reads as not yet downloaded.
    EXPECT_EQ(o.value("INFOMATION_DOWNLOAD_FLAG").toString(), QString::fromUtf8("未ダウンロード"));

    // A name without the extension gets it, as in the save dialog, so open takes the file.
    CtlRun download = Ctl({"download", "--out", "run"});
    ASSERT_EQ(download.exitCode, 0) << download.err.toStdString();
    EXPECT_EQ(Ctl({"open", "run.csv"}).exitCode, 0);
    QFile csv(work_.filePath("run.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // Ten lines plus one per point: 1210 CRLF lines for 1200 points.
    EXPECT_EQ(csv.readAll().count("\r\n"), 10 + 1200);
    EXPECT_TRUE(emulator_->State().downloaded);
    // After a download the logger is stopped, no longer recording.
    EXPECT_EQ(emulator_->State().operation, LoggerState::Operation::Stopped);

    CtlRun again = Ctl({"status"});
    ASSERT_EQ(again.exitCode, 0);
    EXPECT_TRUE(QString::fromUtf8(again.out).contains(QString::fromUtf8("ダウンロード済み")));
}

// A file named on the command line is never replaced unasked, and nothing reaches the
// logger before that check: each command that writes a file, then --force.
TEST_F(CtlDevice, AnExistingOutputFileIsLeftAsItIsAndTheLoggerUntouched)
{
    StartEmulator().State().name = "ROOM";
    RunProfile run;
    run.points = 400;
    emulator_->State().Preload(run);
    // A file with known content, so any overwrite shows up in content().
    QFile keep(work_.filePath("keep.csv"));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("mine\r\n");
    keep.close();
    auto content = [&] {
        QFile f(work_.filePath("keep.csv"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // Every command that writes a file, including an extensionless name that becomes keep.csv.
    const QList<QStringList> commands = {
        {"download", "--out", "keep.csv"},
        {"download", "--out", "keep"},
        {"start", "--yes", "--out", "keep.csv"},
        {"realtime", "--count", "1", "--out", "keep.csv"},
        {"open", "keep.csv", "--save", "keep.csv"},
    };
    for (const QStringList &args : commands) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const CtlRun r = Ctl(args);
        // A refusal exits 2, and the message names the file by its base name.
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(QString::fromUtf8(r.err).contains(work_.filePath("keep.csv").section('/', -1) + " exists"))
            << r.err.toStdString();
        EXPECT_EQ(content(), QByteArray("mine\r\n"));
    }
    // No command reached the logger across all five refusals, so it is still recording and not
    // downloaded.
    EXPECT_EQ(emulator_->CommandsReceived(), 0);
    EXPECT_EQ(emulator_->State().operation, LoggerState::Operation::Recording);
    EXPECT_FALSE(emulator_->State().downloaded);

    // --force replaces the file with the downloaded 10 + 400 lines.
    const CtlRun forced = Ctl({"download", "--out", "keep.csv", "--force"});
    ASSERT_EQ(forced.exitCode, 0) << forced.err.toStdString();
    EXPECT_EQ(content().count("\r\n"), 10 + 400);
    EXPECT_TRUE(emulator_->State().downloaded);
}

// Two loggers of the same name whose runs started in the same second, downloaded without
// --out: two files, each with its own logger's data.
TEST_F(CtlDevice, TwoLoggersOfOneNameDownloadIntoTwoFiles)
{
    EmulatorOptions options;
    options.throttle = false;
    options.serial = QStringLiteral("ZEB0E002");
    // The second logger lives on the stack and is started before the fixture's own.
    LoggerEmulator second(options);
    ASSERT_TRUE(second.Start());
    StartEmulator();
    const std::int64_t points[] = {300, 700};
    LoggerEmulator *loggers[] = {emulator_.get(), &second};
    const std::int64_t start = LoggerState::SecondsFromDate(2026, 5, 1, 12, 0, 0);
    for (int i = 0; i < 2; ++i) {
        loggers[i]->State().name = "SAME";
        // Each run ends at its logger's clock: the clocks differ so that both started at `start`.
        loggers[i]->State().SetClock(start + 10 * (points[i] - 1));
        RunProfile run;
        run.points = points[i];
        // The run is marked finished rather than still recording.
        run.stillRecording = false;
        loggers[i]->State().Preload(run);
        loggers[i]->State().downloaded = false;
    }

    for (const char *serial : {"ZEB0E001", "ZEB0E002"}) {
        const CtlRun r = Ctl({"download", "--serial", serial});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
    // Sorted by name, so the plain name comes before its _2 twin.
    const QStringList files = QDir(work_.path()).entryList({"*.csv"}, QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 2) << files.join(' ').toStdString();
    EXPECT_TRUE(files[1].endsWith("_2.csv")) << files.join(' ').toStdString();
    EXPECT_EQ(files[0].chopped(4) + "_2.csv", files[1]);
    QList<int> lines;
    for (const QString &name : files) {
        QFile f(work_.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        lines << static_cast<int>(f.readAll().count("\r\n"));
    }
    // The first download (300 points) took the plain name, and the second got the _2 suffix.
    EXPECT_EQ(lines, (QList<int>{10 + 300, 10 + 700}));
    EXPECT_TRUE(loggers[0]->State().downloaded);
    EXPECT_TRUE(loggers[1]->State().downloaded);
}

TEST_F(CtlDevice, RealTimeReadingsAndFailures)
{
    StartEmulator();
    // The interval is given in the 秒 form.
    CtlRun rt = Ctl({"realtime", "--count", "2", "--interval", QString::fromUtf8("2秒"), "--out", "rt.csv"});
    ASSERT_EQ(rt.exitCode, 0) << rt.err.toStdString();
    // One stdout line per reading.
    EXPECT_EQ(rt.out.count('\n'), 2);
    EXPECT_TRUE(QFileInfo::exists(work_.filePath("rt.csv")));

    // An empty logger has nothing to download: the message, no file, a failure.
    CtlRun empty = Ctl({"download", "--out", "empty.csv"});
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_TRUE(QString::fromUtf8(empty.err).contains(QString::fromUtf8("ダウンロードデータはありません")));
    EXPECT_FALSE(QFileInfo::exists(work_.filePath("empty.csv")));

    emulator_->Stop();
    // With the emulator stopped, status waits only briefly and then fails with exit 1.
    CtlRun none = Ctl({"status", "--wait", "0.3"});
    EXPECT_EQ(none.exitCode, 1);
    // This realtime call is rejected as a usage error, exit 2.
    EXPECT_EQ(Ctl({"realtime", "--interval", "1秒"}).exitCode, 2);
}
