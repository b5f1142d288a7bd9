// vn480ctl against the emulator where a newcomer's trial went wrong: a port number above 16,
// a connect that ends with the retry question answered No, several loggers, an output file
// that cannot be written, Ctrl-C, and the emulator program's names and usage errors.

#include "app/daydate.h"
#include "support/event_wait.h"
#include "logger_emulator.h"
#include "support/temp_runtime_dir.h"
#include "support/temp_settings.h"
#include "ctl_runner.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <functional>
#include <tuple>
#include <memory>
#include <vector>

namespace {

// Fixture that gives each test its own runtime, settings, home and working folders, and keeps
// every emulator a test starts alive in emulators_ until the test clears the list or the fixture
// goes.
class CtlDeviceFaults : public ::testing::Test
{
protected:
    // A missing tool binary skips the test rather than failing it. Documents is created under
    // home_ because the recovered-download case looks for its recovery file there.
    void SetUp() override
    {
        if (!QFileInfo::exists(CtlTool()))
            GTEST_SKIP() << "vn480ctl is not built";
        ASSERT_TRUE(QDir(home_.path()).mkpath(QStringLiteral("Documents")));
    }

    // Each call appends a new emulator, so several loggers can be attached at once. Holding them
    // by unique_ptr keeps earlier references valid as the vector grows. With no serial given,
    // ZEB0E001 is used, which is the first serial the multi-logger messages list. A failed Start
    // is an EXPECT, so the test goes on and fails later.
    LoggerEmulator &StartEmulator(EmulatorOptions options = {})
    {
        if (options.serial.isEmpty())
            options.serial = QStringLiteral("ZEB0E001");
        emulators_.push_back(std::make_unique<LoggerEmulator>(options));
        EXPECT_TRUE(emulators_.back()->Start());
        return *emulators_.back();
    }
    // Options with throttle turned off, for tests that only need answers and not the line's pace.
    // StartEmulator() with no options leaves throttle as EmulatorOptions sets it.
    static EmulatorOptions Fast()
    {
        EmulatorOptions options;
        options.throttle = false;
        return options;
    }

    // Every run of the tool in a test gets the same three folders. The nowhere-to-save case copies
    // this environment and replaces HOME in the copy.
    QProcessEnvironment Env() const { return CtlEnv(runtime_.path(), settings_.path(), home_.path()); }
    // Runs in work_, so relative names such as out/run.csv or r.csv resolve inside the temporary
    // working folder.
    CtlRun Ctl(const QStringList &args) { return RunCtl(args, Env(), work_.path()); }

    TempRuntimeDir runtime_;
    QTemporaryDir work_;
    QTemporaryDir home_;
    TempSettings settings_;
    // clear() destroys every emulator, which tests use to start over with a single fresh logger.
    std::vector<std::unique_ptr<LoggerEmulator>> emulators_;
};

// Decodes the tool's output bytes as UTF-8, so the checks can compare against Japanese and quoted
// text as QString.
QString Text(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes);
}

} // namespace

TEST_F(CtlDeviceFaults, EveryWayTheConnectEndsEndsTheTool)
{
    // /dev/ttyUSB16 is port 17: the port table maps it, so the logger is read.
    EmulatorOptions high = Fast();
    high.number = 17;
    StartEmulator(high).State().name = "HIGH";
    const CtlRun status = Ctl({QStringLiteral("status"), QStringLiteral("--json")});
    ASSERT_EQ(status.exitCode, 0) << status.err.constData();
    EXPECT_EQ(QJsonDocument::fromJson(status.out).object().value("HARDSTAT_RECOGNITION_NAME").toString(), "HIGH");
    // Destroys the high-port logger, so the next run finds only the silent one.
    emulators_.clear();

    // A logger that never identifies itself: three passes, the retry question answered No,
    // and the tool ends with a failure instead of waiting for ever.
    StartEmulator(Fast()).Faults().dropCodes = {"00"};
    // --no supplies the answer to the retry question, so the run needs no terminal input.
    const CtlRun silent = Ctl({QStringLiteral("status"), QStringLiteral("--no")});
    // Exit code 1 is the tool's failure code; usage errors use 2 elsewhere in these tests.
    EXPECT_EQ(silent.exitCode, 1) << silent.err.constData();
    // The "-> No" echo on stderr shows that the question was asked and then answered, not skipped.
    EXPECT_TRUE(Text(silent.err).contains(QStringLiteral("-> No")));
}

