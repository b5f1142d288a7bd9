/*
 * Turns the logger's text answers into fields of a Class_HardStatus. ParseResponse cuts the data
 * out of the answer with AnswerData, then reads it by command code through HexField and the
 * helpers for date-times, intervals, the identify answer and correction pairs. The identify answer
 * "00" stores the model that later answers rely on: "13" reads it through `modelReference` and
 * "4A" through `building`. So "00" has to be parsed before them. An unknown code stores nothing
 * and returns false.
 */
#include "device/response_parsers.h"

#include "app/app_common.h"
#include "app/daydate.h"
#include "device/command_parameter.h"
#include "device/hard_status.h"
#include "device/wire_format.h"

#include <QStringList>

#include <cmath>

namespace ResponseParsers {

namespace {

// Six byte fields: year (from 2000), month, day, hour, minute, second, range-checked.
std::optional<double> ParseDateTime(const QString &data)
{
    // Fields are read two characters at a time, at positions 1, 3, ... 11. A field that reaches
    // the trailing carriage return or holds a non-hex character fails the whole date.
    int f[6];
    for (int i = 0; i < 6; ++i) {
        const auto v = HexField(data, 1 + 2 * i, 2);
        if (!v)
            return std::nullopt;
        f[i] = *v;
    }
    if (f[0] >= 100 || f[1] < 1 || f[1] > 12 || f[2] < 1 || f[2] > 31 || f[3] > 23 || f[4] > 59 || f[5] > 59)
        return std::nullopt;
    // Impossible days (31 February) roll into the next month, as the calendar arithmetic does.
    return DateSerial(2000 + f[0], f[1], f[2], f[3], f[4], f[5]);
}

// Unit and interval: "01" minutes, anything else seconds; interval 1..255.
bool ParseInterval(const QString &data, int position, std::optional<int> &unit, std::optional<int> &value)
{
    // The unit is the two characters at `position` and the value is the two after them. At
    // position 7 that means characters 7-8 and 9-10. The unit text is not checked: anything but
    // "01" means seconds.
    const QString unitText = data.mid(position - 1, 2);
    const auto v = HexField(data, position + 2, 2);
    if (!v || *v < 1 || *v > 255)
        return false;
    unit = unitText == QLatin1String("01") ? StatusCode::MINUTE : StatusCode::SECOND;
    value = *v;
    return true;
}

bool ParseIdentify(const QString &data, Class_HardStatus &building, Class_HardStatus &modelReference)
{
    // The version digits follow the model name of the catalogue entry that matched.
    qsizetype after = -1;
    const auto model = Class_HardModel::ModelCodeFromVersionReply(data, &after);
    if (!model || after < 0 || after + 2 > data.size())
        return false;
    const int major = WireFormat::HexDigit(data[after].unicode());
    const int minor = WireFormat::HexDigit(data[after + 1].unicode());
    if (major < 0 || minor < 0)
        return false;
    // `modelReference` is assigned after the model is stored but before the version. It therefore
    // carries the new model with the version value `building` held before. A minor digit B gives
    // 11, so 1 and B make 1.11.
    building.HARDSTAT_MODEL.Model(*model);
    modelReference = building.GetDeepCopy();
    // The minor digit is written with two digits: 1 and 5 give 1.05.
    building.HARDSTAT_VERSION_VAL =
        QStringLiteral("%1.%2").arg(major).arg(minor, 2, 10, QLatin1Char('0')).toDouble();
    return true;
}

} // namespace

// Halves round up, and negatives do too: 2.25 gives floor(23.0) / 10 = 2.3, and -2.25 gives
// floor(-22.0) / 10 = -2.2.
double RoundOneDecimal(double v)
{
    return std::floor(v * 10 + 0.5) / 10;
}

QString AnswerData(const QString &answer)
{
    // Only spaces are trimmed: the carriage return stays on the data.
    qsizetype from = 0;
    qsizetype to = answer.size();
    while (from < to && answer[from] == QLatin1Char(' '))
        ++from;
    while (to > from && answer[to - 1] == QLatin1Char(' '))
        --to;
    // For "12 0105\r" the pieces are "12" and "0105\r", so the data is "0105\r". Two spaces in a
    // row leave an empty second piece, which gives empty data.
    const QStringList pieces = answer.mid(from, to - from).split(QLatin1Char(' '));
    if (pieces.size() >= 2)
        return pieces[1];
    return pieces.value(0);
}

std::optional<int> HexField(const QString &data, int position, int width)
{
    // Positions are 1-based, and a field that runs past the end is cut short. HexField("0105", 3,
    // 4) reads "05" = 5, while HexField("0105\r", 3, 4) fails on the carriage return.
    if (position < 1 || position > data.size())
        return std::nullopt;
    const QString piece = data.mid(position - 1, width);
    if (piece.isEmpty())
        return std::nullopt;
    int value = 0;
    for (QChar c : piece) {
        const int d = WireFormat::HexDigit(c.unicode());
        if (d < 0)
            return std::nullopt;
        value = value * 16 + d;
    }
    return value;
}

bool ParseCorrectionPair(const QString &data, Class_CV_One &target)
{
    // Carriage returns and spaces anywhere in the data are dropped first, so "03E8 FFCE\r" counts
    // as eight characters.
    QString s = data;
    s.remove(QLatin1Char('\r'));
    s.remove(QLatin1Char(' '));
    if (s.size() != 8)
        return false;
    const auto slope = HexField(s, 1, 4);
    const auto intercept = HexField(s, 5, 4);
    // Nothing is stored unless both halves parsed, so a failed pair leaves `target` as it was.
    if (!slope || !intercept)
        return false;
    // 03E8 is 1000, which with 2 decimal places decodes to 10.00.
    auto decode = [](int n, int d) {
        // n / 10^d, less 65536 / 10^d above 32767 / 10^d; taken in whole numbers first so
        // FFCE with 3 places is exactly -0.05.
        const double scale = std::pow(10.0, d);
        return (n > INT16_POSITIVE_MAX ? n - INT16_RANGE : n) / scale;
    };
    target.CV_Slope = decode(*slope, target.CV_Slope_DecimalPlace());
    target.CV_Intercept = decode(*intercept, target.CV_Intercept_DecimalPlace());
    return true;
}

bool ParseResponse(const QString &code, const QString &answer, Class_HardStatus &building,
                   Class_HardStatus &modelReference, bool allMemory)
{
    const QString data = AnswerData(answer);
    Class_CorrectionValue &cv = building.HARDSTAT_CORRECTION_VALUE;

    if (code == QLatin1String("00"))
        return ParseIdentify(data, building, modelReference);
    if (code == QLatin1String("02")) {
        const auto d = ParseDateTime(data);
        if (!d)
            return false;
        building.HARDSTAT_CLOCK = *d;
        return true;
    }
    if (code == QLatin1String("12"))
        return ParseInterval(data, 1, building.HARDSTAT_REC_INTERVAL_UNIT, building.HARDSTAT_REC_INTERVAL_VAL);
    if (code == QLatin1String("1D"))
        return ParseInterval(data, 1, building.HARDSTAT_INTERVAL_OF_REC_DATA_UNIT,
                             building.HARDSTAT_INTERVAL_OF_REC_DATA_VAL);
    if (code == QLatin1String("13")) {
        const auto d = ParseDateTime(data);
        if (!d)
            return false;
        building.HARDSTAT_REC_START_DATE = *d;
        // The shift is chosen by the model in `modelReference`, which the identify answer sets,
        // not by the model in `building`.
        if (modelReference.HARDSTAT_MODEL.RecStartDateTimeMinusOneSecond())
            building.HARDSTAT_REC_START_DATE = *d - kRecordSecondDays;
        return true;
    }
    if (code == QLatin1String("15")) {
        const auto day = HexField(data, 1, 2);
        const auto hour = HexField(data, 3, 2);
        const auto minute = HexField(data, 5, 2);
        if (!day || !hour || !minute || *day < 1 || *day > 31 || *hour > 23 || *minute > 59)
            return false;
        std::optional<int> unit, value;
        // The interval is checked before anything is stored, so a failure leaves all three
        // reservation fields as they were.
        if (!ParseInterval(data, 7, unit, value))
            return false;
        // Only day, hour and minute mean something; month 0 of 2000 is December 1999 (31 days),
        // so every day of month 1..31 survives.
        building.HARDSTAT_RESERVE_REC_START_DATE = DateSerial(2000, 0, *day, *hour, *minute, 0);
        building.HARDSTAT_RESERVE_REC_INTERVAL_UNIT = unit;
        building.HARDSTAT_RESERVE_REC_INTERVAL_VAL = value;
        return true;
    }
    if (code == QLatin1String("23")) {
        const auto v = HexField(data, 1, 4);
        if (!v)
            return false;
        building.HARDSTAT_REC_MEMORY_POINTER = *v;
        return true;
    }
    if (code == QLatin1String("42")) {
        const auto b = HexField(data, 1, 2);
        // Bits 0-1 hold the operation state as an offset from REC_STOP, and 3 is refused. Bit 2 is
        // the reservation, bit 3 is low battery and bit 4 is a recording ended by low voltage;
        // higher bits are ignored. For 0x0D (binary 1101) the result is REC_STOP + 1, reserving,
        // low battery, and no such end.
        if (!b || (*b & 3) == 3)
            return false;
        building.HARDSTAT_STATE_OF_OPERATION = StatusCode::REC_STOP + (*b & 3);
        building.HARDSTAT_STATE_OF_RESERVATION = (*b & 4) ? StatusCode::RESERVING : StatusCode::NO_RESERVING;
        building.HARDSTAT_STATE_OF_BATTERY = (*b & 8) ? StatusCode::VOLTAGE_DECREASE : StatusCode::NORMALITY;
        building.HARDSTAT_STATE_OF_RECODE =
            (*b & 16) ? StatusCode::ENDS_DUE_TO_THE_VOLTAGE_DECREASE : StatusCode::ABNORMALITY_NONE;
        return true;
    }
    if (code == QLatin1String("44")) {
        const QString flag = data.mid(0, 2);
        // The laps as reported, 0..255: a count above 4 is a ring that wrapped more often,
        // and the record dates count back from it.
        const auto n = HexField(data, 3, 2);
        // The count is parsed first, so a bad count fails even a one-time answer. For a one-time
        // answer the count is then set to 0 anyway.
        if (!n)
            return false;
        if (flag == QLatin1String("01")) {
            building.HARDSTAT_REC_MODE_RECORDED = StatusCode::LOOP;
            building.HARDSTAT_LOOP_COUNT = *n;
        } else {
            building.HARDSTAT_REC_MODE_RECORDED = StatusCode::ONE_TIME;
            building.HARDSTAT_LOOP_COUNT = 0;
        }
        // The inspection download of the whole ring reads at least one full lap.
        if (allMemory && building.HARDSTAT_LOOP_COUNT == 0)
            building.HARDSTAT_LOOP_COUNT = 1;
        return true;
    }
    if (code == QLatin1String("45")) {
        const auto r = HexField(data, 1, 4);
        if (!r)
            return false;
        // A reading of 65535 gives 1.17 x 23 / 3 = 8.97, rounded to 9.0.
        building.HARDSTAT_VOLTAGE_OF_EXTERNAL_BATTERY = RoundOneDecimal(*r * 1.17 / 65535 * 23 / 3);
        return true;
    }
    if (code == QLatin1String("4A")) {
        const auto r = HexField(data, 1, 4);
        if (!r)
            return false;
        // A reading of 1023 gives 1.225 x 3.2 = 3.92, rounded to 3.9. Which battery it describes
        // depends on the model already in `building`.
        const double v = RoundOneDecimal(*r * 1.225 / 1023 * 3.2);
        if (building.HARDSTAT_MODEL.CanMeasureCurrent())
            building.HARDSTAT_VOLTAGE_OF_INTERNAL_BATTERY = v;
        else
            building.HARDSTAT_VOLTAGE_OF_EXTERNAL_BATTERY = v;
        return true;
    }
    if (code == QLatin1String("47")) {
        QByteArray bytes;
        for (int i = 0; i < 4; ++i) {
            // The name comes as four byte fields at characters 1, 3, 5 and 7. A zero byte refuses
            // the answer, and the old name stays.
            const auto b = HexField(data, 1 + 2 * i, 2);
            if (!b || *b == 0)
                return false;
            bytes.append(static_cast<char>(*b));
        }
        building.HARDSTAT_RECOGNITION_NAME = AnsiToText(bytes).leftJustified(4, QLatin1Char(' '), true);
        return true;
    }
    if (code == QLatin1String("49")) {
        const auto v = HexField(data, 1, 2);
        if (!v)
            return false;
        building.HARDSTAT_DOWNLOAD_FLAG = *v != 0 ? StatusCode::DOWNLOADED : StatusCode::UNDOWNLOAD;
        return true;
    }
    if (code == QLatin1String("50")) {
        // This branch never fails: data not starting with "01", even empty data, means one-time.
        building.HARDSTAT_REC_MODE_NOW_SETTING =
            data.mid(0, 2) == QLatin1String("01") ? StatusCode::LOOP : StatusCode::ONE_TIME;
        return true;
    }
    if (code == QLatin1String("52")) {
        const auto v = HexField(data, 1, 4);
        if (!v)
            return false;
        building.INFOMATION_COUNT_OF_INTERNAL_BATTERY = *v;
        return true;
    }
    if (code == QLatin1String("7F")) {
        const auto m = HexField(data, 1, 2);
        if (!m)
            return false;
        // A mode above 2 is still taken as understood but leaves MeasureMode unchanged.
        if (*m >= 0 && *m <= 2)
            building.MeasureMode = *m;
        return true;
    }
    if (code == QLatin1String("71"))
        return ParseCorrectionPair(data, cv.CV_ACM1());
    if (code == QLatin1String("73"))
        return ParseCorrectionPair(data, cv.CV_ACM2());
    if (code == QLatin1String("75"))
        return ParseCorrectionPair(data, cv.CV_ACM3());
    if (code == QLatin1String("77"))
        return ParseCorrectionPair(data, cv.CV_ACM4());
    if (code == QLatin1String("79"))
        return ParseCorrectionPair(data, cv.CV_ACM5());
    if (code == QLatin1String("7B"))
        return ParseCorrectionPair(data, cv.CV_HUMI());
    if (code == QLatin1String("7D"))
        return ParseCorrectionPair(data, cv.CV_TEMP());
    return false;
}

} // namespace ResponseParsers
