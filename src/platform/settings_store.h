#pragma once
// The per-user settings store: texts by application, section and key.

#include <QString>

class ISettingsStore
{
public:
    virtual ~ISettingsStore() = default;
    // The stored text, or defaultText when nothing is stored under that key.
    virtual QString ReadSetting(const QString &application, const QString &section, const QString &key,
                                const QString &defaultText) = 0;
    // Stores the text, replacing any earlier one.
    virtual void WriteSetting(const QString &application, const QString &section, const QString &key,
                              const QString &text) = 0;
};

// The real store: QSettings in the platform's native per-user format, one store
// per application name. Tests move it with QSettings::setPath (see tests/support).
class QtSettingsStore : public ISettingsStore
{
public:
    QString ReadSetting(const QString &application, const QString &section, const QString &key,
                        const QString &defaultText) override;
    void WriteSetting(const QString &application, const QString &section, const QString &key,
                      const QString &text) override;
};

// The store the program uses; a QtSettingsStore unless one was installed.
ISettingsStore &SettingsStore();
// Installs another store (nullptr restores the real one). The caller keeps ownership.
void SetSettingsStore(ISettingsStore *store);
// The installed store, nullptr when the real one is in use.
ISettingsStore *InstalledSettingsStore();

// Shorthands on the installed store.
QString ReadSetting(const QString &application, const QString &section, const QString &key,
                    const QString &defaultText);
void WriteSetting(const QString &application, const QString &section, const QString &key, const QString &text);
