#include "shell/main_form.h"

#include "app/app_common.h"
#include "app/daydate.h"
#include "device/command_zeb02001.h"
#include "device/logger_session.h"
#include "app/lang.h"
#include "app/user_interface.h"
#include "shell/app_pictures.h"
#include "shell/session_file_ui.h"
#include "shell/small_dialogs.h"
#include "data/all_data.h"
#include "files/data_file.h"
#include "platform/settings_store.h"
#include "views/compare_form.h"
#include "views/data_form.h"
#include "views/ui_metrics.h"


#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QKeyEvent>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QSet>
#include <QTimer>
#include <QLabel>
#include <QMenu>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStyle>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTimerMs = 100;
const QString kSection = QStringLiteral("MainForm");
// Below this the stored size is taken as garbage and the default is used (pixels).
constexpr int kMinimumWidth = 320;
constexpr int kMinimumHeight = 240;
// The multiple-document area's background: the desktop's application-workspace grey.
const QColor kWorkspace(171, 171, 171);

// The single-precision text the layout keys are written as.
QString SingleText(double value)
{
    return QString::number(static_cast<double>(static_cast<float>(value)), 'g', 7);
}

QString MenuEscaped(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// Enter on a focused button of the main window presses it, as the space bar does (dialogs
// press their focused button themselves). Installed on the application so it sees the
// key before the button.
class EnterPressesButtons : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto *button = qobject_cast<QAbstractButton *>(watched);
        if (!button || !button->hasFocus() || !button->isEnabled() || qobject_cast<QDialog *>(button->window()) ||
            !qobject_cast<MainForm *>(button->window()) || qobject_cast<QCheckBox *>(button))
            return false;
        QKeyEvent space(event->type(), Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), key->isAutoRepeat());
        QCoreApplication::sendEvent(button, &space);
        return true;
    }
};

// Every child window's system menu carries its own Ctrl+F4: with two windows open the key
// is ambiguous and does nothing. The main window's one key closes the active window; the
// menu keeps showing the key.
void LeaveCloseKeyToTheMainWindow(QMdiSubWindow *window)
{
    if (QMenu *menu = window->systemMenu())
        for (QAction *action : menu->actions())
            if (action->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_F4)) {
                action->setShortcut(QKeySequence());
                action->setText(action->text().section(u'\t', 0, 0) + QStringLiteral("\tCtrl+F4"));
            }
}

} // namespace

