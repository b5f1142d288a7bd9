/*
 * Maps a series kind code to its name, unit, title and value range, with user scaling layered on
 * top. Setting the code builds the scaling: the voltage and milliampere kinds start from their
 * built-in range and then load their saved settings section, the user-defined kind gets an empty
 * scaling, and the others get none. Reads prefer the scaling when it is switched on, and always
 * for the user-defined kind. Setting the title from a column header tries the built-in titles
 * first, then falls back to the user-defined kind.
 */
#include "data/data_kind.h"

#include "app/app_common.h"
#include "app/lang.h"

namespace {

// Highest code the title setter tries when matching a header against the built-in titles.
constexpr int LastStandardCode = 24;

// Only blanks count: the pieces of a title keep their own spacing.
QString TrimBlanks(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    // Unlike QString::trimmed, tabs and other white space survive; for "  Volt [V] " only the
    // outer blanks go, giving "Volt [V]".
    while (first < last && text[first] == u' ')
        ++first;
    while (last > first && text[last - 1] == u' ')
        --last;
    return text.mid(first, last - first);
}

// The title cleaned of its closing bracket and split at the opening one.
QStringList TitlePieces(const QString &text)
{
    // "Volt [V]" becomes "Volt [V" and splits into "Volt " and "V"; the blank before the bracket
    // stays with the name.
    QString cleaned = TrimBlanks(text);
    cleaned.remove(u']');
    return cleaned.split(u'[');
}

bool IsScalableDeviceKind(int code)
{
    return code == DataKindCode::Voltage || code == DataKindCode::CurrentMilliAmpere
        || code == DataKindCode::VoltageWide;
}

} // namespace

bool Class_DataKind::InitDispFlag() const
{
    // Dew points are hidden when a window opens.
    return code_ != DataKindCode::DewPointC && code_ != DataKindCode::DewPointF;
}

bool Class_DataKind::ScalingChangeEnabled() const
{
    // Needs both a scaling object and a scalable device kind, so the user-defined kind, which has
    // a scaling, still reports false.
    return ScalingValue != nullptr && IsScalableDeviceKind(code_);
}

void Class_DataKind::value_(int code)
{
    code_ = code;
    // Each call replaces ScalingValue with a new object, so any scaling set on this kind before is
    // dropped here.
    if (IsScalableDeviceKind(code)) {
        // Starts from the built-in range, name and unit, so the sides hold the kind's own range
        // before Open_ reads its section.
        auto scaling = std::make_shared<ClassScalingValue>(DefaultScaling(code));
        scaling->Open_(ScalingSection(code));
        ScalingValue = std::move(scaling);
    } else if (code == DataKindCode::UserDefined) {
        // Left empty here; title_ fills in its name and unit from the header.
        ScalingValue = std::make_shared<ClassScalingValue>();
    } else {
        ScalingValue.reset();
    }
}

void Class_DataKind::ScalingValueSave_() const
{
    if (ScalingValue && IsScalableDeviceKind(code_))
        ScalingValue->Save_(ScalingSection(code_));
}

double Class_DataKind::ValueMin() const
{
    // A scalable kind uses its scaling's range only while the scaling is enabled; the user-defined
    // kind always uses it. Without a scaling the built-in range applies, which is 0 for code 100.
    if (ScalingValue && (ScalingValue->Enabled || code_ == DataKindCode::UserDefined))
        return ScalingValue->ValueMin();
    return KindValueMin(code_);
}

double Class_DataKind::ValueMax() const
{
    if (ScalingValue && (ScalingValue->Enabled || code_ == DataKindCode::UserDefined))
        return ScalingValue->ValueMax();
    return KindValueMax(code_);
}

QString Class_DataKind::name_() const
{
    // Same choice as ValueMin: the built-in name for kinds without a scaling or with the scaling
    // switched off, except the user-defined kind.
    if (!ScalingValue || (!ScalingValue->Enabled && code_ != DataKindCode::UserDefined))
        return KindName(code_);
    return ScalingValue->Scaling.Name;
}

QString Class_DataKind::Unit_() const
{
    if (!ScalingValue || (!ScalingValue->Enabled && code_ != DataKindCode::UserDefined))
        return KindUnit(code_);
    return ScalingValue->Scaling.Unit;
}

QString Class_DataKind::title_() const
{
    return MakeTitle(name_(), Unit_());
}

void Class_DataKind::title_(const QString &text)
{
    // A converted file never matches a built-in title, so even a header equal to one becomes a
    // user-defined series.
    if (!Converted) {
        for (int code = 0; code <= LastStandardCode; ++code) {
            const QString title = KindTitle(code);
            // Codes without a built-in name have an empty title and are skipped, so an empty
            // header cannot select them and falls through to the user-defined kind.
            if (!title.isEmpty() && title == text) {
                value_(code);
                return;
            }
        }
    }
    value_(DataKindCode::UserDefined);
    // value_(100) has just made a fresh scaling, so ScalingValue is never null here.
    ScalingValue->Scaling.Name = NameFromTitle(text);
    ScalingValue->Scaling.Unit = UnitFromTitle(text);
}

