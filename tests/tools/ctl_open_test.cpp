// vn480ctl open: the summary, the JSON object, the conversion answer, --save and failure.

#include "data/data_kind.h"
#include "support/temp_settings.h"
#include "ctl_runner.h"

#include <gtest/gtest.h>

#include <QDir>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// The fixture skips when the tool is not built. Each test gets its own settings store and
// temporary folder; the folder holds the data files and is also the tool's home.
class CtlOpen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QFileInfo::exists(CtlTool()))
            GTEST_SKIP() << "vn480ctl is not built";
    }

    // Runs the tool with its own settings store in the temporary folder and no terminal.
    CtlRun Ctl(const QStringList &args)
    {
        // HOME and XDG_CONFIG_HOME point into the temporary folders, so the tool reads and writes
        // only this test's settings. Every argument list is prefixed with the "open" command.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), dir_.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), settings_.path());
        return RunCtl(QStringList{QStringLiteral("open")} + args, env);
    }

    // The text is written in the windows-31j encoding, as the data files are read. A failed open
    // is only recorded as a test failure, and the path is returned anyway.
    QString Write(const QString &name, const QString &text)
    {
        QStringEncoder encoder("windows-31j");
        const QByteArray bytes = encoder.encode(text);
        QFile f(dir_.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }

    // The saved scaling of the mA current kind, switched on, in the tool's settings store.
    void SwitchOnCurrentScaling()
    {
        // The saved scaling maps a measured range of 4 to 20 onto the values 100 and 0 given in
        // the scaling, and switches it on. The conversion cases expect a reading of 12 to come out
        // as 50, the middle of both ranges.
        ClassScalingValue saved = Class_DataKind::DefaultScaling(17);
        saved.SetData(saved.Measurements, Class_ScalingValueOne{QStringLiteral("flow"), QStringLiteral("%"), 100, 0}, true);
        saved.Measurements.Top = 20;
        saved.Measurements.Bottom = 4;
        saved.Save_(Class_DataKind::ScalingSection(17));
    }

    TempSettings settings_;
    QTemporaryDir dir_;
};

} // namespace

// In the written file the header lines come first (name, interval, model, version), then the
// column line, then two records.
TEST_F(CtlOpen, PrintsTheSummaryAsJsonAndSavesTheSetBack)
{
    const QString file = Write(QStringLiteral("room.csv"), QStringLiteral("認識名称,ROOM1\r\n記録間隔,1分\r\n"
                                                                          "機種名,VN480-TH\r\nﾌｧｰﾑｳｪｱﾊﾞｰｼﾞｮﾝ,v1.05\r\n"
                                                                          "番号,日時,温度[℃],湿度[%RH]\r\n"
                                                                          "1,2024/05/01 10:00:00,23.46,45.5\r\n"
                                                                          "2,2024/05/01 10:01:00,22.125,46\r\n"));
    const QString out = dir_.filePath(QStringLiteral("out.csv"));
    const CtlRun r = Ctl({file, QStringLiteral("--json"), QStringLiteral("--save"), out});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    QJsonObject o = QJsonDocument::fromJson(r.out).object();
    // The caption is built from the opened file's name.
    EXPECT_EQ(o[QStringLiteral("caption")].toString(), QStringLiteral("ファイルデータ - \"room.csv\""));
    EXPECT_EQ(o[QStringLiteral("records")].toInt(), 2);
    // head and end are the first and last record times, written exactly as they appear in the
    // file.
    EXPECT_EQ(o[QStringLiteral("head")].toString(), QStringLiteral("2024/05/01 10:00:00"));
    EXPECT_EQ(o[QStringLiteral("end")].toString(), QStringLiteral("2024/05/01 10:01:00"));
    const QJsonObject status = o[QStringLiteral("status")].toObject();
    EXPECT_EQ(status[QStringLiteral("name")].toString(), QStringLiteral("ROOM1"));
    EXPECT_EQ(status[QStringLiteral("interval")].toString(), QStringLiteral("1分"));
    EXPECT_EQ(status[QStringLiteral("model")].toString(), QStringLiteral("VN480-TH"));
    EXPECT_EQ(status[QStringLiteral("version")].toString(), QStringLiteral("v1.05"));
    const QJsonArray series = o[QStringLiteral("series")].toArray();
    ASSERT_EQ(series.size(), 2);
    const QJsonObject t = series[0].toObject();
    EXPECT_EQ(t[QStringLiteral("title")].toString(), QStringLiteral("温度[℃]"));
    EXPECT_EQ(t[QStringLiteral("kind")].toInt(), 11);
    EXPECT_EQ(t[QStringLiteral("minimumDigit")].toInt(), -3);
    // min and max are the temperature column's extremes, 22.125 and 23.46, read from the file's
    // text.
    EXPECT_EQ(t[QStringLiteral("min")].toDouble(), 22.125);
    EXPECT_EQ(t[QStringLiteral("max")].toDouble(), 23.46);
    EXPECT_EQ(series[1].toObject()[QStringLiteral("minimumDigit")].toInt(), -2);

    // The saved copy reads the same.
    const CtlRun again = Ctl({out, QStringLiteral("--json")});
    ASSERT_EQ(again.exitCode, 0) << again.err.constData();
    QJsonObject o2 = QJsonDocument::fromJson(again.out).object();
    EXPECT_EQ(o2[QStringLiteral("caption")].toString(), QStringLiteral("ファイルデータ - \"out.csv\""));
    o2.remove(QStringLiteral("caption"));
    o.remove(QStringLiteral("caption"));
    EXPECT_EQ(o2, o);

    // The plain summary names every series.
    const CtlRun text = Ctl({file});
    ASSERT_EQ(text.exitCode, 0);
    // The plain summary gives one line per series, with the kind, MinimumDigit, min and max.
    EXPECT_TRUE(QString::fromUtf8(text.out).contains(QStringLiteral("湿度[%RH]  kind 13  MinimumDigit -2  min 45.5  max 46")))
        << text.out.constData();
}