MainForm::MainForm(LoggerSession &session, QWidget *parent) : QMainWindow(parent), session_(session)
{
    setObjectName(QStringLiteral("MainForm"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(AppTitleWithVersion());
    setWindowIcon(AppIcon());
    setFont(UiFont(9));
    setAcceptDrops(true);
    qApp->installEventFilter(new EnterPressesButtons(this));

    mdiArea_ = new QMdiArea(this);
    mdiArea_->setObjectName(QStringLiteral("MdiArea"));
    mdiArea_->setAccessibleName(QStringLiteral("ウィンドウ領域"));
    mdiArea_->setBackground(kWorkspace);
    mdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdiArea_);

    hardCheckTimer_.setObjectName(QStringLiteral("HardCheckTimer"));
    progressRatioTimer_.setObjectName(QStringLiteral("ProgressRatioTimer"));
    windowCheckTimer_.setObjectName(QStringLiteral("WindowCheckTimer"));
    connect(&hardCheckTimer_, &QTimer::timeout, this, [this] { session_.DeviceWatch(); });
    connect(&progressRatioTimer_, &QTimer::timeout, this, [this] { session_.ProgressTick(); });
    connect(&windowCheckTimer_, &QTimer::timeout, this, &MainForm::WindowCheckTimer_Timer);
    hardCheckTimer_.start(kTimerMs);

    // Load.
    LoadWindowLayout();
    BuildMenus();
    WindowCheckTimer_Timer();
}

MainForm::~MainForm()
{
    hardCheckTimer_.stop();
    progressRatioTimer_.stop();
    windowCheckTimer_.stop();
}

void MainForm::BuildMenus()
{
    const auto &lang = Lang();
    QMenuBar *bar = menuBar();
    bar->setAccessibleName(QStringLiteral("メニュー"));

    QMenu *file = bar->addMenu(lang.LANG_0054());
    file->setObjectName(QStringLiteral("MENU_MAIN_FILE"));
    fileOpen_ = file->addAction(lang.LANG_0048(), this, &MainForm::OpenFromMenu);
    fileOpen_->setObjectName(QStringLiteral("MENU_FILE_OPEN"));
    fileOpen_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    fileOpen_->setShortcutContext(Qt::WindowShortcut);
    fileCompare_ = file->addAction(QStringLiteral("比較表示(&C)..."), this, &MainForm::CompareFromMenu);
    fileCompare_->setObjectName(QStringLiteral("MENU_FILE_COMPARE"));
    recentSepa_ = file->addSeparator();
    recentSepa_->setObjectName(QStringLiteral("MENU_FILE_RECENT_SEPA"));
    recentSepa_->setVisible(false);
    for (int k = 1; k <= RecentFileEntries; ++k) {
        QAction *item = file->addAction(QString(), this, [this, k] { OpenRecentFile(k); });
        item->setObjectName(QStringLiteral("MENU_FILE_RECENT%1").arg(k));
        item->setVisible(false);
        recentItems_.push_back(item);
    }
    // The list is read as the menu opens: files opened or saved since then are on it.
    connect(file, &QMenu::aboutToShow, this, [this] {
        const QStringList files = RecentFiles();
        for (int k = 1; k <= RecentFileEntries; ++k) {
            QAction *item = recentItems_[static_cast<std::size_t>(k - 1)];
            const QString path = files.value(k - 1);
            item->setVisible(!path.isEmpty());
            QString name = QFileInfo(path).fileName();
            item->setText(QStringLiteral("&%1 ").arg(k) + name.replace(u'&', QStringLiteral("&&")));
            item->setToolTip(QDir::toNativeSeparators(path));
            item->setStatusTip(QDir::toNativeSeparators(path));
        }
        recentSepa_->setVisible(!files.isEmpty());
    });
    file->setToolTipsVisible(true);
    file->addSeparator()->setObjectName(QStringLiteral("MENU_FILE_SEPA"));
    fileEnd_ = file->addAction(lang.LANG_0094(), this, &QWidget::close);
    fileEnd_->setObjectName(QStringLiteral("MENU_FILE_END"));

    QMenu *tool = bar->addMenu(lang.LANG_0047());
    tool->setObjectName(QStringLiteral("MENU_MAIN_TOOL"));
    appSetting_ = tool->addAction(lang.LANG_0100(), this, [this] {
        AppSettingForm form(this);
        CenterInMainForm(*this, &form);
        // The panel's listing shows the alarm limits in the chosen unit.
        if (form.exec() == QDialog::Accepted && panel_)
            panel_->UpdateVarnelInfomation();
    });
    appSetting_->setObjectName(QStringLiteral("MENU_TOOL_APP_SETTING"));

    windowMenu_ = bar->addMenu(lang.LANG_0036());
    windowMenu_->setObjectName(QStringLiteral("MENU_MAIN_WINDOW"));
    tile_ = windowMenu_->addAction(lang.LANG_0097(), this, &MainForm::TileWindows);
    tile_->setObjectName(QStringLiteral("MENU_TOOL_WINDOW_TITLE_LINE"));
    cascade_ = windowMenu_->addAction(lang.LANG_0095(), this, &MainForm::CascadeWindows);
    cascade_->setObjectName(QStringLiteral("MENU_TOOL_WINDOW_CASCADE"));
    windowSepa_ = windowMenu_->addSeparator();
    windowSepa_->setObjectName(QStringLiteral("MENU_TOOL_WINDOW_SEPA"));
    windowSepa_->setVisible(false);
    for (int k = 1; k <= WindowMenuEntries; ++k) {
        QAction *item = windowMenu_->addAction(QString(), this, [this, k] { ActivateWindowItem(k); });
        item->setObjectName(QStringLiteral("MENU_TOOL_WINDOW_OpenDataForm%1").arg(k));
        item->setCheckable(true);
        item->setVisible(false);
        windowItems_.push_back(item);
    }
    windowSelect_ = windowMenu_->addAction(lang.LANG_0037(), this, &MainForm::ShowWindowSelect);
    windowSelect_->setObjectName(QStringLiteral("MENU_TOOL_WINDOW_WindowSelectForm"));
    windowSelect_->setVisible(false);

    QMenu *version = bar->addMenu(lang.LANG_0053());
    version->setObjectName(QStringLiteral("MENU_MAIN_VERSION"));
    versionDisp_ = version->addAction(lang.LANG_0033(), this, [this] {
        VersionForm form(this);
        CenterInMainForm(*this, &form);
        form.exec();
    });
    versionDisp_->setObjectName(QStringLiteral("MENU_TOOL_VERSION_DISP"));
    homePage_ = version->addAction(lang.LANG_0023(), this, [this] { OpenMakerHomePage(this); });
    homePage_->setObjectName(QStringLiteral("MENU_TOOL_VERSION_ZEB_WEB_PAGE"));
    homePage_->setVisible(SHOW_HOME_PAGE_MENU);
    // The address is the user's (or the installer's) to set: looked at each time the menu opens.
    const auto followHomePage = [this] { homePage_->setEnabled(MakerHomePage().isValid()); };
    connect(version, &QMenu::aboutToShow, this, followHomePage);
    followHomePage();

    panelMenu_ = bar->addAction(lang.LANG_0021());
    panelMenu_->setObjectName(QStringLiteral("MuneVarnelControl"));
    connect(panelMenu_, &QAction::triggered, this, [this] {
        if (!panel_)
            return;
        panel_->show();
        mdiArea_->setActiveSubWindow(panel_);
        // The area maximises a window activated while the active one is maximised; the
        // panel has a fixed size and is never shown so.
        if (panel_->isMaximized())
            panel_->showNormal();
        panel_->raise();
    });
    panelMenu_->setEnabled(false);

    // Window keys, wherever the focus is inside the main window (the tab strip of a data
    // window would otherwise take Ctrl+Tab for its pages).
    auto key = [this](const char *name, std::initializer_list<QKeySequence> keys, auto slot) {
        auto *action = new QAction(this);
        action->setObjectName(QLatin1String(name));
        action->setShortcuts(QList<QKeySequence>(keys));
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, slot);
        addAction(action);
        return action;
    };
    closeWindow_ = key("CloseWindowKey", {QKeySequence(Qt::CTRL | Qt::Key_F4)}, [this] {
        // As each window's close box: a data window asks about unsaved data, the panel hides.
        QMdiSubWindow *w = mdiArea_->activeSubWindow();
        if (w && (w == panel_ || w->objectName() == QLatin1String("DataForm")))
            w->close();
    });
    // Save and print act on the active data window, through its own buttons (and their guards).
    auto dataButton = [this](QPushButton *(DataForm::*button)() const) {
        auto *form = qobject_cast<DataForm *>(mdiArea_->activeSubWindow());
        QPushButton *b = form ? (form->*button)() : nullptr;
        if (b && b->isEnabled() && b->isVisible())
            b->click();
    };
    saveKey_ = key("SaveKey", {QKeySequence(Qt::CTRL | Qt::Key_S)}, [dataButton] { dataButton(&DataForm::FileSaveCommand); });
    printKey_ = key("PrintKey", {QKeySequence(Qt::CTRL | Qt::Key_P)}, [dataButton] { dataButton(&DataForm::PrintOutCommand); });
    nextWindow_ = key("NextWindowKey", {QKeySequence(Qt::CTRL | Qt::Key_Tab)}, [this] { mdiArea_->activateNextSubWindow(); });
    previousWindow_ = key("PreviousWindowKey",
                          {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab)},
                          [this] { mdiArea_->activatePreviousSubWindow(); });
}

