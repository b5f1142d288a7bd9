/*
 * Maps each application, section and key to a value in the platform's native per-user QSettings
 * store, opening a fresh QSettings on every call. The free ReadSetting and WriteSetting functions
 * go through whichever store SettingsStore returns. SetSettingsStore swaps in a substitute that
 * stays in use until nullptr is installed again. The substitute is never owned here.
 */
#include "platform/settings_store.h"

#include <QSettings>

namespace {

QString KeyPath(const QString &section, const QString &key)
{
    // QSettings treats "/" as a group separator; sections and keys here are fixed names.
    return section + QLatin1Char('/') + key;
}

// The substitute store, or nullptr for the real one; whoever installs it must keep it alive while
// it is installed.
ISettingsStore *g_installed = nullptr;

} // namespace

QString QtSettingsStore::ReadSetting(const QString &application, const QString &section, const QString &key,
                                     const QString &defaultText)
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, application, application);
    // An absent key gives an invalid QVariant, which is told apart from a stored empty text; a
    // stored empty text is returned as empty, not as defaultText.
    const QVariant v = settings.value(KeyPath(section, key));
    if (!v.isValid())
        return defaultText;
    return v.toString();
}

void QtSettingsStore::WriteSetting(const QString &application, const QString &section, const QString &key,
                                   const QString &text)
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, application, application);
    settings.setValue(KeyPath(section, key), text);
    // Flushes the value to the backing store now rather than only when the QSettings goes out of
    // scope.
    settings.sync();
}

ISettingsStore &SettingsStore()
{
    // Created on the first call whatever is installed, and kept for the rest of the process.
    static QtSettingsStore real;
    return g_installed ? *g_installed : real;
}

void SetSettingsStore(ISettingsStore *store)
{
    g_installed = store;
}

ISettingsStore *InstalledSettingsStore()
{
    return g_installed;
}

QString ReadSetting(const QString &application, const QString &section, const QString &key,
                    const QString &defaultText)
{
    return SettingsStore().ReadSetting(application, section, key, defaultText);
}

void WriteSetting(const QString &application, const QString &section, const QString &key, const QString &text)
{
    SettingsStore().WriteSetting(application, section, key, text);
}
