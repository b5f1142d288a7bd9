#pragma once
// The logger's status record. (Being completed: fields and members follow.)

#include <QString>

#include <memory>
#include <optional>

class Class_AllData;

class Class_HardStatus
{
public:
    std::optional<QString> HARDSTAT_RECOGNITION_NAME;
    std::optional<QString> HARDSTAT_OTHERS;

    QString INFOMATION_RECOGNITION_NAME() const { return HARDSTAT_RECOGNITION_NAME.value_or(QString()); }
    Class_HardStatus GetDeepCopy() const { return *this; }
};
