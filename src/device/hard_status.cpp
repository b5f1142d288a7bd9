/*
 * Derives display texts, dates and series from a logger's status fields, many of them optional.
 * The ring position (write pointer, lap count, model capacity) drives HARDSTAT_REC_POINT,
 * RecHeadPointer and GetRecDateTime. Those in turn give the record dates of GetRecDateSeries and
 * the head and end date texts. GetAllData combines the model's decoded values with the date and
 * type series, and AlarmCheck flags values against the bounds as they are shown. Alarm bounds are
 * stored in Celsius only; the Fahrenheit accessors convert on each call.
 */
#include "device/hard_status.h"

#include "app/app_common.h"
#include "app/daydate.h"
#include "app/lang.h"
#include "data/all_data.h"
#include "data/data_kind.h"
#include "data/one_data.h"

namespace {

// An absent value gives an empty text, so a missing interval or lap count shows only its unit or
// suffix.
QString NumberText(std::optional<int> v)
{
    return v ? QString::number(*v) : QString();
}

QString IntervalText(std::optional<int> value, std::optional<int> unit)
{
    return NumberText(value) + StatusText(unit);
}

QString VoltageText(std::optional<double> volts)
{
    if (!volts)
        return QString();
    return FormatNumber(*volts, Lang().LANG_0012()) + QStringLiteral("V");
}

} // namespace

std::optional<double> Class_HardStatus::HARDSTAT_ALARM_UPPER_BOUND_VAL_F() const
{
    if (!HARDSTAT_ALARM_UPPER_BOUND_VAL_C)
        return std::nullopt;
    return CelsiusToFahrenheit(*HARDSTAT_ALARM_UPPER_BOUND_VAL_C);
}

void Class_HardStatus::HARDSTAT_ALARM_UPPER_BOUND_VAL_F(double fahrenheit)
{
    HARDSTAT_ALARM_UPPER_BOUND_VAL_C = FahrenheitToCelsius(fahrenheit);
}

std::optional<double> Class_HardStatus::HARDSTAT_ALARM_LOWER_BOUND_VAL_F() const
{
    if (!HARDSTAT_ALARM_LOWER_BOUND_VAL_C)
        return std::nullopt;
    return CelsiusToFahrenheit(*HARDSTAT_ALARM_LOWER_BOUND_VAL_C);
}

void Class_HardStatus::HARDSTAT_ALARM_LOWER_BOUND_VAL_F(double fahrenheit)
{
    HARDSTAT_ALARM_LOWER_BOUND_VAL_C = FahrenheitToCelsius(fahrenheit);
}

// With capacity 1000 and pointer 250, no laps give 250 points and any completed lap gives 1000.
int Class_HardStatus::HARDSTAT_REC_POINT() const
{
    const int max = HARDSTAT_MODEL.REC_MAX_POINT();
    const int pointer = HARDSTAT_REC_MEMORY_POINTER.value_or(0);
    if (HARDSTAT_LOOP_COUNT.value_or(0) > 0 || pointer > max)
        return max;
    return pointer;
}

// The oldest stored point is 1 before the first wrap and otherwise the slot after the write
// pointer (pointer 250 with two laps gives 251); it is 1 again when the pointer sits at or past
// the last slot.
int Class_HardStatus::RecHeadPointer() const
{
    const int pointer = HARDSTAT_REC_MEMORY_POINTER.value_or(0);
    if (HARDSTAT_LOOP_COUNT.value_or(0) < 1 || pointer >= HARDSTAT_MODEL.REC_MAX_POINT())
        return 1;
    return pointer + 1;
}

double Class_HardStatus::IntervalSerial() const
{
    const double value = HARDSTAT_REC_INTERVAL_VAL.value_or(0);
    // Any unit other than MINUTE, an absent one included, is counted as seconds; an absent value
    // gives 0.
    return value * (HARDSTAT_REC_INTERVAL_UNIT == StatusCode::MINUTE ? kRecordMinuteDays : kRecordSecondDays);
}