void MainForm::ShowDevicePanel()
{
    if (!panel_) {
        panel_ = new VarnelBaseForm(session_);
        panel_->setWindowIcon(AppIcon());
        mdiArea_->addSubWindow(panel_);
        LeaveCloseKeyToTheMainWindow(panel_);
        // Whatever maximised it (the area, a window item), the fixed-size panel goes back.
        connect(panel_, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates, Qt::WindowStates now) {
            if (now & Qt::WindowMaximized)
                QTimer::singleShot(0, this, [this] {
                    if (panel_ && panel_->isMaximized())
                        panel_->showNormal();
                });
        });
        panel_->UpdateVarnelInfomation();
    }
    panel_->show();
    mdiArea_->setActiveSubWindow(panel_);
    panelMenu_->setEnabled(true);
}

// ---- Window list ---------------------------------------------------------------------

void MainForm::CollectWindows()
{
    childWindows_.clear();
    const QList<QMdiSubWindow *> all = mdiArea_->subWindowList(QMdiArea::CreationOrder);
    if (panel_ && panel_->isVisible())
        childWindows_.push_back(panel_);
    for (QMdiSubWindow *w : all)
        if (w != panel_ && w->objectName() == QLatin1String("DataForm") && !w->isHidden())
            childWindows_.push_back(w);
    // The active window takes the first place; without one, the last entry does.
    if (childWindows_.empty())
        return;
    QMdiSubWindow *active = mdiArea_->activeSubWindow();
    auto it = std::find(childWindows_.begin(), childWindows_.end(), active);
    if (it == childWindows_.end())
        it = childWindows_.end() - 1;
    std::rotate(childWindows_.begin(), it, it + 1);
}

