#pragma once
// What the core asks of the user interface. The windows implement it; the command-line
// tool implements it on the terminal; tests record the calls. The core never shows a
// window itself.

#include <QString>

#include <memory>

class Class_AllData;

class IUserInterface
{
public:
    virtual ~IUserInterface() = default;

    // A notice with an OK button. An empty title means an untitled box.
    virtual void ShowMessage(const QString &text, const QString &title) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool AskYesNo(const QString &text, const QString &title) = 0;
    // A question with Yes, No and Cancel (Cancel: the caller undoes nothing and goes no
    // further). A user interface without the third button answers as AskYesNo.
    enum class Answer { Yes, No, Cancel };
    virtual Answer AskYesNoCancel(const QString &text, const QString &title)
    {
        return AskYesNo(text, title) ? Answer::Yes : Answer::No;
    }

    // The common file dialogs. `filter` is a text such as "csvﾌｧｲﾙ(*.csv)"; `folder` the
    // folder to start in; `fileName` the suggested name. An empty result means cancelled. The
    // save dialog gives a name typed without an extension the filter's before it asks about
    // replacing an existing file.
    virtual QString AskOpenFileName(const QString &title, const QString &filter, const QString &folder) = 0;
    virtual QString AskSaveFileName(const QString &title, const QString &filter, const QString &folder,
                                    const QString &fileName) = 0;

    // The device panel: enable or disable it, and redraw it from the current status.
    virtual void SetPanelEnabled(bool enabled) = 0;
    virtual void RedrawPanel() = 0;
    // The main window: enabled or disabled (while a progress display runs).
    virtual void SetMainWindowEnabled(bool enabled) = 0;

    // The progress display: mode 0 download, 1 file open.
    virtual void BeginProgress(int mode) = 0;
    virtual void EndProgress() = 0;

    // Opens a new data window that shows the set.
    virtual void OpenDataWindow(std::shared_ptr<Class_AllData> allData) = 0;

    // The progress window's bar (0-100), text and title, from each progress tick.
    virtual void ShowProgressRatio(double /*value*/, const QString & /*text*/, const QString & /*title*/) {}
    // The busy mouse pointer (long device jobs, the download's conversion) or the default one.
    virtual void SetBusyCursor(bool /*busy*/) {}
    // A data file the user opened or saved in a window, for the list of recent files.
    virtual void FileUsed(const QString & /*path*/) {}
};

// Every question answered No, every dialog cancelled, nothing shown: for work that nobody
// watches (benchmarks, a graph drawn only to be printed), and the base of stand-ins that
// answer only some of the calls.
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
