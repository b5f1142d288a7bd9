// The data window: layout and scroll bars, the panel toggle, the information panel, the
// save flow with a switched-on scaling, and closing with unsaved data.

#include "data_view_fixture.h"

#include "app/app_common.h"
#include "app/lang.h"
#include "files/data_file.h"
#include "platform/settings_store.h"
#include "support/temp_settings.h"
#include "views/control_data_graph.h"
#include "views/control_data_list.h"
#include "views/data_form.h"
#include "printing/print_out_form.h"
#include "views/control_scaling_value.h"
#include "views/form_scaling.h"
#include "views/form_scaling_file_type.h"
#include "views/ui_metrics.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace data_view_test;

namespace {

class DataFormTest : public DataWindowTest
{
protected:
    // Gives the window an inner area of the given size in twips.
    static void SetInnerTwips(DataForm *form, double w, double h)
    {
        // The frame is the outer size minus the inner widget's size. Adding it back gives the
        // inner area exactly the requested twips.
        const QSize frame = form->size() - form->widget()->size();
        form->resize(QSize(TwipsX(form, w), TwipsY(form, h)) + frame);
        // processEvents lets the resize and the relayout happen before the test measures anything.
        QCoreApplication::processEvents();
    }
};

TEST_F(DataFormTest, ScrollBarsAppearBelowTheMinimumCanvas)
{
    DataForm *form = Open(MakeDownload(100));
    struct Case {
        double w, h;
        bool bars;
    } cases[] = {{8700, 6500, false}, {8700, 6000, true}, {12000, 9000, false}, {5000, 7000, true}};
    for (const Case &c : cases) {
        SetInnerTwips(form, c.w, c.h);
        ASSERT_EQ(form->widget()->size(), QSize(TwipsX(form, c.w), TwipsY(form, c.h))) << c.w;
        EXPECT_EQ(!form->WindowHScroll()->isHidden(), c.bars) << c.w << "x" << c.h;
        EXPECT_EQ(!form->WindowVScroll()->isHidden(), c.bars) << c.w << "x" << c.h;
        const QSize inner = form->widget()->size();
        const QSize canvas = form->BasePicture()->size();
        // In each direction the canvas is the larger of the inner area and the minimum.
        EXPECT_EQ(canvas, QSize(std::max(inner.width(), TwipsX(form, 8550)), std::max(inner.height(), TwipsY(form, 6412.5))));
        if (!c.bars) {
            // Without bars, the viewport fills the inner area and nothing can scroll.
            EXPECT_EQ(form->WindowPicture()->size(), inner);
            EXPECT_EQ(form->WindowHScroll()->maximum(), 0);
            continue;
        }
        // Each bar is 250 twips thick, and the viewport loses that much on the right and at the
        // bottom.
        const int bar = TwipsX(form, 250);
        EXPECT_EQ(form->WindowPicture()->size(), inner - QSize(bar, TwipsY(form, 250)));
        // The vertical bar sits at the right edge and stops above the horizontal bar.
        EXPECT_EQ(form->WindowVScroll()->geometry(), QRect(inner.width() - bar, 0, bar, inner.height() - TwipsY(form, 250)));
        // A bar's maximum is the canvas size minus the viewport size, so scrolling to the maximum
        // reaches the canvas's far edge.
        EXPECT_EQ(form->WindowHScroll()->maximum(), canvas.width() - form->WindowPicture()->width());
        EXPECT_EQ(form->WindowVScroll()->maximum(), canvas.height() - form->WindowPicture()->height());
        // Moving a bar moves the canvas at once.
        form->WindowVScroll()->setValue(form->WindowVScroll()->maximum());
        // A bar value of v moves the canvas by -v pixels.
        EXPECT_EQ(form->BasePicture()->y(), -form->WindowVScroll()->maximum());
        EXPECT_EQ(form->WindowHScroll()->focusPolicy(), Qt::NoFocus);
    }
    // The example: the canvas keeps the 8700-twip width, the viewport loses the bar's 250.
    SetInnerTwips(form, 8700, 6000);
    // Inner width 8700 gives a canvas of 8700 and a viewport of 8450, so the maximum is 250 twips.
    // The tolerance of 16 covers pixel rounding.
    EXPECT_NEAR(PixelsToTwipsX(form, form->WindowHScroll()->maximum()), 250, 16);
    SetInnerTwips(form, 8700, 6500);
    // Growing back past the minimum hides the bars and returns the canvas to the origin.
    EXPECT_EQ(form->BasePicture()->pos(), QPoint(0, 0));
}

TEST_F(DataFormTest, PanelToggleMovesTheTabStrip)
{
    DataForm *form = Open(MakeDownload(100));
    SetInnerTwips(form, 9000, 7000);
    // 2175 twips as designed, more only where the font's lines need it.
    const int panel = form->PanelFullHeight();
    EXPECT_GE(panel, TwipsY(form, 2175));
    QPushButton *toggle = form->MianControlDispSelectCommand();
    EXPECT_EQ(toggle->text(), QStringLiteral("▲▲"));
    EXPECT_EQ(toggle->focusPolicy(), Qt::NoFocus);
    // The panel sits at the top, and the tab strip starts right below it.
    EXPECT_EQ(form->MainTabStrip()->y(), panel);
    EXPECT_EQ(form->MianControlPicture()->height(), panel);

    // Collapsing hides the panel and moves both the button and the tab strip to the top. The strip
    // then takes the canvas height minus 100 twips.
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(toggle->text(), QStringLiteral("▼▼"));
    EXPECT_EQ(form->MainTabStrip()->y(), 0);
    EXPECT_TRUE(form->MianControlPicture()->isHidden());
    EXPECT_EQ(toggle->y(), 0);
    EXPECT_EQ(form->MainTabStrip()->height(), form->BasePicture()->height() - TwipsY(form, 100));

    // Expanding restores the panel's full height and the earlier positions.
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(toggle->text(), QStringLiteral("▲▲"));
    EXPECT_EQ(form->MainTabStrip()->y(), panel);
    EXPECT_EQ(form->MianControlPicture()->height(), panel);
    EXPECT_FALSE(form->MianControlPicture()->isHidden());
    EXPECT_EQ(toggle->y(), panel);
}

TEST_F(DataFormTest, BindingSetsTitlesPagesFramesAndButtons)
{
    auto download = MakeDownload(3);
    DataForm *form = Open(download);
    // The title comes from the data set's own caption.
    EXPECT_EQ(form->windowTitle(), download->GetDataFormCaption());
    EXPECT_EQ(form->objectName(), QStringLiteral("DataForm"));
    EXPECT_EQ(form->InfoTitle(), QStringLiteral("ダウンロードデータ"));
    // The panel holds seven label and value pairs. Rows 3 and 6 are not checked here.
    const auto rows = form->InfoRows();
    ASSERT_EQ(rows.size(), 7);
    EXPECT_EQ(rows[0], qMakePair(QStringLiteral("認識名称"), QStringLiteral("ROOM1")));
    EXPECT_EQ(rows[1], qMakePair(QStringLiteral("先頭記録日時"), QStringLiteral("2024/05/01 10:00:00")));
    EXPECT_EQ(rows[2], qMakePair(QStringLiteral("最終記録日時"), QStringLiteral("2024/05/01 10:02:00")));
    // The record count carries the 点 suffix.
    EXPECT_EQ(rows[4], qMakePair(QStringLiteral("記録点数"), QStringLiteral("3点")));
    EXPECT_EQ(rows[5].second, QStringLiteral("VN480-TH"));
    // SelectedTab counts from 1, so 1 is the graph tab at index 0, and the list is therefore
    // hidden.
    EXPECT_EQ(form->SelectedTab(), 1);
    EXPECT_EQ(form->MainTabStrip()->tabText(0), QStringLiteral("グラフ"));
    EXPECT_EQ(form->MainTabStrip()->tabText(1), QStringLiteral("一覧"));
    EXPECT_TRUE(form->List()->isHidden());
    // The graph and the list are bound to the very same set.
    EXPECT_EQ(form->Graph()->BaseData(), download);
    EXPECT_EQ(form->List()->AllData(), download);
    EXPECT_DOUBLE_EQ(form->DataSettingProgressRatio(), 100);
    EXPECT_TRUE(form->RealFrame()->isHidden());
    EXPECT_TRUE(form->FrameScaling()->isHidden());
    EXPECT_TRUE(form->FileSaveCommand()->isEnabled());
    EXPECT_TRUE(form->Graph()->DispChangeEnableFrag());

    // File data: the whole caption as the title; nothing unsaved, but it can be saved under
    // another name.
    auto file = MakeDownload(3);
    // HARDSTAT_OTHERS holds the file name, which the title shows in quotes.
    file->HardStatus.HARDSTAT_OTHERS = QStringLiteral("ROOM1_240501_100000.csv");
    file->DataFormType(DataFormTypeCode::File);
    DataForm *fileForm = Open(file);
    EXPECT_EQ(fileForm->InfoTitle(), QStringLiteral("ファイルデータ - \"ROOM1_240501_100000.csv\""));
    EXPECT_EQ(fileForm->InfoTitle(), fileForm->windowTitle());
    ASSERT_TRUE(fileForm->FileSaveCommand()->isEnabled());
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("copy.csv"));
    // The path queued here answers the save dialog.
    ui.savePaths = {copy};
    fileForm->FileSaveCommand()->click();
    // The written copy is read back to check that all three records arrived.
    auto back = ReadDataFile(copy);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->RecDate->size(), 3);

    // Real-time data: the real-time frame, no navigation, no save yet.
    auto real = MakeSet(DataFormTypeCode::RealTime, {11}, 0, [](int, int) { return 0.0; });
    DataForm *realForm = Open(real);
    EXPECT_FALSE(realForm->RealFrame()->isHidden());
    EXPECT_TRUE(realForm->RealAutoCheck()->isChecked());
    // While real-time data runs, the graph's display changes are disabled.
    EXPECT_FALSE(realForm->Graph()->DispChangeEnableFrag());
    EXPECT_FALSE(realForm->FileSaveCommand()->isEnabled());
    EXPECT_EQ(realForm->InfoTitle(), QStringLiteral("リアルタイムデータ"));

    // A voltage series offers the data conversion.
    auto volts = MakeSet(DataFormTypeCode::Download, {16}, 3, [](int k, int) { return k; });
    DataForm *voltForm = Open(volts);
    EXPECT_FALSE(voltForm->FrameScaling()->isHidden());
}

