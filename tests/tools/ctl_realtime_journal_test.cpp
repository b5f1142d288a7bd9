// A real-time run of vn480ctl killed (SIGKILL) in the middle: its journal is read back whole.

#include "logger_emulator.h"
#include "support/temp_settings.h"
#include "support/temp_runtime_dir.h"
#include "ctl_runner.h"

#include "support/event_wait.h"
#include "data/all_data.h"
#include "files/real_time_journal.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

// Starts a run long enough (1000 readings, 2 s apart) that it is still measuring when killed, so
// what is read back must come from the journal the tool was writing and not from a finished save.
TEST(CtlRealTimeJournal, ARunKilledMidwayIsRecoveredFromItsJournal)
{
    if (!QFileInfo::exists(CtlTool()))
        GTEST_SKIP() << "vn480ctl is not built";
    TempRuntimeDir runtime;
    TempSettings settings;
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    EmulatorOptions options;
    options.throttle = false;
    LoggerEmulator emulator(options);
    ASSERT_TRUE(emulator.Start());

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child gets the test's own runtime folder (where the emulator announces its bridge),
    // settings and data folders, so it reaches this emulator and journals under the temporary data
    // folder.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), settings.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
    // The same XDG_DATA_HOME is set in this process, because RealTimeJournal::Folder and
    // ReadLeftBehindJournals run here and must look where the child writes; it is unset again at
    // the test's end.
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    const QString folder = RealTimeJournal::Folder();

    QProcess tool;
    tool.setProcessEnvironment(env);
    // Standard input is the null device, so the tool runs without a terminal and cannot wait on a
    // question.
    tool.setStandardInputFile(QProcess::nullDevice());
    tool.start(CtlTool(), {"realtime", "--count", "1000", "--interval", QString::fromUtf8("2秒")});
    ASSERT_TRUE(tool.waitForStarted());

    // Ten head lines, then one line a reading.
    auto journalLines = [&] {
        // Exactly one journal is expected; with none or several the count is 0, so the wait below
        // keeps polling.
        const QStringList files = QDir(folder).entryList({"realtime-*.csv"}, QDir::Files);
        if (files.size() != 1)
            return 0;
        QFile f(QDir(folder).filePath(files[0]));
        // Lines are counted by their CRLF ends; a journal that cannot be opened counts as 0 lines.
        return f.open(QIODevice::ReadOnly) ? int(f.readAll().count("\r\n")) : 0;
    };
    // Thirteen lines means the head plus at least three readings; on a timeout the tool's standard
    // error is printed.
    ASSERT_TRUE(RunEventsUntil([&] { return journalLines() >= 10 + 3; }, 60000))
        << tool.readAllStandardError().toStdString();

    // While the tool runs its journal is held and not offered.
    EXPECT_TRUE(ReadLeftBehindJournals().empty());

    // QProcess::kill sends SIGKILL on Unix, so the tool gets no chance to close or remove its
    // journal.
    tool.kill();
    ASSERT_TRUE(tool.waitForFinished(10000));
    // Counted after the kill, so this is the final length the recovered run must match.
    const int lines = journalLines();

    auto found = ReadLeftBehindJournals();
    ASSERT_EQ(found.size(), 1u);
    // Each line past the ten head lines is one reading: a journal of 15 lines must give 5
    // readings.
    EXPECT_EQ(found[0].data->size(), lines - 10);
    EXPECT_GE(found[0].data->size(), 3);
    // The interval given on the command line is read back from the journal head.
    EXPECT_EQ(found[0].data->HardStatus.INFOMATION_REC_INTERVAL(), QString::fromUtf8("2秒"));
    EXPECT_EQ(found[0].data->DataFormType(), DataFormTypeCode::RealTime);
    qunsetenv("XDG_DATA_HOME");
}

// When neither --out nor the recovery file can be written, the journal stays and the tool
// says where: it is offered like a run cut off.
TEST(CtlRealTimeJournal, TheJournalIsKeptWhenEverySaveFails)
{
    if (!QFileInfo::exists(CtlTool()))
        GTEST_SKIP() << "vn480ctl is not built";
    TempRuntimeDir runtime;
    TempSettings settings;
    QTemporaryDir data;
    QTemporaryDir work;
    ASSERT_TRUE(data.isValid() && work.isValid());
    EmulatorOptions options;
    options.throttle = false;
    LoggerEmulator emulator(options);
    ASSERT_TRUE(emulator.Start());
    // The out folder exists when the tool starts, so --out out/run.csv is accepted and only fails
    // once the folder is removed mid-run.
    ASSERT_TRUE(QDir(work.path()).mkdir("out"));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), settings.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
    // No documents folder and no home for the recovery file.
    env.insert(QStringLiteral("HOME"), work.filePath("no-home"));
    env.remove(QStringLiteral("XDG_DOCUMENTS_DIR"));
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    const QString folder = RealTimeJournal::Folder();

    QProcess tool;
    tool.setProcessEnvironment(env);
    // The relative --out path resolves inside the temporary work folder.
    tool.setWorkingDirectory(work.path());
    tool.setStandardInputFile(QProcess::nullDevice());
    // Three readings, so the run ends by itself and reaches the save.
    tool.start(CtlTool(), {"realtime", "--count", "3", "--interval", QString::fromUtf8("2秒"), "--out", "out/run.csv"});
    ASSERT_TRUE(tool.waitForStarted());
    // The journal appearing shows the run is measuring; only then is the out folder removed.
    ASSERT_TRUE(RunEventsUntil([&] { return !QDir(folder).entryList({"realtime-*.csv"}, QDir::Files).isEmpty(); }, 60000));
    // The folder goes while the run measures.
    ASSERT_TRUE(QDir(work.filePath("out")).removeRecursively());
    ASSERT_TRUE(RunEventsUntil([&] { return tool.state() == QProcess::NotRunning; }, 60000));
    const QString err = QString::fromUtf8(tool.readAllStandardError());
    // A failed save ends with exit code 1, and the message names the journal folder this process
    // computed.
    EXPECT_EQ(tool.exitCode(), 1) << err.toStdString();
    EXPECT_TRUE(err.contains("the readings are kept in the journal " + folder)) << err.toStdString();

    auto found = ReadLeftBehindJournals();
    ASSERT_EQ(found.size(), 1u) << err.toStdString();
    // All three readings of the finished run are in the offered journal.
    EXPECT_EQ(found[0].data->size(), 3);
    qunsetenv("XDG_DATA_HOME");
}