void MainForm::NumberCaptions()
{
    // In creation order: a window keeps its number while no earlier one holds it.
    QHash<QString, QSet<int>> taken;
    for (QMdiSubWindow *w : mdiArea_->subWindowList(QMdiArea::CreationOrder)) {
        auto *form = qobject_cast<DataForm *>(w);
        if (!form || !form->BaseData())
            continue;
        QSet<int> &used = taken[form->BaseCaption()];
        int number = form->CaptionNumber();
        if (used.contains(number))
            for (number = 1; used.contains(number); ++number) {
            }
        used.insert(number);
        if (number != form->CaptionNumber())
            form->SetCaptionNumber(number);
    }
}

void MainForm::WindowCheckTimer_Timer()
{
    if (!windowCheckTimer_.isActive())
        windowCheckTimer_.start(kTimerMs);
    NumberCaptions();
    CollectWindows();
    QStringList captions;
    for (QMdiSubWindow *w : childWindows_)
        captions << w->windowTitle();
    QMdiSubWindow *active = childWindows_.empty() ? nullptr : childWindows_.front();
    // A caption that changed (a saved file) also renews the menu.
    if (static_cast<int>(childWindows_.size()) != menuCount_ || active != menuActive_ || captions != menuCaptions_) {
        windowCheckTimer_.stop();
        UpdateWindowMenu();
        menuCount_ = static_cast<int>(childWindows_.size());
        menuActive_ = active;
        menuCaptions_ = captions;
        windowCheckTimer_.start(kTimerMs);
    }
    bool settingOn = session_.RealTimeStatus() != 1;
    if (settingOn && session_.HasCurrentStatus())
        settingOn = session_.GetStatusCopy().HARDSTAT_MODEL.AppSettingEnabled();
    if (static_cast<int>(settingOn) != settingEnabled_) {
        appSetting_->setEnabled(settingOn);
        settingEnabled_ = settingOn;
    }
}

void MainForm::UpdateWindowMenu()
{
    const int count = static_cast<int>(childWindows_.size());
    QMdiSubWindow *active = mdiArea_->activeSubWindow();
    windowSepa_->setVisible(count > 0);
    windowSelect_->setVisible(count > WindowMenuEntries);
    menuWindows_.assign(childWindows_.begin(), childWindows_.end());
    for (int k = 1; k <= WindowMenuEntries; ++k) {
        QAction *item = windowItems_[static_cast<std::size_t>(k - 1)];
        if (k <= count) {
            QMdiSubWindow *w = childWindows_[static_cast<std::size_t>(k - 1)];
            // 1 to 9 are the items' keys in the open menu.
            item->setText((k <= 9 ? QStringLiteral("&") : QString()) + QString::number(k) + QLatin1Char(' ') +
                          MenuEscaped(w->windowTitle()));
            item->setChecked(w == active);
            item->setVisible(true);
        } else {
            item->setVisible(false);
            item->setChecked(false);
        }
    }
}

void MainForm::ActivateWindowItem(int k)
{
    if (k < 1 || k > static_cast<int>(menuWindows_.size()))
        return;
    QMdiSubWindow *w = menuWindows_[static_cast<std::size_t>(k - 1)];
    if (!w)
        return;
    if (w->isMinimized()) {
        w->showNormal();
        mdiArea_->setActiveSubWindow(w);
        return;
    }
    mdiArea_->setActiveSubWindow(w);
    w->raise();
}

QList<QMdiSubWindow *> MainForm::ArrangedWindows() const
{
    QList<QMdiSubWindow *> windows;
    for (QMdiSubWindow *w : mdiArea_->subWindowList(QMdiArea::CreationOrder))
        if (w->isVisible() && !w->isMinimized())
            windows << w;
    return windows;
}