TEST_F(DataFormTest, PrintButtonsOpenThePrintDialogOnTheSelectedTab)
{
    // Three series with 30 records each.
    DataForm *form = Open(MakeSet(DataFormTypeCode::Download, {11, 13, 14}, 30, [](int k, int s) { return 10 * s + k % 5; }));
    // Both buttons become enabled only after the window finishes setting up, so the test waits.
    ASSERT_TRUE(RunUntil([&] { return form->PrintOutCommand()->isEnabled() && form->ScalingCommand()->isEnabled(); }));
    EXPECT_TRUE(form->Graph()->GraphPrintOutCommand()->isEnabled());
    form->Graph()->DispChangeEnableFrag(true);
    // Series 3 is hidden, and the wait lasts until its strip image has been cleared.
    form->Graph()->DataDispCheckValue(3, 0); // the dew point hidden
    ASSERT_TRUE(RunUntil([&] { return form->Graph()->GraphValueSub->Items(3)->SUB_DATA_GRAPH_IMAGE.isNull(); }));

    // Opens the dialog through `press`, reports which printout it offers, and cancels it.
    const auto shownPrintout = [](const std::function<void()> &press) {
        int option = 0;
        // The single shot runs inside the modal loop that press() enters, which is why it can find
        // and cancel the dialog. option outlives it because press() only returns after the dialog
        // has closed.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<PrintOutForm *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // With print frame 1 hidden, the dialog offers printout 2, otherwise printout 1.
            option = dialog->PrintFrame(1)->isHidden() ? 2 : 1;
            dialog->CancelCommand()->click();
        });
        press();
        return option;
    };
    EXPECT_EQ(shownPrintout([&] { form->Graph()->GraphPrintOutCommand()->click(); }), 1);
    EXPECT_EQ(shownPrintout([&] { QTest::mouseClick(form->PrintOutCommand(), Qt::LeftButton); }), 1);
    // Index 1 is the list tab. The print button then offers the list printout.
    form->MainTabStrip()->setCurrentIndex(1);
    EXPECT_EQ(form->SelectedTab(), 2);
    EXPECT_EQ(shownPrintout([&] { QTest::mouseClick(form->PrintOutCommand(), Qt::LeftButton); }), 2);

    // This one setter enables or disables both print buttons.
    form->SetGraphPrintOutCommandEnabled(false);
    EXPECT_FALSE(form->PrintOutCommand()->isEnabled());
    EXPECT_FALSE(form->Graph()->GraphPrintOutCommand()->isEnabled());
    form->SetGraphPrintOutCommandEnabled(true);
    EXPECT_TRUE(form->PrintOutCommand()->isEnabled());
}