TEST_F(CtlOpen, AnUpperCaseExtensionOpensAndASaveNameGetsTheExtension)
{
    // An extension in capitals still counts as ".csv". A save name without an extension gets
    // ".csv" added, and nothing is written under the bare name.
    const QString file = Write(QStringLiteral("OTHER.CSV"), QStringLiteral("番号,日時,温度[℃]\r\n1,2024/05/01,12\r\n"));
    const CtlRun r = Ctl({file, QStringLiteral("--save"), dir_.filePath(QStringLiteral("copy"))});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_TRUE(QFileInfo::exists(dir_.filePath(QStringLiteral("copy.csv"))));
    EXPECT_FALSE(QFileInfo::exists(dir_.filePath(QStringLiteral("copy"))));
}

TEST_F(CtlOpen, ConversionQuestionIsAnsweredByTheOptionsAndNoWithoutTerminal)
{
    SwitchOnCurrentScaling();
    const QString file = Write(QStringLiteral("ma.csv"), QStringLiteral("番号,日時,電流[mA]\r\n1,2024/05/01,12\r\n"));
    struct Case {
        QStringList options;
        const char *title;
        double value;
    };
    // With --yes the saved scaling is applied, so 12 is shown as 50 under the new title. With
    // --no, or with no option and no terminal to answer the question, the value and title stay as
    // they are. The question is printed to the error stream in every case.
    const Case cases[] = {
        {{QStringLiteral("--yes")}, "flow[%]", 50},
        {{QStringLiteral("--no")}, "電流[mA]", 12},
        {{}, "電流[mA]", 12},
    };
    for (const Case &c : cases) {
        const CtlRun r = Ctl(QStringList{file, QStringLiteral("--json")} + c.options);
        ASSERT_EQ(r.exitCode, 0) << r.err.constData();
        EXPECT_TRUE(QString::fromUtf8(r.err).contains(QStringLiteral("現在の設定でデータ変換しますか？")));
        const QJsonObject s = QJsonDocument::fromJson(r.out).object()[QStringLiteral("series")].toArray()[0].toObject();
        EXPECT_EQ(s[QStringLiteral("title")].toString(), QString::fromUtf8(c.title)) << c.options.join(u' ').toStdString();
        EXPECT_EQ(s[QStringLiteral("max")].toDouble(), c.value);
    }
}

