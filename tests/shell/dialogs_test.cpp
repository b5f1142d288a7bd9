// The small dialogs, the progress window and the Qt side of the core's user interface.

#include "shell_fixture.h"

#include "app/app_common.h"
#include "app/lang.h"
#include "device/live_publisher.h"
#include "shell/controller_main.h"
#include "shell/message_form.h"
#include "shell/small_dialogs.h"
#include "platform/settings_store.h"
#include "support/reading_order.h"

#include <algorithm>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

namespace {

QColor PixelAt(QWidget *w, int x, int y)
{
    return w->grab().toImage().pixelColor(x, y);
}

const QColor kFill(128, 128, 255);

} // namespace

using DialogsTest = ShellFixture;

// Each case writes a raw stored value and builds a new dialog, which must read it on construction.
// Only "1" ticks the second unit option: "0", the out-of-range "2" and the non-number "x" all fall
// back to option 0.
TEST_F(DialogsTest, SettingsDialogTicksTheStoredUnitAndStoresOnlyOnOk)
{
    // ticked is the index of the option that must be checked; the other index, 1 - ticked, must be
    // clear, so only indices 0 and 1 are meaningful.
    struct Case {
        const char *stored;
        int ticked;
    };
    for (const Case &c : {Case{"1", 1}, Case{"0", 0}, Case{"2", 0}, Case{"x", 0}}) {
        WriteSetting(AppName(), AppName(), QStringLiteral("TempMode"), QString::fromLatin1(c.stored));
        AppSettingForm form(main_.get());
        EXPECT_TRUE(form.TempModeOption(c.ticked)->isChecked()) << c.stored;
        EXPECT_FALSE(form.TempModeOption(1 - c.ticked)->isChecked()) << c.stored;
    }

    // A known baseline of 0, so the read after cancelling can tell that nothing was written.
    SaveTempMode(0);
    {
        AppSettingForm form(main_.get());
        EXPECT_EQ(form.windowTitle(), QStringLiteral("設定"));
        EXPECT_EQ(form.TempModeLabel(0)->text(), QStringLiteral("摂氏"));
        EXPECT_EQ(form.TempModeLabel(1)->text(), QStringLiteral("華氏"));
        EXPECT_FALSE(form.TempModeUnitPicture(0)->pixmap().isNull());
        // Whether open windows follow the switch is said in the dialog.
        EXPECT_TRUE(form.TempModeNote()->text().contains(QStringLiteral("開いているウィンドウのデータは、いまの単位のまま")));
        // Ticking option 1 and then cancelling is the only route by which "1" could reach the
        // store, so the check below proves cancel discards the choice.
        form.TempModeOption(1)->click();
        form.CancelCommand()->click();
    }
    EXPECT_EQ(ReadSetting(AppName(), AppName(), QStringLiteral("TempMode"), QString()), QStringLiteral("0"))
        << "cancel stores nothing";
    {
        AppSettingForm form(main_.get());
        // The form is shown before the mouse event is delivered to the label.
        form.show();
        // A click on the label ticks its option.
        QMouseEvent press(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(form.TempModeLabel(1), &press);
        EXPECT_TRUE(form.TempModeOption(1)->isChecked());
        form.OKCommand()->click();
    }
    // OK is what writes the choice: the unit read back is 1.
    EXPECT_EQ(GetTempMode(), 1);
}

TEST_F(DialogsTest, SettingsDialogKeepsTheBrokerAndRefusesAnAddressThatIsNotOne)
{
    {
        AppSettingForm form(main_.get());
        EXPECT_FALSE(form.MqttCheck()->isChecked());
        EXPECT_FALSE(form.MqttUrlText()->isEnabled());
        // A non-empty accessible name lets assistive tools announce the field, which has no
        // visible label of its own in this check.
        EXPECT_FALSE(form.MqttUrlText()->accessibleName().isEmpty());
        form.MqttCheck()->click();
        EXPECT_TRUE(form.MqttUrlText()->isEnabled());
        form.MqttUrlText()->setText(QStringLiteral("http://broker"));
        QString title, text;
        // The handler is expected to run while the OK click below is still on the stack, because
        // the message box is modal; it records the title and text and dismisses the box.
        OnNextModal([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            text = box->text();
            box->button(QMessageBox::Ok)->click();
        });
        form.OKCommand()->click();
        EXPECT_EQ(title, AppName());
        EXPECT_TRUE(text.contains(QStringLiteral("http://broker"))) << text.toStdString();
        // result() 0 means the dialog was neither accepted nor rejected, so the refusal kept it
        // open.
        EXPECT_EQ(form.result(), 0) << "still open";
        // Comparing with a default-constructed MqttSetting shows the refused address left the
        // stored setting untouched.
        EXPECT_EQ(LoadMqttSetting(), MqttSetting{}) << "nothing stored";

        // A user part and a path after the host are accepted together with the mqtt scheme.
        form.MqttUrlText()->setText(QStringLiteral("mqtt://ha@broker.local/desk"));
        form.OKCommand()->click();
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    // The stored setting is enabled, holds the URL exactly as typed, and its third field stays an
    // empty string.
    EXPECT_EQ(LoadMqttSetting(), (MqttSetting{true, QStringLiteral("mqtt://ha@broker.local/desk"), QString()}));
    // A second dialog must reload both the tick and the address from the store.
    AppSettingForm again(main_.get());
    EXPECT_TRUE(again.MqttCheck()->isChecked());
    EXPECT_EQ(again.MqttUrlText()->text(), QStringLiteral("mqtt://ha@broker.local/desk"));
}

// Checks the title, the version text, the company label and the image, which must be loaded before
// showing but becomes visible only after show(). OK hides the dialog.
TEST_F(DialogsTest, VersionDialogShowsTheProgramAndTheCompany)
{
    VersionForm form(main_.get());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("ﾊﾞｰｼﾞｮﾝ"));
    EXPECT_EQ(form.AppVerLabel()->text(), AppTitleWithVersion());
    EXPECT_EQ(form.CompanyNameLabel()->text(), QStringLiteral("ゼブ株式会社"));
    EXPECT_FALSE(form.VarnelImage()->pixmap().isNull());
    form.show();
    EXPECT_TRUE(form.VarnelImage()->isVisible());
    form.OK_Command()->click();
    EXPECT_FALSE(form.isVisible());
}

// The window stays hidden until the first ratio arrives. The label turns "\r\n" into "\n", the
// rate text rounds the ratio, and the fill leaves the bar empty below 1. The close box and Escape
// are refused, and only Unload hides it.
TEST_F(DialogsTest, ProgressWindowBarTextAndRefusedClose)
{
    MessageForm form(main_.get());
    EXPECT_FALSE(form.isVisible()) << "hidden until first used";
    form.Disp_ProgressRatio(0, QStringLiteral("データ展開中\r\nROOM1"), AppName());
    ASSERT_TRUE(form.isVisible());
    EXPECT_EQ(form.windowTitle(), AppName());
    EXPECT_EQ(form.MessageLabel()->text(), QStringLiteral("データ展開中\nROOM1"));
    EXPECT_EQ(form.Bar()->RateText(), QStringLiteral("0%"));
    // Pixel (1, 1) sits just inside the bar's left edge, so at 0 it must not show the fill colour.
    EXPECT_NE(PixelAt(form.Bar(), 1, 1), kFill) << "0 leaves the bar empty";
    // Outer width 6500 twips less the frame; the bar 95 % of the inner width, 300 twips high.
    EXPECT_NEAR(form.width(), (6500.0 - 120) * form.logicalDpiX() / 1440, 1);
    EXPECT_NEAR(form.Bar()->height(), 300.0 * form.logicalDpiY() / 1440, 1);
    EXPECT_LE(form.Bar()->geometry().bottom(), form.height());
    // The bar's width follows the window's width: at 95 %, a 400-pixel window gives a bar about
    // 380 pixels wide.
    EXPECT_NEAR(form.Bar()->width(), form.width() * 0.95, 1);

    // 0.6 shows as "1%", yet nothing is painted, since any ratio below 1 leaves the fill empty;
    // text and fill round differently.
    form.Disp_ProgressRatio(0.6, QStringLiteral("x"), AppName());
    EXPECT_NE(PixelAt(form.Bar(), 0, 1), kFill) << "below 1 nothing is filled";
    EXPECT_EQ(form.Bar()->RateText(), QStringLiteral("1%"));
    // 42.5 shows "43%", so a half rounds up. The fill reaches x = 2 but not the right end.
    form.Disp_ProgressRatio(42.5, QStringLiteral("x"), AppName());
    EXPECT_EQ(form.Bar()->RateText(), QStringLiteral("43%"));
    EXPECT_EQ(PixelAt(form.Bar(), 2, 1), kFill);
    EXPECT_NE(PixelAt(form.Bar(), form.Bar()->width() - 2, 1), kFill);
    form.Disp_ProgressRatio(100, QStringLiteral("x"), AppName());
    EXPECT_EQ(form.Bar()->RateText(), QStringLiteral("100%"));
    // The bottom-right sample checks that the fill covers the whole height as well as the width.
    EXPECT_EQ(PixelAt(form.Bar(), form.Bar()->width() - 2, form.Bar()->height() - 2), kFill) << "100 fills the bar";

    // close() returns false because the close is refused; Escape, which would normally reject a
    // dialog, also leaves it shown.
    EXPECT_FALSE(form.close()) << "the close box is refused";
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());
    form.Unload();
    EXPECT_FALSE(form.isVisible());
    // Unload also clears the first-time flag, so the next ratio shows the window again, as the
    // first one did.
    EXPECT_FALSE(form.FirstTimeDone());
    form.Disp_ProgressRatio(5, QStringLiteral("again"), AppName());
    EXPECT_TRUE(form.isVisible());
}

