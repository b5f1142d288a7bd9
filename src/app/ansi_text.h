#pragma once
// The system's ANSI code page: Shift_JIS as Windows extends it (code page 932). The
// logger's texts on the wire and the CSV data file both use it.

#include <QByteArray>
#include <QString>

// Qt's converter for code page 932.
inline constexpr char AnsiCodec[] = "windows-31j";

QString AnsiToText(const QByteArray &bytes);
QByteArray TextToAnsi(const QString &text);
