/*
 * Tests of Class_AllData: its empty state, the names, flags and captions each data form type
 * gives, the earliest and latest record dates, the per-record alarm text, and how DataAdd merges
 * one set into another. Fill builds the sets: it adds a temperature and a humidity series once,
 * then appends each record to RecDate, DataType and both series together, so that every column
 * keeps the same length. DataAdd relies on that: it accepts a set only when each of its columns
 * can be appended, and it emits DataAdded once for each accepted merge.
 */
#include "data/all_data.h"

#include "app/daydate.h"
#include "support/temp_settings.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

// A set of temperature and humidity records at the given dates.
void Fill(Class_AllData &set, const std::vector<double> &dates)
{
    // Series are created only while the set has none, so a second Fill on the same set appends
    // records to the existing two series instead of adding more columns.
    if (set.DataValueCount() == 0) {
        set.DataValueAdd(std::make_shared<Class_OneData>(DataKindCode::TempC));
        set.DataValueAdd(std::make_shared<Class_OneData>(DataKindCode::Humidity));
    }
    for (std::size_t i = 0; i < dates.size(); ++i) {
        set.RecDate->AddOneData(dates[i]);
        // The first record gets type 1 and later ones 0; the merge test checks that this 1
        // survives as record 3 of the merged set.
        set.DataType->AddOneData(i == 0 ? 1 : 0);
        // DataValue is 1-based: index 1 is the first series added, and the EmptySet test shows
        // index 0 gives null. The offsets 20+i and 50+i make every record's values distinct.
        set.DataValue(1)->AddOneData(20.0 + static_cast<double>(i));
        set.DataValue(2)->AddOneData(50.0 + static_cast<double>(i));
    }
}

TEST(DataSetTest, EmptySet)
{
    Class_AllData set;
    EXPECT_EQ(set.size(), 0);
    EXPECT_EQ(set.DataValueCount(), 0);
    EXPECT_EQ(set.DataValue(1), nullptr);
    EXPECT_EQ(set.DataValue(0), nullptr);
    EXPECT_EQ(set.INFOMATION_REC_POINT(), "0点");
    EXPECT_EQ(set.INFOMATION_REC_HEAD_DATE(), "");
    // RecDate and DataType exist even in an empty set, each with its own kind.
    EXPECT_EQ(set.RecDate->SUB_DATA_KIND().value_(), DataKindCode::RecordDate);
    EXPECT_EQ(set.DataType->SUB_DATA_KIND().value_(), DataKindCode::RecordType);
    EXPECT_EQ(set.Reference(1), "");
}

TEST(DataSetTest, OriginsGiveNamesFlagsAndCaptions)
{
    struct Row {
        int type;
        QString name;
        bool realTime, dispChange, fileSave, saveFlag;
    };
    const Row rows[] = {
        {0, "ダウンロードデータ", false, true, true, false},
        {1, "リアルタイムデータ", true, false, false, false},
        {2, "ファイルデータ", false, true, true, true},
    };
    for (const auto &r : rows) {
        // Each type is tried with FileSaveFlag preset both ways; the saveFlag column shows that
        // DataFormType overwrites the flag for types 0 to 2, leaving it true only for file data.
        for (bool before : {false, true}) {
            Class_AllData set;
            set.FileSaveFlag = before;
            set.DataFormType(r.type);
            EXPECT_EQ(set.DataFormType(), r.type);
            EXPECT_EQ(set.GetDataFormName(), r.name);
            EXPECT_EQ(set.RealTimeEnabled(), r.realTime) << r.type;
            EXPECT_EQ(set.InitDispChangeEnable(), r.dispChange) << r.type;
            EXPECT_EQ(set.InitFileSave(), r.fileSave) << r.type;
            EXPECT_EQ(set.FileSaveFlag, r.saveFlag) << r.type;
        }
    }
    // An unknown type 7 leaves FileSaveFlag as it was, gives an empty name and turns all three
    // enables off.
    Class_AllData other;
    other.FileSaveFlag = true;
    other.DataFormType(7);
    EXPECT_TRUE(other.FileSaveFlag);
    EXPECT_EQ(other.GetDataFormName(), "");
    EXPECT_FALSE(other.RealTimeEnabled() || other.InitDispChangeEnable() || other.InitFileSave());

    Class_AllData download;
    download.DataFormType(DataFormTypeCode::Download);
    download.HardStatus.HARDSTAT_RECOGNITION_NAME = QStringLiteral("ROOM1");
    // The download caption joins the recognition name with the first record date in yyyy/MM/dd
    // HH:mm:ss form.
    Fill(download, {DateSerial(2024, 5, 1, 10, 0, 0), DateSerial(2024, 5, 1, 10, 0, 10)});
    EXPECT_EQ(download.GetDataFormCaption(), "ダウンロードデータ - 認識名称:ROOM1 先頭記録日時:2024/05/01 10:00:00");

    Class_AllData file;
    file.DataFormType(DataFormTypeCode::File);
    // Unix, Windows and bare paths all reduce to the quoted file name, with the space in the name
    // kept.
    for (const QString path : {"/home/user/データ/log 1.csv", "C:\\Users\\user\\log 1.csv", "log 1.csv"}) {
        file.HardStatus.HARDSTAT_OTHERS = path;
        EXPECT_EQ(file.GetDataFormCaption(), "ファイルデータ - \"log 1.csv\"") << path.toStdString();
    }
}