// BeginProgress disables the main window's work, starts a 100 ms ratio timer and shows the
// progress window with the LANG_0046 text. EndProgress undoes all three.
TEST_F(DialogsTest, ProgressDisplayThroughTheUserInterface)
{
    session_->BeginProgress(0);
    EXPECT_FALSE(main_->WorkEnabled());
    EXPECT_TRUE(main_->ProgressRatioTimer().isActive());
    EXPECT_EQ(main_->ProgressRatioTimer().interval(), 100);
    auto *qtUi = ui_.get();
    ASSERT_NE(qtUi, nullptr);
    ASSERT_NE(qtUi->ProgressWindow(), nullptr);
    EXPECT_TRUE(qtUi->ProgressWindow()->isVisible());
    EXPECT_EQ(qtUi->ProgressWindow()->MessageLabel()->text(), Lang().LANG_0046());
    session_->EndProgress();
    EXPECT_TRUE(main_->WorkEnabled());
    EXPECT_FALSE(main_->ProgressRatioTimer().isActive());
    EXPECT_FALSE(qtUi->ProgressWindow()->isVisible());
}

// ShowMessage gives one button and turns "\r\n" into "\n". AskYesNo gives two buttons and returns
// true only for Yes. Both carry the caller's title.
TEST_F(DialogsTest, MessageBoxesCarryTheTitleAndTheirButtons)
{
    QString title, text;
    int buttons = 0;
    OnNextModal([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        buttons = box->buttons().size();
        box->button(QMessageBox::Ok)->click();
    });
    ui_->ShowMessage(QStringLiteral("line1\r\nline2"), AppName());
    EXPECT_EQ(title, AppName());
    EXPECT_EQ(text, QStringLiteral("line1\nline2"));
    EXPECT_EQ(buttons, 1);

    for (const auto answer : {QMessageBox::Yes, QMessageBox::No}) {
        // answer is captured by value, so each round's handler clicks the button of that round.
        OnNextModal([&, answer](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            ASSERT_NE(box, nullptr);
            buttons = box->buttons().size();
            title = box->windowTitle();
            box->button(answer)->click();
        });
        EXPECT_EQ(ui_->AskYesNo(QStringLiteral("?"), AppName()), answer == QMessageBox::Yes);
        EXPECT_EQ(buttons, 2);
        EXPECT_EQ(title, AppName());
    }

    // While a progress display runs the boxes still answer (the window's work is off, not the window).
    session_->BeginProgress(1);
    // The box must be enabled while progress runs; a disabled box could not be answered.
    OnNextModal([&](QWidget *w) {
        EXPECT_TRUE(w->isEnabled());
        qobject_cast<QMessageBox *>(w)->button(QMessageBox::Yes)->click();
    });
    EXPECT_TRUE(ui_->AskYesNo(QStringLiteral("convert?"), AppName()));
    session_->EndProgress();
}