double Class_HardStatus::GetRecDateTime(int pointer) const
{
    const int loops = HARDSTAT_LOOP_COUNT.value_or(0);
    // A point behind the write pointer was written in the previous lap.
    const int lap = pointer > HARDSTAT_REC_MEMORY_POINTER.value_or(0) ? loops - 1 : loops;
    // Intervals since the start date: with capacity 1000, two laps and write pointer 250, slot 250
    // gives 250 + 2000 - 1 = 2249. Slot 251, from the lap before, gives 251 + 1000 - 1 = 1250.
    const double points = double(pointer) + double(HARDSTAT_MODEL.REC_MAX_POINT()) * lap - 1.0;
    return HARDSTAT_REC_START_DATE.value_or(0.0) + IntervalSerial() * points;
}

int Class_HardStatus::HARDSTAT_PERCENT_OF_INTERNAL_BATTERY() const
{
    struct Step {
        int maxCount;
        int percent;
    };
    static constexpr Step table[] = {{1000, 100}, {1700, 90}, {2400, 80}, {3100, 70}, {3800, 60},
                                     {4500, 50},  {5200, 40}, {6000, 30}, {8000, 20}};
    const int count = INFOMATION_COUNT_OF_INTERNAL_BATTERY.value_or(0);
    // The first step whose count limit is not exceeded gives the percent: 1500 gives 90, an absent
    // count gives 100, and anything above 8000 falls through to 10.
    for (const Step &s : table) {
        if (count <= s.maxCount)
            return s.percent;
    }
    return 10;
}

bool Class_HardStatus::InternalBatteryChangeSign() const
{
    // True while the count is at most 8000, that is, above the lowest step.
    return HARDSTAT_PERCENT_OF_INTERNAL_BATTERY() > 10;
}

bool Class_HardStatus::PassVoltageOfExternalBattery() const
{
    // False when the voltage is absent; a voltage equal to the model's limit also fails.
    return HARDSTAT_VOLTAGE_OF_EXTERNAL_BATTERY
           && *HARDSTAT_VOLTAGE_OF_EXTERNAL_BATTERY > HARDSTAT_MODEL.BATTERY_MIN_LIMIT();
}

QString Class_HardStatus::HARDSTAT_VERSION() const
{
    if (!HARDSTAT_VERSION_VAL)
        return QStringLiteral("v0.00");
    return QStringLiteral("v") + FormatNumber(*HARDSTAT_VERSION_VAL, u"0.00");
}

void Class_HardStatus::HARDSTAT_VERSION(const QString &text)
{
    QString rest = text.trimmed();
    // Removes every lowercase v anywhere, so " v1.23 " reads as 1.23. A text that still won't
    // parse stores 0.0, which shows as v0.00 like an absent version.
    rest.remove(QLatin1Char('v'));
    rest = rest.trimmed();
    bool ok = false;
    const double value = rest.toDouble(&ok);
    HARDSTAT_VERSION_VAL = ok ? value : 0.0;
}

QString Class_HardStatus::INFOMATION_STATE_OF_OPERATION() const
{
    // A reservation in progress takes precedence over the operating state.
    if (HARDSTAT_STATE_OF_RESERVATION == StatusCode::RESERVING)
        return Lang().Lang_RESERVING();
    return StatusText(HARDSTAT_STATE_OF_OPERATION);
}

QString Class_HardStatus::INFOMATION_REC_MODE_NOW_SETTING() const
{
    return StatusText(HARDSTAT_REC_MODE_NOW_SETTING);
}

QString Class_HardStatus::INFOMATION_REC_INTERVAL() const
{
    return IntervalText(HARDSTAT_REC_INTERVAL_VAL, HARDSTAT_REC_INTERVAL_UNIT);
}

QString Class_HardStatus::INFOMATION_RESERVATION_INTERVAL() const
{
    return IntervalText(HARDSTAT_RESERVE_REC_INTERVAL_VAL, HARDSTAT_RESERVE_REC_INTERVAL_UNIT);
}

QString Class_HardStatus::INFOMATION_INTERVAL_OF_REC_DATA() const
{
    return IntervalText(HARDSTAT_INTERVAL_OF_REC_DATA_VAL, HARDSTAT_INTERVAL_OF_REC_DATA_UNIT);
}

