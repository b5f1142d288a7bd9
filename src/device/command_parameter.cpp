/*
 * Holds a job's commands: each added command becomes a shared entry in insertion order, and its
 * text is converted to the logger's byte encoding when sent.
 */
#include "device/command_parameter.h"

QByteArray Class_CommOneParameter::OutCommand() const
{
    return TextToAnsi(OutCommand_STR);
}

void Class_CommandParameter::Add_OutCommand(const QString &ComNum, const QString &out_com, const QString &out_memo)
{
    auto item = std::make_shared<Class_CommOneParameter>();
    item->OutComNumber = ComNum;
    item->OutCommand_STR = out_com;
    item->OutComMemo = out_memo;
    items_.push_back(std::move(item));
}
