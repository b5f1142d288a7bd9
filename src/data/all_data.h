#pragma once
// A data set: record dates, run markers, value series and the status record it came with.

#include "data/one_data.h"
#include "device/hard_status.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

namespace DataFormTypeCode {
enum : int { Download = 0, RealTime = 1, File = 2 };
}

class Class_AllData : public QObject
{
    Q_OBJECT
public:
    Class_AllData();

    // Status of the logger the data came from (for file data the file name is in HARDSTAT_OTHERS).
    Class_HardStatus HardStatus;
    std::shared_ptr<Class_OneData> RecDate;  // kind 1
    std::shared_ptr<Class_OneData> DataType; // kind 2: 1 on the first record of a run, else 0
    // True when the data needs no saving.
    bool FileSaveFlag = false;

    // The index-th value series, 1-based; null outside 1..DataValueCount.
    std::shared_ptr<Class_OneData> DataValue(int index) const;
    int DataValueCount() const { return static_cast<int>(values_.size()); }
    void DataValueAdd(std::shared_ptr<Class_OneData> series);
    int size() const { return RecDate->size(); }
    // Appends the other set's records and raises DataAdded.
    void DataAdd(const Class_AllData &added);
    QString INFOMATION_REC_HEAD_DATE() const;
    QString INFOMATION_REC_END_DATE() const;
    QString INFOMATION_REC_POINT() const;
    QString GetDataFormCaption() const;
    QString GetDataFormName() const;
    bool RealTimeEnabled() const;
    bool InitDispChangeEnable() const;
    bool InitFileSave() const;
    int DataFormType() const { return formType_; }
    void DataFormType(int type);
    // Alarm remark of one record: "ｱﾗｰﾑ  " and the titles of the series in alarm, or empty.
    QString Reference(int record) const;

signals:
    // Raised by DataAdd with the set that was appended.
    void DataAdded(const Class_AllData *added);
    // Raised when the set has been saved to `path` (the data window's save).
    void Saved(const QString &path);

private:
    std::vector<std::shared_ptr<Class_OneData>> values_;
    int formType_ = 0;
};
