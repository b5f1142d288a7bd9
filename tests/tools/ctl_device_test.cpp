// vn480ctl status, download and realtime against the emulator (served in this process) over a
// pseudo-terminal, and the tool's failure when no logger is there.

#include "logger_emulator.h"
#include "support/temp_settings.h"
#include "support/temp_runtime_dir.h"
#include "ctl_runner.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace {

class CtlDevice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QFileInfo::exists(CtlTool()))
            GTEST_SKIP() << "vn480ctl is not built";
    }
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
    EXPECT_EQ(o.value("INFOMATION_DOWNLOAD_FLAG").toString(), QString::fromUtf8("未ダウンロード"));

    // A name without the extension gets it, as in the save dialog, so open takes the file.
    CtlRun download = Ctl({"download", "--out", "run"});
    ASSERT_EQ(download.exitCode, 0) << download.err.toStdString();
    EXPECT_EQ(Ctl({"open", "run.csv"}).exitCode, 0);
    QFile csv(work_.filePath("run.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_EQ(csv.readAll().count("\r\n"), 10 + 1200);
    EXPECT_TRUE(emulator_->State().downloaded);
    EXPECT_EQ(emulator_->State().operation, LoggerState::Operation::Stopped);

    CtlRun again = Ctl({"status"});
    ASSERT_EQ(again.exitCode, 0);
    EXPECT_TRUE(QString::fromUtf8(again.out).contains(QString::fromUtf8("ダウンロード済み")));
}

TEST_F(CtlDevice, RealTimeReadingsAndFailures)
{
    StartEmulator();
    CtlRun rt = Ctl({"realtime", "--count", "2", "--interval", QString::fromUtf8("2秒"), "--out", "rt.csv"});
    ASSERT_EQ(rt.exitCode, 0) << rt.err.toStdString();
    EXPECT_EQ(rt.out.count('\n'), 2);
    EXPECT_TRUE(QFileInfo::exists(work_.filePath("rt.csv")));

    // An empty logger has nothing to download: the message, no file, a failure.
    CtlRun empty = Ctl({"download", "--out", "empty.csv"});
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_TRUE(QString::fromUtf8(empty.err).contains(QString::fromUtf8("ダウンロードデータはありません")));
    EXPECT_FALSE(QFileInfo::exists(work_.filePath("empty.csv")));

    emulator_->Stop();
    CtlRun none = Ctl({"status", "--wait", "0.3"});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(Ctl({"realtime", "--interval", "1秒"}).exitCode, 2);
}
