/*
 * Shared helpers for the whole application. Status codes become display text from the language
 * table that Lang() returns, and the application, product and company names come from the same
 * table. The version string comes from the build's version macros. The temperature unit is read
 * from and written to the settings store under the application name. The temperature conversions
 * and the entries of the interval lists are built here too.
 */
#include "app/app_common.h"

#include "app/lang.h"
#include "platform/settings_store.h"

QString StatusText(std::optional<int> code)
{
    // An absent code shows the language table's empty-value text, not an empty string.
    if (!code)
        return Lang().Lang_Empty_();
    const Class_LangageJapanese &l = Lang();
    switch (*code) {
    case StatusCode::SECOND: return l.Lang_SECOND();
    case StatusCode::MINUTE: return l.Lang_MINUTE();
    case StatusCode::ON: return l.Lang_ON();
    case StatusCode::OFF: return l.Lang_OFF();
    case StatusCode::REC_STOP: return l.Lang_REC_STOP();
    case StatusCode::RECODING: return l.Lang_RECODING();
    case StatusCode::TEMP_STOP: return l.Lang_TEMP_STOP();
    case StatusCode::NO_RESERVING: return l.Lang_NO_RESERVING();
    case StatusCode::RESERVING: return l.Lang_RESERVING();
    case StatusCode::NORMALITY: return l.Lang_NORMALITY();
    case StatusCode::VOLTAGE_DECREASE: return l.Lang_VOLTAGE_DECREASE();
    case StatusCode::ABNORMALITY_NONE: return l.Lang_ABNORMALITY_NONE();
    case StatusCode::ENDS_DUE_TO_THE_VOLTAGE_DECREASE: return l.Lang_ENDS_DUE_TO_THE_VOLTAGE_DECREASE();
    case StatusCode::ONE_TIME: return l.Lang_ONE_TIME();
    case StatusCode::LOOP: return l.Lang_LOOP();
    case StatusCode::UNDOWNLOAD: return l.Lang_UNDOWNLOAD();
    case StatusCode::DOWNLOADED: return l.Lang_DOWNLOADED();
    case StatusCode::POINT: return l.Lang_POINT();
    case StatusCode::ms: return l.Lang_ms();
    // Codes outside the enumeration give an empty string.
    default: return QString();
    }
}

QString AppName()
{
    return Lang().AppName_VarnelControl();
}

QString AppVersionText(int major, int minor, int revision)
{
    // Minor and revision are joined without a separator: (1, 0, 5) gives "v1.05" and (1, 10, 5)
    // gives "v1.105".
    return QStringLiteral("v%1.%2%3").arg(major).arg(minor).arg(revision);
}

QString AppVersionText()
{
    return AppVersionText(VN480_VERSION_MAJOR, VN480_VERSION_MINOR, VN480_VERSION_REVISION);
}

QString AppTitleWithVersion()
{
    return AppName() + QLatin1Char(' ') + AppVersionText();
}

QString ProductName()
{
    return Lang().ProductName_Varnel();
}

QString CompanyName()
{
    return Lang().CompanyName_ZEB();
}

int GetTempMode()
{
    // The application name is passed as both of the first two store arguments; a key that was
    // never written reads as "0".
    const QString v = ReadSetting(AppName(), AppName(), QStringLiteral("TempMode"), QStringLiteral("0"));
    // Only 0 and 1 mean something; any other text reads as Celsius.
    return v.trimmed() == QStringLiteral("1") ? 1 : 0;
}

void SaveTempMode(int mode)
{
    // Any mode other than 1 is written as 0, so the stored text is always "0" or "1".
    WriteSetting(AppName(), AppName(), QStringLiteral("TempMode"), QString::number(mode == 1 ? 1 : 0));
}

double FahrenheitToCelsius(double f)
{
    // Multiplies by 5/9: 212 gives 100 and 32 gives 0.
    return (f - 32) * 0.5555555555555556;
}

double CelsiusToFahrenheit(double c)
{
    // Inverse of FahrenheitToCelsius: 100 gives 212 and -40 gives -40.
    return c * 1.8 + 32;
}

QStringList IntervalComboEntries(int unit)
{
    // The shortest interval offered in seconds is the model's HARDSTAT_INTERVAL_MINIMAM_SEC (2).
    constexpr int kMinimumSeconds = 2;
    QStringList list;
    if (unit == 0) {
        // 58 entries, 2 to 59, each number followed by the SECOND status text.
        for (int s = kMinimumSeconds; s <= 59; ++s)
            list << QString::number(s) + StatusText(StatusCode::SECOND);
    } else {
        // Any unit other than 0 gives minutes, 240 entries, each followed by the MINUTE status
        // text.
        for (int m = 1; m <= 240; ++m)
            list << QString::number(m) + StatusText(StatusCode::MINUTE);
    }
    return list;
}

void IntervalComboFill(QStringList &list, int unit)
{
    // Assigns the new list, so any earlier entries are replaced.
    list = IntervalComboEntries(unit);
}
