#pragma once
// The logger's status record: model, version, state, batteries, clock, recording
// settings, memory position, name, alarm bounds and correction values.
//
// A value type: copying copies everything (model and correction set included), so a
// record handed on never shares state with its source. Every field the logger may not
// have reported is optional ("empty").

#include "conversion/hard_model.h"
#include "device/correction_value.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class Class_AllData;
class Class_OneData;
class Class_SensorData;

class Class_HardStatus
{
public:
    // Measuring range of the current input: 0 automatic, 1 "0～10μA", 2 "0～100μA".
    int MeasureMode = 1;
    Class_CorrectionValue HARDSTAT_CORRECTION_VALUE;
    Class_HardModel HARDSTAT_MODEL;
    std::optional<int> HARDSTAT_STATE_OF_OPERATION;   // StatusCode REC_STOP, RECODING, TEMP_STOP
    std::optional<int> HARDSTAT_STATE_OF_RESERVATION; // NO_RESERVING, RESERVING
    std::optional<int> HARDSTAT_STATE_OF_BATTERY;     // NORMALITY, VOLTAGE_DECREASE
    std::optional<int> HARDSTAT_STATE_OF_RECODE;      // ABNORMALITY_NONE, ENDS_DUE_TO_THE_VOLTAGE_DECREASE
    std::optional<double> HARDSTAT_VOLTAGE_OF_EXTERNAL_BATTERY; // volts
    std::optional<double> HARDSTAT_VOLTAGE_OF_INTERNAL_BATTERY; // volts
    std::optional<int> INFOMATION_COUNT_OF_INTERNAL_BATTERY;
    std::optional<double> HARDSTAT_REC_START_DATE; // day number
    std::optional<int> HARDSTAT_REC_INTERVAL_VAL;
    std::optional<int> HARDSTAT_REC_INTERVAL_UNIT; // SECOND, MINUTE
    // Last written point of the current lap, 1-based; 0 = nothing recorded.
    std::optional<int> HARDSTAT_REC_MEMORY_POINTER;
    // Only day of month, hour and minute are meaningful.
    std::optional<double> HARDSTAT_RESERVE_REC_START_DATE;
    std::optional<int> HARDSTAT_RESERVE_REC_INTERVAL_VAL;
    std::optional<int> HARDSTAT_RESERVE_REC_INTERVAL_UNIT;
    std::optional<int> HARDSTAT_REC_MODE_RECORDED; // ONE_TIME, LOOP
    std::optional<int> HARDSTAT_LOOP_COUNT;        // completed laps of the ring, 0..255 as reported
    std::optional<QString> HARDSTAT_RECOGNITION_NAME;
    std::optional<int> HARDSTAT_DOWNLOAD_FLAG; // UNDOWNLOAD, DOWNLOADED
    std::optional<int> HARDSTAT_ALARM_UPPER_BOUND_STATUS = 3; // ON, OFF
    std::optional<int> HARDSTAT_ALARM_LOWER_BOUND_STATUS = 3;
    std::optional<double> HARDSTAT_ALARM_UPPER_BOUND_VAL_C = 35.0;
    std::optional<double> HARDSTAT_ALARM_LOWER_BOUND_VAL_C = 15.0;
    std::optional<double> HARDSTAT_CLOCK; // day number
    // Free text kept from a data file's header; never filled from the logger.
    std::optional<QString> HARDSTAT_OTHERS;
    std::optional<int> HARDSTAT_REC_MODE_NOW_SETTING; // ONE_TIME, LOOP
    std::optional<int> HARDSTAT_INTERVAL_OF_REC_DATA_VAL;
    std::optional<int> HARDSTAT_INTERVAL_OF_REC_DATA_UNIT;
    std::optional<double> HARDSTAT_VERSION_VAL;

    // Alarm bounds in degF: the Celsius fields converted (not stored separately).
    std::optional<double> HARDSTAT_ALARM_UPPER_BOUND_VAL_F() const;
    void HARDSTAT_ALARM_UPPER_BOUND_VAL_F(double fahrenheit);
    std::optional<double> HARDSTAT_ALARM_LOWER_BOUND_VAL_F() const;
    void HARDSTAT_ALARM_LOWER_BOUND_VAL_F(double fahrenheit);

    // Derived values. Empty counts and pointers count as 0.
    int HARDSTAT_REC_POINT() const;
    int RecHeadPointer() const;
    // The recording interval as a fraction of a day.
    double IntervalSerial() const;
    // Date-time of memory point `pointer`, across the ring's laps. An empty start date counts as 0.
    double GetRecDateTime(int pointer) const;
    int HARDSTAT_PERCENT_OF_INTERNAL_BATTERY() const;
    bool InternalBatteryChangeSign() const;
    bool PassVoltageOfExternalBattery() const;
    // "v0.00" when the version is empty, else "v" + the value formatted "0.00".
    QString HARDSTAT_VERSION() const;
    // Spaces trimmed, every "v" removed; a numeric rest is stored, anything else stores 0.
    void HARDSTAT_VERSION(const QString &text);

    // Display texts.
    QString INFOMATION_RECOGNITION_NAME() const { return HARDSTAT_RECOGNITION_NAME.value_or(QString()); }
    QString INFOMATION_VERSION() const { return HARDSTAT_VERSION(); }
    QString INFOMATION_STATE_OF_OPERATION() const;
    QString INFOMATION_REC_MODE_NOW_SETTING() const;
    QString INFOMATION_REC_INTERVAL() const;
    QString INFOMATION_RESERVATION_INTERVAL() const;
    QString INFOMATION_INTERVAL_OF_REC_DATA() const;
    QString INFOMATION_REC_POINT() const;
    QString INFOMATION_REC_MAX_POINT() const;
    QString INFOMATION_LOOP() const;
    QString INFOMATION_REC_START_DATE() const;
    QString INFOMATION_RESERVATION_START_DATE() const;
    QString INFOMATION_REC_DATA_HEAD_DATE() const;
    QString INFOMATION_REC_DATA_END_DATE() const;
    QString INFOMATION_VOLTAGE_OF_EXTERNAL_BATTERY() const;
    QString INFOMATION_VOLTAGE_OF_INTERNAL_BATTERY() const;
    QString INFOMATION_PERCENT_OF_INTERNAL_BATTERY() const;
    QString INFOMATION_TITLE_VOLTAGE_OF_EXTERNAL_BATTERY() const;
    QString INFOMATION_ALARM_UPPER_BOUND() const;
    QString INFOMATION_ALARM_LOWER_BOUND() const;

    Class_HardStatus GetDeepCopy() const { return *this; }

    // The model's converted data set of a download, with the record dates (kind 1) and
    // run markers (kind 2) of this record's memory position. Null when the model gives none.
    std::shared_ptr<Class_AllData> GetAllData(const Class_SensorData &SensorData_TH,
                                              const Class_SensorData &SensorData_ACM,
                                              std::int32_t measure_mode,
                                              const Class_CorrectionValue &correction_value) const;
    // Record dates from the oldest point to the newest, across the ring's wrap; empty when
    // nothing is recorded or the start date is empty.
    std::shared_ptr<Class_OneData> GetRecDateSeries() const;
    // Run markers: 1 on the first record, 0 on the others; empty under the same conditions.
    std::shared_ptr<Class_OneData> GetDataTypeSeries() const;
    // Upper then lower alarm check on the set's series named by the model.
    void AlarmCheck(Class_AllData &all_data) const;
};
