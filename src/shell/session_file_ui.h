#pragma once
// The user interface the file flows of the main window speak to: the session's own, with the
// progress display and the new data windows going through the session, so that the file-open
// display shows the window being filled (its caption and how far it is) and the main window
// is disabled meanwhile, as during a download.

#include "app/user_interface.h"
#include "device/logger_session.h"

class SessionFileUi final : public IUserInterface
{
public:
    explicit SessionFileUi(LoggerSession &session) : session_(session), ui_(session.UI()) {}

    void ShowMessage(const QString &text, const QString &title) override { ui_.ShowMessage(text, title); }
    bool AskYesNo(const QString &text, const QString &title) override { return ui_.AskYesNo(text, title); }
    Answer AskYesNoCancel(const QString &text, const QString &title) override
    {
        return ui_.AskYesNoCancel(text, title);
    }
    QString AskOpenFileName(const QString &title, const QString &filter, const QString &folder) override
    {
        return ui_.AskOpenFileName(title, filter, folder);
    }
    QString AskSaveFileName(const QString &title, const QString &filter, const QString &folder,
                            const QString &fileName) override
    {
        return ui_.AskSaveFileName(title, filter, folder, fileName);
    }
    void SetPanelEnabled(bool enabled) override { ui_.SetPanelEnabled(enabled); }
    void RedrawPanel() override { ui_.RedrawPanel(); }
    void SetMainWindowEnabled(bool enabled) override { ui_.SetMainWindowEnabled(enabled); }
    void BeginProgress(int mode) override { session_.BeginProgress(mode); }
    void EndProgress() override { session_.EndProgress(); }
    void OpenDataWindow(std::shared_ptr<Class_AllData> allData) override { session_.OpenDataWindow(std::move(allData)); }
    void ShowProgressRatio(double value, const QString &text, const QString &title) override
    {
        ui_.ShowProgressRatio(value, text, title);
    }
    void SetBusyCursor(bool busy) override { ui_.SetBusyCursor(busy); }
    void FileUsed(const QString &path) override { ui_.FileUsed(path); }

private:
    LoggerSession &session_;
    IUserInterface &ui_;
};
