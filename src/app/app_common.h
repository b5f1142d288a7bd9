#pragma once
// Application-wide constants, status codes and small shared operations.

#include <QString>
#include <QStringList>

#include <optional>

// True in the inspection build (raw-value series, factory dialogs, all-memory download).
constexpr bool InspectionBuild = VN480_INSPECTION_BUILD != 0;

constexpr int CV_DEFAULT_DECIMAL_PLACES = 3;
constexpr int CV_TH_INTERCEPT_DECIMAL_PLACES = 2;
constexpr int CV_FIELD_BYTES = 2;
constexpr int INT16_POSITIVE_MAX = 32767;
constexpr int INT16_RANGE = 65536;
constexpr int MINIMUM_DIGIT_LIMIT = -10;
constexpr bool SHOW_HOME_PAGE_MENU = true;

// Device-state codes shared by the status record, the parsers and every display.
namespace StatusCode {
enum : int {
    SECOND = 0,
    MINUTE = 1,
    ON = 2,
    OFF = 3,
    REC_STOP = 4,
    RECODING = 5,
    TEMP_STOP = 6,
    NO_RESERVING = 7,
    RESERVING = 8,
    NORMALITY = 9,
    VOLTAGE_DECREASE = 10,
    ABNORMALITY_NONE = 11,
    ENDS_DUE_TO_THE_VOLTAGE_DECREASE = 12,
    ONE_TIME = 13,
    LOOP = 14,
    UNDOWNLOAD = 15,
    DOWNLOADED = 16,
    POINT = 17,
    ms = 18,
};
}

// The display text of a status code; "未設定" for a code never set, empty for unknown codes.
QString StatusText(std::optional<int> code);

// "VN480-TH Controller": the title of every message box and the settings-store name.
QString AppName();
// "v" + major + "." + minor + revision, e.g. v1.05.
QString AppVersionText();
QString AppVersionText(int major, int minor, int revision);
QString AppTitleWithVersion();
QString ProductName();
QString CompanyName();

// The temperature unit: 0 Celsius, 1 Fahrenheit. Stored as "TempMode"; anything but "0" or "1" reads as 0.
int GetTempMode();
void SaveTempMode(int mode);

double FahrenheitToCelsius(double f);
double CelsiusToFahrenheit(double c);

// The entries of an interval list: unit 0 seconds from 2 to 59 ("2秒"), unit 1 minutes from 1 to 240 ("1分").
QStringList IntervalComboEntries(int unit);
// Empties the list and fills it with IntervalComboEntries(unit).
void IntervalComboFill(QStringList &list, int unit);
