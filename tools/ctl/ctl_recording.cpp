/*
 * Runs one settings job on the device session to its end and judges it by the terminal messages it
 * left, and maps a recording-mode word to its status code.
 */
#include "ctl_recording.h"

#include "app/app_common.h"
#include "device/logger_session.h"
#include "device/command_zeb02001.h"

#include <limits>

CtlTask<bool> RunSettingsJob(CtlDeviceUi &ui, const Class_HardStatus &settings, int job, const QString &success)
{
    // Messages shown before the job are counted first, so only the ones this job adds are judged.
    const int before = ui.MessageCount();
    ui.Session().SetSettingStatus(settings);
    ui.Session().CommandZEB().StartJob(job);
    // A negative time-out waits without end until the device is no longer busy.
    co_await Until([&] { return !DeviceBusy(ui); }, -1);
    const QStringList shown = ui.Messages().mid(before);
    for (const QString &text : shown) {
        if (success.isEmpty() || text != success)
            co_return false;
    }
    // With an expected text, it must have appeared at least once; with none, reaching here means
    // nothing was shown at all.
    co_return success.isEmpty() || shown.contains(success);
}

int ParseRecMode(const QString &text)
{
    if (text == QLatin1String("onetime"))
        return StatusCode::ONE_TIME;
    if (text == QLatin1String("loop"))
        return StatusCode::LOOP;
    return 0;
}
