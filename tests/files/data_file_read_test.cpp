// Reading the data file: round trip, the reader's rules, every failure, odd encodings
// and line ends, the conversion question and the open flows.

#include "file_test_support.h"

#include "app/lang.h"
#include "files/data_file.h"
#include "support/temp_settings.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <sys/stat.h>

namespace {

// The standard header has number, date and three value columns; most cases build on it.
const QString kHeader3 = QStringLiteral("番号,日時,温度[℃],湿度[%RH],露点[℃]");

QString FixturePath(const char *name)
{
    // Fixture files are found under the csv folder of the test data directory defined at build
    // time.
    return QStringLiteral(VN480_TEST_DATA_DIR "/csv/") + QLatin1String(name);
}

// Reads text lines written in code page 932 from a temporary file.
std::shared_ptr<Class_AllData> ReadLines(const QStringList &lines, DataFileError *error = nullptr)
{
    // The read finishes inside the return expression, before the temporary folder is destroyed
    // along with the file.
    QTemporaryDir dir;
    return ReadDataFile(WriteBytes(dir, QStringLiteral("t.csv"), Cp932Lines(lines)), error);
}

} // namespace

TEST(DataFileRead, SavedSetReadsBackWithSeriesValuesDatesAndStatus)
{
    TempSettings settings;
    RecordingUi ui;
    QTemporaryDir dir;
    auto set = MakeDownloadedSet();
    // A -3 digit setting and a value with three decimals check that precision survives saving and
    // reading back.
    set->DataValue(1)->MinimumDigit(-3);
    set->DataValue(1)->ChangeBaseValue(2, 23.125);
    // A record at midnight is written without a time and must still read back exactly.
    set->RecDate->ChangeBaseValue(3, DateSerial(2024, 5, 2)); // midnight
    const QString path = dir.filePath(QStringLiteral("ROOM1_240501_100000.csv"));
    ASSERT_TRUE(SaveDataFile(path, *set));

    ASSERT_TRUE(OpenDataFile(ui, path));
    ASSERT_EQ(ui.windows.size(), 1u);
    EXPECT_TRUE(ui.questions.isEmpty());
    const auto &back = *ui.windows[0];
    EXPECT_EQ(back.DataFormType(), 2);
    // The window opened from a saved file is marked saved. Its caption, and HARDSTAT_OTHERS, carry
    // the file name.
    EXPECT_TRUE(back.FileSaveFlag);
    EXPECT_TRUE(back.GetDataFormCaption().startsWith(QStringLiteral("ファイルデータ")));
    EXPECT_TRUE(back.GetDataFormCaption().contains(QStringLiteral("ROOM1_240501_100000.csv")));
    EXPECT_EQ(back.HardStatus.HARDSTAT_OTHERS, QStringLiteral("ROOM1_240501_100000.csv"));
    EXPECT_EQ(back.HardStatus.HARDSTAT_RECOGNITION_NAME, QStringLiteral("ROOM1"));
    EXPECT_EQ(back.HardStatus.HARDSTAT_REC_INTERVAL_VAL, 10);
    EXPECT_EQ(back.HardStatus.HARDSTAT_REC_INTERVAL_UNIT, 0);
    EXPECT_EQ(back.HardStatus.HARDSTAT_MODEL.HARDSTAT_NAME(), QStringLiteral("VN480-TH"));
    EXPECT_EQ(back.HardStatus.INFOMATION_VERSION(), QStringLiteral("v1.05"));

    ASSERT_EQ(back.size(), 3);
    ASSERT_EQ(back.DataValueCount(), 3);
    for (int r = 1; r <= 3; ++r) {
        EXPECT_EQ(GeneralDateText(back.RecDate->ConvertedValue(r)), GeneralDateText(set->RecDate->ConvertedValue(r)));
        // Only the first record carries data type 1.
        EXPECT_EQ(back.DataType->ConvertedValue(r), r == 1 ? 1 : 0);
    }
    EXPECT_EQ(back.RecDate->ConvertedValue(3), DateSerial(2024, 5, 2));
    for (int k = 1; k <= 3; ++k) {
        const auto &a = *set->DataValue(k);
        const auto &b = *back.DataValue(k);
        EXPECT_EQ(b.SUB_DATA_KIND().value_(), a.SUB_DATA_KIND().value_());
        EXPECT_EQ(b.SUB_DATA_KIND().title_(), a.SUB_DATA_KIND().title_());
        for (int r = 1; r <= 3; ++r)
            EXPECT_EQ(b.ConvertedValue(r), a.ConvertedValue(r)) << k << "," << r;
    }
    EXPECT_EQ(back.DataValue(1)->MinimumDigit(), -3);
    EXPECT_EQ(back.DataValue(1)->ConvertedValue(2), 23.125);
    // Series 2, left at its own digit setting, reads back with -2.
    EXPECT_EQ(back.DataValue(2)->MinimumDigit(), -2);

    // Written again, the set gives the same records.
    const QList<QByteArray> first = WriteDataFileBytes(*set).split('\n');
    const QList<QByteArray> second = WriteDataFileBytes(back).split('\n');
    EXPECT_EQ(second.mid(8), first.mid(8));
    EXPECT_EQ(second[0], Cp932(QStringLiteral("ファイルデータ\r")));
}

