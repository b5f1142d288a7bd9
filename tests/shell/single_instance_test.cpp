// One controller per user: the lock and the local socket, in process and as real programs.

#include "support/event_wait.h"
#include "shell/controller_main.h"
#include "shell/single_instance.h"
#include "support/temp_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(SingleInstanceTest, SecondInstanceHandsItsFilesToTheFirst)
{
    QTemporaryDir runtime;
    SingleInstance first(runtime.filePath("vn480-th"));
    ASSERT_TRUE(first.TryBecomePrimary());
    QSignalSpy received(&first, &SingleInstance::FilesReceived);

    SingleInstance second(runtime.filePath("vn480-th"));
    EXPECT_FALSE(second.TryBecomePrimary());
    QTemporaryDir work;
    const QString relative = QDir::current().relativeFilePath(work.filePath("a b.csv"));
    const QString japanese = work.filePath(QStringLiteral("記録.csv"));

    // The sender blocks while it writes; the first serves its socket on this same thread,
    // so the message is taken from the socket buffer once the loop runs.
    EXPECT_TRUE(second.SendToPrimary({relative, japanese}, 3000));
    ASSERT_TRUE(RunEventsUntil([&] { return received.count() == 1; }, 10000));
    const QStringList paths = received.at(0).at(0).toStringList();
    EXPECT_EQ(paths, (QStringList{QFileInfo(relative).absoluteFilePath(), japanese}));
}

TEST(SingleInstanceTest, TheLockIsFreeAgainAfterTheFirstEnds)
{
    QTemporaryDir runtime;
    {
        SingleInstance first(runtime.path());
        ASSERT_TRUE(first.TryBecomePrimary());
    }
    SingleInstance next(runtime.path());
    EXPECT_TRUE(next.TryBecomePrimary());
    // Without a first instance nobody answers.
    SingleInstance lone(runtime.filePath("other"));
    EXPECT_FALSE(lone.SendToPrimary({"x.csv"}, 300));
}

TEST(SingleInstanceTest, CommandLine)
{
    auto line = ParseControllerCommandLine({"vn480-controller", "a.csv", "--", "-b.csv"});
    EXPECT_EQ(line.files, (QStringList{"a.csv", "-b.csv"}));
    EXPECT_FALSE(line.help);
    EXPECT_TRUE(ParseControllerCommandLine({"p", "--help"}).help);
    EXPECT_TRUE(ParseControllerCommandLine({"p", "-v"}).version);
    EXPECT_EQ(ParseControllerCommandLine({"p", "--bogus"}).error, QStringLiteral("--bogus"));
    EXPECT_TRUE(ControllerHelpText().startsWith("Usage: vn480-controller"));
    EXPECT_TRUE(ControllerVersionText().startsWith("vn480-controller (VN480-TH Controller) v"));
}

namespace {

QString ControllerProgram()
{
    return QStringLiteral(VN480_BINARY_DIR "/src/vn480-controller");
}

} // namespace

TEST(SingleInstanceTest, SecondProgramEndsAtOnceWithOrWithoutFiles)
{
    if (!QFileInfo::exists(ControllerProgram()))
        GTEST_SKIP() << "vn480-controller is not built";
    QTemporaryDir runtime;
    TempSettings settings;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("XDG_CONFIG_HOME", settings.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(ControllerProgram(), {});
    ASSERT_TRUE(first.waitForStarted(10000));
    const QString socket = runtime.filePath("vn480-th/controller.socket");
    ASSERT_TRUE(RunEventsUntil([&] { return QFileInfo::exists(socket); }, 30000));

    for (const QStringList &args : {QStringList{}, QStringList{runtime.filePath("none.csv")}}) {
        QProcess second;
        second.setProcessEnvironment(env);
        second.start(ControllerProgram(), args);
        ASSERT_TRUE(second.waitForFinished(30000)) << args.size();
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0) << args.size();
        EXPECT_EQ(first.state(), QProcess::Running);
    }

    QProcess help;
    help.start(ControllerProgram(), {"--help"});
    ASSERT_TRUE(help.waitForFinished(30000));
    EXPECT_TRUE(help.readAllStandardOutput().startsWith("Usage: vn480-controller"));

    first.terminate();
    if (!first.waitForFinished(10000)) {
        first.kill();
        first.waitForFinished(10000);
    }
}
