// The device panel's operations wired to the dialogs, against the emulator: the download
// question before a start, the recording dialog and the single settings opened from the panel.

#include "device_operations_fixture.h"

#include "data/all_data.h"
#include "files/real_time_journal.h"

#include <QDir>
#include <QFile>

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

// A window download is on the disk before the logger's memory is marked: a program killed
// after the transfer finds the whole set again at its next start.
TEST_F(DeviceOperationsTest, AWindowDownloadIsOnTheDiskBeforeTheMarkAndOfferedAfterACrash)
{
    RunProfile run;
    run.points = 1200;
    run.stillRecording = false;
    Connect();
    emulator->State().Preload(run);
    emulator->State().downloaded = false;
    ReadStatus();
    panel->LogCommand(1)->click();
    ASSERT_TRUE(WaitFor([&] { return !ui.windows.empty() && emulator->State().downloaded; }));
    ASSERT_TRUE(WaitForIdle());
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('|').toStdString();

    const QDir folder(RealTimeJournal::DownloadFolder());
    const QStringList copies = folder.entryList({QStringLiteral("download-*.csv")}, QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    // The open window holds its copy: nothing is offered while it runs.
    EXPECT_TRUE(ReadLeftBehindJournals().empty());

    // The crash: the copy stays behind with nobody holding it.
    ASSERT_TRUE(QFile::copy(folder.filePath(copies[0]), folder.filePath(QStringLiteral("download-crashed.csv"))));
    ui.questions.clear();
    ui.answers = {true};
    const std::size_t before = ui.windows.size();
    EXPECT_EQ(OfferLeftBehindJournals(ui), 1);
    ASSERT_EQ(ui.questions, QStringList{Lang().LANG_UnsavedDataRecover()});
    ASSERT_EQ(ui.windows.size(), before + 1);
    const auto recovered = ui.windows.back();
    EXPECT_EQ(recovered->size(), 1200);
    EXPECT_EQ(recovered->DataFormType(), DataFormTypeCode::Download);
    EXPECT_FALSE(recovered->FileSaveFlag);
    for (int r : {1, 600, 1200})
        EXPECT_DOUBLE_EQ(recovered->DataValue(1)->ConvertedValue(r), ui.windows.front()->DataValue(1)->ConvertedValue(r)) << r;

    // Saving the set removes its copy; dropping the other removes the other.
    emit recovered->Saved(QStringLiteral("elsewhere.csv"));
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("download-crashed.csv"))));
    ui.windows.clear();
    EXPECT_TRUE(folder.entryList({QStringLiteral("download-*.csv")}, QDir::Files).isEmpty());
}

// When the copy cannot be written the memory stays unmarked, the user is told, and the
// window still shows the data.
TEST_F(DeviceOperationsTest, TheMarkIsWithheldWhenTheRecoveryFolderCannotBeWritten)
{
    QFile blocker(data_.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("XDG_DATA_HOME", blocker.fileName().toLocal8Bit());
    RunProfile run;
    run.points = 300;
    run.stillRecording = false;
    Connect();
    emulator->State().Preload(run);
    emulator->State().downloaded = false;
    ReadStatus();
    panel->LogCommand(1)->click();
    ASSERT_TRUE(WaitFor([&] { return !ui.windows.empty(); }));
    ASSERT_TRUE(WaitForIdle());
    EXPECT_FALSE(emulator->State().downloaded);
    EXPECT_EQ(emulator->State().downloadedMarks, 0);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].startsWith(Lang().LANG_DownloadCopyFailed()));
    EXPECT_EQ(ui.windows.front()->size(), 300);
    qputenv("XDG_DATA_HOME", data_.path().toLocal8Bit());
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
    // No (overwrite) is confirmed once more, with the points it loses.
    ui.answers = {false, true};
    panel->LogCommand(0)->click();
    ASSERT_TRUE(WaitForIdle());
    ASSERT_EQ(ui.questions.size(), 2);
    // Asked with the status before the start (the new run has emptied the memory since).
    EXPECT_TRUE(ui.questions[1].contains(QStringLiteral(" 50点"))) << ui.questions[1].toStdString();
    EXPECT_EQ(title, Lang().LANG_0081());
    EXPECT_EQ(emulator->State().operation, LoggerState::Operation::Recording);
}

// Cancel (and Esc) on the never-downloaded warning, or No and then No to the confirmation,
// change nothing: no download, no dialog, the data stays on the logger.
TEST_F(DeviceOperationsTest, CancelOrAnUnconfirmedOverwriteChangesNothing)
{
    using Answer = IUserInterface::Answer;
    struct Case {
        const char *what;
        QList<Answer> choices;
        QList<bool> confirm;
        int questions;
    };
    const Case cases[] = {
        {"Cancel", {Answer::Cancel}, {}, 1},
        {"No, then No to the confirmation", {Answer::No}, {false}, 2},
    };
    RunProfile run;
    run.points = 80;
    run.stillRecording = false;
    Connect();
    emulator->State().Preload(run);
    emulator->State().downloaded = false;
    ReadStatus();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        bool dialogOpened = false;
        WhenModal([&](QWidget *w) {
            dialogOpened = true;
            w->close();
        });
        ui.questions.clear();
        ui.choices = c.choices;
        ui.answers = c.confirm;
        const int commands = emulator->CommandsReceived();
        panel->LogCommand(0)->click();
        WaitFor([] { return false; }, 200);
        EXPECT_EQ(ui.questions.size(), c.questions);
        EXPECT_FALSE(dialogOpened);
        EXPECT_EQ(emulator->CommandsReceived(), commands);
        EXPECT_TRUE(ui.windows.empty());
        EXPECT_FALSE(emulator->State().downloaded);
        EXPECT_EQ(emulator->State().operation, LoggerState::Operation::Stopped);
        // The watcher of a dialog that never came is not left for the next case.
        for (QTimer *t : area->findChildren<QTimer *>())
            delete t;
    }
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