TEST_F(CtlDeviceFaults, SerialPicksOneOfSeveralLoggersAndStatusJsonHasIsoDates)
{
    EmulatorOptions first = Fast();
    first.serial = QStringLiteral("ZEB0E001");
    // Both names are padded with a trailing space, yet the JSON below gives "TWO" trimmed.
    StartEmulator(first).State().name = "ONE ";
    EmulatorOptions second = Fast();
    second.serial = QStringLiteral("ZEB0E002");
    StartEmulator(second).State().name = "TWO ";

    // Uses the --serial=value form; the no-match case below uses the separate-argument form.
    const CtlRun picked = Ctl({QStringLiteral("status"), QStringLiteral("--json"), QStringLiteral("--serial=ZEB0E002")});
    ASSERT_EQ(picked.exitCode, 0) << picked.err.constData();
    const QJsonObject o = QJsonDocument::fromJson(picked.out).object();
    EXPECT_EQ(o.value("HARDSTAT_RECOGNITION_NAME").toString(), "TWO");
    // Day numbers keep their place; an ISO 8601 text of the same moment stands beside each.
    const QString iso = o.value("HARDSTAT_CLOCK_ISO8601").toString();
    // Whole seconds, with no zone or fraction.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$")).match(iso).hasMatch()) << iso.toStdString();
    // Checks the ISO text against the app's own conversion of the day-number field, so both fields
    // describe one moment.
    EXPECT_EQ(iso, DateTimeFromDayNumber(o.value("HARDSTAT_CLOCK").toDouble()).toString(Qt::ISODate));
    // Nothing is reserved: no reserved date either.
    EXPECT_TRUE(o.value("HARDSTAT_RESERVE_REC_START_DATE_ISO8601").isNull());
    // For each listed date key, its _ISO8601 companion must be present. A numeric day must give
    // the matching ISO text; any other value must give JSON null.
    for (const char *key : {"HARDSTAT_REC_START_DATE"}) {
        const QJsonValue day = o.value(QLatin1String(key));
        const QJsonValue text = o.value(QLatin1String(key) + QStringLiteral("_ISO8601"));
        ASSERT_TRUE(o.contains(QLatin1String(key) + QStringLiteral("_ISO8601"))) << key;
        if (day.isDouble())
            EXPECT_EQ(text.toString(), DateTimeFromDayNumber(day.toDouble()).toString(Qt::ISODate)) << key;
        else
            EXPECT_TRUE(text.isNull()) << key;
    }

    // Without --serial the first is used, and the tool says that there is a choice.
    const CtlRun first1 = Ctl({QStringLiteral("status"), QStringLiteral("--json")});
    // With no --serial, the logger started first (ZEB0E001, "ONE") is the one read.
    ASSERT_EQ(first1.exitCode, 0);
    EXPECT_EQ(QJsonDocument::fromJson(first1.out).object().value("HARDSTAT_RECOGNITION_NAME").toString(), "ONE");
    // The notice goes to stderr, so the JSON on stdout still parses.
    EXPECT_TRUE(Text(first1.err).contains(QStringLiteral("several loggers are attached (ZEB0E001, ZEB0E002)")));

    // ZEB9 matches neither serial. The short --wait makes the failure come quickly, and the
    // message lists the serials that are attached.
    const CtlRun none = Ctl({QStringLiteral("status"), QStringLiteral("--serial"), QStringLiteral("ZEB9"),
                             QStringLiteral("--wait"), QStringLiteral("0.5")});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_TRUE(Text(none.err).contains(QStringLiteral("no logger bridge with serial number \"ZEB9\" found (attached: "
                                                       "ZEB0E001, ZEB0E002)")))
        << none.err.constData();
}

