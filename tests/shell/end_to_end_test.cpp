// The program against the emulated logger on a pseudo-terminal: start-up, download into a
// data window, the logger pulled out during a download, closing during a download, and
// closing with unsaved data.

#include "shell_fixture.h"

#include "app/app_common.h"
#include "app/lang.h"
#include "shell/message_form.h"
#include "data/all_data.h"
#include "files/data_file.h"
#include "logger_emulator.h"
#include "sensor_words.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// The worked-example CSV under the test data folder, read by UnsavedSet below.
const QString kExample = QStringLiteral(VN480_TEST_DATA_DIR "/csv/worked_example.csv");
// Days from 1899-12-30 to the emulator's clock origin 2000-01-01.
constexpr double kEmulatorEpochDays = 36526;

// Answers every message box and file dialog that comes up, by policy, and keeps their texts.
class Answerer
{
public:
    // The policy maps a box's text to the button to press. If the box lacks that button, OK is
    // pressed instead.
    std::function<QMessageBox::StandardButton(const QString &)> box = [](const QString &) { return QMessageBox::Yes; };
    // The path to choose in a file dialog; empty cancels it.
    QString file;
    // Texts and icons are appended in the order the boxes appear, so index 0 is the first box.
    QStringList texts;
    QList<QMessageBox::Icon> icons;
    int fileDialogs = 0;

    Answerer()
    {
        // Every 20 ms the timer looks at the active modal widget. Modal dialogs run their own
        // event loop, so the timer keeps firing while one is open.
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget *w = QApplication::activeModalWidget();
            if (auto *b = qobject_cast<QMessageBox *>(w)) {
                texts << b->text();
                icons << b->icon();
                const auto answer = box(b->text());
                if (QAbstractButton *button = b->button(answer))
                    button->click();
                else
                    b->button(QMessageBox::Ok)->click();
            } else if (auto *d = qobject_cast<QFileDialog *>(w)) {
                // Counts every file dialog seen, whether it is rejected or filled in.
                ++fileDialogs;
                if (file.isEmpty()) {
                    d->reject();
                } else {
                    TypeFileName(d, file);
                    // Accepted after this tick: a replace question would otherwise block the
                    // tick that has to answer it.
                    QMetaObject::invokeMethod(d, &QDialog::accept, Qt::QueuedConnection);
                }
            }
        });
        timer_.start();
    }

private:
    // The timer is a member: the policy stops acting once its Answerer goes out of scope, and the
    // lambda's captured this stays valid for as long as the timer can fire.
    QTimer timer_;
};

class EndToEnd : public ShellFixture
{
protected:
    // Each test begins with the device panel shown, because the tests read its status lines and
    // press its buttons.
    void SetUp() override
    {
        ShellFixture::SetUp();
        main_->ShowDevicePanel();
    }
    void TearDown() override
    {
        ShellFixture::TearDown();
        // The emulator is released only after the shell is torn down, so it outlives the shell
        // that talks to it.
        emulator_.reset();
    }

    // Builds a new emulator preloaded with a finished run of the given number of points, named
    // "ROOM", and records each command line it handles. Throttle slows the transfer, for the tests
    // that must act during a download. The returned reference is valid until emulator_ is reset.
    LoggerEmulator &PlugIn(int points, bool throttle)
    {
        EmulatorOptions options;
        options.throttle = throttle;
        emulator_ = std::make_unique<LoggerEmulator>(options);
        RunProfile run;
        run.points = points;
        run.stillRecording = false;
        emulator_->State().Preload(run);
        emulator_->State().name = "ROOM";
        QObject::connect(emulator_.get(), &LoggerEmulator::CommandHandled,
                         [this](const QByteArray &line, const QByteArray &) { commands_ << line; });
        EXPECT_TRUE(emulator_->Start());
        return *emulator_;
    }

    // Waits first for a current status and then for the panel to be enabled, each up to timeoutMs,
    // so the worst case is twice the timeout.
    bool Connected(int timeoutMs = 30000)
    {
        return RunEventsUntil([this] { return session_->HasCurrentStatus(); }, timeoutMs) &&
               RunEventsUntil([this] { return main_->Panel()->isEnabled(); }, timeoutMs);
    }

    QString PanelText() const { return main_->Panel()->StatusLines().join(QLatin1Char('\n')); }

