// vn480ctl download: stops the logger and downloads its memory as the device panel's
// stop-and-download button does, then saves the data set as a CSV data file.

#include "ctl_command.h"
#include "ctl_device.h"
#include "ctl_task.h"
#include "ctl_download.h"
#include "ctl_files.h"

#include "app/app_common.h"
#include "device/logger_session.h"
#include "data/all_data.h"
#include "files/data_file.h"

#include <QTextStream>

namespace {

// The command's steps; its waits are timer steps (see ctl_task.h).
CtlTask<int> RunDownloadSteps(QStringList argsIn)
{
    CtlArgs args;
    QString why;
    DeviceOptions device;
    if (!args.Parse(argsIn, DeviceOptionList() << CtlOption{QStringLiteral("--out"), true} << CtlOption{QStringLiteral("--force")}, &why)
        || !ReadDeviceOptions(args, device, &why))
        co_return CtlUsageError("download", why);
    if (!args.Positional().isEmpty())
        co_return CtlUsageError("download", QStringLiteral("unexpected argument \"%1\"").arg(args.Positional().first()));
    const bool outGiven = args.Has(QStringLiteral("--out"));
    if (outGiven && args.Value(QStringLiteral("--out")).isEmpty())
        co_return CtlUsageError("download", QStringLiteral("--out needs a file name"));
    // The save dialog's rule: a name without the extension gets it.
    const QString out = outGiven ? WithDataFileExtension(args.Value(QStringLiteral("--out"))) : QString();
    if (!MayWriteOver("download", out, args.Has(QStringLiteral("--force"))))
        co_return RefusedReplaceExitCode;
    QTextStream err(stderr);
    if (!CheckDownloadOutput(out, err))
        co_return 1;

    InstallInterruptHandler();
    CtlDeviceUi ui(device.answer);
    if (!co_await ConnectLogger(ui, device, err)) {
        DisconnectLogger(ui);
        if (Interrupted()) {
            err << "interrupted; the logger was not stopped and nothing was saved\n";
            co_return InterruptedExitCode;
        }
        err << "the logger's status could not be read\n";
        co_return 1;
    }

    // The panel's button would cancel a pending reservation; a download asked for a file must
    // not throw away the planned run and then report success with nothing written.
    const Class_HardStatus status = ui.Session().GetStatusCopy();
    if (status.HARDSTAT_STATE_OF_RESERVATION == StatusCode::RESERVING) {
        DisconnectLogger(ui);
        err << "the logger is waiting for its reserved start (" << status.INFOMATION_RESERVATION_START_DATE()
            << "): nothing is recorded yet, so there is nothing to download; the reservation was left as it is "
               "and no file was written\n";
        co_return 1;
    }

    const DownloadOutcome got = co_await StopAndDownload(ui, out, err);
    // Data already taken from the logger has been saved even when interrupted: it exists nowhere else.
    const bool interrupted = Interrupted() && !got.data;
    DisconnectLogger(ui);

    if (interrupted) {
        err << "interrupted; the logger was stopped and nothing was saved (its memory is not marked as downloaded)\n";
        co_return InterruptedExitCode;
    }
    if (!got.data) {
        // The message has been shown (no data, download failed, port error ...).
        err << "no file was written\n";
        co_return 1;
    }
    if (!got.saved)
        co_return 1;
    err << got.data->size() << (got.data->size() == 1 ? " record" : " records") << " written to " << got.path << "\n";
    if (!got.marked)
        err << "warning: the logger did not confirm the downloaded mark\n";
    if (Interrupted()) {
        err << "interrupted after the download; the data was saved\n";
        co_return InterruptedExitCode;
    }
    co_return 0;
}

int RunDownload(const QStringList &argsIn)
{
    return RunCommandTask(RunDownloadSteps(argsIn));
}

} // namespace

VN480_CTL_COMMAND_DETAILS(download, "download",
                          "download [--out FILE.csv [--force]] [--wait S] [--serial TEXT] [--yes|--no]   stop the logger and "
                          "save its memory",
                          RunDownload,
                          "Stops the recording, downloads the memory, saves the data as a CSV data file and then\n"
                          "marks the memory as downloaded. The file is checked before anything is sent; if the save\n"
                          "still fails, the data goes to a recovery file in the data folder. A logger waiting for a\n"
                          "reserved start has nothing to download: it is left as it is and the command fails.\n"
                          "\n"
                          "  --out FILE.csv   the file to write (default: name_yymmdd_hhnnss.csv in this folder,\n"
                          "                   then _2, _3 ... when taken); \".csv\" is appended when the name lacks\n"
                          "                   it; an existing file is left as it is (exit 2) unless --force\n"
                          "  --force          replace an existing --out file\n" VN480_CTL_DEVICE_OPTION_DETAILS);