TEST_F(CtlDeviceFaults, DownloadChecksTheOutputFirstAndRecoversAFailedSave)
{
    LoggerEmulator &emulator = StartEmulator(Fast());
    emulator.State().name = "ROOM";
    RunProfile run;
    run.points = 1200;
    // 1200 points, so the recovery file can be counted below as ten lines plus one per point.
    emulator.State().Preload(run);

    // A file that cannot be written is found out before the logger is touched.
    const CtlRun missing = Ctl({QStringLiteral("download"), QStringLiteral("--out"), work_.filePath(QStringLiteral("missing/x.csv"))});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(Text(missing.err).startsWith(QStringLiteral("ファイル保存できませんでした\n"))) << missing.err.constData();
    EXPECT_TRUE(Text(missing.err).contains(QStringLiteral("nothing was sent to the logger")));
    // Zero commands proves the output check ran before any contact. The logger is still recording
    // and not marked downloaded.
    EXPECT_EQ(emulator.CommandsReceived(), 0);
    EXPECT_EQ(emulator.State().operation, LoggerState::Operation::Recording);
    EXPECT_FALSE(emulator.State().downloaded);

    // The folder goes away while the memory is read (as a full disk would fail the save): the
    // set is written to a recovery file in the data folder, and the tool says where.
    ASSERT_TRUE(QDir(work_.path()).mkdir(QStringLiteral("out")));
    // Fires on handled command lines starting with "24". It moves out away and creates a plain
    // file named out in its place, so the save fails after the read has begun. Once out is a file,
    // isDir fails and the handler does nothing more.
    QObject::connect(&emulator, &LoggerEmulator::CommandHandled, &emulator, [this](const QByteArray &line) {
        if (line.startsWith("24") && QFileInfo(work_.filePath(QStringLiteral("out"))).isDir()) {
            QDir(work_.path()).rename(QStringLiteral("out"), QStringLiteral("gone"));
            QFile blocker(work_.filePath(QStringLiteral("out")));
            (void)blocker.open(QIODevice::WriteOnly);
        }
    });
    // Resolved in work_, where out is a directory at the start of the run.
    const CtlRun lost = Ctl({QStringLiteral("download"), QStringLiteral("--out=out/run.csv")});
    EXPECT_EQ(lost.exitCode, 1);
    // The memory is marked downloaded because the data did end up in a recovery file.
    EXPECT_TRUE(emulator.State().downloaded);
    const QStringList recovered =
        QDir(home_.filePath(QStringLiteral("Documents"))).entryList({QStringLiteral("ROOM_*_recovered.csv")}, QDir::Files);
    ASSERT_EQ(recovered.size(), 1) << lost.err.constData();
    const QString where = home_.filePath(QStringLiteral("Documents/")) + recovered[0];
    EXPECT_TRUE(Text(lost.err).contains(QStringLiteral("the data was saved to ") + where + QStringLiteral(" instead")))
        << lost.err.constData();
    QFile file(where);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The recovery file holds the full set: 10 + 1200 = 1210 CRLF lines.
    EXPECT_EQ(file.readAll().count("\r\n"), 10 + 1200);

    // Neither the file nor a recovery file can take the data (the home folder goes as well):
    // the memory is not marked as downloaded, so the data stays on the logger.
    emulator.State().Preload(run);
    emulator.State().downloaded = false;
    // h2 becomes HOME for this run, so Documents under it is where a recovery file would go.
    ASSERT_TRUE(QDir(work_.path()).mkpath(QStringLiteral("h2/Documents")));
    ASSERT_TRUE(QDir(work_.path()).mkdir(QStringLiteral("out2")));
    // A second handler. The first still runs, but out is now a plain file, so its isDir check
    // fails. This one removes both the output folder and the home folder, leaving nowhere to
    // write.
    QObject::connect(&emulator, &LoggerEmulator::CommandHandled, &emulator, [this](const QByteArray &line) {
        if (line.startsWith("24") && QFileInfo(work_.filePath(QStringLiteral("out2"))).isDir()) {
            QDir(work_.path()).rename(QStringLiteral("out2"), QStringLiteral("gone2"));
            QDir(work_.path()).rename(QStringLiteral("h2"), QStringLiteral("h2gone"));
        }
    });
    QProcessEnvironment env = Env();
    env.insert(QStringLiteral("HOME"), work_.filePath(QStringLiteral("h2")));
    const CtlRun nowhere = RunCtl({QStringLiteral("download"), QStringLiteral("--out=out2/run.csv")}, env, work_.path());
    EXPECT_EQ(nowhere.exitCode, 1);
    EXPECT_TRUE(Text(nowhere.err).contains(QStringLiteral("the logger's memory was not marked as downloaded")))
        << nowhere.err.constData();
    // The flag stays false, so the data remains on the logger for another try.
    EXPECT_FALSE(emulator.State().downloaded);
    EXPECT_EQ(emulator.State().downloadedMarks, 1);
}

