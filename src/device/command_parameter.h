#pragma once
// A job for the command engine: a numbered list of commands, each with the answer it got.

#include "app/ansi_text.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class Class_CommOneParameter
{
public:
    QString OutCommand_STR; // the complete text to send, terminator included
    QString OutComNumber;   // the command's code ("42", "INITALL"), used to recognise the answer
    QString OutComMemo;
    // The answer as received, or "TimeOut" / "ComPortError"; empty until answered.
    QString InCommand_STR;

    // The text to send in the logger's code page (one byte per character for these commands).
    QByteArray OutCommand() const;
};

class Class_CommandParameter
{
public:
    int OutJobNumber = 0;

    // Index of the last command; -1 for an empty job.
    int Count() const { return static_cast<int>(items_.size()) - 1; }
    // The command at a 0-based index; null outside the job.
    std::shared_ptr<Class_CommOneParameter> Items(int index) const
    {
        if (index < 0 || index > Count())
            return nullptr;
        return items_[static_cast<std::size_t>(index)];
    }
    void Add_OutCommand(const QString &ComNum, const QString &out_com, const QString &out_memo);

private:
    std::vector<std::shared_ptr<Class_CommOneParameter>> items_;
};

