// Arranging the main window's child windows: cascade and tile, the remembered data window
// size across a restart, which window is in front, numbered captions, the panel that is
// never maximised, and the window keys.

#include "shell_fixture.h"

#include "app/app_common.h"
#include "app/user_interface.h"
#include "data/all_data.h"
#include "files/data_file.h"
#include "platform/settings_store.h"
#include "views/control_data_graph.h"
#include "views/control_data_list.h"
#include "views/data_form.h"
#include "views/graph_axes.h"

#include <QAction>
#include <QMessageBox>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace {

const QString kExample = QStringLiteral(VN480_TEST_DATA_DIR "/csv/worked_example.csv");

class WindowManagementTest : public ShellFixture
{
protected:
    DataForm *OpenExample()
    {
        auto set = ReadDataFile(kExample);
        EXPECT_TRUE(set);
        return main_->NewDataWindow(set);
    }
    QMdiSubWindow *Top() const
    {
        const auto stack = main_->MdiArea()->subWindowList(QMdiArea::StackingOrder);
        return stack.isEmpty() ? nullptr : stack.back();
    }
    void Activate()
    {
        main_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
    }
};

} // namespace

TEST_F(WindowManagementTest, CascadeKeepsSizesAndATinySizeIsNeverRemembered)
{
    std::vector<DataForm *> forms;
    const QSize sizes[] = {{500, 380}, {460, 340}, {520, 400}};
    for (const QSize &size : sizes) {
        forms.push_back(OpenExample());
        forms.back()->resize(size);
    }
    main_->MdiArea()->setActiveSubWindow(forms[1]);
    main_->MENU_TOOL_WINDOW_CASCADE()->trigger();
    for (std::size_t k = 0; k < forms.size(); ++k)
        EXPECT_EQ(forms[k]->size(), sizes[k]) << k;
    // Stepped from the top left, the active window last and on top.
    EXPECT_EQ(forms[0]->pos(), QPoint(0, 0));
    EXPECT_GT(forms[2]->pos().y(), forms[0]->pos().y());
    EXPECT_GT(forms[1]->pos().y(), forms[2]->pos().y());
    EXPECT_EQ(main_->MdiArea()->activeSubWindow(), forms[1]);
    EXPECT_EQ(Top(), forms[1]);

    // A window shrunk to a title bar is not remembered; a usable size is, across a restart.
    forms[1]->close();
    forms[2]->close();
    forms[0]->resize(120, 28);
    forms[0]->close();
    ASSERT_TRUE(RunEventsUntil([&] { return DataWindows().isEmpty(); }, 5000));
    StopShell();
    StartShell();
    DataForm *again = OpenExample();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->size(), sizes[2]);
    again->resize(100, 40);
    again->close();
    ASSERT_TRUE(RunEventsUntil([&] { return DataWindows().isEmpty(); }, 5000));
    DataForm *later = OpenExample();
    EXPECT_EQ(later->size(), sizes[2]);
    EXPECT_GE(later->width(), later->SmallestRememberedSize().width());
}

TEST_F(WindowManagementTest, TiledSizeIsNotRememberedButTheUsersIs)
{
    main_->resize(1200, 900);
    QApplication::processEvents();
    const QSize mine(700, 520);
    DataForm *first = OpenExample();
    first->resize(mine);
    first->close();
    ASSERT_TRUE(RunEventsUntil([&] { return DataWindows().isEmpty(); }, 5000));
    std::vector<DataForm *> forms;
    for (int i = 0; i < 4; ++i)
        forms.push_back(OpenExample());
    for (DataForm *f : forms)
        EXPECT_EQ(f->size(), mine);
    main_->MENU_TOOL_WINDOW_TITLE_LINE()->trigger();
    QApplication::processEvents();
    const QSize tiled = forms[0]->size();
    ASSERT_NE(tiled, mine);
    // Closed at the size tiling gave, then a restart: new windows still open at the user's size.
    for (DataForm *f : forms)
        f->close();
    ASSERT_TRUE(RunEventsUntil([&] { return DataWindows().isEmpty(); }, 5000));
    StopShell();
    StartShell();
    DataForm *again = OpenExample();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->size(), mine);
    // A size the user gives after tiling is remembered again.
    main_->MENU_TOOL_WINDOW_TITLE_LINE()->trigger();
    QApplication::processEvents();
    again->resize(again->size() - QSize(10, 10));
    const QSize changed = again->size();
    again->close();
    ASSERT_TRUE(RunEventsUntil([&] { return DataWindows().isEmpty(); }, 5000));
    EXPECT_EQ(OpenExample()->size(), changed);
}

