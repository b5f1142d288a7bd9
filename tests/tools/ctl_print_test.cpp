// vn480ctl print: a data file to PDF with the print dialog's layout (list, range, graph,
// no information block) and its failures.

#include "data/data_kind.h"
#include "support/temp_settings.h"
#include "ctl_runner.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>

namespace {

// The fixture skips when the tool is missing or has no print command. The command check runs the
// tool once per test process, because the static keeps its result.
class CtlPrint : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QFileInfo::exists(CtlTool()))
            GTEST_SKIP() << "vn480ctl is not built";
        // A build without the widget library (the sanitizer build) has no print command.
        static const bool hasPrint = CtlHasCommand(QStringLiteral("print"));
        if (!hasPrint)
            GTEST_SKIP() << "vn480ctl is built without the widget library";
    }

    // HOME and XDG_CONFIG_HOME point into this test's temporary folders, so no real settings are
    // read or changed.
    QProcessEnvironment Env() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), dir_.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), settings_.path());
        return env;
    }
    CtlRun Ctl(const QStringList &args) { return RunCtl(QStringList{QStringLiteral("print")} + args, Env()); }

    // Writes the bytes as given, with no re-encoding, and returns the full path inside the
    // temporary folder.
    QString WriteFile(const QString &name, const QByteArray &bytes) const
    {
        QFile f(Out(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    static QByteArray ReadFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static QString Example() { return QStringLiteral(VN480_TEST_DATA_DIR "/csv/worked_example.csv"); }
    QString Out(const QString &name) const { return dir_.filePath(name); }

    // Runs an external program for up to 60 seconds and returns only its standard output. Its exit
    // code and error output are ignored, so a missing program gives empty output.
    static QByteArray Tool(const QString &program, const QStringList &args)
    {
        QProcess p;
        p.start(program, args);
        p.waitForFinished(60000);
        return p.readAllStandardOutput();
    }
    // The PDF's text, compatibility-normalised (the font maps some ideographs to radicals).
    static QString Text(const QString &pdf)
    {
        // "-layout" keeps the columns on one line, and "-" sends the text to standard output.
        return QString::fromUtf8(Tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}))
            .normalized(QString::NormalizationForm_KC);
    }
    // Collects the record number from each list line that starts with a number followed by the
    // date 2024/05/01, the date of the worked example's records.
    static QStringList Rows(const QString &text)
    {
        QStringList rows;
        const QRegularExpression re(QStringLiteral("^\\s*(\\d+)\\s+2024/05/01 "));
        for (const QString &line : text.split(u'\n'))
            if (const auto m = re.match(line); m.hasMatch())
                rows << m.captured(1);
        return rows;
    }

    // A page rendered in grey levels (a binary PGM file read by hand: no image library here).
    struct Grey {
        int width = 0, height = 0;
        QByteArray pixels;
        // Pixels are stored row by row, one byte each, with 0 black and 255 white; the cast keeps
        // values above 127 from turning negative.
        int at(int x, int y) const { return static_cast<unsigned char>(pixels[y * width + x]); }
    };
    static Grey ReadPgm(const QString &path)
    {
        QFile f(path);
        Grey g;
        if (!f.open(QIODevice::ReadOnly))
            return g;
        const QByteArray all = f.readAll();
        // "P5\n<w> <h>\n<max>\n" then the pixels.
        const QList<QByteArray> head = all.left(64).simplified().split(' ');
        if (head.size() < 4 || head[0] != "P5")
            return g;
        g.width = head[1].toInt();
        g.height = head[2].toInt();
        // Taking the last width*height bytes skips the header whatever its length; this assumes
        // one byte per pixel, that is, a maximum of 255 or less.
        g.pixels = all.right(static_cast<qsizetype>(g.width) * g.height);
        return g;
    }

    TempSettings settings_;
    QTemporaryDir dir_;
};

} // namespace

