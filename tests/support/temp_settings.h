#pragma once
// Points the real settings store (QSettings, native per-user format) at a fresh
// temporary folder for the lifetime of the object, so tests never touch the user's settings.

#include <QTemporaryDir>

class TempSettings
{
public:
    TempSettings();
    ~TempSettings();
    TempSettings(const TempSettings &) = delete;
    TempSettings &operator=(const TempSettings &) = delete;
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};