    std::unique_ptr<LoggerEmulator> emulator_;
    QList<QByteArray> commands_;
};

} // namespace

TEST_F(EndToEnd, StartUpConnectsWithIdentifyThenStatus)
{
    // Before any logger is plugged in, the panel reports the not-connected state.
    EXPECT_TRUE(PanelText().contains(QStringLiteral("未接続"))) << PanelText().toStdString();
    PlugIn(1200, false);
    ASSERT_TRUE(Connected());
    ASSERT_FALSE(commands_.isEmpty());
    // The first line sent must start with "00", and further commands must follow it.
    EXPECT_TRUE(commands_.front().startsWith("00")) << commands_.front().constData();
    EXPECT_GT(commands_.size(), 1);
    EXPECT_EQ(session_->GetDeviceConnected(), 1);
    EXPECT_TRUE(PanelText().contains(QStringLiteral("ROOM"))) << PanelText().toStdString();
    EXPECT_TRUE(PanelText().contains(QStringLiteral("記録停止中"))) << PanelText().toStdString();
    // The panel is in the window menu.
    main_->WindowCheckTimer_Timer();
    EXPECT_TRUE(main_->MENU_TOOL_WINDOW_OpenDataForm(1)->isVisible());
}

TEST_F(EndToEnd, HiddenPanelLeavesTheWindowMenuUntilShownAgain)
{
    main_->WindowCheckTimer_Timer();
    // The entry's text is a "&1 " mnemonic prefix followed by the panel's title.
    EXPECT_EQ(main_->MENU_TOOL_WINDOW_OpenDataForm(1)->text(), QStringLiteral("&1 ") + main_->Panel()->windowTitle());
    main_->Panel()->close();
    // Closing only hides the panel: the panel still exists, but its menu entry and the separator
    // are hidden.
    EXPECT_NE(main_->Panel(), nullptr) << "closing only hides the panel";
    main_->WindowCheckTimer_Timer();
    EXPECT_FALSE(main_->MENU_TOOL_WINDOW_OpenDataForm(1)->isVisible());
    EXPECT_FALSE(main_->MENU_TOOL_WINDOW_SEPA()->isVisible());
    // The menu action shows the panel again, and after the next rebuild its entry is back and
    // ticked.
    main_->MuneVarnelControl()->trigger();
    main_->WindowCheckTimer_Timer();
    EXPECT_TRUE(main_->Panel()->isVisible());
    EXPECT_TRUE(main_->MENU_TOOL_WINDOW_OpenDataForm(1)->isChecked());
}

TEST_F(EndToEnd, StopAndDownloadOpensTheSetAndMarksTheMemory)
{
    LoggerEmulator &emulator = PlugIn(2500, false);
    ASSERT_TRUE(Connected());
    Answerer answers;
    QSignalSpy opened(main_.get(), &MainForm::DataWindowOpened);
    main_->Panel()->LogCommand(1)->click();
    // Waits up to 120 s until exactly one window has opened and the emulator has marked its memory
    // as downloaded.
    ASSERT_TRUE(RunEventsUntil([&] { return opened.count() == 1 && emulator.State().downloaded; }, 120000));
    ASSERT_TRUE(RunEventsUntil([&] { return main_->Panel()->isEnabled() && main_->WorkEnabled(); }, 30000));
    // A clean download raises no message box at all.
    EXPECT_TRUE(answers.texts.isEmpty()) << answers.texts.join('|').toStdString();

    const QList<QMdiSubWindow *> windows = DataWindows();
    ASSERT_EQ(windows.size(), 1);
    auto *form = qobject_cast<DataForm *>(windows.front());
    ASSERT_NE(form, nullptr);
    // The new window must fit inside the MDI area's viewport.
    EXPECT_LE(form->geometry().right(), main_->MdiArea()->viewport()->width()) << "within the area";
    const auto &set = *form->BaseData();
    ASSERT_EQ(set.size(), 2500);
    const LoggerState &state = emulator.State();
    // A unit of 1 means minutes: a value of 10 gives a 600 s interval. Any other unit takes the
    // value as seconds.
    const double interval = state.runIntervalUnit == 1 ? state.runIntervalValue * 60.0 : state.runIntervalValue;
    for (int i : {1, 2, 1250, 2500}) {
        // Samples are 1-based: sample i lies at runStart plus (i - 1) intervals, so sample 1 is at
        // runStart itself.
        const double seconds = static_cast<double>(state.runStart) + (i - 1) * interval;
        // The stored date is in days, so a point 86400 s after the emulator's origin is stored as
        // kEmulatorEpochDays + 1.
        EXPECT_NEAR(set.RecDate->StoredValue(i), kEmulatorEpochDays + seconds / 86400, 1e-6) << i;
        // Temperature must match the profile within 0.1 and humidity within 1.0.
        EXPECT_NEAR(set.DataValue(1)->BaseValue(i), ProfileAt(seconds).temperature, 0.1) << i;
        EXPECT_NEAR(set.DataValue(2)->BaseValue(i), ProfileAt(seconds).humidity, 1.0) << i;
    }
    // A freshly downloaded set counts as unsaved.
    EXPECT_FALSE(set.FileSaveFlag);
    EXPECT_TRUE(RunEventsUntil(
        [this] { return session_->GetStatusCopy().HARDSTAT_DOWNLOAD_FLAG == StatusCode::DOWNLOADED; }, 30000))
        << "the current status carries the downloaded mark";
    auto *qtUi = ui_.get();
    ASSERT_NE(qtUi, nullptr);
    // Passes when the progress window was never created or is hidden again.
    EXPECT_TRUE(!qtUi->ProgressWindow() || !qtUi->ProgressWindow()->isVisible());
}