// The print and the conversion dialogs are children of the window: a close delivered while
// one is open (the main window's 終了, a signal) is refused, and so is a save.
TEST_F(DataFormTest, AWindowWithItsDialogOpenRefusesACloseAndASave)
{
    const std::function<void(DataForm *)> opens[] = {
        [](DataForm *form) { form->PrintOutCommand()->click(); },
        [](DataForm *form) { form->ScalingCommand()->click(); },
        // The graph's export dialog, as the close box, 終了 or a logout's SIGTERM find it.
        [](DataForm *form) { form->Graph()->ExportAction()->trigger(); },
    };
    for (const auto &open : opens) {
        // The QPointer turns null once the closed window is deleted, so deletion can be checked
        // after close().
        QPointer<DataForm> form = Open(MakeSet(DataFormTypeCode::Download, {16}, 30, [](int k, int) { return k % 5; }));
        ASSERT_TRUE(RunUntil([&] { return form->PrintOutCommand()->isEnabled() && form->ScalingCommand()->isEnabled(); }));
        // Two queued No answers would answer any save question, and ui.questions must still stay
        // empty.
        ui.answers = {false, false};
        bool closed = true;
        DataForm::SaveResult saved = DataForm::SaveResult::Saved;
        QString dialogName;
        // Inside the dialog's modal loop, the window is asked to close and to save while the
        // dialog is still open, and the dialog is rejected afterwards.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            dialogName = dialog->metaObject()->className();
            closed = form->close();
            saved = form->FileSave();
            dialog->reject();
        });
        open(form);
        EXPECT_FALSE(dialogName.isEmpty());
        EXPECT_FALSE(closed) << dialogName.toStdString();
        EXPECT_EQ(saved, DataForm::SaveResult::Cancelled) << dialogName.toStdString();
        // Both requests are refused before any question is asked or any save dialog is shown.
        EXPECT_TRUE(ui.questions.isEmpty()) << dialogName.toStdString();
        EXPECT_EQ(ui.saveDialogs, 0) << dialogName.toStdString();
        ASSERT_FALSE(form.isNull());
        // Once the dialog is gone, the close goes through, and the remaining queued No answers the
        // unsaved-data question.
        EXPECT_TRUE(form->close());
        EXPECT_TRUE(RunUntil([&] { return form.isNull(); }));
        ui.questions.clear();
    }
}

