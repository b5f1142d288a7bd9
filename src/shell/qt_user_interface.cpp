#include "shell/qt_user_interface.h"

#include "app/lang.h"
#include "shell/app_pictures.h"
#include "shell/main_form.h"
#include "shell/message_form.h"
#include "data/all_data.h"
#include "device/form_command_control.h"
#include "platform/settings_store.h"
#include "views/ui_metrics.h"


#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QScreen>

#include <algorithm>
#include <memory>

namespace {

constexpr int kProgressMs = 100;

// Message texts keep the core's CR LF pairs; a label breaks lines on LF alone.
QString BoxText(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// The extension of a filter's first pattern ("csvﾌｧｲﾙ(*.csv)" gives "csv"); empty without one.
QString FilterSuffix(const QString &filter)
{
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
    return pattern.match(filter).captured(1);
}

// A box as wide as its title needs: a short text would otherwise leave the window manager
// room for "VN…ller" only. The title's width, with room for the icon and the title bar's
// buttons, goes in as a spacer across the box's grid.
void FitTitle(QMessageBox &box)
{
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    const int needed = QFontMetrics(box.font()).horizontalAdvance(box.windowTitle()) * 5 / 4 + TwipsX(&box, 2400);
    grid->addItem(new QSpacerItem(needed, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

const QString kFileDialogSection = QStringLiteral("FileDialog");

// The size a file dialog opens at: the one the user last gave it, else two thirds of the
// screen (at least 800x500), so the name, size, type and date columns show in full. Never
// larger than the screen.
void FitFileDialog(QFileDialog &dialog)
{
    const QRect area = dialog.screen() ? dialog.screen()->availableGeometry() : QRect(0, 0, 1280, 800);
    const auto stored = [](const char *key) {
        return ReadSetting(AppName(), kFileDialogSection, QLatin1String(key), QString()).toInt();
    };
    QSize size(stored("Width"), stored("Height"));
    if (size.width() < 400 || size.height() < 300)
        size = QSize(std::max(800, area.width() * 2 / 3), std::max(500, area.height() * 2 / 3));
    dialog.resize(size.boundedTo(area.size()));
}

// Keeps the size the user left the dialog at for the next one.
void RememberFileDialog(const QFileDialog &dialog)
{
    WriteSetting(AppName(), kFileDialogSection, QStringLiteral("Width"), QString::number(dialog.width()));
    WriteSetting(AppName(), kFileDialogSection, QStringLiteral("Height"), QString::number(dialog.height()));
}

} // namespace

QString MessageWithAdvice(const QString &text, bool *failure)
{
    const auto &lang = Lang();
    QString shown = text;
    // The logger's failures come as a bare word: the reason and what to do go below it.
    const QString word = text.trimmed();
    if (word == Form_CommandControl::COMMAND_MESSAGE_TIMEOUT())
        shown = text + QStringLiteral("\r\n\r\n") + lang.LANG_TimeOutAdvice();
    else if (word == Form_CommandControl::COMMAND_MESSAGE_COMPORT_ERROR())
        shown = text + QStringLiteral("\r\n\r\n") + lang.LANG_ComPortErrorAdvice();
    else if (word == lang.LANG_0123())
        shown = text + QStringLiteral("\r\n\r\n") + lang.LANG_CommErrorAdvice();
    if (failure) {
        // Everything that went wrong or was refused; plain news ("設定しました") is not one.
        const QString failures[] = {
            Form_CommandControl::COMMAND_MESSAGE_TIMEOUT(), Form_CommandControl::COMMAND_MESSAGE_COMPORT_ERROR(),
            lang.LANG_0123(), lang.LANG_0045(), lang.LANG_0057(), lang.LANG_0058(), lang.LANG_0107(), lang.LANG_0108(),
            lang.LANG_0110(), lang.LANG_0119(), lang.LANG_PrintFailed(), lang.LANG_GraphExportFailed(),
            lang.LANG_RealTimeJournalFailed().section(u'\r', 0, 0), lang.LANG_RealTimeJournalUnreadable(),
            lang.LANG_LIMITS_ORDER(), lang.LANG_LoggerUnpluggedInRealTime(), QStringLiteral("設定できません"),
            QStringLiteral("入力エラー")};
        *failure = false;
        for (const QString &f : failures)
            if (!f.isEmpty() && word.startsWith(f))
                *failure = true;
    }
    return shown;
}

QtUserInterface::QtUserInterface(MainForm *main) : main_(main) {}

QtUserInterface::~QtUserInterface()
{
    if (busy_)
        QApplication::restoreOverrideCursor();
    delete messageForm_;
}

QWidget *QtUserInterface::DialogOwner() const
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return main_;
}

void QtUserInterface::ShowMessage(const QString &text, const QString &title)
{
    bool failure = false;
    const QString shown = MessageWithAdvice(text, &failure);
    QMessageBox box(failure ? QMessageBox::Warning : QMessageBox::Information, title, BoxText(shown), QMessageBox::Ok,
                    DialogOwner());
    box.setWindowIcon(AppIcon());
    FitTitle(box);
    box.exec();
}

bool QtUserInterface::AskYesNo(const QString &text, const QString &title)
{
    QMessageBox box(QMessageBox::Question, title, BoxText(text), QMessageBox::Yes | QMessageBox::No, DialogOwner());
    box.setWindowIcon(AppIcon());
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    FitTitle(box);
    return box.exec() == QMessageBox::Yes;
}

IUserInterface::Answer QtUserInterface::AskYesNoCancel(const QString &text, const QString &title)
{
    QMessageBox box(QMessageBox::Question, title, BoxText(text), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                    DialogOwner());
    box.setWindowIcon(AppIcon());
    box.button(QMessageBox::Cancel)->setText(Lang().LANG_QuestionCancel());
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return Answer::Cancel;
    }
}

QString QtUserInterface::AskOpenFileName(const QString &title, const QString &filter, const QString &folder)
{
    QFileDialog dialog(DialogOwner(), title, folder, filter);
    dialog.setObjectName(QStringLiteral("OpenFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::ReadOnly, false);
    FitFileDialog(dialog);
    const int answer = dialog.exec();
    RememberFileDialog(dialog);
    if (answer != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString QtUserInterface::AskSaveFileName(const QString &title, const QString &filter, const QString &folder,
                                         const QString &fileName)
{
    QFileDialog dialog(DialogOwner(), title, folder, filter);
    dialog.setObjectName(QStringLiteral("SaveFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // A name typed without an extension gets the filter's ("keep" becomes "keep.csv") before
    // the dialog asks about replacing, so the question covers the file that is written.
    dialog.setDefaultSuffix(FilterSuffix(filter));
    // Asks before an existing file is replaced.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (!fileName.isEmpty())
        dialog.selectFile(fileName);
    FitFileDialog(dialog);
    const int answer = dialog.exec();
    RememberFileDialog(dialog);
    if (answer != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void QtUserInterface::SetPanelEnabled(bool enabled)
{
    if (main_ && main_->Panel())
        main_->Panel()->setEnabled(enabled);
}

void QtUserInterface::RedrawPanel()
{
    if (main_ && main_->Panel())
        main_->Panel()->UpdateVarnelInfomation();
}

void QtUserInterface::SetMainWindowEnabled(bool enabled)
{
    if (main_)
        main_->SetWorkEnabled(enabled);
}

void QtUserInterface::BeginProgress(int mode)
{
    progressMode_ = mode;
    if (main_)
        main_->ProgressRatioTimer().start(kProgressMs);
}

void QtUserInterface::EndProgress()
{
    if (main_) {
        main_->ProgressRatioTimer().stop();
        main_->ProgressRatioTimer().setInterval(0);
    }
    if (messageForm_)
        messageForm_->Unload();
    if (main_ && main_->isVisible()) {
        main_->raise();
        main_->activateWindow();
    }
}

void QtUserInterface::ShowProgressRatio(double value, const QString &text, const QString &title)
{
    if (!messageForm_)
        messageForm_ = new MessageForm(main_);
    if (!messageForm_->FirstTimeDone()) {
        // A download can be cancelled from its progress window; a file open cannot.
        std::function<void()> cancel;
        if (progressMode_ == 0)
            cancel = [main = main_] {
                if (main)
                    main->CancelDownload();
            };
        messageForm_->SetCancelHandler(std::move(cancel));
    }
    messageForm_->Disp_ProgressRatio(value, text, title);
}

void QtUserInterface::FileUsed(const QString &path)
{
    AddRecentFile(path);
}

void QtUserInterface::OpenDataWindow(std::shared_ptr<Class_AllData> allData)
{
    // The progress display repaints and the window stays responsive between the files of a
    // long drop. Only the window layer lets events run here; the device link below hands the
    // set over from a timer step of its own and is safe against what runs meanwhile.
    QCoreApplication::processEvents();
    if (main_)
        main_->NewDataWindow(std::move(allData));
}

void QtUserInterface::SetBusyCursor(bool busy)
{
    if (busy == busy_)
        return;
    busy_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}
