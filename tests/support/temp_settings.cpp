#include "support/temp_settings.h"

#include "platform/settings_store.h"

#include <QSettings>

TempSettings::TempSettings()
{
    SetSettingsStore(nullptr);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_.path());
}

TempSettings::~TempSettings()
{
    // Leave the store pointing at a folder that no longer exists rather than at the user's own.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_.path() + QStringLiteral("-gone"));
}