TEST(DataFileRead, StoredFixturesOpen)
{
    TempSettings settings;
    // The worked example as stored bytes; a spreadsheet re-save with LF line ends,
    // unpadded month, day and hour, no seconds, and no information lines.
    DataFileError error;
    // The error is passed so that a failed ASSERT prints its code.
    const auto example = ReadDataFile(FixturePath("worked_example.csv"), &error);
    ASSERT_TRUE(example) << int(error);
    EXPECT_EQ(example->size(), 3);
    EXPECT_EQ(example->INFOMATION_REC_HEAD_DATE(), QStringLiteral("2024/05/01 10:00:00"));
    EXPECT_EQ(example->INFOMATION_REC_END_DATE(), QStringLiteral("2024/05/01 10:00:20"));
    EXPECT_EQ(example->HardStatus.INFOMATION_VERSION(), QStringLiteral("v1.05"));
    EXPECT_EQ(example->DataValue(3)->SUB_DATA_KIND().value_(), 14);
    EXPECT_EQ(example->DataValue(2)->ConvertedValue(3), 45.69);

    const auto resaved = ReadDataFile(FixturePath("spreadsheet_lf.csv"), &error);
    ASSERT_TRUE(resaved) << int(error);
    EXPECT_EQ(resaved->size(), 2);
    // The unpadded "9:05" row, without seconds, reads as 9:05:00.
    EXPECT_EQ(resaved->RecDate->ConvertedValue(2), DateSerial(2024, 5, 1, 9, 5, 0));
    // A file with no information lines leaves the recognition name unset.
    EXPECT_FALSE(resaved->HardStatus.HARDSTAT_RECOGNITION_NAME.has_value());
    EXPECT_EQ(resaved->DataValue(1)->ConvertedValue(2), 23.5);
}

TEST(DataFileRead, HeaderIsFoundBelowAnyTextAndTheStatusComesFromAboveIt)
{
    TempSettings settings;
    const auto set = ReadLines({
        QStringLiteral("メモ: 倉庫の記録"),
        QString(),
        QStringLiteral("認識名称,AB12,余分"),
        QStringLiteral("記録間隔,1分"),
        QStringLiteral("機種名,OTHER-9"),
        QStringLiteral("ﾌｧｰﾑｳｪｱﾊﾞｰｼﾞｮﾝ, v2.10 "),
        QStringLiteral("記録点数,999点"),
        kHeader3,
        QStringLiteral("7,2024/05/01 10:00:00,1,2,3"),
    });
    ASSERT_TRUE(set);
    const auto &st = set->HardStatus;
    // Only the second cell of a status line counts, so the extra "余分" cell is ignored.
    EXPECT_EQ(st.HARDSTAT_RECOGNITION_NAME, QStringLiteral("AB12"));
    EXPECT_EQ(st.HARDSTAT_REC_INTERVAL_UNIT, 1);
    EXPECT_EQ(st.HARDSTAT_REC_INTERVAL_VAL, 1);
    EXPECT_EQ(st.HARDSTAT_MODEL.HARDSTAT_NAME(), QStringLiteral("OTHER-9"));
    // The version cell " v2.10 " is trimmed and its number read as 2.1.
    EXPECT_EQ(st.HARDSTAT_VERSION_VAL, 2.1);
    // The record count reflects the one record read, not the 999 declared above the header.
    EXPECT_EQ(set->INFOMATION_REC_POINT(), QStringLiteral("1点"));

    // An interval in seconds gives unit 0 and value 90, where "1分" gave unit 1 and value 1.
    const auto seconds = ReadLines({QStringLiteral("記録間隔,90秒"), kHeader3, QStringLiteral("1,2024/05/01,1,2,3")});
    ASSERT_TRUE(seconds);
    EXPECT_EQ(seconds->HardStatus.HARDSTAT_REC_INTERVAL_UNIT, 0);
    EXPECT_EQ(seconds->HardStatus.HARDSTAT_REC_INTERVAL_VAL, 90);

    // The header on the first line: an empty status record.
    const auto bare = ReadLines({kHeader3, QStringLiteral("1,2024/05/01,1,2,3")});
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->HardStatus.HARDSTAT_RECOGNITION_NAME.has_value());
    EXPECT_FALSE(bare->HardStatus.HARDSTAT_REC_INTERVAL_VAL.has_value());
    EXPECT_FALSE(bare->HardStatus.HARDSTAT_VERSION_VAL.has_value());
}

