// vn480ctl start: the recording dialog without a window. Sets the logger's clock from the PC,
// the recognition name, the recording mode and the interval, and starts recording at once or
// reserves a start minute, with the dialog's checks and messages.

#include "ctl_command.h"
#include "ctl_device.h"
#include "ctl_recording.h"

#include "app/app_common.h"
#include "app/application_status.h"
#include "app/daydate.h"
#include "app/lang.h"
#include "data/all_data.h"
#include "device/command_zeb02001.h"
#include "device/recording_settings.h"
#include "files/data_file.h"

#include <QDateTime>
#include <QTextStream>

#include <limits>
#include <unistd.h>

namespace {

const char kUsage[] =
    "usage: vn480ctl start [--name NAME] [--mode onetime|loop] [--interval 10秒|1分]\n"
    "                      [--at \"YYYY/MM/DD HH:MM\"] [--yes|--no] [--out FILE.csv] [--wait S]\n"
    "  Sets the logger's clock from this computer and starts recording now, or at the\n"
    "  reserved minute given by --at (from the next whole minute to the same day and time\n"
    "  next month). Settings not given keep the logger's own. When the logger holds data\n"
    "  that was never downloaded, --yes downloads it first (to --out, else to the suggested\n"
    "  file name) and --no lets the start overwrite it.\n";

// "2026/05/01 10:40" (also without leading zeros); none when the text is no such date.
std::optional<double> ParseMinute(const QString &text)
{
    for (const char *format : {"yyyy/MM/dd HH:mm", "yyyy/M/d H:mm"}) {
        const QDateTime dt = QDateTime::fromString(text.simplified(), QLatin1String(format));
        if (dt.isValid())
            return DayNumberFromDateTime(dt);
    }
    return std::nullopt;
}

// The panel's stop-and-download before a start; the set is saved to `out`.
bool DownloadFirst(CtlDeviceUi &ui, QString out, QTextStream &err)
{
    std::shared_ptr<Class_AllData> data;
    ui.SetDataWindowHandler([&](std::shared_ptr<Class_AllData> set) { data = std::move(set); });
    ApplicationStatus::CommandZEB().StartJob(JobNumber::RecStopJob);
    RunEventsUntil([&] { return !DeviceBusy(ui); }, std::numeric_limits<int>::max());
    if (!data)
        return false;
    if (out.isEmpty())
        out = SuggestedFileName(*data) + QStringLiteral(".csv");
    if (!SaveDataFile(out, *data)) {
        err << "cannot write " << out << "\n";
        return false;
    }
    err << data->size() << " records written to " << out << "\n";
    return true;
}

int RunStart(const QStringList &argsIn)
{
    QStringList args = argsIn;
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args.contains(QLatin1String("--help"))) {
        out << QString::fromUtf8(kUsage);
        return 0;
    }
    const bool answered = args.contains(QLatin1String("--yes")) || args.contains(QLatin1String("--no"));
    CtlDeviceUi ui(args);
    bool nameGiven = false, modeGiven = false, intervalGiven = false, atGiven = false, outGiven = false;
    const QString name = TakeOption(args, QStringLiteral("--name"), &nameGiven);
    const QString modeText = TakeOption(args, QStringLiteral("--mode"), &modeGiven);
    const QString intervalText = TakeOption(args, QStringLiteral("--interval"), &intervalGiven);
    const QString atText = TakeOption(args, QStringLiteral("--at"), &atGiven);
    const QString outPath = TakeOption(args, QStringLiteral("--out"), &outGiven);
    bool ok = true;
    const int waitMs = TakeWaitMs(args, &ok);
    const int mode = modeGiven ? ParseRecMode(modeText) : 0;
    const std::optional<double> at = atGiven ? ParseMinute(atText) : std::nullopt;
    if (!ok || !args.isEmpty() || (modeGiven && mode == 0) || (atGiven && !at) || (outGiven && outPath.isEmpty())) {
        err << QString::fromUtf8(kUsage);
        return 2;
    }
    // The dialog's own check, before anything is sent.
    if (nameGiven && !RecordingSettings::RecognitionNameValid(name)) {
        ui.ShowMessage(RecordingSettings::RecognitionNameMessage(), AppName());
        return 1;
    }

