#pragma once
// The program's frame window: the multiple-document area with the device panel and the data
// windows, the main menu, the three application timers, the file drop target and the window
// menu's list. It remembers its size and position between runs.

#include "operations/varnel_base_form.h"
#include "views/data_form.h"

#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <vector>

class Class_AllData;
class QAction;
class QMdiArea;
class CompareForm;
class QMenu;


class MainForm : public QMainWindow
{
    Q_OBJECT
public:
    // How many window entries the window menu shows before it offers the window list.
    static constexpr int WindowMenuEntries = 10;
    // The data files opened or saved last, listed in the file menu.
    static constexpr int RecentFileEntries = 8;

    // `session` is the logger this window shows and works on; it must outlive the window.
    explicit MainForm(LoggerSession &session, QWidget *parent = nullptr);
    ~MainForm() override;

    QMdiArea *MdiArea() const { return mdiArea_; }

    // Creates the device panel in the area and shows it (start-up, after the window is shown).
    void ShowDevicePanel();
    // The progress window's キャンセル during a stop-and-download.
    void CancelDownload();
    VarnelBaseForm *Panel() const { return panel_; }
    LoggerSession &Session() const { return session_; }

    // A new data window in the area, bound to the set and brought to the front; its filling
    // feeds the progress display. The one way every data set gets its window (download, file,
    // real-time). Null when the program is ending.
    DataForm *NewDataWindow(std::shared_ptr<Class_AllData> data);

    // Opens files handed to the program (command line, a second instance) under one progress
    // display; the files that cannot be opened are named in one message.
    void OpenFilesFromOutside(const QStringList &paths);
    // Opens dropped files under one progress display, skipping bad ones silently. Folders and
    // files that are not there are left out before anything opens.
    void OpenDroppedFiles(const QStringList &paths);

    // Brings the window to the front (a second instance asked for it).
    void BringToFront();

    // Window-menu upkeep, every 100 ms; public so the load and the tests can run it.
    void WindowCheckTimer_Timer();
    // The windows the window menu lists: the visible device panel, then the data windows in
    // creation order, the active one moved to the first place.
    const std::vector<QMdiSubWindow *> &ChildWindowList() const { return childWindows_; }

    // Size and position in the settings store (twips, section "MainForm").
    void LoadWindowLayout();
    void SaveWindowLayout();

    // Timers of the application.
    QTimer &HardCheckTimer() { return hardCheckTimer_; }
    QTimer &ProgressRatioTimer() { return progressRatioTimer_; }
    QTimer &WindowCheckTimer() { return windowCheckTimer_; }

    // "Disabled" while a progress display runs: the menu, the area and drops are shut off,
    // while dialogs owned by the window stay usable.
    void SetWorkEnabled(bool enabled);
    bool WorkEnabled() const { return workEnabled_; }

    // Menu items by their names, for the window's own code and the tests.
    QAction *MENU_FILE_OPEN() const { return fileOpen_; }
    QAction *MENU_FILE_END() const { return fileEnd_; }
    QAction *MENU_FILE_COMPARE() const { return fileCompare_; }
    // The file menu's recent file k (1-8); shown once the menu has been opened.
    QAction *MENU_FILE_RECENT(int k) const { return recentItems_.at(static_cast<std::size_t>(k - 1)); }
    // Opens recent file k; a file that is gone leaves the list with a note.
    void OpenRecentFile(int k);
    // A new, empty comparison window (closed windows delete themselves).
    CompareForm *OpenCompareWindow();
    QAction *MENU_TOOL_APP_SETTING() const { return appSetting_; }
    QAction *MENU_TOOL_WINDOW_TITLE_LINE() const { return tile_; }
    QAction *MENU_TOOL_WINDOW_CASCADE() const { return cascade_; }
    QAction *MENU_TOOL_WINDOW_SEPA() const { return windowSepa_; }
    QAction *MENU_TOOL_WINDOW_OpenDataForm(int k) const { return windowItems_[static_cast<std::size_t>(k - 1)]; }
    QAction *MENU_TOOL_WINDOW_WindowSelectForm() const { return windowSelect_; }
    QAction *MENU_TOOL_VERSION_DISP() const { return versionDisp_; }
    QAction *MENU_TOOL_VERSION_ZEB_WEB_PAGE() const { return homePage_; }
    QAction *MuneVarnelControl() const { return panelMenu_; }
    QMenu *WindowMenu() const { return windowMenu_; }

