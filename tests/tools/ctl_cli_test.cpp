// vn480ctl's command-line conventions: help and version on standard output, exit 2 for
// usage errors with a sentence that says what was wrong, options written either way, and
// a failed write to standard output reported as a failure.

#include "support/temp_settings.h"
#include "ctl_runner.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Each test gets its own settings and runtime folders and is skipped when the tool binary is
// absent.
class CtlCli : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QFileInfo::exists(CtlTool()))
            GTEST_SKIP() << "vn480ctl is not built";
    }
    CtlRun Ctl(const QStringList &args)
    {
        // The child sees only the temporary runtime and config folders, so neither user bridges
        // nor user settings reach it.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), settings_.path());
        return RunCtl(args, env, runtime_.path());
    }
    TempSettings settings_;
    QTemporaryDir runtime_;
};

} // namespace

// Top-level help must name each of the five commands and succeed with nothing on standard error.
TEST_F(CtlCli, HelpAndVersionGoToStandardOutputAndSucceed)
{
    const CtlRun help = Ctl({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.err.isEmpty());
    for (const char *command : {"bridges", "download", "open", "realtime", "status"})
        EXPECT_TRUE(help.out.contains(QByteArray("vn480ctl ") + command)) << command;

    // Each command's own help must begin with its usage line and go to standard output only.
    for (const char *command : {"bridges", "download", "open", "realtime", "status"}) {
        const CtlRun r = Ctl({QString::fromUtf8(command), QStringLiteral("--help")});
        EXPECT_EQ(r.exitCode, 0) << command;
        EXPECT_TRUE(r.out.startsWith(QByteArray("usage: vn480ctl ") + command)) << r.out.constData();
        EXPECT_TRUE(r.err.isEmpty()) << command;
    }
    // Device commands list the options they share.
    EXPECT_TRUE(Ctl({QStringLiteral("status"), QStringLiteral("--help")}).out.contains("--serial TEXT"));

    // The version line starts with the tool and product name, followed by the version after "v".
    const CtlRun version = Ctl({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.startsWith("vn480ctl (VN480-TH Controller) v")) << version.out.constData();
}

TEST_F(CtlCli, UsageErrorsExit2AndSayWhatWasWrong)
{
    struct Case {
        QStringList args;
        QString says; // empty: only the exit code is checked
    };
    // Each case pairs the arguments with text standard error must hold; e.g. --interval=1秒 is
    // below the 2秒 floor, and --count 0 below 1.
    const Case cases[] = {
        {{}, QStringLiteral("Usage: vn480ctl <command>")},
        {{QStringLiteral("frobnicate")}, QStringLiteral("unknown command \"frobnicate\"")},
        {{QStringLiteral("help"), QStringLiteral("NOSUCH")}, QStringLiteral("unknown command \"NOSUCH\"")},
        {{QStringLiteral("start"), QStringLiteral("--interval"), QStringLiteral("fast")}, QStringLiteral("--interval takes")},
        {{QStringLiteral("start"), QStringLiteral("--name"), QStringLiteral("ABCDE")}, QStringLiteral("vn480ctl start: ")},
        {{QStringLiteral("status"), QStringLiteral("--bogus")}, QStringLiteral("unknown option --bogus")},
        {{QStringLiteral("status"), QStringLiteral("--json=yes")}, QStringLiteral("--json takes no value")},
        {{QStringLiteral("status"), QStringLiteral("--wait")}, QStringLiteral("--wait needs a value")},
        {{QStringLiteral("status"), QStringLiteral("--wait"), QStringLiteral("soon")},
         QStringLiteral("--wait takes a number of seconds")},
        {{QStringLiteral("download"), QStringLiteral("--out"), QStringLiteral("--yes")}, QStringLiteral("--out needs a value")},
        {{QStringLiteral("realtime"), QStringLiteral("--count=2"), QStringLiteral("--interval=1秒")},
         QStringLiteral("\"1秒\" is not a valid interval; valid are 2秒 to 59秒, 1分 to 240分, or a number of seconds from 2 to "
                        "14400")},
        {{QStringLiteral("realtime"), QStringLiteral("--interval"), QStringLiteral("2秒")}, QStringLiteral("--count N is required")},
        {{QStringLiteral("realtime"), QStringLiteral("--count"), QStringLiteral("0")},
         QStringLiteral("--count takes a whole number from 1")},
        {{QStringLiteral("open")}, QStringLiteral("no file given")},
        {{QStringLiteral("open"), QStringLiteral("a.csv"), QStringLiteral("b.csv")}, QStringLiteral("one file at a time")},
        {{QStringLiteral("bridges"), QStringLiteral("extra")}, QStringLiteral("unexpected argument \"extra\"")},
        {{QStringLiteral("status"), QStringLiteral("--yes"), QStringLiteral("--no")},
         QStringLiteral("--yes and --no exclude each other")},
    };
    // Every case must exit 2, print its sentence and leave standard output empty; failures print
    // the arguments joined by spaces to name the case.
    for (const Case &c : cases) {
        const CtlRun r = Ctl(c.args);
        const QString err = QString::fromUtf8(r.err);
        EXPECT_EQ(r.exitCode, 2) << c.args.join(u' ').toStdString() << "\n" << err.toStdString();
        EXPECT_TRUE(err.contains(c.says)) << c.args.join(u' ').toStdString() << "\n" << err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << c.args.join(u' ').toStdString();
    }
}

// Writes to /dev/full always fail, so the help text cannot be written; the tool must still exit
// normally but with a nonzero code and say why.
TEST_F(CtlCli, AFailedWriteToStandardOutputIsAFailure)
{
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full";
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), settings_.path());
    p.setProcessEnvironment(env);
    p.setStandardOutputFile(QStringLiteral("/dev/full"));
    p.start(CtlTool(), {QStringLiteral("--help")});
    // Sixty seconds bound a hung tool; waitForFinished returns false when it does not end in that
    // time.
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(p.exitCode(), 0);
    EXPECT_TRUE(p.readAllStandardError().contains("cannot write to standard output"));
}

// What a new user copies from the README and the set-up script must be safe to run as it is.
TEST(CtlDocs, CopiedExamplesUseInstalledNamesAndNeverOverwriteARecording)
{
    // The README is found two levels above the test data folder.
    QFile readme(QStringLiteral(VN480_TEST_DATA_DIR "/../../README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    // scripts/run builds the release preset only.
    EXPECT_FALSE(text.contains(QStringLiteral("build/debug/tools"))) << "a tool example names a build scripts/run never makes";
    // Any README line starting with "vn480ctl start" must not hold " --no"; the match also catches
    // longer options beginning with --no.
    for (const QString &line : text.split(u'\n')) {
        if (line.trimmed().startsWith(QStringLiteral("vn480ctl start"))) {
            EXPECT_FALSE(line.contains(QStringLiteral(" --no"))) << line.toStdString();
        }
    }
    QFile setup(QStringLiteral(VN480_TEST_DATA_DIR "/../../scripts/setup"));
    ASSERT_TRUE(setup.open(QIODevice::ReadOnly));
    // sudo drops the environment: apt-get gets its setting through env.
    for (const QByteArray &line : setup.readAll().split('\n'))
        if (line.contains("apt-get install")) {
            // Each apt-get install line in the set-up script must pass DEBIAN_FRONTEND through
            // env.
            EXPECT_TRUE(line.contains("env DEBIAN_FRONTEND=noninteractive apt-get")) << line.constData();
        }
}