    if (!ConnectLogger(ui, waitMs, err)) {
        DisconnectLogger();
        err << "the logger's status could not be read\n";
        return 1;
    }
    auto fail = [&] {
        DisconnectLogger();
        return 1;
    };
    Class_HardStatus settings = ApplicationStatus::GetStatusCopy();
    if (intervalGiven) {
        int value = 0, unit = 0;
        if (!RecordingSettings::ParseInterval(settings.HARDSTAT_MODEL, intervalText, &value, &unit)) {
            const QStringList seconds = RecordingSettings::IntervalEntries(settings.HARDSTAT_MODEL, StatusCode::SECOND);
            err << "--interval " << intervalText << ": not an interval of this logger ("
                << (settings.HARDSTAT_MODEL.IntervalSecEnabled() ? seconds.first() + QStringLiteral("..") + seconds.last() + QStringLiteral(", ") : QString())
                << RecordingSettings::IntervalText(1, StatusCode::MINUTE) << ".."
                << RecordingSettings::IntervalText(240, StatusCode::MINUTE) << ")\n";
            return fail();
        }
        settings.HARDSTAT_REC_INTERVAL_VAL = value;
        settings.HARDSTAT_REC_INTERVAL_UNIT = unit;
    }
    RecordingSettings::FitRecordingInterval(settings);

    // The device panel's question and battery check come before the dialog.
    if (RecordingSettings::UndownloadedDataAtStart(settings)) {
        if (!answered && !isatty(STDIN_FILENO)) {
            err << RecordingSettings::UndownloadedDataQuestion() << "\n"
                << "answer with --yes (download first) or --no (overwrite)\n";
            return fail();
        }
        if (ui.AskYesNo(RecordingSettings::UndownloadedDataQuestion(), AppName())) {
            if (!DownloadFirst(ui, outPath, err))
                return fail();
            // The download changed the logger's state; the start goes on from the new status.
            const Class_HardStatus now = ApplicationStatus::GetStatusCopy();
            settings.HARDSTAT_DOWNLOAD_FLAG = now.HARDSTAT_DOWNLOAD_FLAG;
            settings.HARDSTAT_STATE_OF_OPERATION = now.HARDSTAT_STATE_OF_OPERATION;
        }
    }
    if (RecordingSettings::BatteryBlocksRecordingStart(settings)) {
        ui.ShowMessage(Lang().LANG_0108(), AppName());
        return fail();
    }

    if (nameGiven)
        settings.HARDSTAT_RECOGNITION_NAME = name;
    if (mode != 0)
        settings.HARDSTAT_REC_MODE_NOW_SETTING = mode;
    int job = JobNumber::RecStartJob;
    if (at) {
        // Tested against the clock at the moment of the start, as the dialog's confirm does.
        const double now = NowDayNumber();
        if (!RecordingSettings::ReserveDateValid(*at, now)) {
            ui.ShowMessage(RecordingSettings::ReserveFailureMessage(now), AppName());
            return fail();
        }
        RecordingSettings::ApplyReservation(settings, *at);
        job = JobNumber::ReserveJob;
    }
    if (!RunSettingsJob(ui, settings, job))
        return fail();
    const Class_HardStatus result = ApplicationStatus::GetStatusCopy();
    DisconnectLogger();
    if (at) {
        out << "reserved: " << FormatDate(*at, Lang().LANG_0031()) << "  " << result.INFOMATION_RECOGNITION_NAME()
            << "  " << result.INFOMATION_REC_MODE_NOW_SETTING() << "  " << result.INFOMATION_RESERVATION_INTERVAL() << "\n";
    } else {
        out << "recording: " << result.INFOMATION_REC_START_DATE() << "  " << result.INFOMATION_RECOGNITION_NAME()
            << "  " << result.INFOMATION_REC_MODE_NOW_SETTING() << "  " << result.INFOMATION_REC_INTERVAL() << "\n";
    }
    return 0;
}

} // namespace

VN480_CTL_COMMAND(start, "start",
                  "start [--name N] [--mode onetime|loop] [--interval 10秒] [--at \"YYYY/MM/DD HH:MM\"] [--yes|--no] [--out FILE]"
                  "   set up and start (or reserve) a recording",
                  RunStart);
