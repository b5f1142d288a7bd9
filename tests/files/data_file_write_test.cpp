// Writing the data file: the exact text, scaling notes, unencodable texts, and a write
// that fails without harming the file it was to replace.

#include "file_test_support.h"

#include "app/app_common.h"
#include "app/lang.h"
#include "files/data_file.h"
#include "support/temp_settings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// The dialog asked about the name it was given; an existing file of the name the extension
// makes is asked about before it is replaced.
TEST(DataFileWrite, ANameGivenItsExtensionIsAskedAboutBeforeReplacing)
{
    TempSettings settings;
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("run.2024.csv"));
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    struct Case {
        const char *what;
        QString chosen;
        bool answer;
        QString result;
        int questions;
    };
    const Case cases[] = {
        {"taken, No", dir.filePath(QStringLiteral("run.2024")), false, QString(), 1},
        {"taken, Yes", dir.filePath(QStringLiteral("run.2024")), true, existing, 1},
        {"free", dir.filePath(QStringLiteral("new.2024")), false, dir.filePath(QStringLiteral("new.2024.csv")), 0},
        // The dialog itself asked about a name that already had the extension.
        {"asked by the dialog", existing, false, existing, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RecordingUi ui;
        ui.dialogAnswer = c.chosen;
        ui.answer = c.answer;
        EXPECT_EQ(AskSavePath(ui, QStringLiteral("run")), c.result);
        ASSERT_EQ(ui.questions.size(), c.questions);
        if (c.questions > 0) {
            EXPECT_EQ(ui.questions[0], AppName() + u'|' + Lang().LANG_ReplaceAppendedName().arg(existing));
        }
    }
    // The PDF and image names of the print and export dialogs go through the same question.
    RecordingUi ui;
    const QString pdf = dir.filePath(QStringLiteral("p.2024.pdf"));
    QFile p(pdf);
    ASSERT_TRUE(p.open(QIODevice::WriteOnly));
    p.close();
    EXPECT_EQ(ConfirmAppendedName(ui, dir.filePath(QStringLiteral("p.2024")), pdf), QString());
    EXPECT_EQ(ui.questions.size(), 1);
}

TEST(DataFileWrite, DownloadedSetIsWrittenByteForByte)
{
    TempSettings settings;
    const auto set = MakeDownloadedSet();
    const QByteArray expected = Cp932Lines({
        QStringLiteral("ダウンロードデータ"),
        QStringLiteral("認識名称,ROOM1"),
        QStringLiteral("先頭記録日時,2024/05/01 10:00:00"),
        QStringLiteral("最終記録日時,2024/05/01 10:00:20"),
        QStringLiteral("記録間隔,10秒"),
        QStringLiteral("記録点数,3点"),
        QStringLiteral("機種名,VN480-TH"),
        QStringLiteral("ﾌｧｰﾑｳｪｱﾊﾞｰｼﾞｮﾝ,v1.05"),
        QStringLiteral(",,,,"),
        QStringLiteral("番号,日時,温度[℃],湿度[%RH],露点[℃]"),
        QStringLiteral("1,2024/05/01 10:00:00,23.46,45.66,11.06"),
        QStringLiteral("2,2024/05/01 10:00:10,23.5,45.6,11.08"),
        QStringLiteral("3,2024/05/01 10:00:20,23.47,45.69,11.08"),
    });
    EXPECT_EQ(WriteDataFileBytes(*set), expected);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ROOM1.csv"));
    ASSERT_TRUE(SaveDataFile(path, *set));
    EXPECT_EQ(ReadBytes(path), expected);
    // Only the file itself is left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("ROOM1.csv")});
}

TEST(DataFileWrite, MidnightIsTheDateAloneAndRoundingFollowsTheSeries)
{
    TempSettings settings;
    auto set = std::make_shared<Class_AllData>();
    set->RecDate->AddOneData(DateSerial(2024, 5, 2));
    set->RecDate->AddOneData(DateSerial(2024, 5, 2, 0, 0, 1));
    set->DataType->AddOneData(1);
    set->DataType->AddOneData(0);
    auto s = MakeSeries(11, {0.125, -0.125});
    set->DataValueAdd(s);
    const QList<QByteArray> lines = WriteDataFileBytes(*set).split('\n');
    ASSERT_GE(lines.size(), 12);
    EXPECT_EQ(lines[10], "1,2024/05/02,0.13\r");
    EXPECT_EQ(lines[11], "2,2024/05/02 0:00:01,-0.13\r");
}