TEST_F(WindowManagementTest, TileFitsEveryWindowOrTheAreaScrolls)
{
    main_->ShowDevicePanel();
    main_->resize(900, 700);
    QApplication::processEvents();
    for (int i = 0; i < 12; ++i)
        OpenExample();
    main_->MENU_TOOL_WINDOW_TITLE_LINE()->trigger();
    QApplication::processEvents();
    QMdiArea *area = main_->MdiArea();
    const QList<QMdiSubWindow *> windows = area->subWindowList();
    ASSERT_EQ(windows.size(), 13);
    const int reach = area->viewport()->height() + area->verticalScrollBar()->maximum();
    for (QMdiSubWindow *w : windows) {
        // Every window within the area or within its scrolling, none overlapping another.
        EXPECT_LE(w->geometry().bottom(), reach) << w->windowTitle().toStdString();
        EXPECT_GE(w->height(), 100);
        for (QMdiSubWindow *other : windows)
            if (other != w) {
                EXPECT_FALSE(w->geometry().intersects(other->geometry()))
                    << w->windowTitle().toStdString() << " " << w->geometry().x() << "," << w->geometry().y() << " "
                    << w->width() << "x" << w->height() << " / " << other->geometry().x() << "," << other->geometry().y()
                    << " " << other->width() << "x" << other->height();
            }
    }
}

TEST_F(WindowManagementTest, ANewWindowIsInFrontAndStaysActiveAfterADialog)
{
    Activate();
    DataForm *first = OpenExample();
    ASSERT_TRUE(first);
    // Files are opened under the progress display, which shuts the area off meanwhile.
    session_->BeginProgress(1);
    DataForm *second = OpenExample();
    session_->EndProgress();
    EXPECT_EQ(main_->MdiArea()->activeSubWindow(), second);
    EXPECT_EQ(Top(), second);

    OnNextModal([](QWidget *box) { static_cast<QDialog *>(box)->accept(); });
    ui_->ShowMessage(QStringLiteral("OK"), AppName());
    QApplication::processEvents();
    EXPECT_EQ(main_->MdiArea()->activeSubWindow(), second);
    EXPECT_EQ(Top(), second);

    // A dialog of the window itself (the print dialog's kind) hands the activation back to it.
    {
        QDialog own(second);
        OnNextModal([](QWidget *d) { static_cast<QDialog *>(d)->accept(); });
        own.exec();
    }
    QApplication::processEvents();
    EXPECT_EQ(main_->MdiArea()->activeSubWindow(), second);
    EXPECT_EQ(Top(), second);
}

TEST_F(WindowManagementTest, WindowsOfTheSameCaptionAreNumbered)
{
    DataForm *a = OpenExample();
    DataForm *b = OpenExample();
    DataForm *c = OpenExample();
    const QString caption = a->BaseCaption();
    EXPECT_EQ(a->windowTitle(), caption);
    EXPECT_EQ(b->windowTitle(), caption + QStringLiteral(" (2)"));
    EXPECT_EQ(c->windowTitle(), caption + QStringLiteral(" (3)"));
    b->close();
    RunEventsUntil([&] { return DataWindows().size() == 2; }, 5000);
    DataForm *d = OpenExample();
    EXPECT_EQ(d->windowTitle(), caption + QStringLiteral(" (2)"));
    EXPECT_EQ(c->windowTitle(), caption + QStringLiteral(" (3)"));
}

TEST_F(WindowManagementTest, ThePanelIsNeverShownMaximized)
{
    main_->ShowDevicePanel();
    QMdiSubWindow *panel = main_->Panel();
    const QSize fixed = panel->size();
    DataForm *form = OpenExample();
    form->showMaximized();
    main_->MdiArea()->setActiveSubWindow(form);
    main_->MuneVarnelControl()->trigger();
    ASSERT_TRUE(RunEventsUntil([&] { return !panel->isMaximized(); }, 2000));
    RunEventsUntil([] { return false; }, 50);
    EXPECT_FALSE(panel->isMaximized());
    EXPECT_EQ(panel->size(), fixed);
    EXPECT_EQ(main_->MdiArea()->activeSubWindow(), panel);
}

