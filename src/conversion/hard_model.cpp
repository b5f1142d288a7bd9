/*
 * Turns the logger's raw sensor words into the series a data window shows, according to the model
 * code found in the device's version reply. The model code decides which quantities are measured,
 * the value limits and the battery floor. CurrentFromWord decodes current words from their range
 * bits and offset-binary value. GetAllData runs the temperature and humidity words through the
 * sensor conversion and the logger's corrections, quantizes them, derives the dew point in the
 * same pass and converts Celsius series when the temperature mode asks for it. Inspection builds
 * append uncorrected series after the normal ones.
 */
#include "conversion/hard_model.h"

#include "app/app_common.h"
#include "conversion/sensirion.h"
#include "data/all_data.h"
#include "data/data_kind.h"
#include "data/one_data.h"
#include "data/sensor_data.h"
#include "device/correction_value.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// An identification text to find in the version reply, and the model code returned when it is
// found.
struct CatalogueEntry {
    const char16_t *identification;
    int code;
};

// Searched in order; the first identification text found in the version reply wins.
constexpr CatalogueEntry kCatalogue[] = {
    {u"VN480-aTH", 0},
};

// Current input: 1.17 V reference, offset binary around 32768, 10170 ohm shunt.
constexpr double kReferenceVolts = 1.17;
constexpr double kWordOffset = 32768.0;
constexpr double kShuntOhms = 10170.0;

} // namespace

// Matches anywhere in the reply, not only at its start. nameEnd receives the index just past the
// match: a 9-character name found at index 4 gives 13. nameEnd is left untouched when nothing
// matches.
std::optional<int> Class_HardModel::ModelCodeFromVersionReply(const QString &reply, qsizetype *nameEnd)
{
    for (const CatalogueEntry &e : kCatalogue) {
        const QStringView name(e.identification);
        const qsizetype at = reply.indexOf(name);
        if (at >= 0) {
            if (nameEnd)
                *nameEnd = at + name.size();
            return e.code;
        }
    }
    return std::nullopt;
}

// A non-empty otherModelName_ takes precedence; otherwise only model code 0 has a name of its own.
QString Class_HardModel::HARDSTAT_NAME() const
{
    if (!otherModelName_.isEmpty())
        return otherModelName_;
    return model_ == 0 ? QStringLiteral("VN480-TH") : QStringLiteral("--");
}

int Class_HardModel::ModelType() const
{
    switch (model_) {
    case 0:
        return ModelTypeCode::TempHumi;
    case 1:
        return ModelTypeCode::Current;
    default:
        return ModelTypeCode::TempHumiCurrent;
    }
}

bool Class_HardModel::CanMeasureTH() const
{
    const int t = ModelType();
    return t == ModelTypeCode::TempHumi || t == ModelTypeCode::TempHumiCurrent;
}

bool Class_HardModel::CanMeasureCurrent() const
{
    const int t = ModelType();
    return t == ModelTypeCode::Current || t == ModelTypeCode::TempHumiCurrent;
}

bool Class_HardModel::IntervalSecEnabled() const
{
    // Inspection builds offer the seconds interval for every model; other builds offer it only for
    // the temperature-humidity model.
    if constexpr (InspectionBuild)
        return true;
    return ModelType() == ModelTypeCode::TempHumi;
}

double Class_HardModel::MainValueUpperLimit() const
{
    // Mode 1 is Fahrenheit, the only mode ConvertToFahrenheit acts on. 158 and -4 are 70 and -20
    // degrees Celsius converted, for example 70 × 9/5 + 32 = 158. Any other mode gives 0 for both
    // limits.
    switch (GetTempMode()) {
    case 0:
        return 70.0;
    case 1:
        return 158.0;
    default:
        return 0.0;
    }
}

double Class_HardModel::MainValueLowerLimit() const
{
    switch (GetTempMode()) {
    case 0:
        return -20.0;
    case 1:
        return -4.0;
    default:
        return 0.0;
    }
}

double Class_HardModel::BATTERY_MIN_LIMIT() const
{
    return CanMeasureCurrent() ? 5.5 : 2.5;
}

