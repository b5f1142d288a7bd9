#pragma once
// The logger model: what it can measure, its limits, and the conversion of its raw words.

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class Class_AllData;
class Class_OneData;
class Class_SensorData;
class Class_CorrectionValue;

namespace ModelTypeCode {
enum : int { Current = 0, TempHumi = 1, TempHumiCurrent = 2 };
}

// A value type; copies are independent.
class Class_HardModel
{
public:
    Class_HardModel GetDeepCopy() const { return *this; }

    int Model() const { return model_; }
    void Model(int code) { model_ = code; }
    QString OtherModelName() const { return otherModelName_; }
    void OtherModelName(const QString &name) { otherModelName_ = name; }

    // The model code whose identification text occurs in a version reply, first catalogue
    // entry first; none when the reply names no catalogue model. `nameEnd`, when given,
    // receives the position just after the text that matched (the version digits follow it).
    static std::optional<int> ModelCodeFromVersionReply(const QString &reply, qsizetype *nameEnd = nullptr);

    // OtherModelName when set, else the built-in name of the code.
    QString HARDSTAT_NAME() const;
    int ModelType() const;
    int REC_MAX_POINT() const { return 60000; }
    bool CanMeasureTH() const;
    bool CanMeasureCurrent() const;
    bool IntervalSecEnabled() const;
    int HARDSTAT_INTERVAL_MINIMAM_SEC() const { return 2; }
    bool AppSettingEnabled() const { return true; }
    int AlarmUpperDataNumber() const { return -1; }
    int AlarmLowerDataNumber() const { return -1; }
    bool AlarmLowerEnabled() const { return false; }
    // Range of the alarm-bound setting in the current temperature unit.
    double MainValueUpperLimit() const;
    double MainValueLowerLimit() const;
    bool RecStartDateTimeMinusOneSecond() const { return false; }
    double BATTERY_MIN_LIMIT() const;

    // Converts raw readings into a new data set: current (kind 19) if the model measures
    // current, then temperature, humidity and dew point if it measures them. Null when the
    // model measures temperature and humidity but the temperature buffer is empty.
    std::shared_ptr<Class_AllData> GetAllData(const Class_SensorData &SensorData_TH,
                                              const Class_SensorData &SensorData_ACM,
                                              std::int32_t measure_mode,
                                              const Class_CorrectionValue &correction_value) const;
    // Dew point in degC (kind 14) from the set's last temperature (11) and humidity (13)
    // series; null when either is missing.
    std::shared_ptr<Class_OneData> GetAllGetDewPointC(const Class_AllData &all_data) const;
    // Current series (kind 19) of the raw current words in Data1.
    std::shared_ptr<Class_OneData> GetACMData(const Class_SensorData &SensorData_ACM,
                                              std::int32_t measure_mode,
                                              const Class_CorrectionValue &correction_value,
                                              bool ResolutionRounding) const;
    // Range numbers 1..4 (kind 20) of the raw current words.
    std::shared_ptr<Class_OneData> GetACMRange(const Class_SensorData &SensorData_ACM) const;

private:
    static double QuantizeToStep(double value, double step);
    // A raw word as the logger can send it: 0..65535 (NaN as 0).
    static int RawWord(double word);
    // Current series (kind 19) with rounding exponent `digit`, set before the values go in.
    static std::shared_ptr<Class_OneData> CurrentSeries(const Class_SensorData &SensorData_ACM,
                                                        std::int32_t measure_mode,
                                                        const Class_CorrectionValue &correction_value,
                                                        bool ResolutionRounding, int digit);
    static double CurrentFromWord(double word, std::int32_t measure_mode,
                                  const Class_CorrectionValue &correction_value, bool ResolutionRounding);
    static void ConvertToFahrenheit(Class_AllData &all_data, int firstSeries = 1);

    int model_ = 2;
    QString otherModelName_;
};
