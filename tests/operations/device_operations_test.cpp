// The device panel's operations wired to the dialogs, against the emulator: the download
// question before a start, the recording dialog and the single settings opened from the panel.

#include "device_operations_fixture.h"

namespace {

TEST_F(DeviceOperationsTest, UndownloadedDataIsDownloadedOnYesAndTheDialogNeverOpens)
{
    RunProfile run;
    run.points = 200;
    run.stillRecording = false;
    Connect();
    emulator->State().Preload(run);
    emulator->State().downloaded = false;
    ReadStatus();
    ASSERT_TRUE(panel->LogCommand(0)->isEnabled());

    bool dialogOpened = false;
    WhenModal([&](QWidget *w) {
        dialogOpened = true;
        w->close();
    });
    ui.answers = {true};
    panel->LogCommand(0)->click();
    ASSERT_TRUE(WaitFor([&] { return !ui.windows.empty() && !Session().CommandControl().Running() && ui.panelEnabled; }));
    ASSERT_EQ(ui.questions.size(), 1);
    EXPECT_TRUE(ui.questions[0].startsWith(Lang().LANG_0069()));
    EXPECT_EQ(ui.windows[0]->size(), 200);
    EXPECT_FALSE(dialogOpened);
    EXPECT_EQ(emulator->State().operation, LoggerState::Operation::Stopped);
}

TEST_F(DeviceOperationsTest, NoToTheQuestionOpensTheRecordingDialogWhichStarts)
{
    RunProfile run;
    run.points = 50;
    run.stillRecording = false;
    Connect();
    emulator->State().Preload(run);
    emulator->State().downloaded = false;
    ReadStatus();

    QString title;
    WhenModal([&](QWidget *w) {
        auto *form = qobject_cast<RecStartForm *>(w);
        ASSERT_TRUE(form);
        title = form->windowTitle();
        form->ActionCommand(0)->click();
    });
    ui.answers = {false};
    panel->LogCommand(0)->click();
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(title, Lang().LANG_0081());
    EXPECT_EQ(emulator->State().operation, LoggerState::Operation::Recording);
}

TEST_F(DeviceOperationsTest, SettingsRowOpensEachSingleSetting)
{
    Connect();
    emulator->State().SetClock(LoggerState::SecondsFromDate(2001, 1, 1, 0, 0, 0));
    struct Case {
        QPushButton *(VarnelBaseForm::*button)() const;
        QString caption;
    };
    const Case cases[] = {
        {&VarnelBaseForm::ClockSetCommand, Lang().LANG_0091()},
        {&VarnelBaseForm::RecoNameSetCommand, Lang().LANG_0111()},
        {&VarnelBaseForm::RecModeSetCommand, Lang().LANG_0078()},
    };
    panel->FormSet_Setting_Open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        ui.messages.clear();
        QPushButton *button = (panel->*c.button)();
        ASSERT_TRUE(button->isEnabled());
        QString title;
        WhenModal([&](QWidget *w) {
            title = w->windowTitle();
            qobject_cast<RecStartForm *>(w)->ActionCommand(0)->click();
        });
        button->click();
        ASSERT_TRUE(WaitForIdle());
        EXPECT_EQ(title, c.caption);
        EXPECT_EQ(ui.messages, QStringList{Lang().LANG_0101()});
    }
    EXPECT_LE(std::llabs(emulator->State().Clock() - LoggerState::SecondsFromLocalNow()), 3);
}

} // namespace