void MainForm::CascadeWindows()
{
    QList<QMdiSubWindow *> windows = ArrangedWindows();
    if (windows.isEmpty())
        return;
    QMdiSubWindow *active = mdiArea_->activeSubWindow();
    if (windows.removeOne(active))
        windows << active;
    const int step = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, windows.front());
    // Back to the top left once the steps reach half the area, so every title stays in reach.
    const int steps = std::max(1, mdiArea_->viewport()->height() / 2 / std::max(1, step));
    for (int k = 0; k < windows.size(); ++k) {
        QMdiSubWindow *w = windows[k];
        if (w->isMaximized())
            w->showNormal();
        w->move((k % steps) * step, (k % steps) * step);
        w->raise();
    }
    if (active)
        mdiArea_->setActiveSubWindow(active);
}

void MainForm::TileWindows()
{
    const QList<QMdiSubWindow *> windows = ArrangedWindows();
    if (windows.isEmpty())
        return;
    QMdiSubWindow *active = mdiArea_->activeSubWindow();
    // Fixed-size windows (the panel) keep their size, stacked down the left edge; the others
    // share the rest of the area in a grid.
    QList<QMdiSubWindow *> sized;
    QPoint fixedAt(0, 0);
    int fixedWidth = 0;
    for (QMdiSubWindow *w : windows) {
        if (w->isMaximized())
            w->showNormal();
        if (w->minimumSize() == w->maximumSize()) {
            w->move(fixedAt);
            fixedAt.ry() += w->height();
            fixedWidth = std::max(fixedWidth, w->width());
        } else {
            sized << w;
        }
    }
    if (!sized.isEmpty()) {
        const QSize area = mdiArea_->viewport()->size();
        const QSize smallest(TwipsX(this, 3600), TwipsY(this, 2400));
        // Beside the fixed windows while a cell fits there, else below them.
        QRect free(fixedWidth, 0, area.width() - fixedWidth, area.height());
        if (free.width() < smallest.width())
            free = QRect(0, fixedAt.y(), area.width(), std::max(0, area.height() - fixedAt.y()));
        const int n = static_cast<int>(sized.size());
        const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
        const int rows = (n + columns - 1) / columns;
        const int cellW = std::max(free.width() / columns, smallest.width());
        const int cellH = std::max(free.height() / rows, smallest.height());
        for (int k = 0; k < n; ++k) {
            sized[k]->setGeometry(free.left() + (k % columns) * cellW, free.top() + (k / columns) * cellH, cellW, cellH);
            if (auto *form = qobject_cast<DataForm *>(sized[k]))
                form->NoteArrangedSize();
        }
    }
    if (active)
        mdiArea_->setActiveSubWindow(active);
}

void MainForm::ShowWindowSelect()
{
    CollectWindows();
    WindowSelectForm form(this);
    CenterInMainForm(*this, &form);
    form.WindowListUpdate(childWindows_);
}

// ---- Layout --------------------------------------------------------------------------

void MainForm::LoadWindowLayout()
{
    QScreen *primary = QGuiApplication::primaryScreen();
    const QRect screen = primary ? primary->availableGeometry() : QRect(0, 0, 1024, 768);
    const double sw = PixelsToTwipsX(this, screen.width());
    const double sh = PixelsToTwipsY(this, screen.height());
    const double dw = sw * 0.9, dh = sh * 0.9;
    const double dt = (sh - dh) / 2 + PixelsToTwipsY(this, screen.top());
    const double dl = (sw - dw) / 2 + PixelsToTwipsX(this, screen.left());
    auto read = [this](const char *key, double fallback) {
        return LeadingNumber(ReadSetting(AppName(), kSection, QLatin1String(key), SingleText(fallback)));
    };
    const double tw = read("SizeW", dw), th = read("SizeH", dh), tt = read("PosiT", dt), tl = read("PosiL", dl);

    // Whatever the store holds, the window lands on a screen with a usable size.
    auto px = [this](double twips, bool across) -> qint64 {
        const double v = std::clamp(twips, -1e7, 1e7);
        return across ? TwipsX(this, v) : TwipsY(this, v);
    };
    qint64 w = px(tw, true), h = px(th, false), x = px(tl, true), y = px(tt, false);
    QScreen *target = QGuiApplication::screenAt(QPoint(static_cast<int>(std::clamp<qint64>(x + w / 2, INT_MIN / 2, INT_MAX / 2)),
                                                       static_cast<int>(std::clamp<qint64>(y + h / 2, INT_MIN / 2, INT_MAX / 2))));
    const QRect area = target ? target->availableGeometry() : screen;
    if (w < kMinimumWidth || h < kMinimumHeight) {
        w = TwipsX(this, dw);
        h = TwipsY(this, dh);
    }
    w = std::min<qint64>(w, area.width());
    h = std::min<qint64>(h, area.height());
    x = std::clamp<qint64>(x, area.left(), area.left() + area.width() - w);
    y = std::clamp<qint64>(y, area.top(), area.top() + area.height() - h);
    wantedOuter_ = QRect(static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h));
    ApplyOuterGeometry(wantedOuter_);
}

