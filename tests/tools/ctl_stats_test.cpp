// vn480ctl stats: the JSON object, the text rows, the series choice and the usage errors.

#include "ctl_runner.h"
#include "files/file_test_support.h"
#include "support/temp_settings.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Each test writes a CP932 file of five readings, 10 s apart, with a temperature and a humidity
// series, and runs stats on it.
class CtlStats : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QFileInfo::exists(CtlTool()))
            GTEST_SKIP() << "vn480ctl is not built";
        // Temperatures 26, 24, 27, 25, 26 every 10 s, humidities 50 .. 70.
        file_ = WriteBytes(dir_, QStringLiteral("room.csv"),
                           Cp932Lines({QStringLiteral("認識名称,ROOM1"), QStringLiteral("記録間隔,10秒"),
                                       QStringLiteral("番号,日時,温度[℃],湿度[%RH]"),
                                       QStringLiteral("1,2024/05/01 10:00:00,26.00,50"),
                                       QStringLiteral("2,2024/05/01 10:00:10,24.00,55"),
                                       QStringLiteral("3,2024/05/01 10:00:20,27.00,60"),
                                       QStringLiteral("4,2024/05/01 10:00:30,25.00,65"),
                                       QStringLiteral("5,2024/05/01 10:00:40,26.00,70")}));
    }

    CtlRun Stats(const QStringList &args)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // HOME and the settings folder point at temporary folders, so no user settings reach the
        // tool.
        env.insert(QStringLiteral("HOME"), dir_.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), settings_.path());
        // The file is always the first argument after stats; each test's options follow it.
        return RunCtl(QStringList{QStringLiteral("stats"), file_} + args, env);
    }

    TempSettings settings_;
    QTemporaryDir dir_;
    QString file_;
};

// Mean (26+24+27+25+26)/5 = 25.6; with high 25 the readings 26, 27 and 26 are above, each cut off
// from the next, so 3 excursions of 10 s each; 24 is below 24.5; only 25, equal to the high, is
// within, so 1 in 5 is 20%.
TEST_F(CtlStats, JsonHasEverySeriesAndTheLimitsOfTheFirst)
{
    const CtlRun r = Stats({QStringLiteral("--json"), QStringLiteral("--low"), QStringLiteral("24.5"),
                            QStringLiteral("--high=25")});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QJsonObject o = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(o[QStringLiteral("file")].toString(), file_);
    EXPECT_EQ(o[QStringLiteral("records")].toInt(), 5);
    EXPECT_EQ(o[QStringLiteral("interval_seconds")].toDouble(), 10);
    const QJsonArray series = o[QStringLiteral("series")].toArray();
    ASSERT_EQ(series.size(), 2);
    const QJsonObject t = series[0].toObject();
    EXPECT_EQ(t[QStringLiteral("title")].toString(), QStringLiteral("温度[℃]"));
    EXPECT_EQ(t[QStringLiteral("unit")].toString(), QStringLiteral("℃"));
    EXPECT_EQ(t[QStringLiteral("count")].toInt(), 5);
    EXPECT_EQ(t[QStringLiteral("max")].toDouble(), 27);
    // JSON times use the ISO form; the text rows use the file's own yyyy/MM/dd form.
    EXPECT_EQ(t[QStringLiteral("max_time")].toString(), QStringLiteral("2024-05-01T10:00:20"));
    EXPECT_EQ(t[QStringLiteral("min")].toDouble(), 24);
    EXPECT_EQ(t[QStringLiteral("min_time")].toString(), QStringLiteral("2024-05-01T10:00:10"));
    // MKT weighs warm readings more heavily, so it comes out just above the arithmetic mean.
    EXPECT_DOUBLE_EQ(t[QStringLiteral("mean")].toDouble(), 25.6);
    EXPECT_NEAR(t[QStringLiteral("mkt")].toDouble(), 25.654, 0.001);
    const QJsonObject l = t[QStringLiteral("limits")].toObject();
    EXPECT_EQ(l[QStringLiteral("low")].toDouble(), 24.5);
    EXPECT_EQ(l[QStringLiteral("high")].toDouble(), 25);
    EXPECT_EQ(l[QStringLiteral("above_records")].toInt(), 3);
    EXPECT_EQ(l[QStringLiteral("above_seconds")].toDouble(), 30);
    EXPECT_EQ(l[QStringLiteral("above_excursions")].toInt(), 3);
    EXPECT_EQ(l[QStringLiteral("below_records")].toInt(), 1);
    EXPECT_EQ(l[QStringLiteral("below_seconds")].toDouble(), 10);
    EXPECT_EQ(l[QStringLiteral("below_excursions")].toInt(), 1);
    EXPECT_DOUBLE_EQ(l[QStringLiteral("within_percent")].toDouble(), 20);
    // The humidity: no MKT, no limits.
    const QJsonObject h = series[1].toObject();
    EXPECT_FALSE(h.contains(QStringLiteral("mkt")));
    EXPECT_FALSE(h.contains(QStringLiteral("limits")));
    EXPECT_DOUBLE_EQ(h[QStringLiteral("mean")].toDouble(), 60);
}

// Humidities 50 to 70 with high 62: 65 and 70 are above, adjacent, so 2 points, 20 s and one
// excursion; 50, 55 and 60 are within, 3 of 5 = 60%.
TEST_F(CtlStats, TextRowsOfOneChosenSeriesWithItsLimit)
{
    const CtlRun r = Stats({QStringLiteral("--series"), QStringLiteral("2"), QStringLiteral("--high"), QStringLiteral("62")});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QString text = QString::fromUtf8(r.out);
    EXPECT_FALSE(text.contains(QStringLiteral("温度[℃]")));
    EXPECT_TRUE(text.contains(QStringLiteral("2: 湿度[%RH]\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("  最高: 70.00  2024/05/01 10:00:40\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("  上限: 62.00\n")));
    // With no low limit given, the low row still appears and reads なし.
    EXPECT_TRUE(text.contains(QStringLiteral("  下限: なし\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("  上限超過: 2点  0日 00:00:20  1回\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("  範囲内: 60.0%\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("MKT")));
}

// Non-numbers, a low above the high, series 0, a negative activation energy and an unknown option
// are usage errors (exit 2); series 3 is valid but absent from a two-series file, so it fails with
// exit 1.
TEST_F(CtlStats, BadArgumentsAreUsageErrorsAndAMissingSeriesFails)
{
    const std::vector<std::pair<QStringList, int>> cases = {
        {{QStringLiteral("--high"), QStringLiteral("warm")}, 2},
        {{QStringLiteral("--low"), QStringLiteral("30"), QStringLiteral("--high"), QStringLiteral("20")}, 2},
        {{QStringLiteral("--series"), QStringLiteral("0")}, 2},
        {{QStringLiteral("--activation-energy"), QStringLiteral("-1")}, 2},
        {{QStringLiteral("--colour")}, 2},
        {{QStringLiteral("--series"), QStringLiteral("3")}, 1},
    };
    for (const auto &[args, code] : cases) {
        const CtlRun r = Stats(args);
        EXPECT_EQ(r.exitCode, code) << args.join(u' ').toStdString();
        // In every case nothing is written to standard output.
        EXPECT_TRUE(r.out.isEmpty()) << args.join(u' ').toStdString();
    }
}

} // namespace