TEST_F(EndToEnd, LoggerPulledOutDuringADownload)
{
    LoggerEmulator &emulator = PlugIn(5000, false);
    ASSERT_TRUE(Connected());
    Answerer answers;
    // The progress window is gone before the message comes, so it cannot cover the message.
    bool progressUnderMessage = false;
    // At the moment the box is answered, the policy records whether any MessageForm child is still
    // visible.
    answers.box = [&](const QString &) {
        const auto *progress = main_->findChild<MessageForm *>();
        progressUnderMessage = progressUnderMessage || (progress && progress->isVisible());
        return QMessageBox::Ok;
    };
    // The unplug comes 20000 bytes after this point, in the middle of the 5000-point download.
    emulator.Faults().unplugAfterBytes = emulator.BytesSent() + 20000;
    main_->Panel()->LogCommand(1)->click();
    ASSERT_TRUE(RunEventsUntil([&] { return !answers.texts.isEmpty(); }, 120000)) << "a message";
    EXPECT_FALSE(progressUnderMessage);
    // The system's word, then in Japanese what happened and what to do.
    const QString message = answers.texts.front();
    // Either word is accepted, depending on whether the port fails outright or a read times out
    // first.
    EXPECT_TRUE(message.startsWith(QStringLiteral("ComPortError\n\n")) || message.startsWith(QStringLiteral("TimeOut\n\n")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("ロガーを挿し直し"))) << message.toStdString();
    EXPECT_EQ(answers.icons.value(0), QMessageBox::Warning);
    // After the failure the panel falls back to not connected, no window opens, the logger stays
    // unmarked, and work and the ratio timer are restored.
    ASSERT_TRUE(RunEventsUntil([&] { return PanelText().contains(QStringLiteral("未接続")); }, 30000))
        << PanelText().toStdString();
    EXPECT_TRUE(DataWindows().isEmpty());
    EXPECT_FALSE(emulator.State().downloaded);
    EXPECT_TRUE(main_->WorkEnabled());
    EXPECT_FALSE(main_->ProgressRatioTimer().isActive());
    EXPECT_EQ(session_->GetDeviceConnected(), 0);
}

TEST_F(EndToEnd, ClosingDuringADownloadSendsNothingMore)
{
    // 20000 throttled points make the download last long enough for the close to land in the
    // middle of it.
    LoggerEmulator &emulator = PlugIn(20000, true);
    ASSERT_TRUE(Connected());
    Answerer answers;
    QSignalSpy closed(main_.get(), &MainForm::Closed);
    main_->Panel()->LogCommand(1)->click();
    // The close waits until the ratio timer runs and more than 30000 bytes have gone out, so a
    // transfer is under way.
    ASSERT_TRUE(RunEventsUntil([&] { return main_->ProgressRatioTimer().isActive() && emulator.BytesSent() > 30000; },
                               60000));
    EXPECT_TRUE(main_->close());
    EXPECT_EQ(closed.count(), 1);
    const int seen = commands_.size();
    // The predicate is never true: this only runs events for 1.5 s to give any late command time
    // to show up.
    RunEventsUntil([] { return false; }, 1500);
    EXPECT_EQ(commands_.size(), seen) << "no command after the close";
    EXPECT_FALSE(emulator.State().downloaded);
    EXPECT_TRUE(DataWindows().isEmpty());
}

