#include "device/command_parameter.h"

#include <QStringDecoder>
#include <QStringEncoder>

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

QString AnsiToText(const QByteArray &bytes)
{
    bool ascii = true;
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return QString::fromLatin1(bytes);
    QStringDecoder decoder("Shift_JIS");
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    return decoder.decode(bytes);
}

QByteArray TextToAnsi(const QString &text)
{
    bool ascii = true;
    for (QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return text.toLatin1();
    QStringEncoder encoder("Shift_JIS");
    if (!encoder.isValid())
        return text.toLatin1();
    return encoder.encode(text);
}