// Columns are taken by title, not position. The text column 備考 is dropped, leaving five value
// columns; an empty title still makes a column.
TEST(DataFileRead, ColumnsByTitleTextColumnsDroppedDigitsFromTheWidestDecimals)
{
    TempSettings settings;
    const auto set = ReadLines({
        QStringLiteral("備考,番号,日時,気圧[hPa],流量 [L/min],湿度[%RH],,小"),
        QStringLiteral("x,7,2024/05/01 10:00:00,1.5,0.001,40,abc,1E-05"),
        QStringLiteral("y,8,2024/05/01 10:00:10,2.25,2,41,,"),
        QStringLiteral("z,9,2024/05/01 10:00:20,3,3,42"),
    });
    ASSERT_TRUE(set);
    ASSERT_EQ(set->DataValueCount(), 5);
    struct Expect {
        int code;
        const char16_t *name, *unit;
        int digit;
    };
    // Only 湿度 is a known kind (13); the others get 100. "流量 [L/min]" keeps the space in its name.
    // Digits follow the widest decimals in a column, but never above -2: 0.001 gives -3, 1E-05
    // gives -5, and 40 or "abc" give -2.
    const Expect expected[] = {
        {100, u"気圧", u"hPa", -2}, {100, u"流量 ", u"L/min", -3}, {13, u"湿度", u"%RH", -2},
        {100, u"", u"", -2},        {100, u"小", u"", -5},
    };
    for (int k = 1; k <= 5; ++k) {
        const auto &s = *set->DataValue(k);
        const Expect &e = expected[k - 1];
        EXPECT_EQ(s.SUB_DATA_KIND().value_(), e.code) << k;
        EXPECT_EQ(s.SUB_DATA_KIND().name_(), QString::fromUtf16(e.name)) << k;
        EXPECT_EQ(s.SUB_DATA_KIND().Unit_(), QString::fromUtf16(e.unit)) << k;
        EXPECT_EQ(s.MinimumDigit(), e.digit) << k;
        EXPECT_EQ(s.size(), 3);
    }
    EXPECT_EQ(set->DataValue(1)->ConvertedValue(2), 2.25);
    // "abc" in a value column is missing, not zero. So is a field absent from a short line.
    EXPECT_TRUE(set->DataValue(4)->IsMissing(1)); // "abc"
    EXPECT_EQ(set->DataValue(5)->ConvertedValue(1), 1e-5);
    EXPECT_TRUE(set->DataValue(5)->IsMissing(3)); // a missing field
    EXPECT_EQ(set->DataType->ConvertedValue(1), 1);
    EXPECT_EQ(set->DataType->ConvertedValue(2), 0);
}

// A "変更済み" line above the header makes every value column kind 100, even 温度, while it keeps its
// title's name and unit.
TEST(DataFileRead, ConvertedFileMakesEveryValueColumnUserDefined)
{
    TempSettings settings;
    const auto set = ReadLines({
        QStringLiteral("ファイルデータ"),
        QStringLiteral(",,,変更済み U 20.00 → 100.00 L 4.00 → 0.00"),
        QStringLiteral("番号,日時,温度[℃],流量[%]"),
        QStringLiteral("1,2024/05/01 10:00:00,23.5,50"),
    });
    ASSERT_TRUE(set);
    ASSERT_EQ(set->DataValueCount(), 2);
    const auto &temp = set->DataValue(1)->SUB_DATA_KIND();
    EXPECT_EQ(temp.value_(), 100);
    EXPECT_EQ(temp.name_(), QStringLiteral("温度"));
    EXPECT_EQ(temp.Unit_(), QStringLiteral("℃"));
    EXPECT_EQ(set->RecDate->ConvertedValue(1), DateSerial(2024, 5, 1, 10, 0, 0));
}