namespace {

// Reads the worked example and clears its save flag, so closing its window asks about saving. A
// failed read returns an empty pointer, which callers assert against.
std::shared_ptr<Class_AllData> UnsavedSet()
{
    auto set = ReadDataFile(kExample);
    if (set)
        set->FileSaveFlag = false;
    return set;
}

} // namespace

TEST_F(EndToEnd, CloseWithUnsavedDataNoCancelAndFailedSave)
{
    QTemporaryDir dir;
    // A save that fails in a folder the file dialog can show: the target is a FIFO, which the
    // writer refuses (the dialog's own replace question is answered Yes).
    const QString fifo = dir.filePath(QStringLiteral("run.csv"));
    // mkfifo must succeed, or the failed-save case would have nothing to fail on; 0600 lets the
    // owner read and write it.
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    struct Case {
        const char *what;
        QMessageBox::StandardButton answer;
        QString file;
        bool ends;
    };
    // ends says whether the close must end the program. file is the path the Answerer types into
    // the save dialog; empty means the dialog is cancelled.
    const Case cases[] = {
        {"No closes without saving", QMessageBox::No, QString(), true},
        {"Cancel keeps the window and the program", QMessageBox::Cancel, QString(), false},
        {"Yes, then cancelling the dialog, keeps the window and the program", QMessageBox::Yes, QString(), false},
        {"Yes and a failed save keeps the window and the program", QMessageBox::Yes, fifo, false},
        {"Yes and a save closes", QMessageBox::Yes, dir.filePath(QStringLiteral("saved.csv")), true},
    };
    for (const Case &c : cases) {
        // A fresh shell for each case, so a window kept by an earlier case cannot add to the
        // count.
        StopShell();
        StartShell();
        auto set = UnsavedSet();
        ASSERT_TRUE(set);
        ASSERT_NE(main_->NewDataWindow(set), nullptr);
        QSignalSpy closed(main_.get(), &MainForm::Closed);
        // A new Answerer for each case, so the texts checked belong to this case alone.
        Answerer answers;
        answers.box = [&c](const QString &) { return c.answer; };
        answers.file = c.file;
        main_->close();
        // The close asks and saves inside the call; what it ends is seen at once or soon after.
        RunEventsUntil([&] { return closed.count() > 0; }, c.ends ? 10000 : 100);
        EXPECT_EQ(closed.count(), c.ends ? 1 : 0) << c.what << ": " << answers.texts.join(" | ").toStdString();
        EXPECT_EQ(DataWindows().size(), c.ends ? 0 : 1) << c.what;
        ASSERT_FALSE(answers.texts.isEmpty()) << c.what;
        // The first box in every case is the save question with the LANG_0051 text.
        EXPECT_TRUE(answers.texts.front().contains(Lang().LANG_0051())) << c.what;
        if (!c.ends && !c.file.isEmpty()) {
            // A failed save ends on a message holding LANG_0058 and the writer's reason that the
            // target is not a regular file.
            EXPECT_TRUE(answers.texts.last().contains(Lang().LANG_0058())) << c.what;
            EXPECT_TRUE(answers.texts.last().contains(QStringLiteral("通常のファイルではありません"))) << c.what;
        }
        if (c.ends && !c.file.isEmpty()) {
            EXPECT_TRUE(QFileInfo(c.file).isFile()) << c.what << ": saved where the dialog was pointed";
        }
    }
}

