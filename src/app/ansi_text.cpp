/*
 * Converts between QString and bytes in the ANSI code page named by AnsiCodec, in both directions.
 * Text that is entirely below 0x80 takes a Latin-1 shortcut. The same shortcut serves as the
 * fallback when Qt has no converter for that code page.
 */
#include "app/ansi_text.h"

#include <QStringDecoder>
#include <QStringEncoder>

// Plain ASCII, by far the most common case, needs no converter.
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
    QStringDecoder decoder(AnsiCodec);
    // Without a converter, each byte maps to the code point of the same value.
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
    QStringEncoder encoder(AnsiCodec);
    // Without a converter, the text is narrowed as Latin-1.
    if (!encoder.isValid())
        return text.toLatin1();
    return encoder.encode(text);
}