QString Class_HardStatus::INFOMATION_REC_POINT() const
{
    return QString::number(HARDSTAT_REC_POINT()) + Lang().Lang_POINT();
}

QString Class_HardStatus::INFOMATION_REC_MAX_POINT() const
{
    return QStringLiteral("(") + FormatNumber(HARDSTAT_MODEL.REC_MAX_POINT(), u"0,000") + Lang().LANG_0127()
           + QStringLiteral(")");
}

QString Class_HardStatus::INFOMATION_LOOP() const
{
    return NumberText(HARDSTAT_LOOP_COUNT) + Lang().LANG_0076();
}

QString Class_HardStatus::INFOMATION_REC_START_DATE() const
{
    if (!HARDSTAT_REC_START_DATE)
        return Lang().LANG_0085();
    return FormatDate(*HARDSTAT_REC_START_DATE, Lang().LANG_0025());
}

QString Class_HardStatus::INFOMATION_RESERVATION_START_DATE() const
{
    if (!HARDSTAT_RESERVE_REC_START_DATE)
        return Lang().LANG_0109();
    // Month and day always; the year too when it is not this year's.
    const double date = *HARDSTAT_RESERVE_REC_START_DATE;
    const bool thisYear = DateParts(date).year == DateParts(NowDayNumber()).year;
    return FormatDate(date, thisYear ? Lang().LANG_ReserveDateThisYear() : Lang().LANG_0031());
}

QString Class_HardStatus::INFOMATION_REC_DATA_HEAD_DATE() const
{
    // Without a start date there is no date to compute (day 0 would read as 1899).
    if (!HARDSTAT_REC_START_DATE)
        return Lang().LANG_0085();
    return FormatDate(GetRecDateTime(RecHeadPointer()), Lang().LANG_0025());
}

QString Class_HardStatus::INFOMATION_REC_DATA_END_DATE() const
{
    if (!HARDSTAT_REC_START_DATE)
        return Lang().LANG_0085();
    // The write pointer is the newest stored point, so this is the date of the last record.
    return FormatDate(GetRecDateTime(HARDSTAT_REC_MEMORY_POINTER.value_or(0)), Lang().LANG_0025());
}

QString Class_HardStatus::INFOMATION_VOLTAGE_OF_EXTERNAL_BATTERY() const
{
    return VoltageText(HARDSTAT_VOLTAGE_OF_EXTERNAL_BATTERY);
}

QString Class_HardStatus::INFOMATION_VOLTAGE_OF_INTERNAL_BATTERY() const
{
    return VoltageText(HARDSTAT_VOLTAGE_OF_INTERNAL_BATTERY);
}

QString Class_HardStatus::INFOMATION_PERCENT_OF_INTERNAL_BATTERY() const
{
    return QString::number(HARDSTAT_PERCENT_OF_INTERNAL_BATTERY()) + QStringLiteral("%");
}

QString Class_HardStatus::INFOMATION_TITLE_VOLTAGE_OF_EXTERNAL_BATTERY() const
{
    return HARDSTAT_MODEL.CanMeasureCurrent() ? Lang().INFOMATION_VOLTAGE_OF_EXTERNAL_BATTERY()
                                              : Lang().INFOMATION_VOLTAGE_OF_BATTERY();
}

namespace {

QString AlarmBoundText(std::optional<int> status, std::optional<double> celsius)
{
    // Only an explicit OFF hides the number; an absent status still shows a bound, and that bound
    // is 0 when the value is absent too.
    if (status == StatusCode::OFF)
        return Lang().Lang_OFF();
    const double c = celsius.value_or(0.0);
    // Mode 1 shows Fahrenheit and any other mode shows Celsius, both as whole numbers.
    if (GetTempMode() == 1)
        return FormatNumber(CelsiusToFahrenheit(c), u"0") + Lang().LANG_0010();
    return FormatNumber(c, u"0") + Lang().LANG_0015();
}

// The bound in the current unit, rounded to a whole number as it is shown.
double AlarmBoundForCheck(double celsius)
{
    const double bound = GetTempMode() == 1 ? CelsiusToFahrenheit(celsius) : celsius;
    // Checking against the shown, rounded number keeps flags and display in step: 25.6 C is shown
    // as 26 and values are checked against 26.
    return FormatNumber(bound, u"0").toDouble();
}

} // namespace