// Rounds to the nearest whole multiple of step. For example, 1.25 with step 0.5 is 2.5 steps,
// which rounds to 2 and gives 1.0, while 1.75 is 3.5 steps, which rounds to 4 and gives 2.0.
double Class_HardModel::QuantizeToStep(double value, double step)
{
    // Halves go to the even multiple (default rounding mode); the count is a 32-bit integer.
    double n = std::nearbyint(value / step);
    // A NaN count, from a NaN value or from zero divided by a zero step, becomes 0.
    if (std::isnan(n))
        n = 0;
    // Clamped first because converting a double outside the int32 range to an integer is
    // undefined. An infinity from a zero step ends up at a limit.
    n = std::clamp(n, double(std::numeric_limits<std::int32_t>::min()), double(std::numeric_limits<std::int32_t>::max()));
    return static_cast<double>(static_cast<std::int32_t>(n)) * step;
}

int Class_HardModel::RawWord(double word)
{
    // Raw words are 16 bits; anything else cannot come from the logger.
    const double clamped = std::isnan(word) ? 0.0 : std::clamp(word, 0.0, 65535.0);
    // NaN becomes 0 and everything else is clamped to 0-65535 and rounded with halves away from
    // zero, so 2.5 gives 3.
    return static_cast<int>(std::lround(clamped));
}

double Class_HardModel::CurrentFromWord(double word, std::int32_t measure_mode,
                                        const Class_CorrectionValue &correction_value, bool ResolutionRounding)
{
    const int w = RawWord(word);
    // The two low bits carry the range (0-3) and are removed before the value is used, so 49155
    // reads as range 3 with value 49152.
    const int range = w & 3;
    const double cleared = w - range;
    const auto microAmpere = [cleared](double gain) {
        // The word is offset binary around 32768, scaled to the reference voltage; the voltage
        // across the shunt gives amperes, and 10^6 turns them into microamperes. For 49152 at gain
        // 1: (49152 − 32768) / 32768 = 0.5, 1.17 × 0.5 = 0.585 V, and 0.585 / 10170 ohm ≈ 57.52
        // µA.
        const double volts = kReferenceVolts * (cleared - kWordOffset) / kWordOffset / gain;
        return volts / kShuntOhms * 1000.0 * 1000.0;
    };

    switch (measure_mode) {
    case 0: {
        // Automatic range: the range bits give the gain and the correction pair.
        static constexpr double gains[] = {1.0, 8.0, 64.0, 1024.0};
        const Class_CV_One *pairs[] = {&correction_value.CV_ACM1(), &correction_value.CV_ACM2(),
                                       &correction_value.CV_ACM3(), &correction_value.CV_ACM4()};
        const double c = pairs[range]->GetConvValue(microAmpere(gains[range]));
        if (!ResolutionRounding)
            return c;
        const double a = std::fabs(c);
        // The step grows with the size of the corrected value: 57.52 µA is at least 10 and is kept
        // to 0.01, 0.5 µA to 0.0002, and values under 0.01 to 0.00001.
        double step = 0.00001;
        if (a >= 10)
            step = 0.01;
        else if (a >= 1)
            step = 0.002;
        else if (a >= 0.1)
            step = 0.0002;
        else if (a >= 0.01)
            step = 0.0001;
        return QuantizeToStep(c, step);
    }
    // The fixed ranges ignore the range bits' gain and the corrections: mode 1 uses gain 8 and a
    // 0.0005 step, mode 2 uses gain 1 and a 0.004 step. Any other mode gives 0.
    case 1:
        return QuantizeToStep(microAmpere(8.0), 0.0005);
    case 2:
        return QuantizeToStep(microAmpere(1.0), 0.004);
    default:
        return 0.0;
    }
}

// Acts only in temperature mode 1. Series are numbered from 1, so a firstSeries below 1 starts at
// the first series. Each matching series is relabelled and then converted value by value in place.
// Any series that is not a Celsius temperature or a Celsius dew point is skipped, so a series
// already in Fahrenheit is never converted twice.
void Class_HardModel::ConvertToFahrenheit(Class_AllData &all_data, int firstSeries)
{
    if (GetTempMode() != 1)
        return;
    for (int s = std::max(firstSeries, 1); s <= all_data.DataValueCount(); ++s) {
        const std::shared_ptr<Class_OneData> series = all_data.DataValue(s);
        const int kind = series->SUB_DATA_KIND().value_();
        if (kind == DataKindCode::TempC)
            series->SUB_DATA_KIND().value_(DataKindCode::TempF);
        else if (kind == DataKindCode::DewPointC)
            series->SUB_DATA_KIND().value_(DataKindCode::DewPointF);
        else
            continue;
        for (int i = 1; i <= series->EndIndex(); ++i)
            series->ChangeBaseValue(i, CelsiusToFahrenheit(series->BaseValue(i)));
    }
}