TEST_F(WindowManagementTest, WindowKeysEnterAndTabThroughTheGraph)
{
    Activate();
    DataForm *a = OpenExample();
    DataForm *b = OpenExample();
    ASSERT_EQ(main_->MdiArea()->activeSubWindow(), b);

    // Ctrl+Tab from inside the list (whose tab strip would take it for its pages).
    b->SelectTab(1);
    b->List()->DataListView()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(main_->MdiArea()->activeSubWindow(), a);
    EXPECT_EQ(b->SelectedTab(), 1);

    // Tab reaches every control of the graph.
    a->SelectTab(0);
    Control_DataGraph *graph = a->Graph();
    QList<QWidget *> wanted{graph->G_Just_Command(), graph->G_Date_Zoom_In_Command(), graph->G_Date_Zoom_Out_Command(),
                            graph->G_Left_Command(), graph->G_Right_Command()};
    for (int i = 1; i <= a->BaseData()->DataValueCount(); ++i) {
        wanted << graph->DataDispCheck(i);
        if (graph->DataDispCheck(i)->isChecked()) // the buttons of a shown graph
            wanted << graph->G_ZOOM_IN_Command(i) << graph->G_ZOOM_OUT_Command(i) << graph->G_UP_Command(i)
                   << graph->G_DOWN_Command(i) << graph->G_Close_Command(i);
    }
    graph->G_Just_Command()->setFocus();
    QSet<QWidget *> reached;
    for (int k = 0; k < 200 && QApplication::focusWidget(); ++k) {
        reached.insert(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    for (QWidget *w : wanted)
        EXPECT_TRUE(reached.contains(w)) << w->accessibleName().toStdString() << " enabled " << w->isEnabled()
                                         << " visible " << w->isVisible();

    // Enter presses the focused button: a time zoom out widens the shown range.
    const Class_SUB_DATE &d = *graph->GraphDateTimeSub;
    const double before = d.SUB_DATE_DISP_RIGHT() - d.SUB_DATE_DISP_LEFT;
    graph->G_Date_Zoom_Out_Command()->setFocus();
    QTest::keyClick(graph->G_Date_Zoom_Out_Command(), Qt::Key_Return);
    RunEventsUntil([&] { return d.SUB_DATE_DISP_RIGHT() - d.SUB_DATE_DISP_LEFT > before; }, 2000);
    EXPECT_GT(d.SUB_DATE_DISP_RIGHT() - d.SUB_DATE_DISP_LEFT, before);

    // Ctrl+F4 closes the active data window.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::ControlModifier);
    ASSERT_TRUE(RunEventsUntil([&] { return DataWindows().size() == 1; }, 5000));
    EXPECT_EQ(DataWindows().constFirst(), b);

    // And the panel, as its close box does: it hides until it is shown again.
    main_->ShowDevicePanel();
    main_->MdiArea()->setActiveSubWindow(main_->Panel());
    ASSERT_EQ(main_->MdiArea()->activeSubWindow(), main_->Panel());
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : main_.get(), Qt::Key_F4,
                    Qt::ControlModifier);
    EXPECT_TRUE(RunEventsUntil([&] { return main_->Panel()->isHidden(); }, 5000));
    EXPECT_EQ(DataWindows().size(), 1);
}

TEST_F(WindowManagementTest, ASmallMessageBoxIsAsWideAsItsTitle)
{
    int width = 0;
    int titleWidth = 0;
    for (bool question : {false, true}) {
        OnNextModal([&](QWidget *box) {
            width = box->width();
            titleWidth = box->fontMetrics().horizontalAdvance(box->windowTitle());
            static_cast<QDialog *>(box)->reject();
        });
        if (question)
            ui_->AskYesNo(QStringLiteral("?"), AppName());
        else
            ui_->ShowMessage(QStringLiteral("OK"), AppName());
        // Room for the title, the icon and the title bar's buttons.
        EXPECT_GE(width, titleWidth + 100) << question;
    }
}
