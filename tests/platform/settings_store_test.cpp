/*
 * Checks the settings store through both its free functions and QtSettingsStore objects, each test
 * inside a TempSettings so that what is written lands in a temporary folder. Values are addressed
 * by application, section and key. A read of a key never written returns the default given. The
 * first test also covers Japanese section names and values, and a "True" that must come back as
 * text. The second test writes through one store object that is then destroyed, and reads through
 * a new one, so the value has to come from the stored file.
 */
#include "platform/settings_store.h"
#include "support/temp_settings.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

TEST(SettingsStore, ReadsDefaultThenWrittenText)
{
    TempSettings settings;
    const QString app = QStringLiteral("VN480-TH Controller");
    EXPECT_EQ(ReadSetting(app, QStringLiteral("MainForm"), QStringLiteral("SizeW"), QStringLiteral("dflt")),
              QStringLiteral("dflt"));
    WriteSetting(app, QStringLiteral("MainForm"), QStringLiteral("SizeW"), QStringLiteral("12000"));
    // The section name holds a blank and the value holds Japanese text; both must survive the
    // round trip unchanged.
    WriteSetting(app, QStringLiteral("Japanese VoltageVolt_015_M"), QStringLiteral("Name"), QStringLiteral("電圧 [V]"));
    EXPECT_EQ(ReadSetting(app, QStringLiteral("MainForm"), QStringLiteral("SizeW"), {}), QStringLiteral("12000"));
    EXPECT_EQ(ReadSetting(app, QStringLiteral("Japanese VoltageVolt_015_M"), QStringLiteral("Name"), {}),
              QStringLiteral("電圧 [V]"));
    // Sections are separate.
    EXPECT_EQ(ReadSetting(app, QStringLiteral("DataForm"), QStringLiteral("SizeW"), QStringLiteral("x")),
              QStringLiteral("x"));
    // Texts that look like numbers or booleans come back as the same text.
    WriteSetting(app, app, QStringLiteral("Enabled"), QStringLiteral("True"));
    EXPECT_EQ(ReadSetting(app, app, QStringLiteral("Enabled"), {}), QStringLiteral("True"));
    // The store really lives in the temporary folder, in the native format's file.
    EXPECT_FALSE(QDir(settings.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST(SettingsStore, PersistsAcrossStoreObjects)
{
    TempSettings settings;
    {
        // Scoped so that a is destroyed before b is built; b can only read v1 if the write was
        // kept outside the object.
        QtSettingsStore a;
        a.WriteSetting(QStringLiteral("App"), QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v1"));
    }
    QtSettingsStore b;
    EXPECT_EQ(b.ReadSetting(QStringLiteral("App"), QStringLiteral("S"), QStringLiteral("K"), {}), QStringLiteral("v1"));
    b.WriteSetting(QStringLiteral("App"), QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v2"));
    EXPECT_EQ(b.ReadSetting(QStringLiteral("App"), QStringLiteral("S"), QStringLiteral("K"), {}), QStringLiteral("v2"));
}