std::shared_ptr<Class_OneData> Class_HardModel::GetACMData(const Class_SensorData &SensorData_ACM,
                                                           std::int32_t measure_mode,
                                                           const Class_CorrectionValue &correction_value,
                                                           bool ResolutionRounding) const
{
    // Each digit matches the finest quantizing step of its mode in CurrentFromWord: the steps
    // 0.00001, 0.0005 and 0.004 need 5, 4 and 3 decimals. Other modes get -2.
    int digit = -2;
    switch (measure_mode) {
    case 0:
        digit = -5;
        break;
    case 1:
        digit = -4;
        break;
    case 2:
        digit = -3;
        break;
    default:
        break;
    }
    return CurrentSeries(SensorData_ACM, measure_mode, correction_value, ResolutionRounding, digit);
}

std::shared_ptr<Class_OneData> Class_HardModel::CurrentSeries(const Class_SensorData &SensorData_ACM,
                                                              std::int32_t measure_mode,
                                                              const Class_CorrectionValue &correction_value,
                                                              bool ResolutionRounding, int digit)
{
    auto series = std::make_shared<Class_OneData>(DataKindCode::CurrentMicroAmpere);
    // The digits first: the extremes are chosen on the values as the series reads them.
    series->MinimumDigit(digit);
    const Class_OneData &words = *SensorData_ACM.Data1;
    for (int i = 1; i <= words.EndIndex(); ++i)
        series->AddOneData(CurrentFromWord(words.StoredValue(i), measure_mode, correction_value, ResolutionRounding));
    return series;
}

std::shared_ptr<Class_OneData> Class_HardModel::GetACMRange(const Class_SensorData &SensorData_ACM) const
{
    auto series = std::make_shared<Class_OneData>(DataKindCode::CurrentRange);
    const Class_OneData &words = *SensorData_ACM.Data1;
    for (int i = 1; i <= words.EndIndex(); ++i) {
        // Range bits 0-3 are stored as 1-4.
        series->AddOneData((RawWord(words.StoredValue(i)) & 3) + 1);
    }
    return series;
}

std::shared_ptr<Class_OneData> Class_HardModel::GetAllGetDewPointC(const Class_AllData &all_data) const
{
    std::shared_ptr<Class_OneData> temperature;
    std::shared_ptr<Class_OneData> humidity;
    // If the set has several Celsius temperature or humidity series, the last of each wins. A set
    // already converted to Fahrenheit has no Celsius temperature series, so the result is null.
    for (int s = 1; s <= all_data.DataValueCount(); ++s) {
        const std::shared_ptr<Class_OneData> series = all_data.DataValue(s);
        const int kind = series->SUB_DATA_KIND().value_();
        if (kind == DataKindCode::TempC)
            temperature = series;
        else if (kind == DataKindCode::Humidity)
            humidity = series;
    }
    if (!temperature || !humidity)
        return nullptr;
    auto dew = std::make_shared<Class_OneData>(DataKindCode::DewPointC);
    // A humidity series shorter than the temperature series has no partner for the rest.
    const int n = std::min(temperature->EndIndex(), humidity->EndIndex());
    for (int i = 1; i <= n; ++i)
        dew->AddOneData(DewPoint(temperature->BaseValue(i), humidity->BaseValue(i)));
    return dew;
}