TEST(DataFileWrite, ActiveScalingWritesNoteScaledTitleAndScaledValues)
{
    TempSettings settings;
    auto set = MakeDownloadedSet();
    auto current = MakeSeries(17, {4, 12, 20});
    auto scaling = std::make_shared<ClassScalingValue>();
    Class_ScalingValueOne m{QStringLiteral("電流"), QStringLiteral("mA"), 20, 4};
    Class_ScalingValueOne sc{QStringLiteral("流量"), QStringLiteral("L/min"), 100, 0};
    scaling->SetData(m, sc, true);
    current->SUB_DATA_KIND().ScalingValue = scaling;
    set->DataValueAdd(current);
    const QList<QByteArray> lines = WriteDataFileBytes(*set).split('\n');
    EXPECT_EQ(lines[8], Cp932(QStringLiteral(",,,,,変更済み U 20.00 → 100.00 L 4.00 → 0.00\r")));
    EXPECT_EQ(lines[9], Cp932(QStringLiteral("番号,日時,温度[℃],湿度[%RH],露点[℃],流量[L/min]\r")));
    EXPECT_EQ(lines[11], "2,2024/05/01 10:00:10,23.5,45.6,11.08,50\r");
    EXPECT_EQ(ScalingNoteText(nullptr), QString());
}

TEST(DataFileWrite, UnencodableTextsAndCommasInNamesStillSave)
{
    TempSettings settings;
    auto set = MakeDownloadedSet();
    auto user = MakeSeries(100, {1, 2, 3});
    user->SUB_DATA_KIND().ScalingValue->Scaling.Name = QStringLiteral("A,B😀€");
    user->SUB_DATA_KIND().ScalingValue->Scaling.Unit = QStringLiteral("u");
    set->DataValueAdd(user);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("odd.csv"));
    ASSERT_TRUE(SaveDataFile(path, *set));
    const QList<QByteArray> lines = ReadBytes(path).split('\n');
    // The converter's replacement (FC FC in this code page) stands for each unencodable
    // character; the comma of the name no longer splits the column.
    EXPECT_EQ(lines[9], Cp932(QStringLiteral("番号,日時,温度[℃],湿度[%RH],露点[℃],A，B")) + "\xFC\xFC\xFC\xFC[u]\r");
    EXPECT_EQ(lines[10], "1,2024/05/01 10:00:00,23.46,45.66,11.06,1\r");

    DataFileError error;
    const auto back = ReadDataFile(path, &error);
    ASSERT_TRUE(back) << int(error);
    ASSERT_EQ(back->DataValueCount(), 4);
    EXPECT_EQ(back->DataValue(4)->SUB_DATA_KIND().Unit_(), QStringLiteral("u"));
    EXPECT_EQ(back->DataValue(4)->ConvertedValue(3), 3);
}

TEST(DataFileWrite, UserNamesThatAreColumnTitlesStillReadBackAsValues)
{
    TempSettings settings;
    auto set = MakeDownloadedSet();
    for (const char16_t *name : {u"番号", u"日時", u"備考"}) {
        auto user = MakeSeries(100, {7, 8, 9});
        user->SUB_DATA_KIND().ScalingValue->Scaling.Name = QString::fromUtf16(name);
        set->DataValueAdd(user);
    }
    const auto back = ParseDataFile(WriteDataFileBytes(*set), QStringLiteral("names.csv"));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->DataValueCount(), 6);
    EXPECT_EQ(back->DataValue(5)->SUB_DATA_KIND().name_(), QStringLiteral("日時 "));
    EXPECT_EQ(back->DataValue(6)->ConvertedValue(3), 9);
    EXPECT_EQ(GeneralDateText(back->RecDate->ConvertedValue(2)), QStringLiteral("2024/05/01 10:00:10"));
}

namespace {
// Limits the size of files this process may write, for the duration of a scope: a
// write beyond it fails as on a full disk.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};
} // namespace

TEST(DataFileWrite, FailedWriteLeavesTheOldFileAndNoTemporaryFile)
{
    TempSettings settings;
    QTemporaryDir dir;
    const QByteArray good = "a good file\r\n";
    const QString path = WriteBytes(dir, QStringLiteral("keep.csv"), good);
    auto set = MakeDownloadedSet();
    for (int i = 0; i < 5000; ++i) {
        set->RecDate->AddOneData(DateSerial(2024, 6, 1) + i * kSecondDays);
        set->DataType->AddOneData(0);
        for (int k = 1; k <= 3; ++k)
            set->DataValue(k)->AddOneData(i * 0.01);
    }
    bool saved = true;
    {
        FileSizeLimit limit(16 * 1024); // the file needs about 200 kB
        saved = SaveDataFile(path, *set);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadBytes(path), good);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("keep.csv")});

    // Nothing can be created in a missing folder, nor over a folder.
    EXPECT_FALSE(SaveDataFile(dir.filePath(QStringLiteral("missing/x.csv")), *set));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.csv")));
    EXPECT_FALSE(SaveDataFile(dir.filePath(QStringLiteral("folder.csv")), *set));
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("folder.csv"))).isDir());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("keep.csv")});

    // Without the limit the same set replaces the file.
    EXPECT_TRUE(SaveDataFile(path, *set));
    EXPECT_GT(ReadBytes(path).size(), 100000);
}

