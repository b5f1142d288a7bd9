#pragma once
// A logger emulator on a real pseudo-terminal, announced as a virtual bridge in a private
// runtime folder, with a user interface that records what the device link shows.

#include "app/platform_context.h"
#include "app/user_interface.h"
#include "support/event_wait.h"
#include "data/all_data.h"
#include "device/command_zeb02001.h"
#include "device/form_command_control.h"
#include "device/logger_session.h"
#include "logger_emulator.h"
#include "support/temp_settings.h"
#include "support/temp_runtime_dir.h"

#include <QCoreApplication>
#include <QTimer>
#include <QFile>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <memory>
#include <optional>
#include <vector>

// Readable QString values in failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

class RecordingUserInterface : public IUserInterface
{
public:
    void ShowMessage(const QString &text, const QString &title) override
    {
        messages << text;
        titles << title;
        if (onMessage)
            onMessage(text);
    }
    bool AskYesNo(const QString &text, const QString &) override
    {
        questions << text;
        return answers.isEmpty() ? false : answers.takeFirst();
    }
    // Three-button questions take `choices` in turn; with none left they are answered as AskYesNo.
    Answer AskYesNoCancel(const QString &text, const QString &title) override
    {
        if (choices.isEmpty())
            return IUserInterface::AskYesNoCancel(text, title);
        questions << text;
        return choices.takeFirst();
    }
    QString AskOpenFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString AskSaveFileName(const QString &, const QString &, const QString &, const QString &) override { return {}; }
    void SetPanelEnabled(bool enabled) override { panelEnabled = enabled; }
    void RedrawPanel() override { ++redraws; }
    void SetMainWindowEnabled(bool enabled) override { mainEnabled = enabled; }
    void BeginProgress(int mode) override { progress << mode; }
    void EndProgress() override { ++progressEnds; }
    void OpenDataWindow(std::shared_ptr<Class_AllData> allData) override
    {
        if (session)
            fillingProgress = session->ProgressValue(&fillingText);
        windows.push_back(allData);
        if (onWindow)
            onWindow(allData);
    }

    // The session whose progress a new window reads.
    LoggerSession *session = nullptr;
    // Runs while a message is shown (what the program does under an open message box).
    std::function<void(const QString &)> onMessage;
    // Runs when a set is handed over (what a data window's owner may do meanwhile).
    std::function<void(const std::shared_ptr<Class_AllData> &)> onWindow;
    QStringList messages;
    QStringList titles;
    QStringList questions;
    QList<bool> answers;
    QList<Answer> choices;
    bool panelEnabled = true;
    bool mainEnabled = true;
    int redraws = 0;
    QList<int> progress;
    int progressEnds = 0;
    std::vector<std::shared_ptr<Class_AllData>> windows;
    double fillingProgress = -1;
    QString fillingText;
};

// A stand-in real-time controller: running or not, it records what reaches it.
class RecordingRealTime : public IRealTimeController
{
public:
    void RealEnd() override
    {
        ++ends;
        status = 0;
    }
    void RealStop() override { status = 0; }
    int Status_() const override { return status; }
    void DataAdd_(std::shared_ptr<Class_AllData> record) override { records.push_back(std::move(record)); }
    int status = 0;
    int ends = 0;
    std::vector<std::shared_ptr<Class_AllData>> records;
};

class LinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(runtime_.isValid());
        // Fresh records, also when a test starts over with TearDown and SetUp.
        ui = RecordingUserInterface();
        realTime = RecordingRealTime();
        platform_.emplace(PlatformContext());
        session_ = std::make_unique<LoggerSession>(ui);
        ui.session = &*session_;
        session_->SetRealTimeController(&realTime);
        session_->Initialize();
    }

    void TearDown() override
    {
        session_.reset();
        platform_.reset();
        emulator.reset();
    }

    // Starts an emulator with a fast line (no throttle) under port number `number`.
    LoggerEmulator &StartEmulator(int number = 1, const QString &serial = QStringLiteral("ZEB0E001"))
    {
        EmulatorOptions options;
        options.throttle = false;
        options.number = number;
        options.serial = serial;
        emulator = std::make_unique<LoggerEmulator>(options);
        QString error;
        EXPECT_TRUE(emulator->Start(&error)) << error.toStdString();
        return *emulator;
    }

    // Lets events run until `done` holds or `ms` pass; true when it holds.
    // (A real event loop: QTest::qWaitFor sleeps 10 ms between rounds, which would slow the
    // engine's 1 ms polls tenfold.)
    static bool WaitFor(const std::function<bool()> &done, int ms = 20000) { return RunEventsUntil(done, ms); }

    // Lets events run until the command engine has ended its job and the panel is back.
    bool WaitForIdle(int ms = 20000)
    {
        return WaitFor([&] { return !Session().CommandControl().Running() && ui.panelEnabled; }, ms);
    }

    // The logger session under test; its messages, questions and panel go to `ui`.
    LoggerSession &Session() const { return *session_; }

    std::optional<ScopedPlatformContext> platform_;
    std::unique_ptr<LoggerSession> session_;
    TempRuntimeDir runtime_;
    TempSettings settings_;
    RecordingUserInterface ui;
    RecordingRealTime realTime;
    std::unique_ptr<LoggerEmulator> emulator;
};
