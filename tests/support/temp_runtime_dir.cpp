/*
 * Points XDG_RUNTIME_DIR at a temporary folder while alive, then restores its old value or unsets
 * it.
 */
#include "support/temp_runtime_dir.h"

#include <QFile>

TempRuntimeDir::TempRuntimeDir()
{
    hadSaved_ = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    saved_ = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir_.path()));
}

TempRuntimeDir::~TempRuntimeDir()
{
    if (hadSaved_)
        qputenv("XDG_RUNTIME_DIR", saved_);
    else
        qunsetenv("XDG_RUNTIME_DIR");
}
