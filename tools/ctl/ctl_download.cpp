#include "ctl_download.h"

#include "ctl_files.h"

#include "device/logger_session.h"
#include "data/all_data.h"
#include "device/command_zeb02001.h"
#include "files/data_file.h"

#include <QDir>

bool CheckDownloadOutput(const QString &out, QTextStream &err)
{
    // The download stops the logger and marks its memory as downloaded: a file that cannot be
    // written must be found out before that, not after.
    const QString checkPath = out.isEmpty() ? QDir::current().filePath(QStringLiteral("vn480-download-check.csv")) : out;
    QString problem;
    if (CanWriteDataFile(checkPath, &problem))
        return true;
    err << SaveFailureText(out.isEmpty() ? QDir::currentPath() : out, problem) << "\n"
        << "nothing was sent to the logger\n";
    return false;
}

DownloadOutcome StopAndDownload(CtlDeviceUi &ui, const QString &out, QTextStream &err)
{
    DownloadOutcome result;
    bool held = false;
    // Saved as soon as the set arrives, before the job that marks the memory is started.
    ui.SetDataWindowHandler([&](std::shared_ptr<Class_AllData> set) {
        result.data = std::move(set);
        const QString path = out.isEmpty() ? SuggestedFileName(*result.data) + QStringLiteral(".csv") : out;
        bool recovered = false;
        result.saved = SaveOrRecover(path, *result.data, err, &recovered);
        if (result.saved)
            result.path = path;
        held = result.saved || recovered;
    });
    ui.Session().CommandZEB().SetDownloadKeptCheck([&held](const Class_AllData &) { return held; });
    ui.Session().CommandZEB().StartJob(JobNumber::RecStopJob);
    WaitForJobs(ui);
    ui.Session().CommandZEB().SetDownloadKeptCheck({});
    ui.SetDataWindowHandler({});
    result.marked = ui.Session().GetStatusCopy().HARDSTAT_DOWNLOAD_FLAG == StatusCode::DOWNLOADED;
    // The device watch ends a job silently when the bridge goes, and a port error may end it
    // just before the watch notices: give the watch its next ticks, then say so.
    if (!result.data)
        RunEventsUntil([&] { return ui.Session().GetDeviceConnected() == 0; }, 500);
    if (!result.data && ui.Session().GetDeviceConnected() == 0)
        err << "the logger went away (its USB bridge is gone: unplugged?) before the download ended\n";
    if (result.data && !held)
        err << "the logger's memory was not marked as downloaded\n";
    return result;
}