TEST_F(DataFormTest, ConfirmedConversionRebuildsListAndGraphInTheNewUnit)
{
    // One series with values 4 + 8k, that is 4, 12 and 20.
    auto amps = MakeSet(DataFormTypeCode::Download, {17}, 3, [](int k, int) { return 4 + 8 * k; });
    DataForm *form = Open(amps);
    ASSERT_TRUE(RunUntil([&] { return form->ScalingCommand()->isEnabled(); }));
    // The conversion maps measurements from 4 to 20 onto 0 to 100, with the upper bound given
    // before the lower one. accept chooses between OK and Cancel.
    const auto convert = [&](bool accept) {
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<Form_Scaling *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            if (!dialog->Check_Enabled()->isChecked())
                dialog->Check_Enabled()->click();
            dialog->Control_Measurements()->SetValue(Class_ScalingValueOne{QString(), QString(), 20, 4});
            dialog->Control_Scaling()->SetValue(Class_ScalingValueOne{QString(), QString(), 100, 0});
            dialog->Text_S_Name()->setText(QStringLiteral("流量"));
            dialog->Text_S_Unit()->setText(QStringLiteral("%"));
            (accept ? dialog->Command_OK() : dialog->Command_Cancel())->click();
        });
        // The click blocks in the dialog's modal loop, where the scheduled lambda fills the dialog
        // in and closes it.
        QTest::mouseClick(form->ScalingCommand(), Qt::LeftButton);
    };
    // The series column sits just before the remarks, which are the last column.
    const int column = form->List()->Model()->columnCount() - 2; // the series, before the remarks
    const auto header = [&] { return form->List()->Model()->headerData(column, Qt::Horizontal).toString(); };
    const QString before = header();
    // A cancelled conversion leaves the header as it was.
    convert(false);
    EXPECT_EQ(header(), before);
    convert(true);
    EXPECT_EQ(header(), QStringLiteral("流量[%]"));
    // Record 2 holds 12, and (12 - 4) / (20 - 4) × 100 = 50, shown as "50.00".
    EXPECT_EQ(form->List()->Model()->data(form->List()->Model()->index(1, column)).toString(), QStringLiteral("50.00"));
    // The graph's series takes the new title and unit as well.
    EXPECT_EQ(form->Graph()->GraphValueSub->Items(1)->Series()->SUB_DATA_KIND().title_(), QStringLiteral("流量[%]"));
}

