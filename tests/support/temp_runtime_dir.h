#pragma once
// Points XDG_RUNTIME_DIR (where virtual bridges are registered) at a fresh temporary folder
// for the lifetime of the object, so tests never see or plant bridges of the user's own.

#include <QByteArray>
#include <QTemporaryDir>

class TempRuntimeDir
{
public:
    TempRuntimeDir();
    ~TempRuntimeDir();
    TempRuntimeDir(const TempRuntimeDir &) = delete;
    TempRuntimeDir &operator=(const TempRuntimeDir &) = delete;
    bool isValid() const { return dir_.isValid(); }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QByteArray saved_;
    bool hadSaved_ = false;
};