// A download that ends while the close asks about another window opens a window that is asked
// too: Cancel on it keeps the program and the new set.
TEST_F(EndToEnd, AWindowThatAppearsWhileTheCloseAsksIsAskedToo)
{
    LoggerEmulator &emulator = PlugIn(3000, true);
    ASSERT_TRUE(Connected());
    // An unsaved window exists before the download, so the close has something to ask about.
    ASSERT_NE(main_->NewDataWindow(UnsavedSet()), nullptr);
    QSignalSpy opened(main_.get(), &MainForm::DataWindowOpened);
    QSignalSpy closed(main_.get(), &MainForm::Closed);
    QStringList questions;
    QTimer answerer;
    answerer.setInterval(20);
    // The first question is answered No and the second Cancel. A question is answered only once
    // the download has opened its window.
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // The first question stays open until the download has brought its window.
        if (!box || opened.count() == 0)
            return;
        questions << box->text();
        box->button(questions.size() == 1 ? QMessageBox::No : QMessageBox::Cancel)->click();
    });
    answerer.start();
    main_->Panel()->LogCommand(1)->click();
    ASSERT_TRUE(RunEventsUntil([&] { return main_->ProgressRatioTimer().isActive(); }, 60000));
    // close() returns false because the second question, about the new window, was cancelled.
    EXPECT_FALSE(main_->close());
    answerer.stop();
    EXPECT_EQ(closed.count(), 0);
    // Exactly two questions: one for the old window and one for the window the download opened
    // while the first was still open.
    ASSERT_EQ(questions.size(), 2) << questions.join('|').toStdString();
    for (const QString &q : questions)
        EXPECT_TRUE(q.contains(Lang().LANG_0051())) << q.toStdString();
    const QList<QMdiSubWindow *> windows = DataWindows();
    // The old window, answered No, is gone. The one left is the downloaded set, with all 3000
    // points.
    ASSERT_EQ(windows.size(), 1);
    ASSERT_NE(qobject_cast<DataForm *>(windows.front()), nullptr);
    EXPECT_EQ(qobject_cast<DataForm *>(windows.front())->BaseData()->size(), 3000);
    EXPECT_TRUE(RunEventsUntil([&] { return emulator.State().downloaded; }, 30000));
}

// The download's progress window cancels it, by its button and by its close box: the transfer
// stops, the logger stays stopped and unmarked, and the message says nothing was saved.
TEST_F(EndToEnd, TheProgressWindowCancelsADownload)
{
    // Both ways of cancelling are run, the Cancel button and then the close box, each against a
    // fresh emulator and shell.
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "button");
        LoggerEmulator &emulator = PlugIn(20000, true);
        ASSERT_TRUE(Connected());
        Answerer answers;
        answers.box = [](const QString &) { return QMessageBox::Ok; };
        main_->Panel()->LogCommand(1)->click();
        MessageForm *progress = nullptr;
        ASSERT_TRUE(RunEventsUntil(
            [&] {
                progress = main_->findChild<MessageForm *>();
                // Waits until the progress window is visible and 20000 bytes have been sent, so
                // the cancel lands mid-transfer.
                return progress && progress->isVisible() && emulator.BytesSent() > 20000;
            },
            60000));
        ASSERT_TRUE(progress->CancelButton()->isVisible());
        // The button's accessible name is the LANG_QuestionCancel text.
        EXPECT_EQ(progress->CancelButton()->accessibleName(), Lang().LANG_QuestionCancel());
        if (closeBox)
            progress->close();
        else
            progress->CancelButton()->click();
        ASSERT_TRUE(RunEventsUntil([&] { return !answers.texts.isEmpty(); }, 30000));
        // The only box shown is the cancellation notice, with "\r\n" turned into "\n".
        EXPECT_EQ(answers.texts, QStringList{Lang().LANG_DownloadCancelled().replace(QStringLiteral("\r\n"), QStringLiteral("\n"))})
            << answers.texts.join('|').toStdString();
        ASSERT_TRUE(RunEventsUntil([&] { return main_->Panel()->isEnabled() && main_->WorkEnabled(); }, 30000));
        // The block on its way may still come out of the emulator; no further one is asked for.
        const qsizetype asked = commands_.size();
        RunEventsUntil([] { return false; }, 1500);
        EXPECT_EQ(commands_.size(), asked) << "the transfer has stopped";
        EXPECT_TRUE(DataWindows().isEmpty());
        EXPECT_FALSE(emulator.State().downloaded);
        // The logger keeps no downloaded mark and stays stopped.
        EXPECT_EQ(emulator.State().downloadedMarks, 0);
        EXPECT_EQ(emulator.State().operation, LoggerState::Operation::Stopped);
        EXPECT_FALSE(progress->isVisible());
        // The shell stops before the emulator is released, as in TearDown, and commands_ is
        // cleared so the next round counts from zero. The panel is shown again, as SetUp does.
        StopShell();
        emulator_.reset();
        commands_.clear();
        StartShell();
        main_->ShowDevicePanel();
    }
}