std::shared_ptr<Class_AllData> Class_HardModel::GetAllData(const Class_SensorData &SensorData_TH,
                                                           const Class_SensorData &SensorData_ACM,
                                                           std::int32_t measure_mode,
                                                           const Class_CorrectionValue &correction_value) const
{
    auto all = std::make_shared<Class_AllData>();
    // When the model measures current, the current series comes first, so the temperature,
    // humidity and dew point series follow it in that order.
    if (CanMeasureCurrent())
        all->DataValueAdd(GetACMData(SensorData_ACM, measure_mode, correction_value, true));

    const Class_OneData &rawTemp = *SensorData_TH.Data1;
    const Class_OneData &rawHumi = *SensorData_TH.Data2;
    // Both buffers come from the same records; never read past the shorter one.
    const int records = std::min(rawTemp.EndIndex(), rawHumi.EndIndex());

    if (CanMeasureTH()) {
        auto temperature = std::make_shared<Class_OneData>(DataKindCode::TempC);
        auto humidity = std::make_shared<Class_OneData>(DataKindCode::Humidity);
        temperature->MinimumDigit(-2);
        humidity->MinimumDigit(-2);
        // With no temperature records the whole result is null, which drops any current series
        // already added.
        if (rawTemp.EndIndex() == 0)
            return nullptr;
        const Class_CV_One &cvTemp = correction_value.CV_TEMP();
        const Class_CV_One &cvHumi = correction_value.CV_HUMI();
        // The dew point is made in the same pass from the values as the series will read
        // them back (rounded to their MinimumDigit), exactly as GetAllGetDewPointC does.
        auto dew = std::make_shared<Class_OneData>(DataKindCode::DewPointC);
        const int digitT = temperature->MinimumDigit();
        const int digitH = humidity->MinimumDigit();
        for (int i = 1; i <= records; ++i) {
            const SensirionReading r = SensirionHumidity(rawTemp.StoredValue(i), rawHumi.StoredValue(i));
            // Temperature is kept to 0.01 steps and humidity to 0.03 steps: a humidity of 45.5 is
            // 1516.67 steps, which rounds to 1517 and gives 45.51.
            const double t = QuantizeToStep(cvTemp.GetConvValue(r.Temperature), 0.01);
            const double h = QuantizeToStep(cvHumi.GetConvValue(r.Humidity), 0.03);
            temperature->AddOneData(t);
            humidity->AddOneData(h);
            dew->AddOneData(DewPoint(Class_OneData::RoundToDigit(t, digitT), Class_OneData::RoundToDigit(h, digitH)));
        }
        all->DataValueAdd(temperature);
        all->DataValueAdd(humidity);
        all->DataValueAdd(dew);
        // Called after all three series are added, so in Fahrenheit mode both the temperature and
        // the dew point are converted, while the humidity stays as it is.
        ConvertToFahrenheit(*all);
    }

    if constexpr (InspectionBuild) {
        // Raw values for inspection: converted without the logger's corrections.
        const Class_CorrectionValue plain;
        if (CanMeasureCurrent()) {
            all->DataValueAdd(GetACMRange(SensorData_ACM));
            std::shared_ptr<Class_OneData> current =
                CurrentSeries(SensorData_ACM, measure_mode, plain, false, MINIMUM_DIGIT_LIMIT);
            current->SUB_DATA_KIND().value_(DataKindCode::CurrentRaw);
            all->DataValueAdd(current);
        }
        if (CanMeasureTH() && rawTemp.EndIndex() > 0) {
            // The index the raw temperature series is about to get, so that the Fahrenheit pass
            // below touches only the series added here.
            const int first = all->DataValueCount() + 1;
            auto temperature = std::make_shared<Class_OneData>(DataKindCode::TempC);
            auto humidity = std::make_shared<Class_OneData>(DataKindCode::Humidity);
            temperature->MinimumDigit(MINIMUM_DIGIT_LIMIT);
            humidity->MinimumDigit(MINIMUM_DIGIT_LIMIT);
            for (int i = 1; i <= records; ++i) {
                const SensirionReading r = SensirionHumidity(rawTemp.StoredValue(i), rawHumi.StoredValue(i));
                temperature->AddOneData(r.Temperature);
                humidity->AddOneData(r.Humidity);
            }
            all->DataValueAdd(temperature);
            all->DataValueAdd(humidity);
            ConvertToFahrenheit(*all, first);
            // Relabelled only after the conversion, because ConvertToFahrenheit picks series by
            // their Celsius kind; relabelling first would leave them in Celsius.
            temperature->SUB_DATA_KIND().value_(DataKindCode::TempRaw);
            humidity->SUB_DATA_KIND().value_(DataKindCode::HumidityRaw);
        }
    }
    return all;
}