void MainForm::ApplyOuterGeometry(const QRect &outer)
{
    const QRect frame = frameGeometry();
    const QRect inner = geometry();
    const QMargins m(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                     frame.bottom() - inner.bottom());
    const QRect wanted = outer.marginsRemoved(m);
    resize(std::max(1, wanted.width()), std::max(1, wanted.height()));
    move(outer.topLeft());
}

void MainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!shownOnce_) {
        shownOnce_ = true;
        // The stored size is the outer one, but the frame is known only once the window
        // manager has framed the window: until then the window was sized as if it had
        // none, and would grow by its frame on every run. Checked on the events that
        // follow framing, for a while; without a frame there is nothing to correct.
        fitFramePending_ = true;
        QTimer::singleShot(0, this, &MainForm::FitStoredFrame);
        QTimer::singleShot(3000, this, [this] { fitFramePending_ = false; });
    }
}

void MainForm::FitStoredFrame()
{
    if (!fitFramePending_ || frameGeometry() == geometry())
        return;
    fitFramePending_ = false;
    if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) &&
        frameGeometry() != wantedOuter_)
        ApplyOuterGeometry(wantedOuter_);
}

void MainForm::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    FitStoredFrame();
}

void MainForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    FitStoredFrame();
}

bool MainForm::event(QEvent *event)
{
    const bool done = QMainWindow::event(event);
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Expose)
        FitStoredFrame();
    return done;
}

void MainForm::SaveWindowLayout()
{
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    const QRect outer = frameGeometry();
    WriteSetting(AppName(), kSection, QStringLiteral("SizeW"), SingleText(PixelsToTwipsX(this, outer.width())));
    WriteSetting(AppName(), kSection, QStringLiteral("SizeH"), SingleText(PixelsToTwipsY(this, outer.height())));
    WriteSetting(AppName(), kSection, QStringLiteral("PosiT"), SingleText(PixelsToTwipsY(this, outer.top())));
    WriteSetting(AppName(), kSection, QStringLiteral("PosiL"), SingleText(PixelsToTwipsX(this, outer.left())));
}

// ---- Data windows and files ------------------------------------------------------------

DataForm *MainForm::NewDataWindow(std::shared_ptr<Class_AllData> data)
{
    if (closing_ || session_.ShuttingDown() || !data)
        return nullptr;
    ++fillDepth_;
    auto *form = new DataForm(session_.UI());
    form->setWindowIcon(AppIcon());
    // New windows cascade from the area's top left, one title bar further each, as in a
    // multiple-document frame; the area's own placement would start them beside the panel,
    // where a window of 90 % of the area's width runs off its right edge.
    const int step = form->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, form);
    const int k = static_cast<int>(mdiArea_->subWindowList().size()) % 8;
    mdiArea_->addSubWindow(form);
    LeaveCloseKeyToTheMainWindow(form);
    form->move(k * step, k * step);
    QPointer<DataForm> guard(form);
    session_.SetFillingProgressSource([guard] { return guard ? guard->DataSettingProgressRatio() : 100.0; });
    form->AllDataSet(std::move(data));
    if (guard) {
        NumberCaptions();
        if (!workEnabled_)
            activeAfterWork_ = guard.data();
    }
    session_.SetFillingProgressSource({});
    --fillDepth_;
    if (guard)
        emit DataWindowOpened(guard);
    if (closeAfterFill_ && fillDepth_ == 0) {
        closeAfterFill_ = false;
        QTimer::singleShot(0, this, &QWidget::close);
    }
    return guard;
}

void MainForm::OpenFromMenu()
{
    SessionFileUi ui(session_);
    OpenDataFileFromMenu(ui);
}

