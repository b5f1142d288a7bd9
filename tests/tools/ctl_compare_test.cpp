// vn480ctl compare: the JSON object and its keys, the mapping report as a PDF, and the
// refusals (a file that cannot be read, one file, no common period).

#include "ctl_runner.h"
#include "files/file_test_support.h"
#include "support/temp_settings.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

namespace {

// Three recordings in a temporary folder: a and b overlap from 10:00:05 to 10:00:40, and
// later.csv, a month on, overlaps neither.
class CtlCompare : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QFileInfo::exists(CtlTool()))
            GTEST_SKIP() << "vn480ctl is not built";
        // Every 10 s from 10:00:00: 20, 21, 25, 22, 20.
        a_ = WriteBytes(dir_, QStringLiteral("a.csv"),
                        Cp932Lines({QStringLiteral("認識名称,ROOM1"), QStringLiteral("記録間隔,10秒"),
                                    QStringLiteral("番号,日時,温度[℃],湿度[%RH]"),
                                    QStringLiteral("1,2024/05/01 10:00:00,20.00,50"),
                                    QStringLiteral("2,2024/05/01 10:00:10,21.00,55"),
                                    QStringLiteral("3,2024/05/01 10:00:20,25.00,60"),
                                    QStringLiteral("4,2024/05/01 10:00:30,22.00,65"),
                                    QStringLiteral("5,2024/05/01 10:00:40,20.00,70")}));
        // Every 20 s from 10:00:05, in °F: 64.4 (18 °C), 68 (20), 71.6 (22).
        b_ = WriteBytes(dir_, QStringLiteral("b.csv"),
                        Cp932Lines({QStringLiteral("認識名称,ROOM2"), QStringLiteral("記録間隔,20秒"),
                                    QStringLiteral("番号,日時,温度[ﾟF]"),
                                    QStringLiteral("1,2024/05/01 10:00:05,64.40"),
                                    QStringLiteral("2,2024/05/01 10:00:25,68.00"),
                                    QStringLiteral("3,2024/05/01 10:00:45,71.60")}));
        // Only a header and two readings; the other files' name and interval lines are absent
        // here.
        later_ = WriteBytes(dir_, QStringLiteral("later.csv"),
                            Cp932Lines({QStringLiteral("番号,日時,温度[℃]"), QStringLiteral("1,2024/06/01 10:00:00,20.00"),
                                        QStringLiteral("2,2024/06/01 10:00:10,21.00")}));
    }

    // Fixed HOME, config folder and time zone; with Asia/Tokyo every time is printed with +09:00,
    // whatever the machine's zone.
    CtlRun Compare(const QStringList &args)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), dir_.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), settings_.path());
        env.insert(QStringLiteral("TZ"), QStringLiteral("Asia/Tokyo"));
        return RunCtl(QStringList{QStringLiteral("compare")} + args, env);
    }

    TempSettings settings_;
    QTemporaryDir dir_;
    QString a_, b_, later_;
};

// With low 19 and high 24, a's 25 is one excursion above and b's 18 one below, so both loggers and
// the whole comparison fail.
TEST_F(CtlCompare, JsonHasEveryKeyWithTheLoggersInTheOrderGiven)
{
    const CtlRun r = Compare({a_, b_, QStringLiteral("--json"), QStringLiteral("--low"), QStringLiteral("19"),
                              QStringLiteral("--high=24")});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    // Output that is not JSON gives an empty object, so the key checks fail instead of crashing.
    const QJsonObject o = QJsonDocument::fromJson(r.out).object();
    for (const char *key : {"series", "from", "to", "settle_seconds", "loggers", "hot", "cold", "spread", "pass"})
        EXPECT_TRUE(o.contains(QLatin1String(key))) << key;
    // Both running: from b's first record to a's last.
    EXPECT_EQ(o[QStringLiteral("from")].toString(), QStringLiteral("2024-05-01T10:00:05+09:00"));
    EXPECT_EQ(o[QStringLiteral("to")].toString(), QStringLiteral("2024-05-01T10:00:40+09:00"));
    // No --settle given, so zero seconds.
    EXPECT_EQ(o[QStringLiteral("settle_seconds")].toDouble(), 0);
    const QJsonArray loggers = o[QStringLiteral("loggers")].toArray();
    ASSERT_EQ(loggers.size(), 2);
    const QJsonObject la = loggers[0].toObject();
    for (const char *key : {"file", "name", "count", "min", "min_time", "max", "max_time", "mean", "mkt", "above_seconds",
                            "below_seconds", "above_excursions", "below_excursions", "within_percent", "pass"})
        EXPECT_TRUE(la.contains(QLatin1String(key))) << key;
    // The file is reported as the path passed on the command line.
    EXPECT_EQ(la[QStringLiteral("file")].toString(), a_);
    EXPECT_EQ(la[QStringLiteral("name")].toString(), QStringLiteral("ROOM1"));
    // 10:00:00 falls before the common start of 10:00:05.
    EXPECT_EQ(la[QStringLiteral("count")].toInt(), 4); // 10:00:10 .. 10:00:40
    EXPECT_EQ(la[QStringLiteral("max")].toDouble(), 25);
    EXPECT_EQ(la[QStringLiteral("max_time")].toString(), QStringLiteral("2024-05-01T10:00:20+09:00"));
    EXPECT_EQ(la[QStringLiteral("above_excursions")].toInt(), 1);
    EXPECT_FALSE(la[QStringLiteral("pass")].toBool());
    // The °F file in the first file's unit.
    const QJsonObject lb = loggers[1].toObject();
    EXPECT_EQ(lb[QStringLiteral("name")].toString(), QStringLiteral("ROOM2"));
    EXPECT_NEAR(lb[QStringLiteral("min")].toDouble(), 18, 1e-9);
    // Its reading of 10:00:45 is after a's last one: outside the period.
    EXPECT_NEAR(lb[QStringLiteral("max")].toDouble(), 20, 1e-9);
    // Only 10:00:05 and 10:00:25 are inside the period.
    EXPECT_EQ(lb[QStringLiteral("count")].toInt(), 2);
    EXPECT_EQ(lb[QStringLiteral("below_excursions")].toInt(), 1);
    const QJsonObject hot = o[QStringLiteral("hot")].toObject();
    EXPECT_EQ(hot[QStringLiteral("file")].toString(), a_);
    // The hot spot is the highest reading of any logger, a's 25 at 10:00:20.
    EXPECT_EQ(hot[QStringLiteral("value")].toDouble(), 25);
    const QJsonObject cold = o[QStringLiteral("cold")].toObject();
    EXPECT_EQ(cold[QStringLiteral("name")].toString(), QStringLiteral("ROOM2"));
    // The cold spot is b's 18 at 10:00:05, the lowest reading in the period.
    EXPECT_EQ(cold[QStringLiteral("time")].toString(), QStringLiteral("2024-05-01T10:00:05+09:00"));
    // At 10:00:20 a reads 25 and b still 18 (its reading of 10:00:05): 7 apart.
    const QJsonObject spread = o[QStringLiteral("spread")].toObject();
    EXPECT_NEAR(spread[QStringLiteral("max")].toDouble(), 7, 1e-9);
    EXPECT_EQ(spread[QStringLiteral("time")].toString(), QStringLiteral("2024-05-01T10:00:20+09:00"));
    EXPECT_FALSE(o[QStringLiteral("pass")].toBool());
}