TEST_F(DataFormTest, ClosingUnsavedDataAsksOnceAndKeepsTheWindowUnlessSavedOrNo)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("saved.csv"));
    const QString missingFolder = dir.filePath(QStringLiteral("missing/saved.csv"));
    // answers and cancels script the unsaved-data question, and paths answers the save dialog. The
    // remaining fields are the expected close result, question count, message count, and whether
    // the good file was written.
    struct Case {
        const char *name;
        std::deque<bool> answers;
        int cancels;
        std::deque<QString> paths;
        bool closes;
        int questions;
        int messages;
        bool written;
    } cases[] = {
        {"No closes without saving", {false}, 0, {}, true, 1, 0, false},
        {"Cancel stays open", {}, 1, {}, false, 1, 0, false},
        {"Yes and a cancelled dialog stay open", {true}, 0, {}, false, 1, 0, false},
        {"Yes saves and closes", {true}, 0, {good}, true, 1, 0, true},
        {"failed save stays open", {true}, 0, {missingFolder}, false, 1, 1, false},
    };
    for (const Case &c : cases) {
        // Removing the file first makes its existence reflect only the current case.
        QFile::remove(good);
        ui.answers = c.answers;
        ui.cancels = c.cancels;
        ui.savePaths = c.paths;
        ui.questions.clear();
        ui.messages.clear();
        auto set = MakeDownload(5);
        QPointer<DataForm> form = Open(set);
        // FormQueryUnload is counted for every case except Cancel.
        QSignalSpy unload(form.data(), &DataForm::FormQueryUnload);
        const QString caption = form->windowTitle();
        // close() reports whether the window accepted closing.
        EXPECT_EQ(form->close(), c.closes) << c.name;
        QCoreApplication::processEvents();
        // Cancel keeps whatever runs in the window (a measurement) going.
        EXPECT_EQ(unload.count(), c.cancels > 0 ? 0 : 1) << c.name;
        ASSERT_EQ(ui.questions.size(), c.questions) << c.name;
        // The question quotes the window's caption.
        EXPECT_EQ(ui.questions[0], QStringLiteral(" '") + caption + QStringLiteral("' のデータを保存しますか？")) << c.name;
        EXPECT_EQ(ui.messages.size(), c.messages) << c.name;
        EXPECT_EQ(QFile::exists(good), c.written) << c.name;
        // The save flag ends up true exactly when the window closed, and that includes after a No.
        EXPECT_EQ(set->FileSaveFlag, c.closes) << c.name;
        if (c.closes) {
            EXPECT_TRUE(RunUntil([&] { return form.isNull(); })) << c.name;
            continue;
        }
        if (c.messages > 0) {
            // The message names the folder that does not exist, and it uses the application's name
            // as its title.
            EXPECT_EQ(ui.messages[0], QStringLiteral("ファイル保存できませんでした\nフォルダ「%1」がありません")
                                          .arg(dir.filePath(QStringLiteral("missing"))));
            EXPECT_EQ(ui.titles.last(), AppName());
        }
        ASSERT_FALSE(form.isNull());
        EXPECT_TRUE(form->isVisible());
        // Answering No the next time lets it go.
        ui.answers = {false};
        EXPECT_TRUE(form->close());
        EXPECT_TRUE(RunUntil([&] { return form.isNull(); }));
    }
}