void MainForm::OpenRecentFile(int k)
{
    const QString path = RecentFiles().value(k - 1);
    if (path.isEmpty() || closing_)
        return;
    if (!QFileInfo(path).isFile()) {
        ForgetRecentFile(path);
        session_.UI().ShowMessage(QStringLiteral("ファイルが見つかりません。最近使ったファイルの一覧から外しました。\n")
                                      + QDir::toNativeSeparators(path),
                                  AppName());
        return;
    }
    OpenFilesFromOutside({path});
}

namespace {

const QString kRecentSection = QStringLiteral("RecentFiles");

void StoreRecentFiles(const QStringList &files)
{
    for (int k = 1; k <= MainForm::RecentFileEntries; ++k)
        WriteSetting(AppName(), kRecentSection, QStringLiteral("File%1").arg(k), files.value(k - 1));
}

} // namespace

QStringList RecentFiles()
{
    QStringList files;
    for (int k = 1; k <= MainForm::RecentFileEntries; ++k) {
        const QString path = ReadSetting(AppName(), kRecentSection, QStringLiteral("File%1").arg(k), QString());
        if (!path.isEmpty() && !files.contains(path))
            files << path;
    }
    return files;
}

void AddRecentFile(const QString &path)
{
    if (path.isEmpty())
        return;
    const QString full = QFileInfo(path).absoluteFilePath();
    QStringList files = RecentFiles();
    files.removeAll(full);
    files.prepend(full);
    StoreRecentFiles(files);
}

void ForgetRecentFile(const QString &path)
{
    QStringList files = RecentFiles();
    files.removeAll(path);
    StoreRecentFiles(files);
}

CompareForm *MainForm::OpenCompareWindow()
{
    auto *form = new CompareForm(this);
    form->setAttribute(Qt::WA_DeleteOnClose);
    return form;
}

void MainForm::CompareFromMenu()
{
    // The open data windows when there are two or more; else the files the user picks.
    std::vector<ComparisonInput> open;
    for (QMdiSubWindow *w : mdiArea_->subWindowList(QMdiArea::CreationOrder)) {
        const auto *form = qobject_cast<DataForm *>(w);
        if (form && form->BaseData() && form->BaseData()->size() > 0)
            open.push_back({form->BaseData(), form->BaseData()->HardStatus.HARDSTAT_OTHERS.value_or(QString()),
                            form->BaseData()->HardStatus.INFOMATION_RECOGNITION_NAME()});
    }
    CompareForm *form = OpenCompareWindow();
    if (open.size() >= 2) {
        form->SetLoggers(std::move(open));
    } else {
        const QStringList paths =
            QFileDialog::getOpenFileNames(this, QStringLiteral("比較するファイル"), DataDirPath(), Lang().LANG_0016());
        if (paths.isEmpty() || !form->OpenFiles(paths)) {
            form->deleteLater();
            return;
        }
    }
    CenterInMainForm(*this, form);
    form->show();
    form->raise();
    form->activateWindow();
}

void MainForm::OpenDroppedFiles(const QStringList &paths)
{
    QStringList files;
    for (const QString &p : paths)
        if (QFileInfo(p).isFile())
            files << p;
    if (files.isEmpty())
        return;
    SessionFileUi ui(session_);
    OpenDroppedDataFiles(ui, files);
}

void MainForm::OpenFilesFromOutside(const QStringList &paths)
{
    if (paths.isEmpty() || closing_)
        return;
    if (!workEnabled_) {
        // A download or another open is running: the files wait for it.
        QTimer::singleShot(500, this, [this, paths] { OpenFilesFromOutside(paths); });
        return;
    }
    QStringList failed;
    SessionFileUi ui(session_);
    ui.BeginProgress(1);
    for (const QString &p : paths) {
        DataFileError error = DataFileError::None;
        qint64 line = 0;
        if (OpenDataFile(ui, p, &error, &line))
            continue;
        // Each file with why it failed: the user fixes or picks another file knowing which.
        const QString name = QFileInfo(p).fileName();
        const QString why = DataFileErrorText(error, line);
        failed << (why.isEmpty() ? name : name + QStringLiteral(": ") + why);
    }
    ui.EndProgress();
    if (!failed.isEmpty())
        session_.UI().ShowMessage(Lang().LANG_0057() + QStringLiteral("\n\n") + failed.join(QLatin1Char('\n')),
                                  AppName());
}

