// vn480ctl start: the recording dialog without a window. Sets the logger's clock from the PC,
// the recognition name, the recording mode and the interval, and starts recording at once or
// reserves a start minute, with the dialog's checks and messages.

#include "ctl_command.h"
#include "ctl_device.h"
#include "ctl_task.h"
#include "ctl_download.h"
#include "ctl_files.h"
#include "ctl_recording.h"

#include "app/app_common.h"
#include "device/logger_session.h"
#include "app/daydate.h"
#include "app/lang.h"
#include "data/all_data.h"
#include "device/command_zeb02001.h"
#include "device/recording_settings.h"
#include "files/data_file.h"

#include <QTextStream>

#include <unistd.h>

namespace {

// Sets up and starts, or reserves, a logger recording from the command line with the recording
// dialog's checks. Every option is checked before connecting: mode, --at minute, name, interval
// syntax, the reservation minute and whether --out may be replaced. A request refused there sends
// nothing to the logger. After connecting, the status copy gets the interval checked against the
// model. Next come the undownloaded-data question (download or overwrite) and the battery check.
// Finally the name, mode and any reservation are written in and sent as a start or reserve job.
// The logger's resulting status is printed on stdout.
const char kDetails[] =
    "Sets the logger's clock from this computer and starts recording now, or at the\n"
    "reserved minute given by --at (from the next whole minute to the same day and time\n"
    "next month). Settings not given keep the logger's own. When the logger holds data\n"
    "that was never downloaded, --yes downloads it first (to --out, else to the suggested\n"
    "file name, then _2, _3 ... when taken) and --no lets the start overwrite it; without either (and no terminal to ask\n"
    "on) nothing is started.\n"
    "\n"
    "  --name NAME        recognition name: at most 4 characters, none of \\ / : * ? \" < > |,\n"
    "                     one byte each in code page 932 (ASCII or half-width katakana)\n"
    "  --mode MODE        onetime or loop\n"
    "  --interval TEXT    2秒 to 59秒 (models with second intervals) or 1分 to 240分; also\n"
    "                     written 10s, 5m, or a number of seconds (300 is 5分)\n"
    "  --at MINUTE        reserve the start: \"YYYY/MM/DD HH:MM\"\n"
    "  --out FILE.csv     where --yes saves the data that was never downloaded (\".csv\" is\n"
    "                     appended when the name lacks it); checked before the logger is stopped;\n"
    "                     an existing file is left as it is (exit 2) unless --force\n"
    "  --force            replace an existing --out file\n" VN480_CTL_DEVICE_OPTION_DETAILS;

// The command's steps; its waits are timer steps (see ctl_task.h).
CtlTask<int> RunStartSteps(QStringList argsIn)
{
    CtlArgs args;
    QString why;
    DeviceOptions device;
    if (!args.Parse(argsIn,
                    DeviceOptionList() << CtlOption{QStringLiteral("--name"), true} << CtlOption{QStringLiteral("--mode"), true}
                                        << CtlOption{QStringLiteral("--interval"), true}
                                        << CtlOption{QStringLiteral("--at"), true} << CtlOption{QStringLiteral("--out"), true}
                                        << CtlOption{QStringLiteral("--force")},
                    &why)
        || !ReadDeviceOptions(args, device, &why))
        co_return CtlUsageError("start", why);
    if (!args.Positional().isEmpty())
        co_return CtlUsageError("start", QStringLiteral("unexpected argument \"%1\"").arg(args.Positional().first()));
    const bool nameGiven = args.Has(QStringLiteral("--name"));
    const bool intervalGiven = args.Has(QStringLiteral("--interval"));
    const bool outGiven = args.Has(QStringLiteral("--out"));
    QString name = args.Value(QStringLiteral("--name"));
    const QString intervalText = args.Value(QStringLiteral("--interval"));
    // The save dialog's rule: a name without the extension gets it.
    const QString outPath = outGiven ? WithDataFileExtension(args.Value(QStringLiteral("--out"))) : QString();
    // -1 means --mode was absent, 0 means ParseRecMode rejected the text, and a positive value is
    // a mode. Only a positive value is written into the settings before the job.
    const int mode = args.Has(QStringLiteral("--mode")) ? ParseRecMode(args.Value(QStringLiteral("--mode"))) : -1;
    if (mode == 0)
        co_return CtlUsageError("start", QStringLiteral("--mode takes onetime or loop, not \"%1\"").arg(args.Value(QStringLiteral("--mode"))));
    std::optional<double> at;
    if (args.Has(QStringLiteral("--at")))
        at = CtlMinuteDay(args.Value(QStringLiteral("--at")));
    if (args.Has(QStringLiteral("--at")) && !at)
        co_return CtlUsageError("start", QStringLiteral("--at takes a minute as \"YYYY/MM/DD HH:MM\", not \"%1\"")
                                          .arg(args.Value(QStringLiteral("--at"))));
    if (outGiven && args.Value(QStringLiteral("--out")).isEmpty())
        co_return CtlUsageError("start", QStringLiteral("--out needs a file name"));
    // The dialog's own checks, before anything is sent.
    if (nameGiven)
        name = RecordingSettings::HalfWidthName(name); // as the window takes a name typed in full width
    if (nameGiven && !RecordingSettings::RecognitionNameValid(name))
        co_return CtlUsageError("start", RecordingSettings::RecognitionNameMessage(name).replace(u'\r', u'\n'));
    int intervalValue = 0, intervalUnit = 0;
    // Only the syntax is checked here. The parsed value is turned back into its canonical text and
    // looked up in the combo entries for its unit: minute entries for MINUTE, second entries
    // otherwise. Whether this logger's model accepts it is checked after connecting.
    if (intervalGiven
        && (!RecordingSettings::ParseIntervalText(intervalText, &intervalValue, &intervalUnit)
            || !IntervalComboEntries(intervalUnit == StatusCode::MINUTE ? 1 : 0)
                    .contains(RecordingSettings::IntervalText(intervalValue, intervalUnit))))
        co_return CtlUsageError("start", QStringLiteral("--interval takes 2秒 to 59秒 or 1分 to 240分 (also written 10s, 5m, "
                                                     "or a number of seconds), not \"%1\"")
                                          .arg(intervalText));
    if (!MayWriteOver("start", outPath, args.Has(QStringLiteral("--force"))))
        co_return RefusedReplaceExitCode;
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Taken before ui holds the answer. It decides below whether a missing terminal must stop the
    // start rather than leave the question unanswered.
    const bool answered = device.answer.has_value();
    CtlDeviceUi ui(device.answer);
    // A refused minute must leave a recording logger as it is: checked before anything is
    // sent (and again at the start, which a download may have delayed).
    if (at && !RecordingSettings::ReserveDateValid(*at, NowDayNumber())) {
        ui.ShowMessage(RecordingSettings::ReserveFailureMessage(NowDayNumber()), AppName());
        err << "nothing was sent to the logger\n";
        co_return 1;
    }

    if (!co_await ConnectLogger(ui, device, err)) {
        DisconnectLogger(ui);
        err << "the logger's status could not be read\n";
        co_return 1;
    }
    // Used on every error return after a successful connection, so none of them leaves the logger
    // connected.
    auto fail = [&] {
        DisconnectLogger(ui);
        return 1;
    };
    Class_HardStatus settings = ui.Session().GetStatusCopy();
    if (intervalGiven) {
        int value = 0, unit = 0;
        // The canonical text is parsed again for the connected model. On failure, the message
        // lists this model's second range only when IntervalSecEnabled, then the minute range 1 to
        // 240.
        if (!RecordingSettings::ParseInterval(settings.HARDSTAT_MODEL, RecordingSettings::IntervalText(intervalValue, intervalUnit),
                                              &value, &unit)) {
            const QStringList seconds = RecordingSettings::IntervalEntries(settings.HARDSTAT_MODEL, StatusCode::SECOND);
            err << "--interval " << intervalText << ": not an interval of this logger ("
                << (settings.HARDSTAT_MODEL.IntervalSecEnabled() ? seconds.first() + QStringLiteral("..") + seconds.last() + QStringLiteral(", ") : QString())
                << RecordingSettings::IntervalText(1, StatusCode::MINUTE) << ".."
                << RecordingSettings::IntervalText(240, StatusCode::MINUTE) << ")\n";
            co_return fail();
        }
        settings.HARDSTAT_REC_INTERVAL_VAL = value;
        settings.HARDSTAT_REC_INTERVAL_UNIT = unit;
    }
    RecordingSettings::FitRecordingInterval(settings);

    // The device panel's question and battery check come before the dialog.
    if (RecordingSettings::UndownloadedDataAtStart(settings)) {
        // Without --yes or --no and with no terminal on stdin, nobody can answer, so nothing is
        // started. Otherwise AskYesNo gives the answer.
        if (!answered && !isatty(STDIN_FILENO)) {
            err << RecordingSettings::UndownloadedDataQuestion() << "\n"
                << "answer with --yes (download first) or --no (overwrite)\n";
            co_return fail();
        }
        if (ui.AskYesNo(RecordingSettings::UndownloadedDataQuestion(), AppName())) {
            // The download's own path: the file checked before the logger is stopped, the data
            // saved (or recovered) before its memory is marked.
            if (!CheckDownloadOutput(outPath, err))
                co_return fail();
            // With --out absent, outPath is empty. got.path is the file actually written, which
            // can differ from outPath when a name was already taken.
            const DownloadOutcome got = co_await StopAndDownload(ui, outPath, err);
            if (!got.saved) {
                err << "nothing was started\n";
                co_return fail();
            }
            err << got.data->size() << (got.data->size() == 1 ? " record" : " records") << " written to " << got.path << "\n";
            // The download changed the logger's state; the start goes on from the new status.
            const Class_HardStatus now = ui.Session().GetStatusCopy();
            // Only the download flag and the operating state come from the new status. Every other
            // field of settings keeps the interval prepared above, and the name and mode are
            // written in next.
            settings.HARDSTAT_DOWNLOAD_FLAG = now.HARDSTAT_DOWNLOAD_FLAG;
            settings.HARDSTAT_STATE_OF_OPERATION = now.HARDSTAT_STATE_OF_OPERATION;
        }
    }
    // This uses the status as it stands after any download.
    if (RecordingSettings::BatteryBlocksRecordingStart(settings)) {
        ui.ShowMessage(Lang().LANG_0108(), AppName());
        co_return fail();
    }

    if (nameGiven)
        settings.HARDSTAT_RECOGNITION_NAME = name;
    if (mode > 0)
        settings.HARDSTAT_REC_MODE_NOW_SETTING = mode;
    int job = JobNumber::RecStartJob;
    if (at) {
        // Tested against the clock at the moment of the start, as the dialog's confirm does.
        const double now = NowDayNumber();
        if (!RecordingSettings::ReserveDateValid(*at, now)) {
            ui.ShowMessage(RecordingSettings::ReserveFailureMessage(now), AppName());
            co_return fail();
        }
        // The reservation is written into the settings, and the job becomes ReserveJob instead of
        // RecStartJob.
        RecordingSettings::ApplyReservation(settings, *at);
        job = JobNumber::ReserveJob;
    }
    if (!co_await RunSettingsJob(ui, settings, job))
        co_return fail();
    // The output comes from the status read after the job, so it shows what the logger holds, not
    // what was asked for. A reservation prints the requested minute and the reservation interval;
    // a start prints the logger's start date and recording interval.
    const Class_HardStatus result = ui.Session().GetStatusCopy();
    DisconnectLogger(ui);
    if (at) {
        out << "reserved: " << FormatDate(*at, Lang().LANG_0031()) << "  " << result.INFOMATION_RECOGNITION_NAME()
            << "  " << result.INFOMATION_REC_MODE_NOW_SETTING() << "  " << result.INFOMATION_RESERVATION_INTERVAL() << "\n";
    } else {
        out << "recording: " << result.INFOMATION_REC_START_DATE() << "  " << result.INFOMATION_RECOGNITION_NAME()
            << "  " << result.INFOMATION_REC_MODE_NOW_SETTING() << "  " << result.INFOMATION_REC_INTERVAL() << "\n";
    }
    co_return 0;
}

int RunStart(const QStringList &argsIn)
{
    return RunCommandTask(RunStartSteps(argsIn));
}

} // namespace

// Registers the start command with its one-line usage, RunStart as the runner and kDetails as the
// help text.
VN480_CTL_COMMAND_DETAILS(start, "start",
                          "start [--name N] [--mode onetime|loop] [--interval 10秒] [--at \"YYYY/MM/DD HH:MM\"] [--out FILE.csv [--force]] "
                          "[--wait S] [--serial TEXT] [--yes|--no]   set up and start (or reserve) a recording",
                          RunStart, kDetails);