TEST(DataSetTest, HeadAndEndAreEarliestAndLatestDates)
{
    Class_AllData set;
    // The dates are out of order, so head and end are the minimum and maximum dates (the second
    // and third records), not the first and last records.
    Fill(set, {DateSerial(2024, 5, 1, 12, 0, 0), DateSerial(2023, 12, 31, 23, 59, 59),
               DateSerial(2024, 6, 2, 0, 0, 1), DateSerial(2024, 1, 1)});
    EXPECT_EQ(set.INFOMATION_REC_HEAD_DATE(), "2023/12/31 23:59:59");
    EXPECT_EQ(set.INFOMATION_REC_END_DATE(), "2024/06/02 00:00:01");
    EXPECT_EQ(set.INFOMATION_REC_POINT(), "4点");
}

TEST(DataSetTest, ReferenceListsTheSeriesInAlarm)
{
    TempSettings settings;
    Class_AllData set;
    Fill(set, {1, 2, 3});
    auto current = std::make_shared<Class_OneData>(DataKindCode::CurrentMilliAmpere);
    for (double v : {1.0, 2.0, 3.0})
        current->AddOneData(v);
    set.DataValueAdd(current);

    // The argument behaves as a record number: Reference(2) lists the temperature and humidity
    // series and Reference(3) only the current series, while records 1 and 4 give nothing, even
    // though the values never approach 2 or 3.
    set.DataValue(1)->SetAlarmUpper(2);
    set.DataValue(2)->SetAlarmLower(2);
    set.DataValue(3)->SetAlarmUpper(3);
    EXPECT_EQ(set.Reference(1), "");
    // The text is the alarm word, two spaces, then each flagged series title followed by one
    // space; upper and lower alarms both count.
    EXPECT_EQ(set.Reference(2), "ｱﾗｰﾑ  温度[℃] 湿度[%RH] ");
    EXPECT_EQ(set.Reference(3), "ｱﾗｰﾑ  電流[mA] ");
    EXPECT_EQ(set.Reference(4), "");
}

TEST(DataSetTest, DataAddAppendsRecordsAndAnnouncesThem)
{
    Class_AllData set;
    Fill(set, {10, 11});
    Class_AllData added;
    Fill(added, {12});
    // The merged set keeps its own two series; the third series here and its value are dropped, as
    // DataValueCount shows below.
    added.DataValueAdd(std::make_shared<Class_OneData>(DataKindCode::DewPointC)); // extra series: ignored
    added.DataValue(3)->AddOneData(5);

    QSignalSpy spy(&set, &Class_AllData::DataAdded);
    set.DataAdd(added);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<const Class_AllData *>(), &added);

    EXPECT_EQ(set.size(), 3);
    EXPECT_EQ(set.DataValueCount(), 2);
    // Record 3 is the record from `added`: date 12, type 1 carried over, values 20 and 50 from its
    // first row.
    EXPECT_EQ(set.RecDate->BaseValue(3), 12);
    EXPECT_EQ(set.DataType->BaseValue(3), 1);
    EXPECT_DOUBLE_EQ(set.DataValue(1)->BaseValue(3), 20);
    EXPECT_DOUBLE_EQ(set.DataValue(2)->BaseValue(3), 50);
    // Records 1 and 3 both hold 20, and MinIndex stays 1, so a tie keeps the earlier record.
    EXPECT_EQ(set.DataValue(1)->MinIndex(), 1);

    // A set lacking one of the series is refused whole: the columns stay in step.
    Class_AllData partial;
    // This set has dates and types but no value series, so it is refused: no signal, and no column
    // grows.
    partial.RecDate->AddOneData(13);
    partial.DataType->AddOneData(0);
    set.DataAdd(partial);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(set.size(), 3);
    EXPECT_EQ(set.DataValue(1)->size(), 3);
}

} // namespace