QString Class_HardStatus::INFOMATION_ALARM_UPPER_BOUND() const
{
    return AlarmBoundText(HARDSTAT_ALARM_UPPER_BOUND_STATUS, HARDSTAT_ALARM_UPPER_BOUND_VAL_C);
}

QString Class_HardStatus::INFOMATION_ALARM_LOWER_BOUND() const
{
    return AlarmBoundText(HARDSTAT_ALARM_LOWER_BOUND_STATUS, HARDSTAT_ALARM_LOWER_BOUND_VAL_C);
}

std::shared_ptr<Class_OneData> Class_HardStatus::GetRecDateSeries() const
{
    auto series = std::make_shared<Class_OneData>(DataKindCode::RecordDate);
    const int points = HARDSTAT_REC_POINT();
    // No points or no start date gives an empty series, the same condition GetDataTypeSeries uses,
    // so the two series always line up.
    if (points == 0 || !HARDSTAT_REC_START_DATE)
        return series;
    const int max = HARDSTAT_MODEL.REC_MAX_POINT();
    const int head = RecHeadPointer();
    for (int i = 1; i <= points; ++i) {
        // Slots run from the head and wrap past capacity: with capacity 1000 and head 251, i = 750
        // reads slot 1000 and i = 751 reads slot 1.
        int p = head - 1 + i;
        if (p > max)
            p -= max;
        series->AddOneData(GetRecDateTime(p));
    }
    return series;
}

std::shared_ptr<Class_OneData> Class_HardStatus::GetDataTypeSeries() const
{
    auto series = std::make_shared<Class_OneData>(DataKindCode::RecordType);
    const int points = HARDSTAT_REC_POINT();
    if (points == 0 || !HARDSTAT_REC_START_DATE)
        return series;
    // One zero per point, so the type series matches the date series in length.
    for (int i = 1; i <= points; ++i)
        series->AddOneData(0);
    // The first record starts the run.
    series->ChangeBaseValue(1, 1);
    return series;
}

std::shared_ptr<Class_AllData> Class_HardStatus::GetAllData(const Class_SensorData &SensorData_TH,
                                                            const Class_SensorData &SensorData_ACM,
                                                            std::int32_t measure_mode,
                                                            const Class_CorrectionValue &correction_value) const
{
    // The model decodes and corrects the values; a null result is passed on without dates or
    // types.
    std::shared_ptr<Class_AllData> all =
        HARDSTAT_MODEL.GetAllData(SensorData_TH, SensorData_ACM, measure_mode, correction_value);
    if (!all)
        return nullptr;
    all->RecDate = GetRecDateSeries();
    all->DataType = GetDataTypeSeries();
    return all;
}

void Class_HardStatus::AlarmCheck(Class_AllData &all_data) const
{
    // A data number of 0 or less means the model has no such series. Only a bound whose status is
    // ON is checked, and a series the set lacks is skipped.
    const int upper = HARDSTAT_MODEL.AlarmUpperDataNumber();
    if (upper > 0 && HARDSTAT_ALARM_UPPER_BOUND_STATUS == StatusCode::ON) {
        if (const std::shared_ptr<Class_OneData> series = all_data.DataValue(upper))
            series->BaseValueAlarmUpperCheck(AlarmBoundForCheck(HARDSTAT_ALARM_UPPER_BOUND_VAL_C.value_or(0.0)));
    }
    const int lower = HARDSTAT_MODEL.AlarmLowerDataNumber();
    if (lower > 0 && HARDSTAT_ALARM_LOWER_BOUND_STATUS == StatusCode::ON) {
        if (const std::shared_ptr<Class_OneData> series = all_data.DataValue(lower))
            series->BaseValueAlarmLowerCheck(AlarmBoundForCheck(HARDSTAT_ALARM_LOWER_BOUND_VAL_C.value_or(0.0)));
    }
}
