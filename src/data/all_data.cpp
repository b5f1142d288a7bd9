/*
 * Holds a logger data set as parallel series indexed by record: the record-date and run-marker
 * series made by the constructor, and a 1-based list of value series. The set's size is taken from
 * the date series. DataAdd appends another set column by column and raises DataAdded. The caption
 * and form name follow the form type, whose setter also resets FileSaveFlag. Reference builds an
 * alarm remark from whichever series flag a record.
 */
#include "data/all_data.h"

#include "app/daydate.h"
#include "app/lang.h"

#include <algorithm>
#include <optional>

namespace {

// Lets the caption read HARDSTAT_OTHERS whether it is a plain or an optional string; an empty
// optional gives an empty text.
[[maybe_unused]] QString TextOf(const QString &text)
{
    return text;
}

[[maybe_unused]] QString TextOf(const std::optional<QString> &text)
{
    return text.value_or(QString());
}

// The last part of a path, whichever separator the path was written with.
QString FileNameOnly(const QString &path)
{
    // lastIndexOf gives -1 when a separator is absent, so a bare name is kept whole (cut + 1 = 0);
    // for "C:\logs/a.csv" the later '/' wins and "a.csv" is returned.
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

} // namespace

Class_AllData::Class_AllData()
    : RecDate(std::make_shared<Class_OneData>(DataKindCode::RecordDate))
    , DataType(std::make_shared<Class_OneData>(DataKindCode::RecordType))
{
}

std::shared_ptr<Class_OneData> Class_AllData::DataValue(int index) const
{
    // Index 0 and anything past the list give null rather than failing, so callers must check the
    // result.
    if (index < 1 || index > DataValueCount())
        return nullptr;
    return values_[static_cast<std::size_t>(index - 1)];
}

void Class_AllData::DataValueAdd(std::shared_ptr<Class_OneData> series)
{
    values_.push_back(std::move(series));
}

void Class_AllData::DataAdd(const Class_AllData &added)
{
    // Both sets hold the same series in the same order; extra series of the added set are
    // ignored. A set lacking one of ours is refused whole, so the columns never get out of step.
    const int count = DataValueCount();
    // All checks run before anything is appended, so a single missing series leaves this set
    // unchanged and raises no signal.
    for (int i = 1; i <= count; ++i)
        if (!added.DataValue(i))
            return;
    // Dates and markers are appended along with the values, so every series keeps the same record
    // count.
    RecDate->AddAllData(*added.RecDate);
    DataType->AddAllData(*added.DataType);
    for (int i = 1; i <= count; ++i)
        DataValue(i)->AddAllData(*added.DataValue(i));
    emit DataAdded(&added);
}

QString Class_AllData::INFOMATION_REC_HEAD_DATE() const
{
    // Empty text for an empty set; otherwise the date at the series' MinIndex, in the language's
    // LANG_0025 pattern.
    if (RecDate->size() == 0)
        return {};
    return FormatDate(RecDate->StoredValue(RecDate->MinIndex()), Lang().LANG_0025());
}

QString Class_AllData::INFOMATION_REC_END_DATE() const
{
    if (RecDate->size() == 0)
        return {};
    return FormatDate(RecDate->StoredValue(RecDate->MaxIndex()), Lang().LANG_0025());
}

QString Class_AllData::INFOMATION_REC_POINT() const
{
    return QString::number(size()) + Lang().Lang_POINT();
}

QString Class_AllData::GetDataFormCaption() const
{
    const auto &l = Lang();
    switch (formType_) {
    case DataFormTypeCode::Download:
    case DataFormTypeCode::RealTime:
        return GetDataFormName() + QStringLiteral(" - ") + l.INFOMATION_RECOGNITION_NAME() + u':'
            + HardStatus.INFOMATION_RECOGNITION_NAME() + u' ' + l.INFOMATION_REC_HEAD_DATE() + u':'
            + INFOMATION_REC_HEAD_DATE();
    case DataFormTypeCode::File:
        return GetDataFormName() + QStringLiteral(" - ") + u'"' + FileNameOnly(TextOf(HardStatus.HARDSTAT_OTHERS))
            + u'"';
    default:
        return GetDataFormName();
    }
}

QString Class_AllData::GetDataFormName() const
{
    switch (formType_) {
    case DataFormTypeCode::Download: return Lang().Lang_TYPE_LOG();
    case DataFormTypeCode::RealTime: return Lang().Lang_TYPE_REALTIME();
    case DataFormTypeCode::File: return Lang().Lang_TYPE_FILE();
    default: return {};
    }
}

bool Class_AllData::RealTimeEnabled() const
{
    return formType_ == DataFormTypeCode::RealTime;
}

bool Class_AllData::InitDispChangeEnable() const
{
    return formType_ == DataFormTypeCode::Download || formType_ == DataFormTypeCode::File;
}

bool Class_AllData::InitFileSave() const
{
    // Data opened from a file can be saved under another name.
    return formType_ == DataFormTypeCode::Download || formType_ == DataFormTypeCode::File;
}

void Class_AllData::DataFormType(int type)
{
    formType_ = type;
    // Download and real-time data start unsaved, and file data is already on disk; any other code
    // changes the form type but leaves FileSaveFlag as it was.
    switch (type) {
    case DataFormTypeCode::Download:
    case DataFormTypeCode::RealTime: FileSaveFlag = false; break;
    case DataFormTypeCode::File: FileSaveFlag = true; break;
    default: break;
    }
}

QString Class_AllData::Reference(int record) const
{
    QString titles;
    // Series are visited in list order, so titles appear in that order, each followed by one
    // blank; null series are skipped.
    for (const auto &series : values_)
        if (series && series->Alarm(record))
            titles += series->SUB_DATA_KIND().title_() + u' ';
    if (titles.isEmpty())
        return {};
    return QStringLiteral(u"ｱﾗｰﾑ  ") + titles;
}
