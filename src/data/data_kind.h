#pragma once
// What the values of one series are, by a small integer code.

#include "data/scaling_value.h"

#include <QString>

#include <memory>

namespace DataKindCode {
enum : int {
    RecordNumber = 0,
    RecordDate = 1,
    RecordType = 2,
    Remarks = 3,
    TempC = 11,
    TempF = 12,
    Humidity = 13,
    DewPointC = 14,
    DewPointF = 15,
    Voltage = 16,
    CurrentMilliAmpere = 17,
    VoltageWide = 18,
    CurrentMicroAmpere = 19,
    CurrentRange = 20,
    CurrentRaw = 21,
    TempRaw = 22,
    HumidityRaw = 23,
    UserDefined = 100,
};
}

// Properties are methods: read with no argument, write with one (value_(), value_(13)).
class Class_DataKind
{
public:
    Class_DataKind() = default;
    explicit Class_DataKind(int code) { value_(code); }

    // User scaling; present only for kinds 16, 17, 18 and 100.
    std::shared_ptr<ClassScalingValue> ScalingValue;
    // Set by the CSV reader for a file of converted data: title_ assignment then always gives kind 100.
    bool Converted = false;

    bool InitDispFlag() const;
    bool ScalingChangeEnabled() const;
    int value_() const { return code_; }
    void value_(int code);
    // Saves ScalingValue under the kind's settings section (kinds 16, 17, 18 only).
    void ScalingValueSave_() const;
    double ValueMin() const;
    double ValueMax() const;
    QString name_() const;
    QString Unit_() const;
    QString title_() const;
    // Sets the kind from a column header.
    void title_(const QString &text);
    // The title as a user reads it (DisplayText); title_ stays the column header of the files.
    QString DisplayTitle() const { return DisplayText(title_()); }
    // False for record numbers, dates, markers, remarks and code 24; inline because every
    // read of a series value asks it.
    bool IsMeasuredValue() const
    {
        return !(code_ >= DataKindCode::RecordNumber && code_ <= DataKindCode::Remarks) && code_ != 24;
    }

    static QString KindName(int code);
    static QString KindUnit(int code);
    static QString KindTitle(int code);
    static QString MakeTitle(const QString &name, const QString &unit);
    static QString NameFromTitle(const QString &text);
    static QString UnitFromTitle(const QString &text);
    // A title or unit for the screen and paper: the files' Fahrenheit unit "ﾟF" (a half-width
    // semi-voiced mark, which fonts draw apart from the F) becomes "°F".
    static QString DisplayText(QString text);
    static double KindValueMin(int code);
    static double KindValueMax(int code);
    // The settings section of a kind's saved scaling ("Japanese VoltageVolt_015"), empty for others.
    static QString ScalingSection(int code);
    // The kind's built-in scaling (both sides from the kind's range, name and unit, switched off).
    static ClassScalingValue DefaultScaling(int code);

private:
    int code_ = 0;
};