TEST_F(CtlDeviceFaults, StatusJsonGivesTheReservedStartWithItsYearAndMonth)
{
    // The logger keeps day, hour and minute: the date is the next such moment on its clock.
    struct Case {
        int year, month, day; // the logger's clock, at noon
        const char *reservation;
        const char *iso;
    };
    // Worked examples, traced through the expected values. The first two share one reservation:
    // from 1 December the next match is the 13th of the same month, and from 20 December, past the
    // 13th, it is 13 January of the next year. From 5 February the expected date is 31 March,
    // since February has no 31st.
    const Case cases[] = {
        {2026, 12, 1, "14 0D0D1C", "2026-12-13T13:28:00"},
        {2026, 12, 20, "14 0D0D1C", "2027-01-13T13:28:00"},
        {2027, 2, 5, "14 1F0000", "2027-03-31T00:00:00"},
    };
    for (const Case &c : cases) {
        emulators_.clear();
        LoggerEmulator &emulator = StartEmulator(Fast());
        // The clock is set to noon on the case's date before the reservation is stored.
        emulator.State().SetClock(LoggerState::SecondsFromDate(c.year, c.month, c.day, 12, 0, 0));
        // The reservation command goes straight into the logger state, not through the tool, so
        // only status reading is under test.
        emulator.State().Handle(c.reservation);
        ASSERT_TRUE(emulator.State().reservationPending);
        const CtlRun r = Ctl({QStringLiteral("status"), QStringLiteral("--json")});
        ASSERT_EQ(r.exitCode, 0) << r.err.constData();
        EXPECT_EQ(QJsonDocument::fromJson(r.out).object().value("HARDSTAT_RESERVE_REC_START_DATE_ISO8601").toString(),
                  QString::fromLatin1(c.iso))
            << c.reservation << " at " << c.year << "/" << c.month << "/" << c.day;
    }
}

