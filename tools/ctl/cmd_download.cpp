// vn480ctl download: stops the logger and downloads its memory as the device panel's
// stop-and-download button does, then saves the data set as a CSV data file.

#include "ctl_command.h"
#include "ctl_device.h"

#include "app/app_common.h"
#include "app/application_status.h"
#include "data/all_data.h"
#include "device/command_zeb02001.h"
#include "files/data_file.h"

#include <QTextStream>

#include <limits>

namespace {

int RunDownload(const QStringList &argsIn)
{
    QStringList args = argsIn;
    CtlDeviceUi ui(args);
    bool outGiven = false;
    QString out = TakeOption(args, QStringLiteral("--out"), &outGiven);
    bool ok = true;
    const int waitMs = TakeWaitMs(args, &ok);
    QTextStream err(stderr);
    if (!ok || !args.isEmpty() || (outGiven && out.isEmpty())) {
        err << "usage: vn480ctl download [--out FILE.csv] [--wait SECONDS] [--yes|--no]\n";
        return 2;
    }

    std::shared_ptr<Class_AllData> data;
    ui.SetDataWindowHandler([&](std::shared_ptr<Class_AllData> set) { data = std::move(set); });
    if (!ConnectLogger(ui, waitMs, err)) {
        DisconnectLogger();
        err << "the logger's status could not be read\n";
        return 1;
    }

    // The panel's stop-and-download: a pending reservation is cancelled, else the recording
    // is stopped and the memory downloaded (then marked as downloaded).
    const bool reserved = ApplicationStatus::GetStatusCopy().HARDSTAT_STATE_OF_RESERVATION == StatusCode::RESERVING;
    const int messages = ui.MessageCount();
    ApplicationStatus::CommandZEB().StartJob(reserved ? JobNumber::ReserveCancelJob : JobNumber::RecStopJob);
    RunEventsUntil([&] { return !DeviceBusy(ui); }, std::numeric_limits<int>::max());
    const bool marked = ApplicationStatus::GetStatusCopy().HARDSTAT_DOWNLOAD_FLAG == StatusCode::DOWNLOADED;
    DisconnectLogger();

    if (reserved) {
        err << "the reservation was cancelled; nothing was recorded to download\n";
        return ui.MessageCount() > messages ? 1 : 0;
    }
    if (!data)
        return 1; // the message has been shown (no data, download failed, port error ...)
    if (!outGiven)
        out = SuggestedFileName(*data) + QStringLiteral(".csv");
    if (!SaveDataFile(out, *data)) {
        err << "cannot write " << out << "\n";
        return 1;
    }
    err << data->size() << " records written to " << out << "\n";
    if (!marked)
        err << "warning: the logger did not confirm the downloaded mark\n";
    return 0;
}

} // namespace

VN480_CTL_COMMAND(download, "download", "download [--out FILE.csv] [--wait S] [--yes|--no]   stop the logger and save its memory",
                  RunDownload);
