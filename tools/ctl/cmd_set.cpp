// vn480ctl set: the single-setting dialogs without a window: the clock from the PC, the
// recognition name, the recording mode.

#include "ctl_command.h"
#include "ctl_device.h"
#include "ctl_recording.h"

#include "app/app_common.h"
#include "app/application_status.h"
#include "app/lang.h"
#include "device/command_zeb02001.h"
#include "device/recording_settings.h"

#include <QTextStream>

namespace {

const char kUsage[] =
    "usage: vn480ctl set clock [--wait S]          set the logger's clock from this computer\n"
    "       vn480ctl set name NAME [--wait S]      set the recognition name (at most 4 characters)\n"
    "       vn480ctl set mode onetime|loop [--wait S]   set the recording mode\n";

int RunSet(const QStringList &argsIn)
{
    QStringList args = argsIn;
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args.contains(QLatin1String("--help"))) {
        out << QString::fromUtf8(kUsage);
        return 0;
    }
    CtlDeviceUi ui(args);
    bool ok = true;
    const int waitMs = TakeWaitMs(args, &ok);
    const QString what = args.isEmpty() ? QString() : args.takeFirst();
    int job = -1;
    QString value;
    if (what == QLatin1String("clock") && args.isEmpty()) {
        job = JobNumber::ClockSetJob;
    } else if (what == QLatin1String("name") && args.size() == 1) {
        job = JobNumber::RecoNameSetJob;
        value = args.takeFirst();
    } else if (what == QLatin1String("mode") && args.size() == 1 && ParseRecMode(args.first()) != 0) {
        job = JobNumber::RecModeSetJob;
        value = args.takeFirst();
    }
    if (!ok || job < 0) {
        err << QString::fromUtf8(kUsage);
        return 2;
    }
    if (job == JobNumber::RecoNameSetJob && !RecordingSettings::RecognitionNameValid(value)) {
        ui.ShowMessage(RecordingSettings::RecognitionNameMessage(), AppName());
        return 1;
    }
    if (!ConnectLogger(ui, waitMs, err)) {
        DisconnectLogger();
        err << "the logger's status could not be read\n";
        return 1;
    }
    Class_HardStatus settings = ApplicationStatus::GetStatusCopy();
    if (job == JobNumber::RecoNameSetJob)
        settings.HARDSTAT_RECOGNITION_NAME = value;
    else if (job == JobNumber::RecModeSetJob)
        settings.HARDSTAT_REC_MODE_NOW_SETTING = ParseRecMode(value);
    const bool done = RunSettingsJob(ui, settings, job, Lang().LANG_0101());
    DisconnectLogger();
    return done ? 0 : 1;
}

} // namespace

VN480_CTL_COMMAND(set, "set", "set clock | set name NAME | set mode onetime|loop   one setting of the logger", RunSet);