    // Window item k (1-based): restores a minimised window, else brings it to the front.
    void ActivateWindowItem(int k);
    // The window menu's arrangements. Cascade keeps every window's size and leaves the active
    // window on top; tile puts the windows in a grid over the area, no cell smaller than a
    // usable window (the area scrolls when they do not fit). Maximised windows are restored
    // first; minimised ones stay where they are.
    void CascadeWindows();
    void TileWindows();
    // Windows of the same caption get " (2)", " (3)" ... in their titles, in creation order.
    void NumberCaptions();
    // Keyboard: close the active data window (Ctrl+F4), next and previous window (Ctrl+Tab,
    // Ctrl+Shift+Tab).
    QAction *CloseWindowAction() const { return closeWindow_; }
    QAction *NextWindowAction() const { return nextWindow_; }
    QAction *SaveKeyAction() const { return saveKey_; }
    QAction *PrintKeyAction() const { return printKey_; }
    QAction *PreviousWindowAction() const { return previousWindow_; }
    // True while a data window is being filled (a close then waits for the filling to end).
    bool Filling() const { return fillDepth_ > 0; }

signals:
    // The window has closed for good: the program ends (main connects it to quit).
    void Closed();
    // A data window was made (the real-time controller and tests listen).
    void DataWindowOpened(QMdiSubWindow *window);

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void BuildMenus();
    void CollectWindows();
    void UpdateWindowMenu();
    void ShowWindowSelect();
    void OpenFromMenu();
    void CompareFromMenu();
    bool AskChildrenToClose();
    void ApplyOuterGeometry(const QRect &outer);
    // Once the window manager's frame is known (it may come well after the first show),
    // applies the stored outer rectangle again, once.
    void FitStoredFrame();
    // Visible, not minimised child windows in creation order.
    QList<QMdiSubWindow *> ArrangedWindows() const;

    LoggerSession &session_;
    QMdiArea *mdiArea_;
    QPointer<VarnelBaseForm> panel_;
    QTimer hardCheckTimer_;
    QTimer progressRatioTimer_;
    QTimer windowCheckTimer_;

    QAction *fileOpen_ = nullptr;
    QAction *fileEnd_ = nullptr;
    QAction *fileCompare_ = nullptr;
    QAction *recentSepa_ = nullptr;
    std::vector<QAction *> recentItems_;
    QAction *appSetting_ = nullptr;
    QAction *tile_ = nullptr;
    QAction *cascade_ = nullptr;
    QAction *windowSepa_ = nullptr;
    std::vector<QAction *> windowItems_;
    QAction *windowSelect_ = nullptr;
    QAction *versionDisp_ = nullptr;
    QAction *homePage_ = nullptr;
    QAction *panelMenu_ = nullptr;
    QAction *closeWindow_ = nullptr;
    QAction *nextWindow_ = nullptr;
    QAction *saveKey_ = nullptr;
    QAction *printKey_ = nullptr;
    QAction *previousWindow_ = nullptr;
    QMenu *windowMenu_ = nullptr;

    std::vector<QMdiSubWindow *> childWindows_;
    std::vector<QPointer<QMdiSubWindow>> menuWindows_;
    QStringList menuCaptions_;
    QPointer<QMdiSubWindow> menuActive_;
    int menuCount_ = -1;
    int settingEnabled_ = -1;

    bool workEnabled_ = true;
    // The window to bring forward once the work that shut the area off ends: the newest
    // data window made meanwhile, else the one active before.
    QPointer<QMdiSubWindow> activeAfterWork_;
    bool closing_ = false;
    bool closeAfterFill_ = false;
    int fillDepth_ = 0;
    // The outer rectangle asked for by the stored layout; applied again once the window
    // manager's frame is known, so the frame is not added on every run.
    QRect wantedOuter_;
    bool shownOnce_ = false;
    bool fitFramePending_ = false;
};

// Places a dialog (or a child window) in the middle of `main`'s inner area.
void CenterInMainForm(const MainForm &main, QWidget *form);
// The recent data files, newest first, as stored (at most MainForm::RecentFileEntries).
QStringList RecentFiles();
// Puts the file at the top of the recent files.
void AddRecentFile(const QString &path);
// Takes the file off the recent files.
void ForgetRecentFile(const QString &path);
// The maker's web page as stored under "WebPage" (an http or https address); invalid while
// none is set, and the menu item is then disabled.
QUrl MakerHomePage();
// Asks the desktop to open the maker's home page; the result is the desktop's answer (false
// while no address is set).
bool OpenMakerHomePage(QWidget *form);
