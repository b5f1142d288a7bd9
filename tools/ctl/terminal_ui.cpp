/*
 * Serves the program's user-interface calls from a terminal: messages and the progress bar go to
 * standard error, questions take a fixed answer when one was given, and file dialogs hand back a
 * name set beforehand. ShowMessage and EndProgress both finish a progress line left by
 * ShowProgress, so later text starts on its own line. Each message's text is kept, with a count,
 * so a command can judge its result afterwards.
 */
#include "terminal_ui.h"

#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <unistd.h>

TerminalUserInterface::TerminalUserInterface(QStringList &args)
{
    if (args.removeAll(QStringLiteral("--yes")) > 0)
        answer_ = true;
    // With both options given, --no wins because it is checked last.
    if (args.removeAll(QStringLiteral("--no")) > 0)
        answer_ = false;
}

void TerminalUserInterface::ShowMessage(const QString &text, const QString &title)
{
    ++messages_;
    messageTexts_ << text;
    QTextStream err(stderr);
    if (progressShown_) {
        err << "\n";
        progressShown_ = false;
    }
    if (!title.isEmpty())
        err << title << ": ";
    err << text << "\n";
}

bool TerminalUserInterface::AskYesNo(const QString &text, const QString &title)
{
    ++questions_;
    QTextStream err(stderr);
    if (answer_) {
        err << text << (*answer_ ? " -> Yes\n" : " -> No\n");
        return *answer_;
    }
    // Without a terminal on standard input nobody could answer, so No is given instead of waiting.
    if (!isatty(STDIN_FILENO)) {
        err << text << " -> No (no terminal)\n";
        return false;
    }
    // Any other reply, an empty line too, asks again; only the first character counts.
    for (;;) {
        if (!title.isEmpty())
            err << title << ": ";
        err << text << " [y/n] ";
        err.flush();
        char line[64];
        // End of input or a read error answers No.
        if (!std::fgets(line, sizeof line, stdin))
            return false;
        if (line[0] == 'y' || line[0] == 'Y')
            return true;
        if (line[0] == 'n' || line[0] == 'N')
            return false;
    }
}

QString TerminalUserInterface::AskOpenFileName(const QString &, const QString &, const QString &)
{
    // A name answers one dialog only; the next dialog gets an empty name until another is set.
    return std::exchange(nextFile_, QString());
}

QString TerminalUserInterface::AskSaveFileName(const QString &, const QString &, const QString &, const QString &)
{
    return std::exchange(nextFile_, QString());
}

void TerminalUserInterface::BeginProgress(int)
{
    ShowProgress(0, QString());
}

void TerminalUserInterface::EndProgress()
{
    // The bar goes: what follows (the result, a message) starts on a clean line, and a run
    // that never moved (a file open) leaves no "0%" behind.
    if (progressShown_) {
        QTextStream(stderr) << "\r\x1b[K";
        progressShown_ = false;
    }
}

void TerminalUserInterface::ShowProgress(int percent, const QString &text)
{
    // Without a terminal on standard error, progressShown_ stays false, so EndProgress and
    // ShowMessage add nothing.
    if (!isatty(STDERR_FILENO))
        return;
    percent = std::clamp(percent, 0, 100);
    const int width = 40;
    // Rounds down: at 57 percent, 57 * 40 / 100 gives 22 hashes and 18 spaces.
    const int filled = percent * width / 100;
    QTextStream err(stderr);
    err << "\r[" << QString(filled, QLatin1Char('#')) << QString(width - filled, QLatin1Char(' ')) << "] "
        << qSetFieldWidth(3) << percent << qSetFieldWidth(0) << "% " << text;
    err.flush();
    progressShown_ = true;
}

void TerminalUserInterface::OpenDataWindow(std::shared_ptr<Class_AllData> allData)
{
    if (dataWindow_)
        dataWindow_(std::move(allData));
}
