// vn480ctl start and set against the emulator over a pseudo-terminal: the full set-up, the
// reservable window's edges, the undownloaded-data question, the single settings and the
// names and intervals that are refused before anything is sent.

#include "logger_emulator.h"
#include "support/temp_settings.h"
#include "support/temp_runtime_dir.h"
#include "ctl_runner.h"

#include "app/app_common.h"
#include "app/daydate.h"
#include "app/lang.h"
#include "support/event_wait.h"
#include "device/recording_settings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Each test gets its own emulator, runtime folder, settings and work folder, so logger state and
// files from one test never reach another.
class CtlStart : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QFileInfo::exists(CtlTool()))
            GTEST_SKIP() << "vn480ctl is not built";
        EmulatorOptions options;
        options.throttle = false;
        emulator_ = std::make_unique<LoggerEmulator>(options);
        ASSERT_TRUE(emulator_->Start());
        // The name "OLD " is set before every test, so a test can check that a refused command
        // left the name unwritten.
        emulator_->State().name = "OLD ";
    }

    // Unlike CtlEnv, HOME and XDG_DOCUMENTS_DIR stay as the system's; the tool runs in work_, so
    // relative --out files land there.
    CtlRun Ctl(const QStringList &args)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), settings_.path());
        return RunCtl(args, env, work_.path());
    }

    // Formats a day number to the minute, the form --at takes.
    static QString Minute(double dayNumber) { return FormatDate(dayNumber, u"yyyy/mm/dd hh:nn"); }

    // Waits until the minute has at least 15 seconds left, so that the bounds taken here are
    // still the tool's when it checks them.
    static void AwayFromTheMinuteEnd()
    {
        // Returns at the first check with seconds below 45, or after 20 s in any case: called at
        // second 50, it waits about 10 s until the next minute starts.
        RunEventsUntil([] { return DateParts(NowDayNumber()).second < 45; }, 20000);
    }

    LoggerState &State() { return emulator_->State(); }

    // A finished run of 300 points that was never downloaded.
    void PreloadUndownloadedRun()
    {
        RunProfile run;
        run.points = 300;
        // The run is finished, so the logger is stopped yet holds data a new start would erase.
        run.stillRecording = false;
        State().Preload(run);
        State().downloaded = false;
    }

    TempRuntimeDir runtime_;
    QTemporaryDir work_;
    TempSettings settings_;
    std::unique_ptr<LoggerEmulator> emulator_;
};

