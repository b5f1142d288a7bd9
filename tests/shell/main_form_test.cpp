// The main window: window menu upkeep, the stored layout, dropped files and closing.

#include "shell_fixture.h"

#include "app/app_common.h"
#include "app/daydate.h"
#include "app/lang.h"
#include "data/all_data.h"
#include "files/data_file.h"
#include "shell/small_dialogs.h"
#include "views/compare_form.h"
#include "platform/settings_store.h"
#include "views/data_form.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QMimeData>
#include <QScreen>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTemporaryDir>
#include <QUrl>

#include <unistd.h>

namespace {

// Settings section under AppName() that holds the window layout keys SizeW, SizeH, PosiL and
// PosiT.
const QString kSection = QStringLiteral("MainForm");
// The macro and the literal are joined at compile time into one path, so the example file is found
// whatever the working directory.
const QString kExample = QStringLiteral(VN480_TEST_DATA_DIR "/csv/worked_example.csv");

// Walks the window-menu slots 1 to WindowMenuEntries in order and keeps the text of each visible
// one, so an empty result means the menu shows no window entries at all.
QStringList VisibleItemTexts(MainForm &main)
{
    QStringList texts;
    for (int k = 1; k <= MainForm::WindowMenuEntries; ++k)
        if (main.MENU_TOOL_WINDOW_OpenDataForm(k)->isVisible())
            texts << main.MENU_TOOL_WINDOW_OpenDataForm(k)->text();
    return texts;
}

// The primary screen's usable area, without docks and task bars, is the reference for every size
// and placement check below.
QRect Available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// A child window whose save "failed": it refuses to close.
class StubbornWindow : public QMdiSubWindow
{
protected:
    // Ignoring the event makes this window refuse every close, which lets the tests see what the
    // main window does when one child will not go.
    void closeEvent(QCloseEvent *event) override { event->ignore(); }
};

} // namespace

using MainFormTest = ShellFixture;

// With no child windows, one pass of the window check must hide the separator and every window
// item, while the timer keeps running.
TEST_F(MainFormTest, CaptionMenusAndNoWindowEntriesWithoutWindows)
{
    EXPECT_EQ(main_->windowTitle(), AppTitleWithVersion());
    EXPECT_EQ(main_->MENU_FILE_OPEN()->text(), Lang().LANG_0048());
    EXPECT_EQ(main_->MENU_TOOL_WINDOW_WindowSelectForm()->text(), QStringLiteral("ｳｨﾝﾄﾞｳの選択(&M)"));
    EXPECT_EQ(main_->MuneVarnelControl()->text(), Lang().LANG_0021());
    EXPECT_TRUE(main_->MENU_TOOL_VERSION_ZEB_WEB_PAGE()->isVisible());
    // The timer's slot is called directly, so the menu is brought up to date at once instead of
    // waiting for a tick.
    main_->WindowCheckTimer_Timer();
    EXPECT_FALSE(main_->MENU_TOOL_WINDOW_SEPA()->isVisible());
    EXPECT_TRUE(VisibleItemTexts(*main_).isEmpty());
    EXPECT_TRUE(main_->WindowCheckTimer().isActive());
    EXPECT_TRUE(main_->MENU_TOOL_WINDOW_TITLE_LINE()->isEnabled());
}

// Each case stores a WebPage value and refreshes the version menu. Only an http or https address
// with a host enables the item, and surrounding spaces are tolerated; an empty value, no scheme,
// another scheme or no host leave it off.
TEST_F(MainFormTest, WebPageItemFollowsTheStoredAddress)
{
    auto *version = main_->menuBar()->findChild<QMenu *>(QStringLiteral("MENU_MAIN_VERSION"));
    ASSERT_NE(version, nullptr);
    QAction *item = main_->MENU_TOOL_VERSION_ZEB_WEB_PAGE();
    // Nothing stored: no address to open.
    EXPECT_FALSE(item->isEnabled());
    // With no address stored, opening the page reports failure instead of launching anything.
    EXPECT_FALSE(OpenMakerHomePage(main_.get()));
    const struct {
        const char *stored;
        bool enabled;
    } cases[] = {
        {"https://www.example.com/vn480/", true},
        {" http://example.com ", true},
        {"", false},
        {"example.com", false},
        {"ftp://example.com/", false},
        {"https://", false},
    };
    // The cases are checked in sequence on the same menu, so each one also shows that a later
    // value replaces the earlier one.
    for (const auto &c : cases) {
        WriteSetting(AppName(), AppName(), QStringLiteral("WebPage"), QString::fromUtf8(c.stored));
        // Emitting the signal by hand does what the menu does just before it pops up, without
        // showing it.
        emit version->aboutToShow();
        EXPECT_EQ(item->isEnabled(), c.enabled) << c.stored;
        EXPECT_EQ(MakerHomePage().isValid(), c.enabled) << c.stored;
    }
    // The hard check timer runs from start-up with a 100 ms interval.
    EXPECT_TRUE(main_->HardCheckTimer().isActive());
    EXPECT_EQ(main_->HardCheckTimer().interval(), 100);
    EXPECT_TRUE(main_->MENU_TOOL_APP_SETTING()->isEnabled());
}