TEST_F(CtlPrint, ListWithInformationAndRange)
{
    // Without --list, --graph, range or --no-info, all three records are printed with the
    // information block and the highest value.
    const CtlRun all = Ctl({Example(), QStringLiteral("--pdf"), Out(QStringLiteral("all.pdf"))});
    ASSERT_EQ(all.exitCode, 0) << all.err.toStdString();
    const QString text = Text(Out(QStringLiteral("all.pdf")));
    EXPECT_EQ(Rows(text), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_TRUE(text.contains(QStringLiteral("認識名称 ROOM1")));
    EXPECT_TRUE(text.contains(QStringLiteral("最高 23.50 - 2024/05/01 10:00:10")));
    EXPECT_TRUE(text.contains(QStringLiteral("番号")));

    // From 2 to 3 keeps only those rows, and --no-info removes the information block.
    const CtlRun range = Ctl({Example(), QStringLiteral("--list"), QStringLiteral("--from"), QStringLiteral("2"),
                              QStringLiteral("--to"), QStringLiteral("3"), QStringLiteral("--no-info"),
                              QStringLiteral("--pdf"), Out(QStringLiteral("range.pdf"))});
    ASSERT_EQ(range.exitCode, 0) << range.err.toStdString();
    const QString rangeText = Text(Out(QStringLiteral("range.pdf")));
    EXPECT_EQ(Rows(rangeText), (QStringList{QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_FALSE(rangeText.contains(QStringLiteral("認識名称")));
}

TEST_F(CtlPrint, GraphPrintsTheStripsDarkOnWhite)
{
    const QString pdf = Out(QStringLiteral("graph.pdf"));
    const CtlRun r = Ctl({Example(), QStringLiteral("--graph"), QStringLiteral("--no-info"), QStringLiteral("--pdf"), pdf});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString prefix = Out(QStringLiteral("page"));
    // pdftoppm renders the first page at 50 dpi in grey into prefix.pgm; -singlefile drops the
    // page number from the name.
    Tool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-singlefile"),
                                     QStringLiteral("-gray"), pdf, prefix});
    const Grey page = ReadPgm(prefix + QStringLiteral(".pgm"));
    ASSERT_GT(page.width, 300);
    // The first picture's frame starts 25 mm down (5 mm below the top margin), at 20 mm.
    const int x = static_cast<int>(20 * 50 / 25.4);
    const int y = static_cast<int>(25 * 50 / 25.4);
    int darkOnEdge = 0;
    // The frame's left edge is searched in two neighbouring columns to allow for rounding. Of the
    // 38 rows checked, more than 30 must be dark (below 128).
    for (int dy = 2; dy < 40; ++dy)
        darkOnEdge += page.at(x, y + dy) < 128 || page.at(x + 1, y + dy) < 128;
    EXPECT_GT(darkOnEdge, 30);
    int white = 0;
    // Inside the frame, 35 rows by 190 columns gives 6650 pixels, and more than 60 percent (3990)
    // must be near white (above 200).
    for (int dy = 5; dy < 40; ++dy)
        for (int dx = 10; dx < 200; ++dx)
            white += page.at(x + dx, y + dy) > 200;
    EXPECT_GT(white, 35 * 190 * 6 / 10);
}

TEST_F(CtlPrint, BadArgumentsAndUnwritableOutput)
{
    struct Case {
        QStringList args;
        int exitCode;
    };
    // Exit code 2 marks usage errors: no --pdf, both --graph and --list, from greater than to, to
    // beyond the 3 records, and a non-numeric from. Exit code 1 marks a missing data file and a
    // missing output folder.
    const Case cases[] = {
        {{Example()}, 2},                                                                      // no --pdf
        {{Example(), QStringLiteral("--graph"), QStringLiteral("--list"), QStringLiteral("--pdf"), QStringLiteral("x.pdf")}, 2},
        {{Example(), QStringLiteral("--from"), QStringLiteral("3"), QStringLiteral("--to"), QStringLiteral("2"),
          QStringLiteral("--pdf"), QStringLiteral("x.pdf")}, 2},
        {{Example(), QStringLiteral("--to"), QStringLiteral("4"), QStringLiteral("--pdf"), QStringLiteral("x.pdf")}, 2},
        {{Example(), QStringLiteral("--from"), QStringLiteral("one"), QStringLiteral("--pdf"), QStringLiteral("x.pdf")}, 2},
        {{Out(QStringLiteral("missing.csv")), QStringLiteral("--pdf"), QStringLiteral("x.pdf")}, 1},
        {{Example(), QStringLiteral("--pdf"), Out(QStringLiteral("no/such/folder/x.pdf"))}, 1},
    };
    for (const Case &c : cases) {
        const CtlRun r = Ctl(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(u' ').toStdString();
    }
    const CtlRun r = Ctl({Example(), QStringLiteral("--pdf"), Out(QStringLiteral("no/x.pdf"))});
    EXPECT_TRUE(QString::fromUtf8(r.err).contains(QStringLiteral("印刷できませんでした")));
    // The relative "x.pdf" from the usage cases must not have been created in the working folder.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("x.pdf")));
}

TEST_F(CtlPrint, TheOutputNeverReplacesTheDataFileOrAFileThatIsNotAPdf)
{
    const QString data = WriteFile(QStringLiteral("X.csv"), ReadFile(Example()));
    const QByteArray before = ReadFile(data);
    // Using the data file as the output is a usage error, and the data file's bytes must be left
    // as they were.
    const CtlRun same = Ctl({data, QStringLiteral("--pdf"), data});
    EXPECT_EQ(same.exitCode, 2);
    EXPECT_TRUE(QString::fromUtf8(same.err).contains(QStringLiteral("would replace the data file"))) << same.err.constData();
    EXPECT_EQ(ReadFile(data), before);

    // A name without ".pdf" gets it, as the print dialog's file name does.
    const CtlRun named = Ctl({data, QStringLiteral("--pdf"), Out(QStringLiteral("report"))});
    ASSERT_EQ(named.exitCode, 0) << named.err.constData();
    EXPECT_TRUE(ReadFile(Out(QStringLiteral("report.pdf"))).startsWith("%PDF-"));
    EXPECT_FALSE(QFileInfo::exists(Out(QStringLiteral("report"))));

    // A file that is not a PDF is replaced only with --force; an earlier PDF is simply replaced.
    const QString notes = WriteFile(QStringLiteral("notes.pdf"), "my notes\n");
    // An existing file that does not start as a PDF is refused with exit code 1 and left
    // unchanged. --force replaces it, and an existing PDF is replaced without --force.
    const CtlRun refused = Ctl({data, QStringLiteral("--pdf"), notes});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(QString::fromUtf8(refused.err).contains(QStringLiteral("is not a PDF file"))) << refused.err.constData();
    EXPECT_EQ(ReadFile(notes), QByteArray("my notes\n"));
    EXPECT_EQ(Ctl({data, QStringLiteral("--pdf"), notes, QStringLiteral("--force")}).exitCode, 0);
    EXPECT_TRUE(ReadFile(notes).startsWith("%PDF-"));
    EXPECT_EQ(Ctl({data, QStringLiteral("--pdf"), Out(QStringLiteral("report.pdf"))}).exitCode, 0);
}

TEST_F(CtlPrint, TheSavedScalingIsAppliedOnlyWhenAnsweredYesAsOpenDoes)
{
    // The same scaling as the open test: a measured 4 to 20 mapped onto the given values and
    // switched on.
    ClassScalingValue saved = Class_DataKind::DefaultScaling(17);
    saved.SetData(saved.Measurements, Class_ScalingValueOne{QStringLiteral("flow"), QStringLiteral("%"), 100, 0}, true);
    saved.Measurements.Top = 20;
    saved.Measurements.Bottom = 4;
    saved.Save_(Class_DataKind::ScalingSection(17));
    // The header is written as raw bytes already in the file's encoding, since WriteFile does not
    // re-encode.
    const QString data = WriteFile(QStringLiteral("ma.csv"), QByteArray("\x94\xd4\x8d\x86,\x93\xfa\x8e\x9e,\x93\x64\x97\xac[mA]\r\n"
                                                                       "1,2024/05/01 10:00:00,12\r\n"));
    struct Case {
        QStringList options;
        const char *title;
    };
    // No option and --no keep the original title, and only --yes shows the scaled title. The
    // conversion question is printed in all three cases.
    const Case cases[] = {{{}, "電流[mA]"}, {{QStringLiteral("--no")}, "電流[mA]"}, {{QStringLiteral("--yes")}, "flow[%]"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options.join(u' ').toStdString());
        const QString pdf = Out(QStringLiteral("ma.pdf"));
        const CtlRun r = Ctl(QStringList{data, QStringLiteral("--pdf"), pdf} + c.options);
        ASSERT_EQ(r.exitCode, 0) << r.err.constData();
        EXPECT_TRUE(QString::fromUtf8(r.err).contains(QStringLiteral("現在の設定でデータ変換しますか？")));
        EXPECT_TRUE(Text(pdf).contains(QString::fromUtf8(c.title))) << Text(pdf).toStdString();
    }
}

// The lines a terminal shows at the end: a carriage return starts the line over, an erase
// to the end of the line wipes what was there.
static QStringList ShownLines(const QString &raw)
{
    // For example, "\r[ 50%]\r\x1b[K100% 印刷中\r" loses its final carriage return, keeps only what
    // follows the last remaining one, and drops the erase sequence, giving "100% 印刷中".
    QStringList shown;
    for (QString line : raw.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        line = line.section(u'\r', -1);
        shown << line.remove(QStringLiteral("\x1b[K"));
    }
    return shown;
}

TEST_F(CtlPrint, ATerminalSeesTheProgressAndNoBarIsLeftBehind)
{
    // script(1) gives the tool a terminal of its own.
    if (!QFileInfo::exists(QStringLiteral("/usr/bin/script")))
        GTEST_SKIP() << "no script(1) for a terminal";
    // script -q runs quietly and -e returns the command's exit code. -c gives the command line,
    // and /dev/null discards the typescript, so script's standard output is what the terminal
    // showed.
    auto run = [this](const QString &arguments) {
        QProcess p;
        p.setProcessEnvironment(Env());
        p.start(QStringLiteral("/usr/bin/script"),
                {QStringLiteral("-qec"), CtlTool() + u' ' + arguments, QStringLiteral("/dev/null")});
        EXPECT_TRUE(p.waitForFinished(60000));
        const QString seen = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_EQ(p.exitCode(), 0) << seen.toStdString();
        // Any shown line that still starts with "[" means a progress bar was left on screen.
        for (const QString &line : ShownLines(seen))
            EXPECT_FALSE(line.startsWith(u'[')) << "a progress bar stays: " << line.toStdString();
        return seen;
    };
    const QString printed = run(QStringLiteral("print ") + Example() + QStringLiteral(" --pdf ") + Out(QStringLiteral("t.pdf")));
    EXPECT_TRUE(printed.contains(QStringLiteral("100% 印刷中"))) << printed.toStdString();
    EXPECT_TRUE(QFileInfo::exists(Out(QStringLiteral("t.pdf"))));
    // A file open never moves its bar.
    EXPECT_TRUE(run(QStringLiteral("open ") + Example()).contains(QStringLiteral("records: 3")));
}

TEST_F(CtlPrint, InterruptedPrintLeavesNothingAndFailuresNameTheReason)
{
    // Enough records for a printout of hundreds of pages.
    QByteArray big = ReadFile(Example()).left(ReadFile(Example()).indexOf("1,2024/05/01"));
    for (int i = 1; i <= 60000; ++i)
        big += QByteArray::number(i) + ",2024/05/01 10:00:00,23.5,45.6,11.08\r\n";
    const QString data = WriteFile(QStringLiteral("big.csv"), big);
    const QString pdf = Out(QStringLiteral("big.pdf"));
    QProcess p;
    p.setProcessEnvironment(Env());
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(CtlTool(), {QStringLiteral("print"), data, QStringLiteral("--pdf"), pdf});
    ASSERT_TRUE(p.waitForStarted());
    // The unfinished document is open beside the target (maybe without a name) while pages are drawn.
    auto unfinished = [&] {
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(p.processId()));
        for (const QFileInfo &fd : fds.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
            const QString target = fd.symLinkTarget();
            if (target.startsWith(dir_.path() + u'/') && !target.endsWith(QStringLiteral("big.csv")))
                return true;
        }
        return false;
    };
    QElapsedTimer waited;
    waited.start();
    // Polls every 20 ms, for up to 60 seconds, until that file appears or the tool ends. The tool
    // must still be running so that the interrupt lands mid-print.
    while (!unfinished() && p.state() == QProcess::Running && waited.elapsed() < 60000)
        p.waitForFinished(20);
    ASSERT_EQ(p.state(), QProcess::Running);
    ::kill(static_cast<pid_t>(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(60000));
    // 130 is 128 plus the signal number of SIGINT. No file starting with "big.pdf", hidden or not,
    // may remain afterwards.
    EXPECT_EQ(p.exitCode(), 130) << p.readAllStandardError().constData();
    EXPECT_TRUE(QDir(dir_.path()).entryList({QStringLiteral("big.pdf*")}, QDir::Files | QDir::Hidden).isEmpty());

    const CtlRun missing = Ctl({Example(), QStringLiteral("--pdf"), Out(QStringLiteral("no/such/x.pdf"))});
    EXPECT_EQ(missing.exitCode, 1);
    // A missing output folder is named in the reason, after the failure message line and the
    // target path.
    EXPECT_TRUE(QString::fromUtf8(missing.err).contains(QStringLiteral("印刷できませんでした\n") + Out(QStringLiteral("no/such/x.pdf")) +
                                                        QStringLiteral(": the folder ") + Out(QStringLiteral("no/such")) +
                                                        QStringLiteral(" does not exist")))
        << missing.err.constData();
}