// Each text is passed to ShowMessage. The communication failure words get the Warning icon, an
// empty line, a fixed explanation and then a hint to replug the logger. The save failure and the
// logger-removed texts warn without any added text, and plain results are shown as Information.
TEST_F(DialogsTest, LineFailuresExplainThemselvesAndFailuresWarn)
{
    struct Case {
        QString text;
        // The advice is compared only at the start of the text; the replug hint is checked
        // separately, further on in the same text.
        QString advice; // what must follow the text after an empty line; empty for none
        QMessageBox::Icon icon;
    } cases[] = {
        {QStringLiteral("TimeOut"), QStringLiteral("ロガーから応答がありません。"), QMessageBox::Warning},
        {QStringLiteral("ComPortError"), QStringLiteral("ロガーとの通信ポートが使えなくなりました"), QMessageBox::Warning},
        {QStringLiteral("通信エラー"), QStringLiteral("ロガーからの応答が正しくありません。"), QMessageBox::Warning},
        {QStringLiteral("ファイル保存できませんでした\r\n/x.csv"), QString(), QMessageBox::Warning},
        {QStringLiteral("ロガーが取り外されたため、リアルタイム測定を終了しました。"), QString(), QMessageBox::Warning},
        {QStringLiteral("設定しました"), QString(), QMessageBox::Information},
        {QStringLiteral("ダウンロードデータはありません"), QString(), QMessageBox::Information},
    };
    for (const Case &c : cases) {
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        OnNextModal([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            ASSERT_NE(box, nullptr);
            text = box->text();
            icon = box->icon();
            box->button(QMessageBox::Ok)->click();
        });
        ui_->ShowMessage(c.text, AppName());
        EXPECT_EQ(icon, c.icon) << c.text.toStdString();
        if (c.advice.isEmpty()) {
            // Without advice, the text must come back unchanged apart from "\r\n" becoming "\n".
            EXPECT_EQ(text, QString(c.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        } else {
            // For example, "TimeOut" must be followed by "\n\n" and then its own explanation.
            EXPECT_TRUE(text.startsWith(c.text + QStringLiteral("\n\n") + c.advice)) << text.toStdString();
            // And what to do about it.
            EXPECT_TRUE(text.contains(QStringLiteral("ロガーを挿し直し"))) << text.toStdString();
        }
    }
}

// With Qt's own Japanese translation installed, the standard Yes, No and Cancel buttons must read
// in Japanese. The test is skipped when no translation can be loaded.
TEST_F(DialogsTest, StandardButtonsSpeakJapaneseWithQtsTranslation)
{
    QTranslator *translator = InstallQtTranslations();
    if (!translator)
        GTEST_SKIP() << "Qt's Japanese translation (qt6-translations-l10n) is not installed";
    // Mnemonics aside ("はい(&Y)"), the texts the user reads.
    auto plain = [](QAbstractButton *b) { return b ? b->text().remove(QRegularExpression(QStringLiteral("\\(&.\\)|&"))) : QString(); };
    QStringList texts;
    OnNextModal([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        ASSERT_NE(box, nullptr);
        texts = {plain(box->button(QMessageBox::Yes)), plain(box->button(QMessageBox::No))};
        box->button(QMessageBox::No)->click();
    });
    EXPECT_FALSE(ui_->AskYesNo(QStringLiteral("?"), AppName()));
    // A plain QMessageBox is built here only to read the Cancel text, since AskYesNo offers no
    // Cancel button.
    QMessageBox cancel(QMessageBox::Question, AppName(), QStringLiteral("?"), QMessageBox::Cancel);
    texts << plain(cancel.button(QMessageBox::Cancel));
    // The test owns the translator; it is removed and deleted here, so the tests that follow see
    // untranslated button texts.
    QCoreApplication::removeTranslator(translator);
    delete translator;
    EXPECT_EQ(texts, (QStringList{QStringLiteral("はい"), QStringLiteral("いいえ"), QStringLiteral("キャンセル")}));
}

// The open dialog takes its title, filter and start folder from the arguments, allows only an
// existing file, and returns its full path, or an empty string when cancelled. The save dialog
// confirms overwrites and, when accepted untouched, returns the suggested name joined to the
// folder.
TEST_F(DialogsTest, FileDialogsTakeTitleFilterFolderAndName)
{
    QTemporaryDir dir;
    // An empty a.csv is created because ExistingFile mode accepts only a file that exists.
    QFile existing(dir.filePath(QStringLiteral("a.csv")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();

    QString title;
    QStringList filters;
    QString folder;
    OnNextModal([&](QWidget *w) {
        auto *d = qobject_cast<QFileDialog *>(w);
        ASSERT_NE(d, nullptr);
        title = d->windowTitle();
        filters = d->nameFilters();
        folder = d->directory().absolutePath();
        EXPECT_EQ(d->fileMode(), QFileDialog::ExistingFile);
        TypeFileName(d, QStringLiteral("a.csv"));
        // The dialog is accepted from inside the handler, so AskOpenFileName returns with the
        // typed file.
        static_cast<QDialog *>(d)->accept();
    });
    EXPECT_EQ(ui_->AskOpenFileName(Lang().LANG_0055(), Lang().LANG_0016(), dir.path()), existing.fileName());
    EXPECT_EQ(title, QStringLiteral("ファイルを開く"));
    EXPECT_EQ(filters, QStringList{QStringLiteral("csvﾌｧｲﾙ(*.csv)")});
    EXPECT_EQ(folder, QDir(dir.path()).absolutePath());

    OnNextModal([](QWidget *w) { qobject_cast<QDialog *>(w)->reject(); });
    EXPECT_TRUE(ui_->AskOpenFileName(Lang().LANG_0055(), Lang().LANG_0016(), dir.path()).isEmpty());

    bool confirms = false;
    OnNextModal([&](QWidget *w) {
        auto *d = qobject_cast<QFileDialog *>(w);
        ASSERT_NE(d, nullptr);
        title = d->windowTitle();
        EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
        // confirms is true unless DontConfirmOverwrite is set, that is, unless replacing a file
        // would go unasked.
        confirms = !d->testOption(QFileDialog::DontConfirmOverwrite);
        static_cast<QDialog *>(d)->accept();
    });
    const QString chosen = ui_->AskSaveFileName(Lang().LANG_0056(), Lang().LANG_0016(), dir.path(),
                                                QStringLiteral("ROOM1_240501_100000.csv"));
    // Accepting without typing yields the suggested name in the given folder.
    EXPECT_EQ(chosen, dir.filePath(QStringLiteral("ROOM1_240501_100000.csv")));
    EXPECT_EQ(title, QStringLiteral("ファイルを保存する"));
    EXPECT_TRUE(confirms);
}

// The first dialog must open at least 800x500, or the whole screen if that is smaller, and never
// larger than the screen. The size the user leaves is then used by the next dialog, open or save.
TEST_F(DialogsTest, FileDialogsOpenLargeAndKeepTheSizeTheUserGaveThem)
{
    QTemporaryDir dir;
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    QSize opened;
    OnNextModal([&](QWidget *w) {
        opened = w->size();
        // The user resizes and then cancels: even a cancelled dialog passes its size on.
        w->resize(900, 560);
        qobject_cast<QDialog *>(w)->reject();
    });
    EXPECT_TRUE(ui_->AskOpenFileName(Lang().LANG_0055(), Lang().LANG_0016(), dir.path()).isEmpty());
    // Far larger than the 626x412 that cut the columns, within the screen.
    EXPECT_GE(opened.width(), std::min(800, screen.width()));
    EXPECT_GE(opened.height(), std::min(500, screen.height()));
    EXPECT_LE(opened.width(), screen.width());
    EXPECT_LE(opened.height(), screen.height());

    // The next one, open or save, opens at the size the user left.
    OnNextModal([&](QWidget *w) {
        opened = w->size();
        qobject_cast<QDialog *>(w)->reject();
    });
    EXPECT_TRUE(ui_->AskSaveFileName(Lang().LANG_0056(), Lang().LANG_0016(), dir.path(), QString()).isEmpty());
    // The save dialog opens at 900x560, clipped to the screen, so open and save share the
    // remembered size.
    EXPECT_EQ(opened, QSize(900, 560).boundedTo(screen));
}

// Each small dialog is shown and must have a non-empty tab chain with no reading-order faults. The
// settings chain must start at the first unit option and end at Cancel.
TEST_F(DialogsTest, TabFollowsReadingOrderInTheSmallDialogs)
{
    AppSettingForm settings(main_.get());
    // Ticking the box enables the broker fields; the chain is checked with them included.
    settings.MqttCheck()->click(); // the broker fields reachable too
    VersionForm version(main_.get());
    WindowSelectForm select(main_.get());
    for (QDialog *d : {static_cast<QDialog *>(&settings), static_cast<QDialog *>(&version), static_cast<QDialog *>(&select)}) {
        d->show();
        // The tab chain and reading order are checked only once the window is exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
        EXPECT_FALSE(TabChain(d).empty()) << d->objectName().toStdString();
        // ReadingOrderFaults returns one entry per fault; joined, they must form an empty string.
        EXPECT_EQ(ReadingOrderFaults(d).join(u',').toStdString(), "") << d->objectName().toStdString();
        d->hide();
    }
    // The settings dialog's chain: the unit options, then the broker, then OK and cancel.
    const auto chain = TabChain(&settings);
    // Six stops at least: two unit options, the broker check box and its address, OK and Cancel.
    ASSERT_GE(chain.size(), 6u);
    EXPECT_EQ(chain.front(), settings.TempModeOption(0));
    EXPECT_EQ(chain.back(), settings.CancelCommand());
}
