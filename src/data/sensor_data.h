#pragma once
// Two raw series carrying the logger's raw words (the download buffers).

#include "data/one_data.h"

#include <memory>

class Class_SensorData
{
public:
    std::shared_ptr<Class_OneData> Data1 = std::make_shared<Class_OneData>(0);
    std::shared_ptr<Class_OneData> Data2 = std::make_shared<Class_OneData>(0);
};