TEST(DataFileRead, EveryFailureOfTheTableFailsAndLeavesNothingBehind)
{
    TempSettings settings;
    RecordingUi ui;
    QTemporaryDir dir;
    struct Case {
        const char *what;
        QString name;
        QByteArray bytes;
        DataFileError error;
    };
    // The header ends at the first LF, each further LF ends one empty line.
    QByteArray tooLong = Cp932(kHeader3) + QByteArray(kDataFileMaxLines + 1, '\n');
    const Case cases[] = {
        {"not .csv", QStringLiteral("data.txt"), Cp932Lines({kHeader3, QStringLiteral("1,2024/05/01,1,2,3")}),
         DataFileError::NotCsv},
        {"empty", QStringLiteral("empty.csv"), QByteArray(), DataFileError::Empty},
        {"too long", QStringLiteral("long.csv"), tooLong, DataFileError::TooLong},
        {"too wide", QStringLiteral("columns.csv"), Cp932Lines({kHeader3 + QStringLiteral(",x").repeated(kDataFileMaxColumns - 4)}),
         DataFileError::TooLarge},
        {"too many cells", QStringLiteral("cells.csv"),
         Cp932Lines({QStringLiteral("日時,番号") + QStringLiteral(",x").repeated(15998)}) +
             QByteArray("2024/05/01\n").repeated(kDataFileMaxCells / 16000 + 1),
         DataFileError::TooLarge},
        {"no header", QStringLiteral("nohead.csv"), Cp932Lines({QStringLiteral("番号,時刻,温度[℃]"), QStringLiteral("1,2,3")}),
         DataFileError::NoHeader},
        {"bad date", QStringLiteral("date.csv"),
         Cp932Lines({kHeader3, QStringLiteral("1,2024/05/01,1,2,3"), QStringLiteral("2,2024/13/01 10:00:00,1,2,3")}),
         DataFileError::BadDate},
        {"empty date", QStringLiteral("nodate.csv"), Cp932Lines({kHeader3, QStringLiteral("1")}), DataFileError::BadDate},
        {"empty line among records", QStringLiteral("gap.csv"),
         Cp932Lines({kHeader3, QStringLiteral("1,2024/05/01,1,2,3"), QString(), QStringLiteral("2,2024/05/01,1,2,3")}),
         DataFileError::BadDate},
        {"wide line", QStringLiteral("wide.csv"), Cp932Lines({kHeader3, QStringLiteral("1,2024/05/01,1,2,3,4")}),
         DataFileError::WideLine},
        {"no value column", QStringLiteral("novalue.csv"),
         Cp932Lines({QStringLiteral("番号,日時,備考"), QStringLiteral("1,2024/05/01,x")}), DataFileError::NoValueColumn},
        {"no date column", QStringLiteral("nodatecol.csv"),
         Cp932Lines({QStringLiteral("番号,日時 ,温度[℃]"), QStringLiteral("1,2024/05/01,1")}), DataFileError::NoDateColumn},
        // UTF-8 is read (see below) unless it holds a character code page 932 lacks.
        {"UTF-8 beyond code page 932", QStringLiteral("utf8.csv"),
         (kHeader3 + QStringLiteral("\r\n1,2024/05/01,1,2,3,\u00e9\u20ac\r\n")).toUtf8(), DataFileError::NoHeader},
    };
    for (const Case &c : cases) {
        const QString path = WriteBytes(dir, c.name, c.bytes);
        DataFileError error = DataFileError::None;
        // Each failure returns false and sets its own error. The checks after the loop confirm
        // that no failure opened a window, showed a message or asked a question.
        EXPECT_FALSE(OpenDataFile(ui, path, &error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
    // A missing file and a folder cannot be read.
    DataFileError error = DataFileError::None;
    EXPECT_FALSE(OpenDataFile(ui, dir.filePath(QStringLiteral("missing.csv")), &error));
    EXPECT_EQ(error, DataFileError::Unreadable);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.csv")));
    EXPECT_FALSE(OpenDataFile(ui, dir.filePath(QStringLiteral("folder.csv")), &error));
    EXPECT_EQ(error, DataFileError::Unreadable);
    // Nor a pipe, which could block the reader for ever.
    const QString fifo = dir.filePath(QStringLiteral("pipe.csv"));
    // mkfifo makes a named pipe; a 0 return means it was created.
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    EXPECT_FALSE(OpenDataFile(ui, fifo, &error));
    EXPECT_EQ(error, DataFileError::Unreadable);
    // The open dialog cancelled.
    EXPECT_FALSE(OpenDataFile(ui, QString(), &error));
    EXPECT_EQ(error, DataFileError::NoPath);

    EXPECT_TRUE(ui.windows.empty());
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_TRUE(ui.questions.isEmpty());
}

TEST(DataFileRead, LineLimitEndsAndTrailingEmptyLines)
{
    TempSettings settings;
    QTemporaryDir dir;
    // Exactly the most lines: a header and a million empty lines at the end (no records).
    const QString most = WriteBytes(dir, QStringLiteral("most.csv"), Cp932(kHeader3) + QByteArray(kDataFileMaxLines, '\n'));
    DataFileError error;
    const auto empty = ReadDataFile(most, &error);
    ASSERT_TRUE(empty) << int(error);
    EXPECT_EQ(empty->size(), 0);
    EXPECT_EQ(empty->DataValueCount(), 3);

    // LF line ends, no final line end, and trailing empty lines: all the same two records.
    const QByteArray variants[] = {
        Cp932(kHeader3 + QStringLiteral("\n1,2024/05/01,1,2,3\n2,2024/05/01 0:00:10,4,5,6\n")),
        Cp932(kHeader3 + QStringLiteral("\r\n1,2024/05/01,1,2,3\r\n2,2024/05/01 0:00:10,4,5,6")),
        Cp932(kHeader3 + QStringLiteral("\r\n1,2024/05/01,1,2,3\r\n2,2024/05/01 0:00:10,4,5,6\r\n\r\n\r\n")),
    };
    // Each variant overwrites the same file name and must give the same two records.
    for (const QByteArray &bytes : variants) {
        const auto set = ReadDataFile(WriteBytes(dir, QStringLiteral("v.csv"), bytes), &error);
        ASSERT_TRUE(set) << int(error);
        EXPECT_EQ(set->size(), 2);
        EXPECT_EQ(set->DataValue(3)->ConvertedValue(2), 6);
    }
}

TEST(DataFileRead, ActiveScalingOfTheFirstSeriesAsksWhetherToConvert)
{
    TempSettings settings;
    RecordingUi ui;
    QTemporaryDir dir;
    // The saved scaling of the mA current kind is switched on.
    ClassScalingValue saved = Class_DataKind::DefaultScaling(17);
    saved.SetData(Class_ScalingValueOne{QStringLiteral("電流"), QStringLiteral("mA"), 20, 4},
                  Class_ScalingValueOne{QStringLiteral("流量"), QStringLiteral("%"), 100, 0}, true);
    saved.Save_(Class_DataKind::ScalingSection(17));
    const QString path = WriteBytes(dir, QStringLiteral("ma.csv"),
                                    Cp932Lines({QStringLiteral("番号,日時,電流[mA]"), QStringLiteral("1,2024/05/01,12")}));

    // Both answers are tried. Yes converts 12 mA to (12 - 4) / (20 - 4) × 100 = 50; No keeps 12
    // and switches the series' scaling off.
    for (const bool yes : {false, true}) {
        ui.answer = yes;
        ui.questions.clear();
        ASSERT_TRUE(OpenDataFile(ui, path));
        ASSERT_EQ(ui.questions.size(), 1);
        // The question lists name, unit, upper and lower limit, each as old → new, with limits
        // shown to two decimals.
        EXPECT_EQ(ui.questions[0], QStringLiteral("VN480-TH Controller|現在の設定でデータ変換しますか？\r\n\r\n"
                                                  "名称\t電流 → 流量\r\n単位\tmA → %\r\n"
                                                  "上限値\t20.00 → 100.00\r\n下限値\t4.00 → 0.00"));
        const auto &series = *ui.windows.back()->DataValue(1);
        EXPECT_EQ(series.SUB_DATA_KIND().ScalingValue->Enabled, yes);
        EXPECT_EQ(series.ConvertedValue(1), yes ? 50 : 12);
        // The saved setting is not changed by a No.
        EXPECT_TRUE(Class_DataKind(17).ScalingValue->Enabled);
    }
}

TEST(DataFileRead, FirstDialogStartsInDocumentsElseHomeNeverTheWorkingFolder)
{
    TempSettings settings;
    QTemporaryDir home;
    // Whether XDG_CONFIG_HOME was set is recorded, so it can be unset again rather than set to an
    // empty value.
    const QByteArray savedHome = qgetenv("HOME"), savedConfig = qgetenv("XDG_CONFIG_HOME");
    const bool hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    // DataDirPath is read twice, without and then with a Documents folder in the temporary home.
    const QString withoutDocuments = DataDirPath();
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("Documents")));
    const QString withDocuments = DataDirPath();
    // The environment is restored before the comparisons.
    qputenv("HOME", savedHome);
    if (hadConfig)
        qputenv("XDG_CONFIG_HOME", savedConfig);
    else
        qunsetenv("XDG_CONFIG_HOME");
    // Canonical paths are compared so that links in the temporary folder's path do not cause a
    // mismatch.
    EXPECT_EQ(QDir(withoutDocuments).canonicalPath(), QDir(home.path()).canonicalPath());
    EXPECT_EQ(QDir(withDocuments).canonicalPath(), QDir(home.filePath(QStringLiteral("Documents"))).canonicalPath());
}

TEST(DataFileRead, MenuAndDropFlowsAndTheOpenDialog)
{
    TempSettings settings;
    RecordingUi ui;
    QTemporaryDir dir;
    // With fresh settings, the remembered folder is the default one.
    EXPECT_EQ(DataDirPath(), DefaultDataFolder());
    const QString good = WriteBytes(dir, QStringLiteral("good.csv"),
                                    Cp932Lines({kHeader3, QStringLiteral("1,2024/05/01,1,2,3")}));
    const QString bad = WriteBytes(dir, QStringLiteral("bad.csv"), Cp932Lines({QStringLiteral("nothing")}));

    // Menu: a cancelled dialog says nothing; a chosen file opens and is remembered; a file
    // that fails gets the message with its reason.
    EXPECT_FALSE(OpenDataFileFromMenu(ui));
    EXPECT_TRUE(ui.messages.isEmpty());
    ui.dialogAnswer = good;
    EXPECT_TRUE(OpenDataFileFromMenu(ui));
    EXPECT_TRUE(ui.messages.isEmpty());
    // A file that opens is remembered as the folder setting.
    EXPECT_EQ(DataDirPath(), good);
    // Both menu calls showed a dialog. The second still starts in the default folder because the
    // cancelled first call remembered nothing.
    ASSERT_EQ(ui.dialogs.size(), 2u);
    EXPECT_EQ(ui.dialogs[1].title, QStringLiteral("ファイルを開く"));
    EXPECT_EQ(ui.dialogs[1].filter, QStringLiteral("csvﾌｧｲﾙ(*.csv)"));
    EXPECT_EQ(ui.dialogs[1].folder, DefaultDataFolder());
    // Each menu call, including the cancelled one, runs one begin and end pair of progress.
    EXPECT_EQ(ui.progress, (QStringList{QStringLiteral("begin 1"), QStringLiteral("end"), QStringLiteral("begin 1"),
                                        QStringLiteral("end")}));

    // Drop: a bad file among three is skipped silently, under one progress display.
    ui.progress.clear();
    // The return is the count opened. The good file twice adds two windows to the one from the
    // menu.
    EXPECT_EQ(OpenDroppedDataFiles(ui, {good, bad, good}), 2);
    EXPECT_EQ(ui.windows.size(), 3u);
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(ui.progress, (QStringList{QStringLiteral("begin 1"), QStringLiteral("end")}));

    // Files named by other systems: the extension in any case opens, from the menu and dropped.
    const QByteArray bytes = Cp932Lines({kHeader3, QStringLiteral("1,2024/05/01,1,2,3")});
    const QString upper = WriteBytes(dir, QStringLiteral("OTHER.CSV"), bytes);
    const QString mixed = WriteBytes(dir, QStringLiteral("other.Csv"), bytes);
    // The extension matches in any case. Two dropped files and one menu open bring the total to
    // six windows.
    EXPECT_EQ(OpenDroppedDataFiles(ui, {upper, mixed}), 2);
    ui.dialogAnswer = upper;
    EXPECT_TRUE(OpenDataFileFromMenu(ui));
    EXPECT_EQ(ui.windows.size(), 6u);
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST(DataFileRead, MenuFailureNamesTheLineAndTheCause)
{
    TempSettings settings;
    RecordingUi ui;
    QTemporaryDir dir;
    struct Case {
        QStringList lines;
        const char16_t *reason;
    };
    const Case cases[] = {
        {{QStringLiteral("x"), kHeader3, QStringLiteral("1,2024/05/01,1,2,3"), QStringLiteral("2,2024/05/01 25:00,1,2,3")},
         u"4 行目: 日時が正しくありません"},
        {{kHeader3, QStringLiteral("1,2024/05/01,1,2,3,4")}, u"2 行目: 見出しより項目が多くあります"},
        {{QStringLiteral("nothing")}, u"「番号」と「日時」のある見出し行がありません"},
    };
    for (const Case &c : cases) {
        ui.messages.clear();
        ui.dialogAnswer = WriteBytes(dir, QStringLiteral("bad.csv"), Cp932Lines(c.lines));
        EXPECT_FALSE(OpenDataFileFromMenu(ui));
        // Each failure gives exactly one message: the title, then a fixed line, then the reason.
        EXPECT_EQ(ui.messages, QStringList{QStringLiteral("VN480-TH Controller|ファイル開けませんでした\n") +
                                           QString::fromUtf16(c.reason)});
    }
    EXPECT_TRUE(ui.windows.empty());
}

TEST(DataFileRead, ValuesThatAreNotNumbersAreMissingNotZero)
{
    TempSettings settings;
    RecordingUi ui;
    QTemporaryDir dir;
    // Line 12 holds "abc", line 13 a lone "-" and an empty cell, line 14 a short line.
    const QString path = WriteBytes(dir, QStringLiteral("gaps.csv"),
                                    Cp932Lines({QStringLiteral("ダウンロードデータ"), QStringLiteral("認識名称,ROOM1"),
                                                QString(), QString(), QString(), QString(), QString(), QString(),
                                                QStringLiteral(",,,,"), kHeader3,
                                                QStringLiteral("1,2024/05/01 10:00:00,20.5,40,5"),
                                                QStringLiteral("2,2024/05/01 10:00:10,abc,41,6"),
                                                QStringLiteral("3,2024/05/01 10:00:20,-,,7"),
                                                QStringLiteral("4,2024/05/01 10:00:30,21.5"),
                                                QStringLiteral("5,2024/05/01 10:00:40,21,43,8")}));
    DataFileNotes notes;
    ASSERT_TRUE(OpenDataFile(ui, path, nullptr, nullptr, &notes));
    // Only "abc" and the lone "-" count as unreadable. Empty cells and the fields a short line
    // lacks are missing but not counted.
    EXPECT_EQ(notes.unreadableValues, 2);
    EXPECT_EQ(notes.firstUnreadableLine, 12);
    EXPECT_EQ(notes.droppedLastLine, 0);
    // The note comes as one message after opening: the file name, the count and the first line.
    EXPECT_EQ(ui.messages, QStringList{QStringLiteral("VN480-TH Controller|gaps.csv\n読み取れない値が 2 個ありました"
                                                      "（最初は 12 行目）。空欄として扱います。")});
    ASSERT_EQ(ui.windows.size(), 1u);
    const Class_AllData &set = *ui.windows[0];
    ASSERT_EQ(set.size(), 5);
    const Class_OneData &t = *set.DataValue(1);
    EXPECT_TRUE(t.IsMissing(2));
    EXPECT_TRUE(t.IsMissing(3));
    EXPECT_TRUE(IsMissingValue(t.ConvertedValue(2)));
    // Minimum and maximum skip missing values: the temperatures 20.5, 21.5 and 21 give 20.5 and
    // 21.5.
    EXPECT_EQ(t.ConvertedMinValue(), 20.5);
    EXPECT_EQ(t.ConvertedMaxValue(), 21.5);
    EXPECT_TRUE(set.DataValue(2)->IsMissing(3));
    EXPECT_TRUE(set.DataValue(2)->IsMissing(4));
    EXPECT_EQ(set.DataValue(2)->ConvertedMinValue(), 40);

    // Written back empty, and read back missing again.
    const QString again = dir.filePath(QStringLiteral("again.csv"));
    ASSERT_TRUE(SaveDataFile(again, set));
    const QByteArray bytes = ReadBytes(again);
    // Missing values are written as empty fields, and the short line is padded with empty fields
    // to full width.
    EXPECT_TRUE(bytes.contains("\r\n2,2024/05/01 10:00:10,,41,6\r\n3,2024/05/01 10:00:20,,,7\r\n4,2024/05/01 10:00:30,21.5,,\r\n"))
        << bytes.toStdString();
    DataFileNotes quiet;
    const auto back = ReadDataFile(again, nullptr, nullptr, &quiet);
    ASSERT_TRUE(back);
    // Empty cells read back as missing without counting as unreadable.
    EXPECT_EQ(quiet.unreadableValues, 0);
    EXPECT_TRUE(back->DataValue(1)->IsMissing(2));
    EXPECT_EQ(back->DataValue(1)->ConvertedValue(5), 21);
}

// A file that holds fewer records than its 記録点数 line, or whose 番号 column skips numbers,
// opens with a note that says what is missing.
TEST(DataFileRead, MissingRecordsAreNamedInTheOpenNote)
{
    TempSettings settings;
    QTemporaryDir dir;
    // rows makes a record numbered n at minute n % 60, padded to two digits.
    auto rows = [](std::initializer_list<int> numbers) {
        QStringList lines;
        for (int n : numbers)
            lines << QStringLiteral("%1,2024/05/01 10:%2:00,1,2,3").arg(n).arg(n % 60, 2, 10, QLatin1Char('0'));
        return lines;
    };
    struct Case {
        const char *what;
        QString declared;
        QStringList records;
        qint64 declaredRecords;
        qint64 gaps;
        QString note;
    };
    // Cases cover a declared count above the records read, gaps in the number column, and both
    // together. With seven gaps, the first five are named and the other two are counted.
    const Case cases[] = {
        {"whole", QStringLiteral("記録点数,3点"), rows({1, 2, 3}), 3, 0, QString()},
        {"truncated", QStringLiteral("記録点数,2500点"), rows({1, 2, 3, 4}), 2500, 0,
         QStringLiteral("記録点数 2500点のうち 4点しかありません。")},
        {"gapped", QStringLiteral("記録点数,5点"), rows({1, 2, 3, 7, 8}), 5, 1,
         QStringLiteral("番号 4〜6 がありません。")},
        {"one missing, no count line", QString(), rows({1, 3}), 0, 1, QStringLiteral("番号 2 がありません。")},
        {"both", QStringLiteral("記録点数,200点"), rows({1, 101, 102}), 200, 1,
         QStringLiteral("記録点数 200点のうち 3点しかありません。\n番号 2〜100 がありません。")},
        {"many gaps", QString(), rows({1, 3, 5, 7, 9, 11, 13, 15}), 0, 7,
         QStringLiteral("番号 2、4、6、8、10 がありません（ほか 2 か所）。")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QStringList lines{QStringLiteral("ダウンロードデータ"), QStringLiteral("認識名称,ROOM1")};
        if (!c.declared.isEmpty())
            lines << c.declared;
        lines << kHeader3;
        lines += c.records;
        const QString path = WriteBytes(dir, QStringLiteral("part.csv"), Cp932Lines(lines));
        DataFileNotes notes;
        const auto set = ReadDataFile(path, nullptr, nullptr, &notes);
        ASSERT_TRUE(set);
        // The set holds the records actually present, whatever count is declared.
        EXPECT_EQ(set->size(), c.records.size());
        EXPECT_EQ(notes.declaredRecords, c.declaredRecords);
        EXPECT_EQ(notes.numberGaps, c.gaps);
        EXPECT_EQ(notes.MissesRecords(), !c.note.isEmpty());
        EXPECT_EQ(MissingRecordsText(notes), c.note);
        // With only missing records to report, the full notes text equals the missing-records
        // text.
        EXPECT_EQ(DataFileNotesText(notes), c.note);

        // The window's open says it once, after the file's name.
        RecordingUi ui;
        ASSERT_TRUE(OpenDataFile(ui, path));
        // Opening shows the note once, after the file name, and nothing when the file is whole.
        EXPECT_EQ(ui.messages, c.note.isEmpty() ? QStringList() : QStringList{QStringLiteral("VN480-TH Controller|part.csv\n") + c.note});
    }
}

TEST(DataFileRead, ALastLineCutShortIsDroppedWithANote)
{
    TempSettings settings;
    QTemporaryDir dir;
    const QString head = kHeader3 + QStringLiteral("\r\n1,2024/05/01 10:00:00,1,2,3\r\n");
    struct Case {
        const char *what;
        QString tail;
        int records;
        qint64 dropped;
    };
    // An unended last line missing fields or with an unreadable date is dropped and its line
    // number, 3, noted. A last line with every field is kept even if cut inside a number. A short
    // line that ends with CRLF counts as complete and is kept.
    const Case cases[] = {
        {"cut in the date", QStringLiteral("2,2024/05/01 1"), 1, 3},
        {"cut after the date", QStringLiteral("2,2024/05/01 10:00:10,4"), 1, 3},
        {"cut in the last value", QStringLiteral("2,2024/05/01 10:00:10,4,5,6."), 2, 0},
        {"short line that is ended", QStringLiteral("2,2024/05/01 10:00:10,4\r\n"), 2, 0},
    };
    for (const Case &c : cases) {
        DataFileError error = DataFileError::None;
        DataFileNotes notes;
        const auto set = ReadDataFile(WriteBytes(dir, QStringLiteral("cut.csv"), Cp932(head + c.tail)), &error, nullptr, &notes);
        ASSERT_TRUE(set) << c.what << int(error);
        EXPECT_EQ(set->size(), c.records) << c.what;
        EXPECT_EQ(set->DataValue(1)->size(), c.records) << c.what;
        EXPECT_EQ(notes.droppedLastLine, c.dropped) << c.what;
    }
    DataFileNotes cut;
    cut.droppedLastLine = 3;
    // The note text names the dropped line as the last one.
    EXPECT_EQ(DataFileNotesText(cut), QStringLiteral("3 行目（最後の行）は途中で切れていたため読み込みませんでした。"));
    // A bad date that is not in a cut last line still refuses the file, naming the line.
    DataFileError error = DataFileError::None;
    qint64 line = 0;
    EXPECT_FALSE(ReadDataFile(WriteBytes(dir, QStringLiteral("bad.csv"),
                                         Cp932(head + QStringLiteral("2,2024/13/01 10:00:10,1,2,3\r\n3,2024/05/01 10:00:20,1,2,3"))),
                              &error, &line));
    EXPECT_EQ(error, DataFileError::BadDate);
    EXPECT_EQ(line, 3);
}

TEST(DataFileRead, Utf8WithAndWithoutByteOrderMarkReadsAsCodePage932AndSaysSo)
{
    // The half-width katakana name takes one byte per character in code page 932, which the UTF-8
    // form must recode to.
    const QStringList lines{QStringLiteral("ダウンロードデータ"), QStringLiteral("認識名称,ﾃｽﾄ"), kHeader3,
                            QStringLiteral("1,2024/05/01 10:00:00,23.46,45.66,11.06"),
                            QStringLiteral("2,2024/05/01 10:00:10,23.50,45.60,11.08")};
    const QByteArray utf8 = lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
    QTemporaryDir dir;
    const QByteArray cp932 = Cp932Lines(lines);
    struct Case {
        const char *name;
        QByteArray bytes;
        bool noted;
    } cases[] = {
        {"bom.csv", QByteArray("\xEF\xBB\xBF") + utf8, true},
        {"plain.csv", utf8, true},
        {"own.csv", cp932, false},
    };
    std::shared_ptr<Class_AllData> reference;
    for (const Case &c : cases) {
        DataFileError error = DataFileError::None;
        DataFileNotes notes;
        const auto set = ReadDataFile(WriteBytes(dir, QString::fromLatin1(c.name), c.bytes), &error, nullptr, &notes);
        ASSERT_TRUE(set) << c.name << " " << DataFileErrorText(error, 0).toStdString();
        EXPECT_EQ(set->size(), 2) << c.name;
        EXPECT_EQ(set->DataValueCount(), 3) << c.name;
        EXPECT_EQ(set->DataValue(1)->SUB_DATA_KIND().title_(), QStringLiteral("温度[℃]")) << c.name;
        EXPECT_EQ(set->HardStatus.INFOMATION_RECOGNITION_NAME(), QStringLiteral("ﾃｽﾄ")) << c.name;
        EXPECT_EQ(notes.readAsUtf8, c.noted) << c.name;
        EXPECT_EQ(DataFileNotesText(notes).contains(QStringLiteral("UTF-8")), c.noted) << c.name;
    }
    // The program's own files are read as they are; UTF-8 becomes the same bytes they have.
    EXPECT_TRUE(RecodedFromUtf8(cp932).isNull());
    EXPECT_EQ(RecodedFromUtf8(utf8), cp932);
}
