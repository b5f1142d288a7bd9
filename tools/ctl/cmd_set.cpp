// vn480ctl set: the single-setting dialogs without a window: the clock from the PC, the
// recognition name, the recording mode.

#include "ctl_command.h"
#include "ctl_device.h"
#include "ctl_task.h"
#include "ctl_recording.h"

#include "app/app_common.h"
#include "device/logger_session.h"
#include "app/lang.h"
#include "device/command_zeb02001.h"
#include "device/recording_settings.h"

#include <QTextStream>

namespace {

// Runs one logger setting from the command line: the clock, the recognition name or the recording
// mode. The positional words are matched to a job number, and a name is made half width and
// checked before any connection is made. Then the logger is connected and its status copied. The
// one field that changes is written into the copy, and the whole copy is sent with RunSettingsJob.
// For the clock job the copy goes out as it was read. kDetails is the help text that the
// registration at the end passes on.
const char kDetails[] =
    "  clock              set the logger's clock from this computer\n"
    "  name NAME          set the recognition name (at most 4 characters, none of\n"
    "                     \\ / : * ? \" < > |, ASCII or half-width katakana)\n"
    "  mode onetime|loop  set the recording mode\n"
    "\n" VN480_CTL_DEVICE_OPTION_DETAILS;

// The command's steps; its waits are timer steps (see ctl_task.h).
CtlTask<int> RunSetSteps(QStringList argsIn)
{
    CtlArgs args;
    QString why;
    DeviceOptions device;
    if (!args.Parse(argsIn, DeviceOptionList(), &why) || !ReadDeviceOptions(args, device, &why))
        co_return CtlUsageError("set", why);
    QStringList rest = args.Positional();
    const QString what = rest.isEmpty() ? QString() : rest.takeFirst();
    // job stays -1 when the words fit none of the three forms: "clock" with extra words, "name"
    // without exactly one value, or a mode that ParseRecMode rejects with 0. All of these end in
    // the usage error below.
    int job = -1;
    QString value;
    if (what == QLatin1String("clock") && rest.isEmpty()) {
        job = JobNumber::ClockSetJob;
    } else if (what == QLatin1String("name") && rest.size() == 1) {
        job = JobNumber::RecoNameSetJob;
        value = rest.takeFirst();
    } else if (what == QLatin1String("mode") && rest.size() == 1 && ParseRecMode(rest.first()) != 0) {
        job = JobNumber::RecModeSetJob;
        value = rest.takeFirst();
    }
    if (job < 0)
        co_return CtlUsageError("set", QStringLiteral("say what to set: clock, name NAME, or mode onetime|loop"));
    if (job == JobNumber::RecoNameSetJob)
        value = RecordingSettings::HalfWidthName(value); // as the window takes a name typed in full width
    if (job == JobNumber::RecoNameSetJob && !RecordingSettings::RecognitionNameValid(value))
        co_return CtlUsageError("set", RecordingSettings::RecognitionNameMessage(value).replace(u'\r', u'\n'));
    QTextStream err(stderr);
    CtlDeviceUi ui(device.answer);
    if (!co_await ConnectLogger(ui, device, err)) {
        DisconnectLogger(ui);
        err << "the logger's status could not be read\n";
        co_return 1;
    }
    // The logger's current status is the base, so every field this command does not change is sent
    // back as the logger reported it.
    Class_HardStatus settings = ui.Session().GetStatusCopy();
    if (job == JobNumber::RecoNameSetJob)
        settings.HARDSTAT_RECOGNITION_NAME = value;
    else if (job == JobNumber::RecModeSetJob)
        settings.HARDSTAT_REC_MODE_NOW_SETTING = ParseRecMode(value);
    // The exit status is 0 only when the job reports success; the logger is disconnected either
    // way.
    const bool done = co_await RunSettingsJob(ui, settings, job, Lang().LANG_0101());
    DisconnectLogger(ui);
    co_return done ? 0 : 1;
}

int RunSet(const QStringList &argsIn)
{
    return RunCommandTask(RunSetSteps(argsIn));
}

} // namespace

VN480_CTL_COMMAND_DETAILS(set, "set",
                          "set clock | set name NAME | set mode onetime|loop [--wait S] [--serial TEXT]   one setting "
                          "of the logger",
                          RunSet, kDetails);