TEST_F(CtlDeviceFaults, DownloadLeavesAPendingReservationAndWritesNothing)
{
    LoggerEmulator &emulator = StartEmulator(Fast());
    // The memory is flagged as already downloaded before the reservation is stored.
    emulator.State().downloaded = true;
    emulator.State().Handle("14 010000");
    ASSERT_TRUE(emulator.State().reservationPending);
    const CtlRun r = Ctl({QStringLiteral("download"), QStringLiteral("--out"), QStringLiteral("r.csv")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(Text(r.err).contains(QStringLiteral("nothing is recorded yet"))) << r.err.constData();
    EXPECT_TRUE(Text(r.err).contains(QStringLiteral("no file was written")));
    // The download leaves the reservation pending and creates no r.csv.
    EXPECT_TRUE(emulator.State().reservationPending);
    EXPECT_FALSE(QFileInfo::exists(work_.filePath(QStringLiteral("r.csv"))));
}

TEST_F(CtlDeviceFaults, InterruptedRealTimeSavesWhatWasMeasured)
{
    StartEmulator(Fast());
    // 1000 readings at interval 2 would run far longer than the test does; the poke interrupts
    // after the second reading.
    const CtlRun r = RunCtlPoking({QStringLiteral("realtime"), QStringLiteral("--count"), QStringLiteral("1000"),
                                   QStringLiteral("--interval"), QStringLiteral("2"), QStringLiteral("--out"), QStringLiteral("rt.csv")},
                                  Env(), work_.path(), [](QProcess &p, const QByteArray &out) {
                                      // Returns false until stdout holds two lines. It then sends
                                      // SIGINT once and returns true.
                                      if (out.count('\n') < 2)
                                          return false;
                                      ::kill(static_cast<pid_t>(p.processId()), SIGINT);
                                      return true;
                                  });
    // Exit 130 marks an interrupted run, for SIGINT here and SIGTERM in the download case.
    ASSERT_EQ(r.exitCode, 130) << r.err.constData();
    // Stdout carries one line per reading, so the line count is the number of readings the message
    // and the file must agree on.
    const int readings = static_cast<int>(r.out.count('\n'));
    EXPECT_GE(readings, 2);
    EXPECT_TRUE(Text(r.err).contains(QStringLiteral("interrupted; the %1 readings taken were saved to rt.csv").arg(readings)))
        << r.err.constData();
    QFile file(work_.filePath(QStringLiteral("rt.csv")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file has ten lines plus one per reading taken before the interrupt.
    EXPECT_EQ(file.readAll().count("\r\n"), 10 + readings);
}

TEST_F(CtlDeviceFaults, InterruptedDownloadSaysTheLoggerWasStoppedAndNothingSaved)
{
    // At the line's pace a full memory takes most of a minute: the signal comes early.
    LoggerEmulator &emulator = StartEmulator();
    RunProfile run;
    // 60000 points, so the read is still running when the signal comes.
    run.points = 60000;
    emulator.State().Preload(run);
    bool reading = false;
    QObject::connect(&emulator, &LoggerEmulator::CommandHandled, &emulator,
                     [&reading](const QByteArray &line) { reading = reading || line.startsWith("24"); });
    const CtlRun r = RunCtlPoking({QStringLiteral("download"), QStringLiteral("--out"), QStringLiteral("all.csv")}, Env(),
                                  work_.path(), [&reading](QProcess &p, const QByteArray &) {
                                      if (!reading)
                                          return false;
                                      ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
                                      return true;
                                  });
    ASSERT_EQ(r.exitCode, 130) << r.err.constData();
    EXPECT_TRUE(Text(r.err).contains(QStringLiteral("the logger was stopped and nothing was saved"))) << r.err.constData();
    EXPECT_FALSE(QFileInfo::exists(work_.filePath(QStringLiteral("all.csv"))));
    // The logger ends stopped and not marked downloaded, so its memory is still there.
    EXPECT_EQ(emulator.State().operation, LoggerState::Operation::Stopped);
    EXPECT_FALSE(emulator.State().downloaded);
}

TEST_F(CtlDeviceFaults, EmulatorProgramSpeaksCodePage932AndExits2OnUsageErrors)
{
    // The path is built from the build-directory macro; the test skips if the program was not
    // built.
    const QString program = QStringLiteral(VN480_BINARY_DIR "/tools/emulator/vn480-emulator");
    if (!QFileInfo::exists(program))
        GTEST_SKIP() << "vn480-emulator is not built";
    // Runs the emulator to its end. After 30 s it is killed and reports -1, so a hang fails the
    // code check instead of blocking the test.
    auto run = [&](const QStringList &args) {
        QProcess p;
        p.setProcessEnvironment(Env());
        p.start(program, args);
        const bool ended = p.waitForFinished(30000);
        if (!ended) {
            p.kill();
            p.waitForFinished();
        }
        return std::make_tuple(ended ? p.exitCode() : -1, p.readAllStandardOutput(), p.readAllStandardError());
    };
    // Seven argument sets that must each be rejected as usage errors.
    for (const QStringList &args : {QStringList{QStringLiteral("--bogus")}, QStringList{QStringLiteral("extra")},
                                    QStringList{QStringLiteral("--name"), QStringLiteral("日本")},
                                    QStringList{QStringLiteral("--points"), QStringLiteral("x")},
                                    QStringList{QStringLiteral("--firmware"), QStringLiteral("1.05")},
                                    QStringList{QStringLiteral("--interval"), QStringLiteral("0")},
                                    QStringList{QStringLiteral("--interval"), QStringLiteral("256秒")}}) {
        // Exit 2 and a "vn480-emulator: " prefix on stderr for each rejected set.
        const auto [code, out, err] = run(args);
        EXPECT_EQ(code, 2) << args.join(u' ').toStdString() << " " << err.constData();
        EXPECT_TRUE(err.startsWith("vn480-emulator: ")) << err.constData();
    }
    // --help and --version succeed and write only to stdout.
    for (const char *option : {"--help", "--version"}) {
        const auto [code, out, err] = run({QString::fromUtf8(option)});
        EXPECT_EQ(code, 0) << option;
        EXPECT_FALSE(out.isEmpty()) << option;
        EXPECT_TRUE(err.isEmpty()) << option;
    }

    // A half-width katakana name reaches the controller as the logger would send it.
    QProcess emulator;
    emulator.setProcessEnvironment(Env());
    // The interval in the tools' common syntax.
    emulator.start(program, {QStringLiteral("--no-throttle"), QStringLiteral("--name"), QStringLiteral("ﾃｽﾄ1"),
                             QStringLiteral("--interval"), QStringLiteral("5分")});
    QByteArray banner;
    // Gathers stdout until the banner with "bridge:" appears or the process exits, with a 30 s
    // limit, so the tool runs only once the emulator is up.
    ASSERT_TRUE(RunEventsUntil([&] {
        banner += emulator.readAllStandardOutput();
        return banner.contains("bridge:") || emulator.state() == QProcess::NotRunning;
    }, 30000));
    ASSERT_TRUE(banner.contains("bridge:")) << emulator.readAllStandardError().constData();
    // The tool runs while the emulator is up; the emulator is ended before the checks, so a failed
    // assert does not leave it running.
    const CtlRun status = Ctl({QStringLiteral("status"), QStringLiteral("--json")});
    emulator.terminate();
    emulator.waitForFinished(30000);
    ASSERT_EQ(status.exitCode, 0) << status.err.constData();
    EXPECT_EQ(QJsonDocument::fromJson(status.out).object().value("HARDSTAT_RECOGNITION_NAME").toString(), QStringLiteral("ﾃｽﾄ1"));
    // The interval comes back in the same text form it was given in.
    EXPECT_EQ(QJsonDocument::fromJson(status.out).object().value("INFOMATION_REC_INTERVAL").toString(), QStringLiteral("5分"));
}

TEST_F(CtlDeviceFaults, WithoutARuntimeFolderNothingWarnsAndTheToolStillFindsTheEmulator)
{
    const QString program = QStringLiteral(VN480_BINARY_DIR "/tools/emulator/vn480-emulator");
    if (!QFileInfo::exists(program))
        GTEST_SKIP() << "vn480-emulator is not built";
    // As under root, cron or some SSH sessions; the private folder goes below this TMPDIR.
    QTemporaryDir tmp;
    QProcessEnvironment env = Env();
    // Without XDG_RUNTIME_DIR, TMPDIR decides where the emulator's folder goes; the banner must
    // name a path under tmp.
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.insert(QStringLiteral("TMPDIR"), tmp.path());
    QProcess emulator;
    emulator.setProcessEnvironment(env);
    emulator.start(program, {QStringLiteral("--no-throttle"), QStringLiteral("--name"), QStringLiteral("PRIV")});
    QByteArray banner;
    ASSERT_TRUE(RunEventsUntil([&] {
        banner += emulator.readAllStandardOutput();
        return banner.contains("bridge:") || emulator.state() == QProcess::NotRunning;
    }, 30000));
    ASSERT_TRUE(banner.contains("bridge:" ) && banner.contains(tmp.path().toUtf8())) << banner.constData();
    const CtlRun status = RunCtl({QStringLiteral("status"), QStringLiteral("--json")}, env, work_.path());
    // print does not need the logger, but its stderr is also checked for a runtime-folder warning.
    const CtlRun print = RunCtl({QStringLiteral("print"), QStringLiteral(VN480_TEST_DATA_DIR "/csv/worked_example.csv"),
                                 QStringLiteral("--pdf"), work_.filePath(QStringLiteral("x.pdf"))},
                                env, work_.path());
    emulator.terminate();
    emulator.waitForFinished(30000);
    ASSERT_EQ(status.exitCode, 0) << status.err.constData();
    EXPECT_EQ(QJsonDocument::fromJson(status.out).object().value("HARDSTAT_RECOGNITION_NAME").toString(), QStringLiteral("PRIV"));
    // No output from the tool or the emulator may mention XDG_RUNTIME_DIR.
    for (const QByteArray &err : {status.err, print.err, emulator.readAllStandardError()})
        EXPECT_FALSE(err.contains("XDG_RUNTIME_DIR")) << err.constData();
}

TEST_F(CtlDeviceFaults, DeviceFailuresGiveTheSystemsTextThenAPlainReason)
{
    struct Case {
        const char *what;
        // Applied after Preload, so each fault acts on a logger that has data.
        std::function<void(EmulatorFaults &)> fault;
        QStringList args;
        QString text, reason;
    };
    const Case cases[] = {
        {"a code never answered", [](EmulatorFaults &f) { f.dropCodes = {"47"}; }, {QStringLiteral("status")},
         QStringLiteral("TimeOut"), QStringLiteral("the logger stopped answering")},
        {"a setting always refused", [](EmulatorFaults &f) { f.refuseCodes = {"46"}; },
         {QStringLiteral("set"), QStringLiteral("name"), QStringLiteral("XY")}, QStringLiteral("通信エラー"),
         QStringLiteral("the logger kept answering with something other than what was asked")},
        // The bridge goes with the port: the watch ends the job without a message of its own.
        {"the plug pulled mid-download", [](EmulatorFaults &f) { f.unplugAfterBytes = 5000; },
         {QStringLiteral("download"), QStringLiteral("--out"), QStringLiteral("x.csv")},
         QStringLiteral("the logger went away (its USB bridge is gone: unplugged?) before the download ended"),
         QStringLiteral("no file was written")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        emulators_.clear();
        LoggerEmulator &emulator = StartEmulator(Fast());
        // A default RunProfile, so the download case has something to read.
        emulator.State().Preload(RunProfile{});
        c.fault(emulator.Faults());
        const CtlRun r = Ctl(c.args);
        EXPECT_EQ(r.exitCode, 1);
        // The system's text must come first, followed directly by a newline and then the plain
        // reason.
        EXPECT_TRUE(Text(r.err).contains(c.text + u'\n' + c.reason)) << r.err.constData();
    }
}