void MainForm::dragEnterEvent(QDragEnterEvent *event)
{
    if (workEnabled_ && !closing_ && event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void MainForm::dropEvent(QDropEvent *event)
{
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    if (paths.isEmpty() || !workEnabled_) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The drop source waits for the answer: the files open after it has been given.
    QTimer::singleShot(0, this, [this, paths] { OpenDroppedFiles(paths); });
}

void MainForm::SetWorkEnabled(bool enabled)
{
    if (!enabled && workEnabled_)
        activeAfterWork_ = mdiArea_->activeSubWindow();
    workEnabled_ = enabled;
    menuBar()->setEnabled(enabled);
    mdiArea_->setEnabled(enabled);
    // A disabled area does not take a new window as its active one, and on enabling it
    // would raise the old one over it.
    if (enabled && activeAfterWork_) {
        QMdiSubWindow *w = activeAfterWork_;
        activeAfterWork_.clear();
        mdiArea_->setActiveSubWindow(w);
        w->raise();
    }
}

void MainForm::BringToFront()
{
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

// ---- Close ---------------------------------------------------------------------------

void MainForm::CancelDownload()
{
    session_.CommandZEB().CancelDownload();
}

bool MainForm::AskChildrenToClose()
{
    // Windows can appear while a question is open (a download ending, a real-time run's first
    // reading, a file handed over by a second start): the list is read again after each one,
    // until every data window has been asked.
    QList<QPointer<QMdiSubWindow>> asked;
    for (;;) {
        QMdiSubWindow *next = nullptr;
        for (QMdiSubWindow *w : mdiArea_->subWindowList(QMdiArea::CreationOrder)) {
            if (w == panel_ || w->objectName() != QLatin1String("DataForm") || asked.contains(w))
                continue;
            next = w;
            break;
        }
        if (!next)
            return true;
        asked << next;
        // A data window with unsaved data asks; one whose save failed stays open.
        if (!next->close())
            return false;
    }
}

void MainForm::closeEvent(QCloseEvent *event)
{
    if (closing_) {
        event->accept();
        return;
    }
    if (fillDepth_ > 0) {
        // A data window is being filled on this very call stack: close once it is done.
        closeAfterFill_ = true;
        event->ignore();
        return;
    }
    if (!AskChildrenToClose()) {
        event->ignore();
        return;
    }
    SaveWindowLayout();
    closing_ = true;
    hardCheckTimer_.stop();
    progressRatioTimer_.stop();
    windowCheckTimer_.stop();
    // No command goes to the logger from here on, also from a download still on its way.
    session_.BeginShutdown();
    event->accept();
    emit Closed();
}

// ---- Shared operations -----------------------------------------------------------------

void CenterInMainForm(const MainForm &main, QWidget *form)
{
    if (!form)
        return;
    if (form->layout())
        form->layout()->activate();
    form->ensurePolished();
    QSize size = form->frameGeometry().size();
    if (!form->isVisible())
        size = size.expandedTo(form->sizeHint());
    if (auto *sub = qobject_cast<QMdiSubWindow *>(form); sub && sub->mdiArea()) {
        const QSize inner = sub->mdiArea()->viewport()->size();
        sub->move((inner.width() - size.width()) / 2, (inner.height() - size.height()) / 2);
        return;
    }
    const QWidget *client = main.centralWidget() ? main.centralWidget() : &main;
    const QPoint origin = client->mapToGlobal(QPoint(0, 0));
    QPoint pos(origin.x() + (client->width() - size.width()) / 2, origin.y() + (client->height() - size.height()) / 2);
    if (QScreen *screen = main.screen()) {
        const QRect area = screen->availableGeometry();
        pos.setX(std::clamp(pos.x(), area.left(), std::max(area.left(), area.right() - size.width())));
        pos.setY(std::clamp(pos.y(), area.top(), std::max(area.top(), area.bottom() - size.height())));
    }
    form->move(pos);
}

QUrl MakerHomePage()
{
    const QUrl url(ReadSetting(AppName(), AppName(), QStringLiteral("WebPage"), QString()).trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()
        || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return {};
    return url;
}

bool OpenMakerHomePage(QWidget *form)
{
    Q_UNUSED(form);
    const QUrl url = MakerHomePage();
    return url.isValid() && QDesktopServices::openUrl(url);
}