TEST_F(DataFormTest, WindowsWithNothingToSaveCloseWithoutAQuestion)
{
    // Three sets with nothing to save: an empty real-time set, file data, and a set already
    // flagged as saved.
    auto emptyReal = MakeSet(DataFormTypeCode::RealTime, {11, 13}, 0, [](int, int) { return 0.0; });
    auto file = MakeDownload(5);
    file->DataFormType(DataFormTypeCode::File);
    auto saved = MakeDownload(5);
    saved->FileSaveFlag = true;
    for (const auto &set : {emptyReal, file, saved}) {
        QPointer<DataForm> form = Open(set);
        EXPECT_TRUE(form->close());
        EXPECT_TRUE(ui.questions.isEmpty());
        EXPECT_TRUE(RunUntil([&] { return form.isNull(); }));
    }
    // None of these closes opened a save dialog.
    EXPECT_EQ(ui.saveDialogs, 0);
}

TEST_F(DataFormTest, WindowSizeIsRestoredAndSavedInTwips)
{
    // Nothing stored: nine tenths of the area.
    DataForm *first = Open(MakeDownload(3));
    const QSize area = this->area.viewport()->size();
    // Each side is 0.9 times the area, truncated to an int.
    EXPECT_EQ(first->size(), QSize(int(area.width() * 0.9), int(area.height() * 0.9)));
    // The size is set in twips, and closing stores it in twips. The tolerance of 15 covers pixel
    // rounding.
    first->resize(TwipsX(first, 10005), TwipsY(first, 7005));
    // A No to the unsaved-data question lets the window close.
    ui.answers = {false};
    first->close();
    EXPECT_NEAR(ReadSetting(AppName(), QStringLiteral("DataForm"), QStringLiteral("SizeW"), {}).toDouble(), 10005, 15);
    EXPECT_NEAR(ReadSetting(AppName(), QStringLiteral("DataForm"), QStringLiteral("SizeH"), {}).toDouble(), 7005, 15);
    DataForm *second = Open(MakeDownload(3));
    EXPECT_EQ(second->size(), QSize(TwipsX(second, 10005), TwipsY(second, 7005)));

    // Damaged values fall back to the default or stay within the area, never zero-sized.
    for (const char *garbage : {"abc", "-5", "0", "1e300", "nan"}) {
        // Both keys get the same bad string before each new window opens.
        WriteSetting(AppName(), QStringLiteral("DataForm"), QStringLiteral("SizeW"), QString::fromLatin1(garbage));
        WriteSetting(AppName(), QStringLiteral("DataForm"), QStringLiteral("SizeH"), QString::fromLatin1(garbage));
        DataForm *form = Open(MakeDownload(3));
        EXPECT_GT(form->width(), 100) << garbage;
        EXPECT_GT(form->height(), 100) << garbage;
        EXPECT_LE(form->width(), area.width()) << garbage;
        EXPECT_LE(form->height(), area.height()) << garbage;
    }
}