TEST_F(CtlOpen, FailedOpenPrintsTheMessageThenTheFileAndTheReason)
{
    const QString bad = Write(QStringLiteral("bad.csv"), QStringLiteral("番号,日時,温度[℃]\r\n1,2024/05/01,1\r\n2,not a date,1\r\n"));
    const QString wide = Write(QStringLiteral("wide.csv"), QStringLiteral("x\r\n番号,日時,温度[℃]\r\n1,2024/05/01,1,2\r\n"));
    const QString nohead = Write(QStringLiteral("nohead.csv"), QStringLiteral("a\r\nb\r\nc\r\n"));
    const QString empty = Write(QStringLiteral("empty.csv"), QString());
    struct Case {
        QString path;
        QString reason;
    };
    // The missing file and the .txt file do not exist; the .txt one still gets the name reason,
    // not "no such file".
    const Case cases[] = {
        {bad, QStringLiteral("line 3: the \"日時\" cell is not a date and time")},
        {wide, QStringLiteral("line 3 has more fields than the header")},
        {nohead, QStringLiteral("no header line (one holding both \"番号\" and \"日時\") in its 3 lines")},
        {empty, QStringLiteral("the file is empty")},
        {dir_.filePath(QStringLiteral("missing.csv")), QStringLiteral("no such file")},
        {dir_.filePath(QStringLiteral("x.txt")), QStringLiteral("the name does not contain \".csv\"")},
    };
    for (const Case &c : cases) {
        const CtlRun r = Ctl({c.path, QStringLiteral("--json")});
        EXPECT_EQ(r.exitCode, 1) << c.path.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        // Each failure exits with code 1 and prints nothing to standard output. The error stream
        // holds exactly the message line, then the path, ": " and the reason.
        EXPECT_EQ(QString::fromUtf8(r.err), QStringLiteral("ファイル開けませんでした\n") + c.path + QStringLiteral(": ") + c.reason +
                                                 QStringLiteral("\n"));
    }
}

