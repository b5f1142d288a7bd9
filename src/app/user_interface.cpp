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

IUserInterface *g_ui = nullptr;

} // namespace

IUserInterface &UI()
{
    static SilentUserInterface silent;
    return g_ui ? *g_ui : silent;
}

void SetUserInterface(IUserInterface *ui)
{
    g_ui = ui;
}

IUserInterface *InstalledUserInterface()
{
    return g_ui;
}