// Answers the save-type chooser, when it shows, with the given button.
void AnswerChooser(int choice)
{
    // FileSave runs modally, so the answer is scheduled ahead of time. The lambda polls until the
    // chooser is the active modal widget and then clicks its button.
    QTimer::singleShot(0, [choice] {
        RunUntil([] { return qobject_cast<Form_ScalingFileType *>(QApplication::activeModalWidget()) != nullptr; });
        auto *chooser = qobject_cast<Form_ScalingFileType *>(QApplication::activeModalWidget());
        // If the chooser never appears, nothing is clicked.
        if (!chooser)
            return;
        // 1 selects the data before conversion, 2 the data after it, and anything else cancels.
        QPushButton *b = choice == 1 ? chooser->Command_Before() : choice == 2 ? chooser->Command_After()
                                                                               : chooser->Command_Cancel();
        QTest::mouseClick(b, Qt::LeftButton);
    });
}

TEST_F(DataFormTest, ScalingSaveWritesTheChosenValuesAndSwitchesTheScalingBackOn)
{
    QTemporaryDir dir;
    struct Case {
        int choice;
        bool confirm;
        const char *question;
        bool written;
        double firstValue;
    } cases[] = {
        {1, true, "変換後のデータは保存されません。\r\n保存しますか？", true, 2.0},
        {2, true, "変換前のデータは保存されません。\r\n保存しますか？", true, 20.0},
        {1, false, "変換後のデータは保存されません。\r\n保存しますか？", false, 0},
        {0, true, nullptr, false, 0},
    };
    // n numbers each case's file so that no case reuses another's path.
    int n = 0;
    for (const Case &c : cases) {
        // Voltage 0..10 shown as 0..100.
        auto set = MakeSet(DataFormTypeCode::Download, {16}, 3, [](int k, int) { return 2.0 + k; });
        auto &kind = set->DataValue(1)->SUB_DATA_KIND();
        ASSERT_TRUE(kind.ScalingValue);
        // The measurement range comes first, then the scaled range, and true switches the scaling
        // on.
        kind.ScalingValue->SetData({QStringLiteral("電圧"), QStringLiteral("V"), 10, 0},
                                   {QStringLiteral("流量"), QStringLiteral("L"), 100, 0}, true);
        DataForm *form = Open(set);
        const QString path = dir.filePath(QStringLiteral("s%1.csv").arg(++n));
        ui.questions.clear();
        // The confirmation question depends on the choice and is answered with c.confirm. A
        // cancelled chooser leads to no question at all.
        ui.answers = {c.confirm};
        ui.savePaths = {path};
        AnswerChooser(c.choice);
        const auto result = form->FileSave();
        EXPECT_EQ(result == DataForm::SaveResult::Saved, c.written) << c.choice;
        // Whatever the outcome, the scaling is switched back on after the save.
        EXPECT_TRUE(kind.ScalingValue->Enabled) << c.choice;
        EXPECT_EQ(QFile::exists(path), c.written) << c.choice;
        EXPECT_EQ(set->FileSaveFlag, c.written) << c.choice;
        if (c.question) {
            ASSERT_EQ(ui.questions.size(), 1);
            EXPECT_EQ(ui.questions[0], QString::fromUtf8(c.question));
        } else {
            EXPECT_TRUE(ui.questions.isEmpty());
        }
        if (!c.written)
            continue;
        auto back = ReadDataFile(path);
        ASSERT_TRUE(back) << c.choice;
        // The first value read back is 2.0 when the data before conversion was saved and 20.0 when
        // the data after it was saved.
        EXPECT_DOUBLE_EQ(back->DataValue(1)->ConvertedValue(1), c.firstValue) << c.choice;
    }

    // Closing: Yes, then the chooser cancelled, keeps the window with its data.
    auto set = MakeSet(DataFormTypeCode::Download, {16}, 3, [](int k, int) { return 2.0 + k; });
    set->DataValue(1)->SUB_DATA_KIND().ScalingValue->SetData({QStringLiteral("電圧"), QStringLiteral("V"), 10, 0},
                                                             {QStringLiteral("流量"), QStringLiteral("L"), 100, 0}, true);
    QPointer<DataForm> form = Open(set);
    // A Yes to the unsaved-data question leads to the chooser, and cancelling the chooser refuses
    // the close.
    ui.answers = {true};
    AnswerChooser(0);
    EXPECT_FALSE(form->close());
    QCoreApplication::processEvents();
    ASSERT_FALSE(form.isNull());
    EXPECT_FALSE(set->FileSaveFlag);
}