QString Class_DataKind::KindName(int code)
{
    const auto &l = Lang();
    switch (code) {
    case DataKindCode::RecordNumber: return l.Lang_REC_NUMBER_NAME();
    case DataKindCode::RecordDate: return l.Lang_REC_DATE_NAME();
    case DataKindCode::Remarks: return l.Lang_REMARKS_NAME();
    case DataKindCode::TempC:
    case DataKindCode::TempF: return l.Lang_TEMP_NAME();
    case DataKindCode::Humidity: return l.Lang_HUMI_NAME();
    case DataKindCode::DewPointC:
    case DataKindCode::DewPointF: return l.Lang_DEW_POINT_NAME();
    case DataKindCode::Voltage:
    case DataKindCode::VoltageWide: return l.Lang_VOLTAGE_VOLT_NAME();
    case DataKindCode::CurrentMilliAmpere: return l.Lang_CURRENT_MILLIAMPERE_NAME();
    case DataKindCode::CurrentMicroAmpere: return l.Lang_ACM_NAME();
    case DataKindCode::CurrentRange: return l.Lang_ACM_RANGE();
    case DataKindCode::CurrentRaw: return QStringLiteral(u"ACM変換前");
    case DataKindCode::TempRaw: return QStringLiteral(u"温度変換前");
    case DataKindCode::HumidityRaw: return QStringLiteral(u"湿度変換前");
    default: return {};
    }
}

QString Class_DataKind::KindUnit(int code)
{
    const auto &l = Lang();
    switch (code) {
    case DataKindCode::TempC:
    case DataKindCode::DewPointC: return l.Lang_TEMP_C_UNIT();
    case DataKindCode::TempF:
    case DataKindCode::DewPointF: return l.Lang_TEMP_F_UNIT();
    case DataKindCode::Humidity: return l.Lang_HUMI_UNIT();
    case DataKindCode::Voltage:
    case DataKindCode::VoltageWide: return l.Lang_VOLTAGE_VOLT_UNIT();
    case DataKindCode::CurrentMilliAmpere: return l.Lang_CURRENT_MILLIAMPERE_UNIT();
    case DataKindCode::CurrentMicroAmpere: return l.Lang_ACM_UNIT();
    default: return {};
    }
}

QString Class_DataKind::KindTitle(int code)
{
    return MakeTitle(KindName(code), KindUnit(code));
}

QString Class_DataKind::MakeTitle(const QString &name, const QString &unit)
{
    if (unit.isEmpty())
        return name;
    return name + u'[' + unit + u']';
}

QString Class_DataKind::NameFromTitle(const QString &text)
{
    // A header without an opening bracket is taken whole as the name, with an empty unit.
    if (!text.contains(u'['))
        return text;
    return TitlePieces(text).value(0);
}

QString Class_DataKind::UnitFromTitle(const QString &text)
{
    if (!text.contains(u'['))
        return {};
    return TitlePieces(text).value(1);
}

QString Class_DataKind::DisplayText(QString text)
{
    return text.replace(QStringLiteral(u"\uFF9FF"), QStringLiteral(u"\u00B0F"));
}

double Class_DataKind::KindValueMin(int code)
{
    switch (code) {
    case DataKindCode::TempC:
    case DataKindCode::DewPointC: return -273.15;
    case DataKindCode::TempF:
    // The Fahrenheit bounds are the Celsius bounds converted, so both units cover the same span,
    // from -273.15 degC to 3000 degC.
    case DataKindCode::DewPointF: return CelsiusToFahrenheit(-273.15);
    case DataKindCode::Humidity: return 0;
    case DataKindCode::Voltage: return -10;
    case DataKindCode::CurrentMilliAmpere: return -100;
    case DataKindCode::VoltageWide: return -30;
    case DataKindCode::CurrentMicroAmpere: return 0;
    default: return 0;
    }
}

double Class_DataKind::KindValueMax(int code)
{
    switch (code) {
    case DataKindCode::TempC:
    case DataKindCode::DewPointC: return 3000;
    case DataKindCode::TempF:
    case DataKindCode::DewPointF: return CelsiusToFahrenheit(3000);
    case DataKindCode::Humidity: return 100;
    case DataKindCode::Voltage: return 10;
    case DataKindCode::CurrentMilliAmpere: return 100;
    case DataKindCode::VoltageWide: return 30;
    case DataKindCode::CurrentMicroAmpere: return 100;
    default: return 0;
    }
}

QString Class_DataKind::ScalingSection(int code)
{
    switch (code) {
    // The language name leads the section, so each language keeps its own saved scaling; both
    // voltage kinds share one section.
    case DataKindCode::CurrentMilliAmpere: return Lang().LanguageName() + QStringLiteral(" CurrentMilliAmpere_015");
    case DataKindCode::Voltage:
    case DataKindCode::VoltageWide: return Lang().LanguageName() + QStringLiteral(" VoltageVolt_015");
    default: return {};
    }
}

ClassScalingValue Class_DataKind::DefaultScaling(int code)
{
    Class_ScalingValueOne side;
    side.Top = KindValueMax(code);
    side.Bottom = KindValueMin(code);
    side.Unit = KindUnit(code);
    side.Name = KindName(code);
    ClassScalingValue scaling;
    scaling.SetData(side, side.GetDeepCopy(), false);
    return scaling;
}