// The Ctrl+O, Ctrl+S and Ctrl+P keys act on the active data window and do nothing when there is
// none.
TEST_F(MainFormTest, ControlKeysOpenSaveAndPrint)
{
    EXPECT_EQ(main_->MENU_FILE_OPEN()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    // value(0) gives an empty key sequence when no shortcut is set, so a missing shortcut fails
    // the comparison instead of reading out of range.
    EXPECT_EQ(main_->SaveKeyAction()->shortcuts().value(0), QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(main_->PrintKeyAction()->shortcuts().value(0), QKeySequence(Qt::CTRL | Qt::Key_P));
    // Without a data window the keys do nothing.
    main_->SaveKeyAction()->trigger();
    main_->PrintKeyAction()->trigger();
    // No dialog may be left open after the keys fire with no data window.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // With one, they are its buttons: Ctrl+P opens its print dialog, Ctrl+S its save.
    auto set = ReadDataFile(kExample);
    ASSERT_TRUE(set);
    // The set is marked as not saved before the window is made, so its save command may be
    // enabled.
    set->FileSaveFlag = false;
    DataForm *form = main_->NewDataWindow(set);
    ASSERT_TRUE(form);
    // The keys act on the active subwindow, so the new form is made active first.
    main_->MdiArea()->setActiveSubWindow(form);
    QString printTitle;
    OnNextModal([&](QWidget *w) {
        printTitle = w->windowTitle();
        // Rejecting the print dialog closes it without printing.
        static_cast<QDialog *>(w)->reject();
    });
    main_->PrintKeyAction()->trigger();
    EXPECT_TRUE(printTitle.startsWith(QStringLiteral("印刷"))) << printTitle.toStdString();
    // A save dialog is expected only while the form's save command is enabled. Otherwise Ctrl+S is
    // not checked here.
    if (form->FileSaveCommand()->isEnabled()) {
        QString saveTitle;
        OnNextModal([&](QWidget *w) {
            saveTitle = w->windowTitle();
            w->close();
        });
        main_->SaveKeyAction()->trigger();
        EXPECT_FALSE(saveTitle.isEmpty());
    }
}

// A stub controller reports status 1, meaning measuring, until RealEnd or RealStop sets it to 0.
// The settings item follows that status on each window check.
TEST_F(MainFormTest, SettingsItemIsOffDuringRealTimeMeasurement)
{
    struct Measuring : IRealTimeController {
        int status = 1;
        void RealEnd() override { status = 0; }
        void RealStop() override { status = 0; }
        int Status_() const override { return status; }
        void DataAdd_(std::shared_ptr<Class_AllData>) override {}
    } realTime;
    session_->SetRealTimeController(&realTime);
    main_->WindowCheckTimer_Timer();
    EXPECT_FALSE(main_->MENU_TOOL_APP_SETTING()->isEnabled());
    realTime.RealEnd();
    main_->WindowCheckTimer_Timer();
    EXPECT_TRUE(main_->MENU_TOOL_APP_SETTING()->isEnabled());
    session_->SetRealTimeController(nullptr);
}

// Ten windows W1 to W10 are made and the fifth is made active, so the menu must list W5 first and
// then the rest in creation order.
TEST_F(MainFormTest, WindowMenuWithTenAndElevenWindows)
{
    std::vector<QMdiSubWindow *> windows;
    for (int i = 1; i <= 10; ++i)
        windows.push_back(AddListedWindow(QStringLiteral("W%1").arg(i)));
    main_->MdiArea()->setActiveSubWindow(windows[4]);
    main_->WindowCheckTimer_Timer();

    // The active window first, the others in creation order.
    EXPECT_EQ(VisibleItemTexts(*main_), (QStringList{"&1 W5", "&2 W1", "&3 W2", "&4 W3", "&5 W4", "&6 W6", "&7 W7", "&8 W8",
                                                     "&9 W9", "10 W10"}));
    // Only the active window's item, always in slot 1, carries the check mark.
    EXPECT_TRUE(main_->MENU_TOOL_WINDOW_OpenDataForm(1)->isChecked());
    EXPECT_FALSE(main_->MENU_TOOL_WINDOW_OpenDataForm(2)->isChecked());
    EXPECT_TRUE(main_->MENU_TOOL_WINDOW_SEPA()->isVisible());
    // The window list item appears only when there are more windows than slots.
    EXPECT_FALSE(main_->MENU_TOOL_WINDOW_WindowSelectForm()->isVisible()) << "ten windows need no list";

    // An eleventh window, with an ampersand in its caption, is made active and takes slot 1.
    QMdiSubWindow *eleventh = AddListedWindow(QStringLiteral("A&B"));
    main_->MdiArea()->setActiveSubWindow(eleventh);
    main_->WindowCheckTimer_Timer();
    const QStringList texts = VisibleItemTexts(*main_);
    // There are still only ten slots. After A&B come W1 to W9 in creation order, so W10 is the one
    // left off and W9 ends the menu.
    ASSERT_EQ(texts.size(), 10);
    EXPECT_EQ(texts.front(), QStringLiteral("&1 A&&B")) << "an ampersand of a caption is no mnemonic";
    EXPECT_EQ(texts.back(), QStringLiteral("10 W9"));
    EXPECT_TRUE(main_->MENU_TOOL_WINDOW_WindowSelectForm()->isVisible());
    // The child list keeps all eleven windows, active first, in the same order the menu uses.
    ASSERT_EQ(main_->ChildWindowList().size(), 11u);

    // The window list dialog shows all eleven in the same order and brings the choice forward.
    WindowSelectForm select(main_.get());
    select.FillList(main_->ChildWindowList());
    ASSERT_EQ(select.WindowList()->count(), 11);
    EXPECT_EQ(select.WindowList()->item(0)->text(), QStringLiteral("A&B"));
    EXPECT_EQ(select.WindowList()->item(10)->text(), QStringLiteral("W10"));
    EXPECT_EQ(select.WindowList()->currentRow(), 0);
    // The target is minimised first, to show that choosing it in the list only activates it.
    windows[9]->showMinimized();
    select.WindowList()->setCurrentRow(10);
    select.OKCommand()->click();
    EXPECT_EQ(main_->MdiArea()->activeSubWindow(), windows[9]);
    EXPECT_TRUE(windows[9]->isMinimized()) << "the list dialog does not restore";

    // A window item restores a minimised window.
    main_->WindowCheckTimer_Timer();
    windows[2]->showMinimized();
    main_->WindowCheckTimer_Timer();
    // The loop finds windows[2]'s 1-based slot in the child list. It must fall within the ten menu
    // slots for its item to exist.
    int k = 0;
    for (int i = 0; i < 11; ++i)
        if (main_->ChildWindowList()[static_cast<std::size_t>(i)] == windows[2])
            k = i + 1;
    ASSERT_GE(k, 1);
    ASSERT_LE(k, 10);
    main_->MENU_TOOL_WINDOW_OpenDataForm(k)->trigger();
    EXPECT_FALSE(windows[2]->isMinimized());

    // Closing windows shrinks the menu again.
    for (int i = 0; i < 10; ++i)
        windows[static_cast<std::size_t>(i)]->close();
    RunEventsUntil([&] { return DataWindows().size() == 1; }, 5000);
    main_->WindowCheckTimer_Timer();
    EXPECT_EQ(VisibleItemTexts(*main_), QStringList{"&1 A&&B"});
    EXPECT_FALSE(main_->MENU_TOOL_WINDOW_WindowSelectForm()->isVisible());
}

// With no stored layout, the frame takes 90% of the usable area in each direction and is centred,
// within 2 px. For a usable area of 1920x1040 that is about 1728x936 at an offset of 96,52.
TEST_F(MainFormTest, FirstRunCoversNinetyPercentCentred)
{
    const QRect screen = Available();
    const QRect g = main_->frameGeometry();
    EXPECT_NEAR(g.width(), screen.width() * 0.9, 2);
    EXPECT_NEAR(g.height(), screen.height() * 0.9, 2);
    EXPECT_NEAR(g.left() - screen.left(), (screen.width() - g.width()) / 2.0, 2);
    EXPECT_NEAR(g.top() - screen.top(), (screen.height() - g.height()) / 2.0, 2);
}

TEST_F(MainFormTest, LayoutIsStoredInTwipsAndRestored)
{
    // processEvents lets the new geometry take effect before the frame size is read.
    main_->setGeometry(40, 30, 500, 400);
    QApplication::processEvents();
    // The stored size is the outer one, frame included.
    const QRect outer = main_->frameGeometry();
    main_->SaveWindowLayout();
    // An inch is 1440 twips, so twips per pixel is 1440 over the logical DPI. At 96 dpi that is
    // 15, and a 500 px wide frame is stored as about 7500.
    const double perPixel = 1440.0 / main_->logicalDpiX();
    EXPECT_NEAR(ReadSetting(AppName(), kSection, "SizeW", "").toDouble(), outer.width() * perPixel, 1);
    EXPECT_NEAR(ReadSetting(AppName(), kSection, "PosiL", "").toDouble(), outer.left() * perPixel, 1);
    // The restart builds a new main window from the stored values. Its frame must equal the old
    // one exactly, so the stored outer size is not read back as an inner size.
    StopShell();
    StartShell();
    EXPECT_EQ(main_->frameGeometry(), outer) << "the frame is not added again on every run";

    // Closing while maximised keeps what was stored before.
    main_->showMaximized();
    QApplication::processEvents();
    main_->SaveWindowLayout();
    EXPECT_NEAR(ReadSetting(AppName(), kSection, "SizeW", "").toDouble(), outer.width() * perPixel, 1);
}

// Each case stores unreadable, zero, negative, huge, non-finite or partly numeric values. The
// window must still fit inside the usable area and be at least 320x240.
TEST_F(MainFormTest, GarbageLayoutStillPlacesTheWindowOnScreen)
{
    const std::vector<std::vector<std::pair<const char *, const char *>>> cases = {
        {{"SizeW", "abc"}, {"SizeH", "??"}, {"PosiT", "x1"}, {"PosiL", ""}},
        {{"SizeW", "0"}, {"SizeH", "0"}},
        {{"SizeW", "-7000"}, {"SizeH", "-1"}},
        {{"SizeW", "1e300"}, {"SizeH", "9999999999"}},
        {{"PosiL", "99999999"}, {"PosiT", "-99999999"}},
        {{"PosiL", "-1e30"}, {"PosiT", "nan"}, {"SizeW", "inf"}},
        {{"SizeW", "7500garbage"}, {"SizeH", "6000 twips"}, {"PosiL", "-300"}, {"PosiT", "150.5.5"}},
    };
    for (const auto &keys : cases) {
        // The shell is stopped before writing, so the values are read by the next StartShell. All
        // four keys are cleared first, so one case's values do not leak into the next.
        StopShell();
        for (const char *key : {"SizeW", "SizeH", "PosiT", "PosiL"})
            WriteSetting(AppName(), kSection, key, QString());
        for (const auto &[key, value] : keys)
            WriteSetting(AppName(), kSection, key, QString::fromLatin1(value));
        StartShell();
        const QRect g = main_->frameGeometry();
        // Only the first key of each case labels the failure messages.
        const QString what = QString::fromLatin1(keys.front().first) + "=" + keys.front().second;
        EXPECT_TRUE(Available().contains(g)) << what.toStdString() << " gave " << g.x() << "," << g.y() << " "
                                             << g.width() << "x" << g.height();
        EXPECT_GE(g.width(), 320) << what.toStdString();
        EXPECT_GE(g.height(), 240) << what.toStdString();
    }
    // LeadingNumber reads the numeric prefix: "7500garbage" gives 7500, " -12.5e1x" skips the
    // space and applies the exponent to give -125, "abc" gives 0 and ".5" gives 0.5.
    EXPECT_DOUBLE_EQ(LeadingNumber("7500garbage"), 7500);
    EXPECT_DOUBLE_EQ(LeadingNumber(" -12.5e1x"), -125);
    EXPECT_DOUBLE_EQ(LeadingNumber("abc"), 0);
    EXPECT_DOUBLE_EQ(LeadingNumber(".5"), 0.5);
}

namespace {

// Delivers a drag-enter and then a drop of local file URLs at the window's centre, as a real drag
// would.
void Drop(MainForm &main, const QStringList &paths)
{
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString &p : paths)
        urls << QUrl::fromLocalFile(p);
    mime.setUrls(urls);
    const QPoint at = main.rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&main, &enter);
    // A failed ASSERT in a void helper returns only from the helper, so the calling test goes on
    // and fails on its own checks.
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&main, &drop);
}

} // namespace

