#pragma once
// The user interface of vn480ctl: messages on the terminal, questions answered by
// --yes / --no, else asked on the terminal, else (no terminal) answered No so the
// tool never blocks; a progress bar on standard error when it is a terminal.

#include "app/user_interface.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class TerminalUserInterface : public IUserInterface
{
public:
    // Takes --yes / --no out of args (they answer every question).
    explicit TerminalUserInterface(QStringList &args);
    // Answers every question with `answer` when given (--yes / --no parsed by the caller).
    explicit TerminalUserInterface(std::optional<bool> answer) : answer_(answer) {}

    void ShowMessage(const QString &text, const QString &title) override;
    bool AskYesNo(const QString &text, const QString &title) override;
    QString AskOpenFileName(const QString &title, const QString &filter, const QString &folder) override;
    QString AskSaveFileName(const QString &title, const QString &filter, const QString &folder,
                            const QString &fileName) override;
    void SetPanelEnabled(bool) override {}
    void RedrawPanel() override {}
    void SetMainWindowEnabled(bool) override {}
    void BeginProgress(int mode) override;
    void EndProgress() override;
    void OpenDataWindow(std::shared_ptr<Class_AllData> allData) override;

    // The file name the next file dialog answers with (the tool's own arguments choose files).
    void SetNextFileName(const QString &path) { nextFile_ = path; }
    // Where OpenDataWindow hands the set (a tool that downloads keeps it).
    void SetDataWindowHandler(std::function<void(std::shared_ptr<Class_AllData>)> handler)
    {
        dataWindow_ = std::move(handler);
    }
    // Draws the progress bar (percent 0-100) on standard error, when it is a terminal.
    void ShowProgress(int percent, const QString &text);
    // Number of messages shown (a tool decides its exit code from it).
    int MessageCount() const { return messages_; }
    QStringList Messages() const { return messageTexts_; }
    // Number of questions asked.
    int QuestionCount() const { return questions_; }

private:
    std::optional<bool> answer_;
    QString nextFile_;
    std::function<void(std::shared_ptr<Class_AllData>)> dataWindow_;
    bool progressShown_ = false;
    int messages_ = 0;
    int questions_ = 0;
    QStringList messageTexts_;
};
