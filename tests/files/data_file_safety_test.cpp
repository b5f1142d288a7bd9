// The data file against outside input: names from the logger that are not file names,
// targets that are not regular files, CR-only line ends, huge lines, and the line a failed
// read points at.

#include "file_test_support.h"

#include "files/data_file.h"
#include "support/temp_settings.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <cstdlib>
#include <fstream>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {
const QString kHeader = QStringLiteral("番号,日時,温度[℃],湿度[%RH],露点[℃]");
} // namespace

TEST(DataFileSafety, SuggestedNameIsOneSafeFileName)
{
    auto set = MakeDownloadedSet();
    struct Case {
        QString name, suggested;
    };
    const Case cases[] = {
        {QStringLiteral("ROOM1"), QStringLiteral("ROOM1_240501_100000")},
        {QStringLiteral("    "), QStringLiteral("240501_100000")},
        {QStringLiteral("../x"), QStringLiteral("_x_240501_100000")},
        {QStringLiteral("/abc"), QStringLiteral("_abc_240501_100000")},
        {QStringLiteral(".."), QStringLiteral("240501_100000")},
        {QStringLiteral(" A:B "), QStringLiteral("A_B_240501_100000")},
        {QStringLiteral("a*?\"<>|\\b"), QStringLiteral("a_______b_240501_100000")},
        {QStringLiteral("\t\x01z"), QStringLiteral("__z_240501_100000")},
        {QStringLiteral("ﾃｽﾄ1"), QStringLiteral("ﾃｽﾄ1_240501_100000")},
        {QStringLiteral("\u3000温室\u3000"), QStringLiteral("温室_240501_100000")},
        {QString(300, u'n'), QString(kSafeFileNameMaxChars, u'n') + QStringLiteral("_240501_100000")},
    };
    for (const Case &c : cases) {
        set->HardStatus.HARDSTAT_RECOGNITION_NAME = c.name;
        EXPECT_EQ(SuggestedFileName(*set), c.suggested) << c.name.toStdString();
    }
    // Nothing at all left: a plain name.
    Class_AllData empty;
    empty.HardStatus.HARDSTAT_RECOGNITION_NAME = QStringLiteral(" / ");
    EXPECT_EQ(SuggestedFileName(empty), QStringLiteral("data"));

    // The windows' save proposal is the same name.
    TempSettings settings;
    RecordingUi ui;
    set->HardStatus.HARDSTAT_RECOGNITION_NAME = QStringLiteral("../x");
    EXPECT_FALSE(SaveDataFileWithDialog(ui, *set)); // cancelled
    ASSERT_EQ(ui.dialogs.size(), 1u);
    EXPECT_EQ(ui.dialogs[0].fileName, QStringLiteral("_x_240501_100000.csv"));
}