TEST_F(MainFormTest, DroppedFilesOpenUnderOneProgressAndBadOnesAreSkipped)
{
    QTemporaryDir dir;
    QStringList paths;
    for (int i = 1; i <= 2; ++i) {
        const QString copy = dir.filePath(QStringLiteral("run%1.csv").arg(i));
        ASSERT_TRUE(QFile::copy(kExample, copy));
        paths << copy;
    }
    // A folder whose name ends in .csv must be passed over like the bad files.
    QDir(dir.path()).mkdir(QStringLiteral("folder.csv"));
    paths << dir.filePath(QStringLiteral("folder.csv"));
    QFile text(dir.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a data file\r\n");
    text.close();
    paths << text.fileName();
    QFile junk(dir.filePath(QStringLiteral("junk.csv")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // 5000 repeated bytes that do not form a data file, under a .csv name.
    junk.write(QByteArray(5000, '\x81'));
    junk.close();
    paths << junk.fileName();
    QFile locked(dir.filePath(QStringLiteral("locked.csv")));
    ASSERT_TRUE(QFile::copy(kExample, locked.fileName()));
    // All permissions are removed. A user such as root may still read the file, so access()
    // decides whether it counts as good.
    locked.setPermissions(QFileDevice::Permissions());
    const bool lockedIsUnreadable = ::access(locked.fileName().toLocal8Bit().constData(), R_OK) != 0;
    paths << locked.fileName() << dir.filePath(QStringLiteral("missing.csv"));

    // A good file placed after all the bad ones shows that they do not stop the rest from opening.
    const QString third = dir.filePath(QStringLiteral("run3.csv"));
    ASSERT_TRUE(QFile::copy(kExample, third));
    paths << third;

    int begins = 0;
    QObject::connect(&main_->ProgressRatioTimer(), &QTimer::timeout, main_.get(), [&] { ++begins; });
    Drop(*main_, paths);
    // The three good copies open, plus the locked file when it could still be read.
    const int expected = lockedIsUnreadable ? 3 : 4;
    // The drop is handled in later events, so the test waits up to 30 s for the windows and for
    // work to be enabled again.
    ASSERT_TRUE(RunEventsUntil([&] { return DataWindows().size() == expected && main_->WorkEnabled(); }, 30000))
        << DataWindows().size();
    // Bad dropped files are skipped without a message. Afterwards the progress timer must be
    // stopped and the menu bar enabled again.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "no message for the bad files";
    EXPECT_FALSE(main_->ProgressRatioTimer().isActive());
    EXPECT_TRUE(main_->menuBar()->isEnabled());

    // A drop of nothing but a folder opens nothing and shows no progress.
    Drop(*main_, {dir.path()});
    // The predicate is never true, so events simply run for the full 200 ms.
    RunEventsUntil([] { return false; }, 200);
    EXPECT_EQ(DataWindows().size(), expected);
}

TEST_F(MainFormTest, TwoHundredDroppedFilesKeepTheWindowResponsive)
{
    QTemporaryDir dir;
    QStringList paths;
    // Every twentieth file, where i % 20 == 0, is a .csv copy of the example, giving 10 data files
    // among 190 text files.
    for (int i = 0; i < 200; ++i) {
        const QString p = dir.filePath(QStringLiteral("f%1.%2").arg(i).arg(i % 20 == 0 ? "csv" : "txt"));
        if (i % 20 == 0)
            ASSERT_TRUE(QFile::copy(kExample, p));
        else {
            QFile f(p);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("x\r\n");
        }
        paths << p;
    }
    int ticks = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] { ++ticks; });
    // A zero-interval timer ticks whenever the event loop runs. Because OpenDroppedFiles is called
    // synchronously, any tick proves it let events run while opening.
    beat.start(0);
    main_->OpenDroppedFiles(paths);
    beat.stop();
    EXPECT_EQ(DataWindows().size(), 10);
    EXPECT_GT(ticks, 0) << "events ran while the files opened";
    EXPECT_TRUE(main_->WorkEnabled());
}

// Closing asks each child first. One refusal cancels the whole close: no Closed signal, timers
// keep running and no layout is stored.
TEST_F(MainFormTest, CloseAsksTheChildrenAndARefusalKeepsTheProgramRunning)
{
    QSignalSpy closed(main_.get(), &MainForm::Closed);
    auto *stubborn = new StubbornWindow;
    stubborn->setObjectName(QStringLiteral("DataForm"));
    stubborn->setWindowTitle(QStringLiteral("unsaved"));
    main_->MdiArea()->addSubWindow(stubborn);
    stubborn->show();
    AddListedWindow(QStringLiteral("saved"));
    main_->setGeometry(50, 60, 600, 450);

    // The stubborn window ignores its close, so the main window's close returns false and SizeW
    // still reads the "none" default.
    EXPECT_FALSE(main_->close());
    EXPECT_EQ(closed.count(), 0);
    EXPECT_TRUE(main_->isVisible());
    EXPECT_TRUE(main_->HardCheckTimer().isActive());
    EXPECT_EQ(ReadSetting(AppName(), kSection, "SizeW", "none"), QStringLiteral("none")) << "nothing saved";

    // Once the refusing window is deleted, the close goes through: Closed is emitted once, the
    // session is shutting down, the hard timer stops and the layout is written.
    delete stubborn;
    EXPECT_TRUE(main_->close());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(session_->ShuttingDown());
    EXPECT_FALSE(main_->HardCheckTimer().isActive());
    RunEventsUntil([&] { return DataWindows().isEmpty(); }, 5000);
    EXPECT_TRUE(DataWindows().isEmpty());
    EXPECT_NE(ReadSetting(AppName(), kSection, "SizeW", "none"), QStringLiteral("none"));
}

TEST_F(MainFormTest, FileMenuKeepsTheLastEightFilesAndDropsMissingOnesWithANote)
{
    QTemporaryDir dir;
    auto *file = main_->menuBar()->findChild<QMenu *>(QStringLiteral("MENU_MAIN_FILE"));
    ASSERT_NE(file, nullptr);
    emit file->aboutToShow();
    // Before any file is opened, the first recent-file slot is hidden.
    EXPECT_FALSE(main_->MENU_FILE_RECENT(1)->isVisible());

    // Nine files opened: the first falls off, the newest comes first.
    QStringList paths;
    for (int i = 1; i <= 9; ++i) {
        // The names contain an ampersand, to check that menu texts double it.
        paths << dir.filePath(QStringLiteral("run&%1.csv").arg(i));
        ASSERT_TRUE(QFile::copy(kExample, paths.last()));
    }
    main_->OpenFilesFromOutside(paths);
    ASSERT_EQ(DataWindows().size(), 9);
    QStringList expected;
    // After nine opens the list is run&9 down to run&2, newest first; run&1 falls off as the
    // ninth.
    for (int i = 9; i >= 2; --i)
        expected << paths[i - 1];
    EXPECT_EQ(RecentFiles(), expected);
    // Opening one again moves it up rather than listing it twice.
    main_->OpenFilesFromOutside({paths[4]});
    expected.removeAll(paths[4]);
    expected.prepend(paths[4]);
    EXPECT_EQ(RecentFiles(), expected);
    emit file->aboutToShow();
    for (int k = 1; k <= MainForm::RecentFileEntries; ++k)
        EXPECT_TRUE(main_->MENU_FILE_RECENT(k)->isVisible()) << k;
    // Each item is its 1-based mnemonic plus the file name alone, with the name's ampersand
    // doubled.
    EXPECT_EQ(main_->MENU_FILE_RECENT(1)->text(), QStringLiteral("&1 run&&5.csv"));
    EXPECT_EQ(main_->MENU_FILE_RECENT(2)->text(), QStringLiteral("&2 run&&9.csv"));

    // A saved file counts too.
    const QString saved = dir.filePath(QStringLiteral("saved.csv"));
    // The handler types the save path into the file dialog and accepts it, so FileSave can finish
    // and put saved.csv at the top of the list.
    OnNextModal([&](QWidget *w) {
        auto *d = qobject_cast<QFileDialog *>(w);
        ASSERT_NE(d, nullptr);
        d->selectFile(saved);
        static_cast<QDialog *>(d)->accept();
    });
    auto *form = qobject_cast<DataForm *>(DataWindows().last());
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->FileSave(), DataForm::SaveResult::Saved);
    EXPECT_EQ(RecentFiles().value(0), saved);

    // Choosing the menu item opens the file.
    const auto before = DataWindows().size();
    // Item 2 is now run&5, after saved.csv. Choosing it opens one more window even though that
    // file is already open.
    main_->MENU_FILE_RECENT(2)->trigger();
    EXPECT_EQ(DataWindows().size(), before + 1);

    // One that is gone leaves the list, and the user is told.
    ASSERT_TRUE(QFile::remove(paths[8]));
    // run&9's position in the list, 1-based, gives its menu slot.
    const int gone = static_cast<int>(RecentFiles().indexOf(paths[8])) + 1;
    ASSERT_GT(gone, 0);
    QString note;
    OnNextModal([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        ASSERT_NE(box, nullptr);
        note = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    // Choosing the deleted file shows one not-found message that names it with a single ampersand.
    // It then drops the entry, opens nothing and leaves the last slot hidden.
    main_->MENU_FILE_RECENT(gone)->trigger();
    EXPECT_TRUE(note.contains(QStringLiteral("ファイルが見つかりません"))) << note.toStdString();
    EXPECT_TRUE(note.contains(QStringLiteral("run&9.csv"))) << note.toStdString();
    EXPECT_FALSE(RecentFiles().contains(paths[8]));
    EXPECT_EQ(DataWindows().size(), before + 1);
    emit file->aboutToShow();
    EXPECT_FALSE(main_->MENU_FILE_RECENT(MainForm::RecentFileEntries)->isVisible());
}

// Of a good file, a missing one and a folder, only the good one opens. One message, starting with
// LANG_0057, lists each bad entry as "name: reason".
TEST_F(MainFormTest, FilesHandedOverOpenAndTheBadOnesAreNamedOnce)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.csv"));
    ASSERT_TRUE(QFile::copy(kExample, good));
    const QString missing = dir.filePath(QStringLiteral("missing.csv"));
    QStringList messages;
    OnNextModal([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        ASSERT_NE(box, nullptr);
        messages << box->text();
        box->button(QMessageBox::Ok)->click();
    });
    main_->OpenFilesFromOutside({good, missing, dir.path()});
    EXPECT_EQ(DataWindows().size(), 1);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.front().startsWith(Lang().LANG_0057()));
    EXPECT_TRUE(messages.front().contains(QStringLiteral("missing.csv")));
    EXPECT_FALSE(messages.front().contains(QStringLiteral("good.csv")));
    // Each with its reason.
    EXPECT_TRUE(messages.front().contains(QStringLiteral("missing.csv: ") +
                                          DataFileErrorText(DataFileError::Unreadable, 0)));
    EXPECT_TRUE(messages.front().contains(QFileInfo(dir.path()).fileName() + QStringLiteral(": ") +
                                          DataFileErrorText(DataFileError::NotCsv, 0)));
    EXPECT_TRUE(main_->WorkEnabled());
}

// With two data windows open, the compare item opens a CompareForm that takes both loggers and
// shows one table row for each.
TEST_F(MainFormTest, CompareMenuTakesTheOpenDataWindows)
{
    ASSERT_NE(main_->NewDataWindow(ReadDataFile(kExample)), nullptr);
    ASSERT_NE(main_->NewDataWindow(ReadDataFile(kExample)), nullptr);
    EXPECT_EQ(main_->MENU_FILE_COMPARE()->text(), QStringLiteral("比較表示(&C)..."));
    main_->MENU_FILE_COMPARE()->trigger();
    CompareForm *form = nullptr;
    // qWaitFor polls, running events, until the form exists and is visible, or until its default
    // timeout of 5 s passes.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        form = main_->findChild<CompareForm *>();
        return form && form->isVisible();
    }));
    EXPECT_EQ(form->Loggers().size(), 2u);
    EXPECT_TRUE(form->Result().ok()) << form->Result().error.toStdString();
    EXPECT_EQ(form->Table()->rowCount(), 2);
    form->close();
}
