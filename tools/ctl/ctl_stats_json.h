#pragma once
// The statistics of a value series as JSON, as `stats --json` prints them and `watch --mqtt`
// publishes them after a collection.

#include "data/series_statistics.h"

#include <QJsonObject>

class Class_AllData;

QJsonObject StatisticsJson(const Class_AllData &set, int index, const SeriesStatistics &s);
// The whole set with the stored limits of each kind: file, records, interval and every series.
QJsonObject StoredLimitsSummaryJson(const Class_AllData &set, const QString &file);