// A 20 s settle moves the start from 10:00:05 to 10:00:25, leaving a only its readings at 10:00:30
// and 10:00:40.
TEST_F(CtlCompare, SettleTimeMovesTheStart)
{
    const CtlRun r = Compare({a_, b_, QStringLiteral("--json"), QStringLiteral("--settle"), QStringLiteral("20s")});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QJsonObject o = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(o[QStringLiteral("from")].toString(), QStringLiteral("2024-05-01T10:00:25+09:00"));
    EXPECT_EQ(o[QStringLiteral("settle_seconds")].toDouble(), 20);
    EXPECT_EQ(o[QStringLiteral("loggers")].toArray()[0].toObject()[QStringLiteral("count")].toInt(), 2);
}

TEST_F(CtlCompare, RefusesWhatCannotBeCompared)
{
    // An unreadable file ends with exit 1 and names the file.
    const CtlRun missing = Compare({a_, dir_.filePath(QStringLiteral("none.csv"))});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains("none.csv")) << missing.err.constData();
    // A single file is a usage error, exit 2.
    EXPECT_EQ(Compare({a_}).exitCode, 2);
    // a is in May and later.csv in June, so the readings never overlap.
    const CtlRun apart = Compare({a_, later_});
    EXPECT_EQ(apart.exitCode, 2);
    EXPECT_TRUE(apart.err.contains("no common period")) << apart.err.constData();
    // Unparsable --settle and --from values are usage errors, exit 2.
    EXPECT_EQ(Compare({a_, b_, QStringLiteral("--settle"), QStringLiteral("soon")}).exitCode, 2);
    EXPECT_EQ(Compare({a_, b_, QStringLiteral("--from"), QStringLiteral("yesterday")}).exitCode, 2);
    // b.csv has no humidity column; asking for that series ends with exit 1, not a usage error.
    EXPECT_EQ(Compare({a_, b_, QStringLiteral("--series"), QStringLiteral("humidity")}).exitCode, 1);
}

// Converts the report to text with pdftotext and checks its headings and figures occur in the
// listed order.
TEST_F(CtlCompare, PdfReportHoldsTheFiguresInOrder)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    // A build without the widget library (the sanitizer build) prints nothing.
    if (!CtlHasCommand(QStringLiteral("print")))
        GTEST_SKIP() << "vn480ctl is built without the widget library";
    const QString pdf = dir_.filePath(QStringLiteral("report.pdf"));
    // --settle=0分 gives zero minutes in the Japanese unit, so the period still starts at 10:00:05.
    const CtlRun r = Compare({a_, b_, QStringLiteral("--low=19"), QStringLiteral("--high=24"), QStringLiteral("--settle=0分"),
                              QStringLiteral("--pdf"), pdf});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    QProcess p;
    // "-layout" keeps the page layout and "-" writes the text to standard output.
    p.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // The maximum difference of 7.0 is a's 25 against b's 18 at 10:00:20.
    const QStringList inOrder{QStringLiteral("ロガー比較報告"), QStringLiteral("期間: 2024/05/01 10:00:05"),
                              QStringLiteral("安定待ち時間"),  QStringLiteral("上限: 24"),
                              QStringLiteral("ROOM1"),           QStringLiteral("ROOM2"),
                              QStringLiteral("ホットスポット: ROOM1"), QStringLiteral("コールドスポット: ROOM2"),
                              QStringLiteral("最大差: 7.0"),    QStringLiteral("温度")};
    qsizetype at = 0;
    for (const QString &part : inOrder) {
        const qsizetype found = text.indexOf(part, at);
        ASSERT_GE(found, 0) << part.toStdString() << " after " << at << " in\n" << text.toStdString();
        // Each search starts where the previous part was found, so a part found earlier in the
        // text fails the order.
        at = found;
    }
}

} // namespace