TEST(DataFileSafety, SaveReplacesOnlyARegularFile)
{
    QTemporaryDir dir;
    const auto set = MakeDownloadedSet();
    // A pipe, a device node and a link to a pipe would each be replaced by a plain file by a
    // rename; the save fails and leaves them as they were.
    const QString fifo = dir.filePath(QStringLiteral("pipe.csv"));
    // The named pipe is a target that is not a regular file; a save that opened it to write could
    // block until a reader comes.
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const QString link = dir.filePath(QStringLiteral("link.csv"));
    ASSERT_EQ(symlink(fifo.toLocal8Bit().constData(), link.toLocal8Bit().constData()), 0);
    QStringList targets{fifo, link};
    const QString device = dir.filePath(QStringLiteral("null.csv"));
    // Making a character device needs privilege. When mknod fails, the device case is left out
    // rather than failing the test.
    if (mknod(device.toLocal8Bit().constData(), S_IFCHR | 0600, makedev(1, 3)) == 0)
        targets << device; // only as root
    // For each target, the save fails with the same reason, and CanWriteDataFile reaches the same
    // answer without writing anything.
    for (const QString &target : targets) {
        QString reason;
        EXPECT_FALSE(SaveDataFile(target, *set, &reason)) << target.toStdString();
        EXPECT_EQ(reason, QStringLiteral("it is not a regular file"));
        EXPECT_FALSE(CanWriteDataFile(target));
    }
    // lstat, unlike stat, does not follow the link, so the link is checked as a link rather than
    // as the pipe it points to.
    struct stat st {};
    ASSERT_EQ(lstat(fifo.toLocal8Bit().constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(lstat(link.toLocal8Bit().constData(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    if (targets.size() == 3) {
        ASSERT_EQ(lstat(device.toLocal8Bit().constData(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }
    // System makes the pipe and device count as entries. The count then equals the targets only if
    // the failed saves left no temporary file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), targets.size());

    // A regular file is replaced; a missing folder is named.
    const QString plain = dir.filePath(QStringLiteral("plain.csv"));
    // WriteBytes returns the path it wrote, or an empty string on failure.
    ASSERT_FALSE(WriteBytes(dir, QStringLiteral("plain.csv"), "old").isEmpty());
    EXPECT_TRUE(CanWriteDataFile(plain));
    EXPECT_TRUE(SaveDataFile(plain, *set));
    // More than the 3 bytes of "old" shows that the old content was replaced.
    EXPECT_GT(ReadBytes(plain).size(), 3);
    QString reason;
    EXPECT_FALSE(CanWriteDataFile(dir.filePath(QStringLiteral("no/x.csv")), &reason));
    // The reason names the first folder on the path that is missing, not the whole path.
    EXPECT_EQ(reason, QStringLiteral("the folder %1 does not exist").arg(dir.filePath(QStringLiteral("no"))));
}

TEST(DataFileSafety, LoneCarriageReturnEndsALineLikeCrLf)
{
    // Two records with three values each, after an information block that carries the name and
    // interval lines.
    const QString text = QStringLiteral("ダウンロードデータ\r\n認識名称,ROOM1\r\n記録間隔,1分\r\n,,,,\r\n") + kHeader +
                         QStringLiteral("\r\n1,2024/05/01 10:00:00,1,2,3\r\n2,2024/05/01 10:01:00,4,5,6\r\n");
    const QByteArray crlf = Cp932(text);
    QByteArray cr = crlf;
    // In cr every CRLF becomes a bare CR. In mixed, one line ends in CR alone and one in LF alone,
    // among CRLF lines.
    cr.replace("\r\n", "\r");
    QByteArray mixed = crlf;
    mixed.replace("ROOM1\r\n", "ROOM1\r").replace("10:00:00,1,2,3\r\n", "10:00:00,1,2,3\n");
    for (const QByteArray &bytes : {cr, mixed}) {
        DataFileError error = DataFileError::None;
        const auto set = ParseDataFile(bytes, QStringLiteral("cr.csv"), &error);
        ASSERT_TRUE(set) << int(error);
        // Parsed from the CRLF original, the twin must write identical bytes, so the line-end
        // style leaves no trace in the parsed set.
        const auto twin = ParseDataFile(crlf, QStringLiteral("cr.csv"));
        ASSERT_TRUE(twin);
        EXPECT_EQ(set->size(), 2);
        EXPECT_EQ(set->DataValueCount(), 3);
        EXPECT_EQ(set->HardStatus.HARDSTAT_RECOGNITION_NAME, QStringLiteral("ROOM1"));
        EXPECT_EQ(set->HardStatus.HARDSTAT_REC_INTERVAL_UNIT, 1);
        EXPECT_EQ(WriteDataFileBytes(*set), WriteDataFileBytes(*twin));
    }
    // The line limit counts lone CRs too.
    DataFileError error = DataFileError::None;
    // The header is followed by kDataFileMaxLines + 1 bare CRs. With only LF counted this would be
    // one line, yet it is refused as TooLong.
    EXPECT_FALSE(ParseDataFile(Cp932(kHeader) + QByteArray(kDataFileMaxLines + 1, '\r'), QStringLiteral("l.csv"), &error));
    EXPECT_EQ(error, DataFileError::TooLong);
}

TEST(DataFileSafety, AFailedReadNamesItsLine)
{
    struct Case {
        const char *what;
        QByteArray bytes;
        DataFileError error;
        qint64 line;
    };
    // An information line with kDataFileMaxColumns extra fields after its title, so it is one
    // field past the column limit.
    const QByteArray wideInfo = Cp932(QStringLiteral("認識名称") + QString(",x").repeated(kDataFileMaxColumns)) + "\r\n";
    const Case cases[] = {
        {"bad date", Cp932Lines({QStringLiteral("x"), kHeader, QStringLiteral("1,2024/05/01,1"), QStringLiteral("2,soon,1")}),
         DataFileError::BadDate, 4},
        {"wide line, CR-only", Cp932(kHeader + QStringLiteral("\r1,2024/05/01,1\r2,2024/05/01,1,2,3,4\r")),
         DataFileError::WideLine, 3},
        {"no header", Cp932Lines({QStringLiteral("a"), QStringLiteral("b")}), DataFileError::NoHeader, 2},
        {"no value column", Cp932Lines({QStringLiteral("x"), QStringLiteral("番号,日時,備考")}), DataFileError::NoValueColumn, 2},
        {"wide information line", Cp932Lines({QStringLiteral("x")}) + wideInfo + Cp932Lines({kHeader}),
         DataFileError::TooLarge, 2},
        {"long header line",
         Cp932(kHeader) + QByteArray(kDataFileMaxHeadLineBytes, 'a') + "\r\n", DataFileError::TooLarge, 1},
    };
    for (const Case &c : cases) {
        DataFileError error = DataFileError::None;
        // Starting at -1 makes a parser that never sets the line fail the check.
        qint64 line = -1;
        EXPECT_FALSE(ParseDataFile(c.bytes, QStringLiteral("f.csv"), &error, &line)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
        EXPECT_EQ(line, c.line) << c.what;
    }
}

TEST(DataFileSafety, AHugeHeaderLineIsRefusedBeforeItIsSplit)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "an address-space limit does not work under a sanitizer";
#else
    // 64 MB of short Japanese titles: split into fields it would take gigabytes.
    const QByteArray title = Cp932(QStringLiteral("温度[℃],"));
    QByteArray bytes = Cp932(QStringLiteral("番号,日時,"));
    // Each repetition adds one short field, so the line holds millions of fields in about 64 MB.
    bytes += title.repeated(64 * 1024 * 1024 / title.size());
    bytes += "\r\n1,2024/05/01,1\r\n";
    // The threadsafe style runs the child from a fresh start of the test binary rather than
    // forking the current process, so the child begins with no test state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto parseWithLittleRoom = [&bytes] {
        // Room for a few hundred megabytes beyond what the process holds now.
        long pages = 0;
        // The first field of statm is the process's total size in pages; times the page size it
        // gives the current address space in bytes.
        std::ifstream("/proc/self/statm") >> pages;
        // For example, 100000 pages of 4096 bytes plus 256u << 20 (268435456 bytes) gives a limit
        // of 677035456 bytes.
        const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (256u << 20);
        rlimit rl{};
        rl.rlim_cur = limit;
        rl.rlim_max = limit;
        // Both the soft and hard limits are set, so an allocation past the limit fails instead of
        // growing.
        setrlimit(RLIMIT_AS, &rl);
        DataFileError error = DataFileError::None;
        qint64 line = 0;
        const bool refused = !ParseDataFile(bytes, QStringLiteral("huge.csv"), &error, &line) &&
                             error == DataFileError::TooLarge && line == 1;
        // _Exit skips destructors and exit handlers, so only the exit code carries the result.
        // Splitting the line instead of refusing it would run out of room and end the child
        // another way.
        std::_Exit(refused ? 0 : 1);
    };
    // The empty pattern accepts any output on stderr; only the exit code is judged.
    EXPECT_EXIT(parseWithLittleRoom(), ::testing::ExitedWithCode(0), "");
#endif
}