TEST_F(DataFormTest, RealTimeAdditionsReachTheListAndThePanel)
{
    auto real = MakeSet(DataFormTypeCode::RealTime, {11}, 0, [](int, int) { return 0.0; });
    DataForm *form = Open(real);
    auto more = MakeSet(DataFormTypeCode::RealTime, {11}, 4, [](int k, int) { return 20.0 + k; });
    // DataAdd brings four readings into the list, while InfoUpdate refreshes the panel.
    real->DataAdd(*more);
    form->InfoUpdate();
    EXPECT_EQ(form->List()->Model()->rowCount(), 4);
    // Panel row 4 is the record count.
    EXPECT_EQ(form->InfoRows()[4].second, QStringLiteral("4点"));
    EXPECT_EQ(form->windowTitle(), real->GetDataFormCaption());
    // The real-time caption ends with the first record's time.
    EXPECT_TRUE(form->windowTitle().endsWith(QStringLiteral("2024/05/01 10:00:00")));
}

} // namespace

namespace {

// GetScalingFileType shows the chooser modally and returns 1 for the data before conversion, 2 for
// the data after it, and 0 for cancel, the close box or Escape.
TEST(FormScalingFileType, EachButtonAndTheCloseBoxGiveTheirChoice)
{
    struct Case {
        const char *how;
        int want;
    } cases[] = {{"before", 1}, {"after", 2}, {"cancel", 0}, {"close box", 0}, {"escape", 0}};
    for (const Case &c : cases) {
        const QString how = QString::fromLatin1(c.how);
        QTimer::singleShot(0, [how] {
            // The chooser is only reachable once its modal loop runs, so the scheduled lambda
            // polls for it before acting.
            RunUntil([] { return qobject_cast<Form_ScalingFileType *>(QApplication::activeModalWidget()) != nullptr; });
            auto *chooser = qobject_cast<Form_ScalingFileType *>(QApplication::activeModalWidget());
            if (!chooser)
                return;
            EXPECT_EQ(chooser->windowTitle(), QStringLiteral("保存データ選択"));
            EXPECT_EQ(chooser->Command_Before()->text(), QStringLiteral("変換前のデータ"));
            EXPECT_EQ(chooser->Command_After()->text(), QStringLiteral("変換後のデータ"));
            EXPECT_EQ(chooser->Command_Cancel()->text(), QStringLiteral("ｷｬﾝｾﾙ"));
            if (how == "before")
                QTest::mouseClick(chooser->Command_Before(), Qt::LeftButton);
            else if (how == "after")
                QTest::mouseClick(chooser->Command_After(), Qt::LeftButton);
            else if (how == "cancel")
                QTest::mouseClick(chooser->Command_Cancel(), Qt::LeftButton);
            else if (how == "close box")
                chooser->close();
            else
                QTest::keyClick(chooser, Qt::Key_Escape);
        });
        // Each case's expected choice is compared with the value returned once the chooser closes.
        EXPECT_EQ(Form_ScalingFileType::GetScalingFileType(nullptr), c.want) << c.how;
    }
}

} // namespace