TEST_F(CtlOpen, FailedSaveSaysWhyAndLeavesWhatWasThere)
{
    const QString file = Write(QStringLiteral("ok.csv"), QStringLiteral("番号,日時,温度[℃]\r\n1,2024/05/01,1\r\n"));
    // A pipe (or a device node) at the target would be replaced by a plain file by a rename.
    const QString fifo = dir_.filePath(QStringLiteral("pipe.csv"));
    // The pipe must exist before the save, so that afterwards the test can show it was left in
    // place.
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    struct Case {
        QString target;
        QString reason;
    };
    const Case cases[] = {
        {fifo, QStringLiteral("it is not a regular file")},
        {dir_.path(), QStringLiteral("it is a folder")},
        {dir_.filePath(QStringLiteral("no/such/folder.csv")),
         QStringLiteral("the folder %1 does not exist").arg(dir_.filePath(QStringLiteral("no/such")))},
    };
    for (const Case &c : cases) {
        const CtlRun r = Ctl({file, QStringLiteral("--save=") + c.target});
        EXPECT_EQ(r.exitCode, 1);
        // Only the end of the error stream is compared, because the open itself can print before
        // the save fails.
        EXPECT_TRUE(QString::fromUtf8(r.err).endsWith(QStringLiteral("ファイル保存できませんでした\n") + c.target +
                                                      QStringLiteral(": ") + c.reason + QStringLiteral("\n")))
            << r.err.constData();
    }
    struct stat st {};
    // lstat, not stat, so the check looks at the entry itself: it must still be a FIFO, not a
    // regular file.
    ASSERT_EQ(lstat(fifo.toLocal8Bit().constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // "--save=OUT" and "--save OUT" are the same option.
    const CtlRun saved = Ctl({QStringLiteral("--save=") + dir_.filePath(QStringLiteral("copy.csv")), file});
    EXPECT_EQ(saved.exitCode, 0) << saved.err.constData();
    EXPECT_TRUE(QFileInfo(dir_.filePath(QStringLiteral("copy.csv"))).isFile());
}

TEST_F(CtlOpen, ReportsUnreadableValuesAndACutLastLine)
{
    const QString file = Write(QStringLiteral("gaps.csv"), QStringLiteral("番号,日時,温度[℃],湿度[%RH]\r\n"
                                                                          "1,2024/05/01 10:00:00,abc,45.5\r\n"
                                                                          "2,2024/05/01 10:01:00,22,x\r\n"
                                                                          "3,2024/05/01 10:02:00,21,47\r\n"
                                                                          "4,2024/05/01 10:0"));
    const CtlRun text = Ctl({file});
    ASSERT_EQ(text.exitCode, 0) << text.err.constData();
    EXPECT_TRUE(text.out.contains("unreadable values: 2 (first on line 2)")) << text.out.constData();
    EXPECT_TRUE(text.out.contains("dropped last line: 5")) << text.out.constData();
    // The same note the window shows, on the error stream.
    EXPECT_TRUE(QString::fromUtf8(text.err).contains(QStringLiteral("読み取れない値が 2 個ありました（最初は 2 行目）")))
        << text.err.constData();

    const CtlRun json = Ctl({file, QStringLiteral("--json")});
    ASSERT_EQ(json.exitCode, 0) << json.err.constData();
    const QJsonObject o = QJsonDocument::fromJson(json.out).object();
    EXPECT_EQ(o[QStringLiteral("records")].toInt(), 3);
    EXPECT_EQ(o[QStringLiteral("unreadableValues")].toInt(), 2);
    EXPECT_EQ(o[QStringLiteral("firstUnreadableLine")].toInt(), 2);
    EXPECT_EQ(o[QStringLiteral("droppedLastLine")].toInt(), 5);
    const QJsonObject temperature = o[QStringLiteral("series")].toArray()[0].toObject();
    // The unreadable "abc" is left out, so temperature min and max come from 22 and 21 only.
    EXPECT_EQ(temperature[QStringLiteral("min")].toDouble(), 21);
    EXPECT_EQ(temperature[QStringLiteral("max")].toDouble(), 22);
}

// A damaged file opens with what it lacks, in the text and in the JSON, and stats and print
// say it too.
TEST_F(CtlOpen, MissingRecordsAreReportedByOpenStatsAndPrint)
{
    // The header declares 2500 records but only 3 are present. The numbers jump from 2 to 101,
    // which is one gap covering 3 to 100.
    const QString file = Write(QStringLiteral("part.csv"), QStringLiteral("記録点数,2500点\r\n"
                                                                          "番号,日時,温度[℃]\r\n"
                                                                          "1,2024/05/01 10:00:00,20\r\n"
                                                                          "2,2024/05/01 10:01:00,21\r\n"
                                                                          "101,2024/05/01 11:40:00,22\r\n"));
    const CtlRun text = Ctl({file});
    ASSERT_EQ(text.exitCode, 0) << text.err.constData();
    const QString out = QString::fromUtf8(text.out);
    EXPECT_TRUE(out.contains(QStringLiteral("missing records: 記録点数 2500点のうち 3点しかありません。\n"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("missing records: 番号 3〜100 がありません。\n"))) << out.toStdString();

    const CtlRun json = Ctl({file, QStringLiteral("--json")});
    ASSERT_EQ(json.exitCode, 0);
    const QJsonObject missing = QJsonDocument::fromJson(json.out).object()[QStringLiteral("missingRecords")].toObject();
    EXPECT_EQ(missing[QStringLiteral("declaredRecords")].toInt(), 2500);
    EXPECT_EQ(missing[QStringLiteral("numberGaps")].toInt(), 1);
    // Each gap is a pair of first and last missing numbers, here [[3, 100]].
    EXPECT_EQ(missing[QStringLiteral("missingNumbers")].toArray(), (QJsonArray{QJsonArray{3, 100}}));
    EXPECT_EQ(missing[QStringLiteral("note")].toString(),
              QStringLiteral("記録点数 2500点のうち 3点しかありません。\n番号 3〜100 がありません。"));

    // stats and print are run with the same isolated environment as Ctl, but without the "open"
    // prefix.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir_.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), settings_.path());
    const CtlRun stats = RunCtl({QStringLiteral("stats"), file}, env);
    ASSERT_EQ(stats.exitCode, 0) << stats.err.constData();
    EXPECT_TRUE(QString::fromUtf8(stats.out).contains(QStringLiteral("missing records: 番号 3〜100 がありません。")));
    const CtlRun statsJson = RunCtl({QStringLiteral("stats"), file, QStringLiteral("--json")}, env);
    // The stats JSON must carry the same missingRecords object as open's JSON.
    EXPECT_EQ(QJsonDocument::fromJson(statsJson.out).object()[QStringLiteral("missingRecords")].toObject(), missing);
    // A whole file has no such member.
    const QString whole = Write(QStringLiteral("whole.csv"), QStringLiteral("記録点数,1点\r\n番号,日時,温度[℃]\r\n"
                                                                            "1,2024/05/01 10:00:00,20\r\n"));
    EXPECT_FALSE(QJsonDocument::fromJson(Ctl({whole, QStringLiteral("--json")}).out).object().contains(QStringLiteral("missingRecords")));
    // print needs the widget library, which a core-only build of the tool lacks.
    if (!CtlHasCommand(QStringLiteral("print")))
        return;
    // print reports the missing records on the error stream, not in the PDF text checked here.
    const CtlRun print = RunCtl({QStringLiteral("print"), file, QStringLiteral("--pdf"), dir_.filePath(QStringLiteral("p.pdf"))}, env);
    EXPECT_EQ(print.exitCode, 0) << print.err.constData();
    EXPECT_TRUE(QString::fromUtf8(print.err).contains(QStringLiteral("missing records: 記録点数 2500点のうち 3点しかありません。")))
        << print.err.constData();
}

