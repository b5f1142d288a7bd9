// vn480ctl download: stops the logger and downloads its memory as the device panel's
// stop-and-download button does, then saves the data set as a CSV data file.

#include "ctl_command.h"
#include "ctl_device.h"
#include "ctl_files.h"

#include "app/app_common.h"
#include "app/application_status.h"
#include "data/all_data.h"
#include "device/command_zeb02001.h"
#include "files/data_file.h"

#include <QDir>
#include <QTextStream>

namespace {

int RunDownload(const QStringList &argsIn)
{
    CtlArgs args;
    QString why;
    DeviceOptions device;
    if (!args.Parse(argsIn, DeviceOptionList() << CtlOption{QStringLiteral("--out"), true}, &why)
        || !ReadDeviceOptions(args, device, &why))
        return CtlUsageError("download", why);
    if (!args.Positional().isEmpty())
        return CtlUsageError("download", QStringLiteral("unexpected argument \"%1\"").arg(args.Positional().first()));
    const bool outGiven = args.Has(QStringLiteral("--out"));
    QString out = args.Value(QStringLiteral("--out"));
    if (outGiven && out.isEmpty())
        return CtlUsageError("download", QStringLiteral("--out needs a file name"));
    QTextStream err(stderr);

    // The download stops the logger and marks its memory as downloaded: a file that cannot
    // be written must be found out before that, not after. (Without --out the name comes
    // from the data, in the current folder.)
    const QString checkPath = outGiven ? out : QDir::current().filePath(QStringLiteral("vn480-download-check.csv"));
    QString problem;
    if (!CanWriteDataFile(checkPath, &problem)) {
        err << SaveFailureText(outGiven ? out : QDir::currentPath(), problem) << "\n"
            << "nothing was sent to the logger\n";
        return 1;
    }

    InstallInterruptHandler();
    CtlDeviceUi ui(device.answer);
    std::shared_ptr<Class_AllData> data;
    ui.SetDataWindowHandler([&](std::shared_ptr<Class_AllData> set) { data = std::move(set); });
    if (!ConnectLogger(ui, device, err)) {
        DisconnectLogger();
        if (Interrupted()) {
            err << "interrupted; the logger was not stopped and nothing was saved\n";
            return InterruptedExitCode;
        }
        err << "the logger's status could not be read\n";
        return 1;
    }

    // The panel's stop-and-download: a pending reservation is cancelled, else the recording
    // is stopped and the memory downloaded (then marked as downloaded).
    const bool reserved = ApplicationStatus::GetStatusCopy().HARDSTAT_STATE_OF_RESERVATION == StatusCode::RESERVING;
    const int messages = ui.MessageCount();
    ApplicationStatus::CommandZEB().StartJob(reserved ? JobNumber::ReserveCancelJob : JobNumber::RecStopJob);
    WaitForJobs(ui);
    const bool marked = ApplicationStatus::GetStatusCopy().HARDSTAT_DOWNLOAD_FLAG == StatusCode::DOWNLOADED;
    // Data already taken from the logger is saved even when interrupted: it exists nowhere else.
    const bool interrupted = Interrupted() && !data;
    DisconnectLogger();

    if (interrupted) {
        err << (reserved ? "interrupted; the reservation may have been cancelled, nothing was saved\n"
                         : "interrupted; the logger was stopped and nothing was saved (its memory is not marked "
                           "as downloaded)\n");
        return InterruptedExitCode;
    }
    if (reserved) {
        err << "the reservation was cancelled; nothing was recorded to download\n";
        return ui.MessageCount() > messages ? 1 : 0;
    }
    if (!data)
        return 1; // the message has been shown (no data, download failed, port error ...)
    if (!outGiven)
        out = SuggestedFileName(*data) + QStringLiteral(".csv");
    if (!SaveOrRecover(out, *data, err))
        return 1;
    err << data->size() << " records written to " << out << "\n";
    if (!marked)
        err << "warning: the logger did not confirm the downloaded mark\n";
    if (Interrupted()) {
        err << "interrupted after the download; the data was saved\n";
        return InterruptedExitCode;
    }
    return 0;
}

} // namespace

VN480_CTL_COMMAND_DETAILS(download, "download",
                          "download [--out FILE.csv] [--wait S] [--serial TEXT] [--yes|--no]   stop the logger and "
                          "save its memory",
                          RunDownload,
                          "Stops the recording (or cancels a pending reservation), downloads the memory, marks it\n"
                          "as downloaded and saves the data as a CSV data file. The file is checked before anything\n"
                          "is sent; if the save still fails, the data goes to a recovery file in the data folder.\n"
                          "\n"
                          "  --out FILE.csv   the file to write (default: name_yymmdd_hhnnss.csv in this folder)\n" VN480_CTL_DEVICE_OPTION_DETAILS);