TEST_F(CtlStart, FullSetUpStartsRecordingWithTheChosenSettingsAndThePcClock)
{
    // A clock set to 2001 is far from now, so the check below passes only if the start wrote the
    // PC's clock, within 3 seconds.
    State().SetClock(LoggerState::SecondsFromDate(2001, 1, 1, 0, 0, 0));
    const CtlRun r = Ctl({"start", "--name", "ROOM", "--mode", "loop", "--interval", QString::fromUtf8("30秒")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(State().operation, LoggerState::Operation::Recording);
    EXPECT_EQ(State().name, QByteArray("ROOM"));
    EXPECT_TRUE(State().loopNext);
    // "30秒" is stored as unit 0 with value 30; "5分" below becomes unit 1 with value 5.
    EXPECT_EQ(State().intervalUnit, 0);
    EXPECT_EQ(State().intervalValue, 30);
    EXPECT_LE(std::llabs(State().Clock() - LoggerState::SecondsFromLocalNow()), 3);
    EXPECT_TRUE(QString::fromUtf8(r.out).startsWith("recording:"));

    // Settings not given keep the logger's own.
    State().operation = LoggerState::Operation::Stopped;
    State().downloaded = true;
    const CtlRun again = Ctl({"start", "--interval", QString::fromUtf8("5分")});
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(State().name, QByteArray("ROOM"));
    EXPECT_EQ(State().intervalUnit, 1);
    EXPECT_EQ(State().intervalValue, 5);
}

// The earliest and latest reservable minutes are accepted; one minute past the latest and one
// before the earliest are refused with the message for that same now.
TEST_F(CtlStart, ReservationAtTheEarliestAndLatestMinuteAndOneOutside)
{
    struct Case {
        const char *what;
        double (*at)(double now);
        bool accepted;
    };
    const Case cases[] = {
        {"earliest", [](double now) { return RecordingSettings::EarliestReserveDate(now); }, true},
        {"latest", [](double now) { return RecordingSettings::LatestReserveDate(now); }, true},
        {"after the latest", [](double now) { return RecordingSettings::LatestReserveDate(now) + kMinuteDays; }, false},
        {"this minute", [](double now) { return RecordingSettings::EarliestReserveDate(now) - kMinuteDays; }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a stopped logger with no reservation, so a refused case cannot
        // pass on an earlier case's reservation.
        State().reservationPending = false;
        State().operation = LoggerState::Operation::Stopped;
        // Keeps now, taken here, in the same minute as the tool's own check, so the window edges
        // agree.
        AwayFromTheMinuteEnd();
        const double now = NowDayNumber();
        const double at = c.at(now);
        const CtlRun r = Ctl({"start", "--no", "--at", Minute(at)});
        if (c.accepted) {
            ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
            EXPECT_TRUE(State().reservationPending);
            // The emulator holds the reservation's day, hour and minute; each is compared with the
            // parts of the requested minute.
            const DateFields f = DateParts(at);
            EXPECT_EQ(State().reserveDay, f.day);
            EXPECT_EQ(State().reserveHour, f.hour);
            EXPECT_EQ(State().reserveMinute, f.minute);
        } else {
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_FALSE(State().reservationPending);
            EXPECT_TRUE(QString::fromUtf8(r.err).contains(RecordingSettings::ReserveFailureMessage(now)))
                << r.err.toStdString();
        }
    }
}

// A refused minute is found before anything is sent: a recording logger keeps recording and
// its data stays undownloaded, also with --yes.
TEST_F(CtlStart, AReservationInThePastLeavesARecordingLoggerRecording)
{
    RunProfile run;
    run.points = 500;
    State().Preload(run);
    State().downloaded = false;
    AwayFromTheMinuteEnd();
    // An hour before now, well outside the reservable window.
    const double past = NowDayNumber() - 60 * kMinuteDays;
    const CtlRun r = Ctl({"start", "--yes", "--at", Minute(past)});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(QString::fromUtf8(r.err).contains(RecordingSettings::ReserveFailureMessage(NowDayNumber())))
        << r.err.toStdString();
    // No command at all reached the emulator, so the refusal came before any contact with the
    // logger.
    EXPECT_EQ(emulator_->CommandsReceived(), 0);
    EXPECT_EQ(State().operation, LoggerState::Operation::Recording);
    EXPECT_FALSE(State().downloaded);
    EXPECT_EQ(State().downloadedMarks, 0);
    // No download file was written to the work folder either.
    EXPECT_TRUE(QDir(work_.path()).entryList({"*.csv"}, QDir::Files).isEmpty());
}

TEST_F(CtlStart, UndownloadedDataIsDownloadedFirstOnYesAndNeverOverwrittenUnasked)
{
    PreloadUndownloadedRun();

    // No answer and no terminal: the question, nothing started, nothing lost.
    const CtlRun unasked = Ctl({"start"});
    EXPECT_EQ(unasked.exitCode, 1);
    EXPECT_TRUE(QString::fromUtf8(unasked.err).contains(Lang().LANG_0069()));
    EXPECT_EQ(State().operation, LoggerState::Operation::Stopped);
    EXPECT_FALSE(State().downloaded);

    // With --yes the data is first saved to before.csv in the work folder and marked downloaded
    // once, then the start goes on with the new name.
    const CtlRun yes = Ctl({"start", "--yes", "--out", "before.csv", "--name", "NEW"});
    ASSERT_EQ(yes.exitCode, 0) << yes.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(work_.filePath("before.csv")));
    EXPECT_EQ(State().downloadedMarks, 1);
    EXPECT_EQ(State().operation, LoggerState::Operation::Recording);
    // The emulator stores the three-letter name padded with a space to four.
    EXPECT_EQ(State().name, QByteArray("NEW "));
}

TEST_F(CtlStart, RefusedNamesAndIntervalsAreUsageErrorsThatSendNothing)
{
    // Full width counts once turned into half width: ＡＢＣＤＥ is five characters.
    for (const char *name : {"AB?C", "a:b", "ABCDE", "ＡＢＣＤＥ", "漢字", "温", "A｜B", "tab\t", "é"}) {
        SCOPED_TRACE(name);
        // Forbidden characters and characters the logger cannot store have messages of their own.
        const QString message = RecordingSettings::RecognitionNameMessage(QString::fromUtf8(name));
        const CtlRun r = Ctl({"start", "--name", QString::fromUtf8(name)});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(QString::fromUtf8(r.err).contains(message.split('\r').first()));
        // set name refuses the same names with the same usage exit code.
        const CtlRun s = Ctl({"set", "name", QString::fromUtf8(name)});
        EXPECT_EQ(s.exitCode, 2);
    }
    // Plain numbers are seconds (see EveryIntervalSpellingStartsTheSameRun), yet "90" is refused
    // here along with the other spellings.
    for (const char *interval : {"1秒", "60秒", "241分", "0分", "0", "-5", "10x", "1.5m", "", "90"}) {
        SCOPED_TRACE(interval);
        const CtlRun r = Ctl({"start", "--no", "--interval", QString::fromUtf8(interval)});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(QString::fromUtf8(r.err).contains("--interval takes")) << r.err.toStdString();
    }
    // After every refused case the logger received no command, kept its name and stayed stopped.
    EXPECT_EQ(emulator_->CommandsReceived(), 0);
    EXPECT_EQ(State().name, QByteArray("OLD "));
    EXPECT_EQ(State().operation, LoggerState::Operation::Stopped);
    EXPECT_EQ(Ctl({"start", "--at", "tomorrow"}).exitCode, 2);
    EXPECT_EQ(Ctl({"start", "--mode", "ring"}).exitCode, 2);
    EXPECT_EQ(Ctl({"set", "mode", "ring"}).exitCode, 2);
    EXPECT_EQ(Ctl({"set", "colour"}).exitCode, 2);
    // --help is no usage error: it exits 0 for both commands.
    EXPECT_EQ(Ctl({"start", "--help"}).exitCode, 0);
    EXPECT_EQ(Ctl({"set", "--help"}).exitCode, 0);
    // A name typed in full width is sent in half width, as the window does.
    EXPECT_EQ(Ctl({"set", "name", "ＲＯＯＭ"}).exitCode, 0);
    EXPECT_EQ(State().name, QByteArray("ROOM"));
}

TEST_F(CtlStart, EveryIntervalSpellingStartsTheSameRun)
{
    struct Case {
        const char *text;
        int unit, value;
    };
    const Case cases[] = {{"10秒", 0, 10}, {"10s", 0, 10}, {"10", 0, 10}, {"5分", 1, 5}, {"5m", 1, 5}, {"300", 1, 5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        State().operation = LoggerState::Operation::Stopped;
        State().downloaded = true;
        // The unit is preset to the other one, so the check below passes only if the start wrote
        // it: for "300" the unit starts at 0 and must end at 1 with value 5.
        State().intervalUnit = 1 - c.unit;
        const CtlRun r = Ctl({"start", "--interval", QString::fromUtf8(c.text)});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(State().intervalUnit, c.unit);
        EXPECT_EQ(State().intervalValue, c.value);
    }
}

TEST_F(CtlStart, DownloadFirstChecksItsFileBeforeStoppingAndAppendsTheExtension)
{
    PreloadUndownloadedRun();

    // An output that cannot be written: the logger is neither stopped, downloaded nor marked.
    const CtlRun unwritable = Ctl({"start", "--yes", "--out", work_.filePath("missing/x.csv")});
    // An unwritable output is a failure (exit 1), not a usage error, and is found before the
    // logger is stopped.
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_TRUE(QString::fromUtf8(unwritable.err).contains("nothing was sent to the logger")) << unwritable.err.toStdString();
    EXPECT_FALSE(State().downloaded);
    EXPECT_EQ(State().downloadedMarks, 0);
    EXPECT_EQ(State().operation, LoggerState::Operation::Stopped);

    // A name without ".csv" gets it, as in the save dialog, and the start goes on.
    const CtlRun yes = Ctl({"start", "--yes", "--out", "run.dat"});
    ASSERT_EQ(yes.exitCode, 0) << yes.err.toStdString();
    // "run.dat" becomes "run.dat.csv" in the work folder.
    EXPECT_TRUE(QFileInfo::exists(work_.filePath("run.dat.csv")));
    EXPECT_EQ(State().downloadedMarks, 1);
    EXPECT_EQ(State().operation, LoggerState::Operation::Recording);
}

TEST_F(CtlStart, ALowBatteryBlocksTheStart)
{
    State().SetBatteryLow(true);
    // Marked downloaded, so the battery is the only thing that can block this start.
    State().downloaded = true;
    const CtlRun r = Ctl({"start", "--no"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(QString::fromUtf8(r.err).contains(Lang().LANG_0108())) << r.err.toStdString();
    EXPECT_EQ(State().operation, LoggerState::Operation::Stopped);
}

TEST_F(CtlStart, EachSingleSettingIsWrittenAndReported)
{
    State().SetClock(LoggerState::SecondsFromDate(2001, 1, 1, 0, 0, 0));
    // The success message each set is expected to print on standard error.
    const QString done = Lang().LANG_0101();

    CtlRun clock = Ctl({"set", "clock"});
    ASSERT_EQ(clock.exitCode, 0) << clock.err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(clock.err).contains(done));
    // Standard error, not standard output, carries the report; the clock lands within 3 seconds of
    // the PC's.
    EXPECT_LE(std::llabs(State().Clock() - LoggerState::SecondsFromLocalNow()), 3);

    CtlRun name = Ctl({"set", "name", QString::fromUtf8("ﾃｽﾄ1")});
    ASSERT_EQ(name.exitCode, 0) << name.err.toStdString();
    EXPECT_EQ(State().name, QByteArray("\xC3\xBD\xC4" "1"));

    CtlRun loop = Ctl({"set", "mode", "loop"});
    ASSERT_EQ(loop.exitCode, 0);
    EXPECT_TRUE(State().loopNext);
    CtlRun once = Ctl({"set", "mode", "onetime"});
    ASSERT_EQ(once.exitCode, 0);
    EXPECT_FALSE(State().loopNext);

    // The logger refusing the setting: the communication error, a failure.
    emulator_->Faults().refuseCodes = {"46"};
    // With the emulator refusing code "46", set name fails with exit 1 and without the success
    // message.
    CtlRun refused = Ctl({"set", "name", "XY"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_FALSE(QString::fromUtf8(refused.err).contains(done));
}

} // namespace
