/*
 * Keeps one installed user interface in a plain pointer and gives callers either it or a silent
 * fallback through UI(). The forwarder from InstalledUserInterfaceForwarder looks up UI() again on
 * every call. Code that holds the forwarder as its interface therefore follows whatever
 * SetUserInterface installs later, including a return to silence.
 */
#include "app/user_interface.h"

namespace {

class SilentUserInterface : public IUserInterface
{
public:
    void ShowMessage(const QString &, const QString &) override {}
    bool AskYesNo(const QString &, const QString &) override { return false; }
    QString AskOpenFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString AskSaveFileName(const QString &, const QString &, const QString &, const QString &) override
    {
        return {};
    }
    void SetPanelEnabled(bool) override {}
    void RedrawPanel() override {}
    void SetMainWindowEnabled(bool) override {}
    void BeginProgress(int) override {}
    void EndProgress() override {}
    void OpenDataWindow(std::shared_ptr<Class_AllData>) override {}
};

// Not owned. Null means no interface is installed.
IUserInterface *g_ui = nullptr;

} // namespace

IUserInterface &UI()
{
    // Created on first use and kept until the program ends, so UI() always returns a usable object
    // and callers need no null check. The fallback answers No and gives empty file names.
    static SilentUserInterface silent;
    return g_ui ? *g_ui : silent;
}

void SetUserInterface(IUserInterface *ui)
{
    // Only the pointer is stored. The object must stay alive while it is installed, until it is
    // replaced or null is set.
    g_ui = ui;
}

IUserInterface *InstalledUserInterface()
{
    // Gives the raw pointer, which is null when nothing is installed, unlike UI(), which
    // substitutes the silent fallback.
    return g_ui;
}

namespace {

class InstalledUiForwarder : public IUserInterface
{
public:
    void ShowMessage(const QString &text, const QString &title) override { UI().ShowMessage(text, title); }
    bool AskYesNo(const QString &text, const QString &title) override { return UI().AskYesNo(text, title); }
    Answer AskYesNoCancel(const QString &text, const QString &title) override { return UI().AskYesNoCancel(text, title); }
    QString AskOpenFileName(const QString &title, const QString &filter, const QString &folder) override
    {
        return UI().AskOpenFileName(title, filter, folder);
    }
    QString AskSaveFileName(const QString &title, const QString &filter, const QString &folder,
                            const QString &fileName) override
    {
        return UI().AskSaveFileName(title, filter, folder, fileName);
    }
    void SetPanelEnabled(bool enabled) override { UI().SetPanelEnabled(enabled); }
    void RedrawPanel() override { UI().RedrawPanel(); }
    void SetMainWindowEnabled(bool enabled) override { UI().SetMainWindowEnabled(enabled); }
    void BeginProgress(int mode) override { UI().BeginProgress(mode); }
    void EndProgress() override { UI().EndProgress(); }
    void OpenDataWindow(std::shared_ptr<Class_AllData> allData) override { UI().OpenDataWindow(std::move(allData)); }
    void ShowProgressRatio(double value, const QString &text, const QString &title) override
    {
        UI().ShowProgressRatio(value, text, title);
    }
    void SetBusyCursor(bool busy) override { UI().SetBusyCursor(busy); }
};

} // namespace

IUserInterface &InstalledUserInterfaceForwarder()
{
    static InstalledUiForwarder forwarder;
    return forwarder;
}