TEST(DataFileWrite, SaveWithDialogAppendsCsvRemembersTheFolderAndMarksTheSetSaved)
{
    TempSettings settings;
    RecordingUi ui;
    QTemporaryDir dir;
    auto set = MakeDownloadedSet();
    EXPECT_EQ(SuggestedFileName(*set), QStringLiteral("ROOM1_240501_100000"));

    struct Case {
        QString chosen, written;
    };
    const Case cases[] = {
        {dir.filePath(QStringLiteral("plain")), dir.filePath(QStringLiteral("plain.csv"))},
        // The extension in another case is the extension: the name is kept as chosen.
        {dir.filePath(QStringLiteral("data.CSV")), dir.filePath(QStringLiteral("data.CSV"))},
        {dir.filePath(QStringLiteral("data.csv")), dir.filePath(QStringLiteral("data.csv"))},
    };
    for (const Case &c : cases) {
        set->FileSaveFlag = false;
        ui.dialogAnswer = c.chosen;
        EXPECT_TRUE(SaveDataFileWithDialog(ui, *set));
        EXPECT_TRUE(set->FileSaveFlag);
        EXPECT_TRUE(QFileInfo::exists(c.written)) << c.written.toStdString();
        EXPECT_EQ(DataDirPath(), c.written);
    }
    ASSERT_EQ(ui.dialogs.size(), 3u);
    EXPECT_EQ(ui.dialogs[0].title, QStringLiteral("ファイルを保存する"));
    EXPECT_EQ(ui.dialogs[0].filter, QStringLiteral("csvﾌｧｲﾙ(*.csv)"));
    EXPECT_EQ(ui.dialogs[0].fileName, QStringLiteral("ROOM1_240501_100000.csv"));
    EXPECT_EQ(ui.dialogs[1].folder, cases[0].written);

    // Cancelled: nothing happens. A failed write: the message, the set stays unsaved.
    set->FileSaveFlag = false;
    ui.dialogAnswer.clear();
    EXPECT_FALSE(SaveDataFileWithDialog(ui, *set));
    ui.dialogAnswer = dir.filePath(QStringLiteral("missing/x.csv"));
    EXPECT_FALSE(SaveDataFileWithDialog(ui, *set));
    EXPECT_FALSE(set->FileSaveFlag);
    // The message says why.
    EXPECT_EQ(ui.messages, QStringList{QStringLiteral("VN480-TH Controller|ファイル保存できませんでした\nフォルダ「%1」がありません")
                                           .arg(dir.filePath(QStringLiteral("missing")))});
}

TEST(DataFileWrite, AFailedWriteIsExplainedByWhatStandsInItsWay)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.csv")));
    const QString fifo = dir.filePath(QStringLiteral("pipe.csv"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString plain = WriteBytes(dir, QStringLiteral("plain"), "x");
    struct Case {
        QString path;
        QString why;
    };
    const Case cases[] = {
        {dir.filePath(QStringLiteral("folder.csv")), QStringLiteral("同じ名前のフォルダがあります")},
        {fifo, QStringLiteral("通常のファイルではありません")},
        {dir.filePath(QStringLiteral("missing/x.csv")),
         QStringLiteral("フォルダ「%1」がありません").arg(dir.filePath(QStringLiteral("missing")))},
        {plain + QStringLiteral("/x.csv"), QStringLiteral("「%1」はフォルダではありません").arg(plain)},
        // Nothing in the way: nothing made up.
        {dir.filePath(QStringLiteral("fine.csv")), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WriteFailureText(c.path), c.why) << c.path.toStdString();
    EXPECT_EQ(WithWriteFailure(QStringLiteral("A"), cases[0].path), QStringLiteral("A\n") + cases[0].why);
    EXPECT_EQ(WithWriteFailure(QStringLiteral("A"), cases[4].path), QStringLiteral("A"));

    // A folder without the right to write (root has every right: nothing to see there).
    if (::geteuid() != 0) {
        const QString locked = dir.filePath(QStringLiteral("locked"));
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("locked")));
        ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        EXPECT_EQ(WriteFailureText(locked + QStringLiteral("/x.csv")),
                  QStringLiteral("フォルダ「%1」に書き込む権限がありません").arg(locked));
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

TEST(DataFileWrite, PointCountLineIsTheSetsOwnRecordCount)
{
    TempSettings settings;
    // A status that reports other points than the set holds: the logger's pointer of a
    // re-saved file, or no points at all for a real-time set.
    for (const int pointer : {999, 0}) {
        auto set = MakeDownloadedSet();
        set->HardStatus.HARDSTAT_REC_MEMORY_POINTER = pointer;
        const QList<QByteArray> lines = WriteDataFileBytes(*set).split('\n');
        ASSERT_GE(lines.size(), 6);
        EXPECT_EQ(lines[5], Cp932(QStringLiteral("記録点数,3点\r"))) << pointer;
    }
}
