#pragma once
// The core's user-interface interface on Qt Widgets: message boxes titled with the given
// title, the file dialogs, the device panel, the progress window and new data windows.

#include "app/user_interface.h"
#include "shell/main_form.h"
#include "shell/message_form.h"

#include <QPointer>

class QWidget;

// The text a message box shows: a failure of the logger's line ("TimeOut", "ComPortError",
// "通信エラー") gains its reason and what to do. `failure` tells whether the message reports
// something that went wrong or was refused (shown with the warning icon).
QString MessageWithAdvice(const QString &text, bool *failure = nullptr);

class QtUserInterface : public IUserInterface
{
public:
    // Dialogs, the panel and new data windows belong to `main`; a user interface made before
    // its main window (the window's session needs it first) is given it by SetMainForm.
    explicit QtUserInterface(MainForm *main = nullptr);
    ~QtUserInterface() override;
    void SetMainForm(MainForm *main) { main_ = main; }

    void ShowMessage(const QString &text, const QString &title) override;
    bool AskYesNo(const QString &text, const QString &title) override;
    Answer AskYesNoCancel(const QString &text, const QString &title) override;
    QString AskOpenFileName(const QString &title, const QString &filter, const QString &folder) override;
    QString AskSaveFileName(const QString &title, const QString &filter, const QString &folder,
                            const QString &fileName) override;
    void SetPanelEnabled(bool enabled) override;
    void RedrawPanel() override;
    void SetMainWindowEnabled(bool enabled) override;
    void BeginProgress(int mode) override;
    void EndProgress() override;
    void OpenDataWindow(std::shared_ptr<Class_AllData> allData) override;
    void FileUsed(const QString &path) override;
    void ShowProgressRatio(double value, const QString &text, const QString &title) override;
    void SetBusyCursor(bool busy) override;

    // The progress window while a progress display runs (null otherwise).
    MessageForm *ProgressWindow() const { return messageForm_; }

    // The owner of dialogs: the active modal dialog when there is one, else the main window.
    QWidget *DialogOwner() const;

private:
    QPointer<MainForm> main_;
    QPointer<MessageForm> messageForm_;
    int progressMode_ = 0;
    bool busy_ = false;
};

