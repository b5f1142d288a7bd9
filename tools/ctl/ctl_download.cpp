#include "ctl_download.h"

#include "ctl_files.h"

#include "device/logger_session.h"
#include "data/all_data.h"
#include "device/command_zeb02001.h"
#include "device/logger_session.h"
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

StopAndDownloadRun::StopAndDownloadRun(LoggerSession &session, TerminalUserInterface &ui, PathFor pathFor,
                                       QTextStream &err, bool markWhenRecovered, QString recoveryFolder)
    : session_(session)
    , ui_(ui)
    , pathFor_(std::move(pathFor))
    , err_(err)
    , markWhenRecovered_(markWhenRecovered)
    , recoveryFolder_(std::move(recoveryFolder))
{
}

StopAndDownloadRun::~StopAndDownloadRun()
{
    if (hooked_)
        Finish();
}

void StopAndDownloadRun::Start()
{
    hooked_ = true;
    // Saved as soon as the set arrives, before the job that marks the memory is started.
    ui_.SetDataWindowHandler([this](std::shared_ptr<Class_AllData> set) {
        outcome_.data = std::move(set);
        const QString path = pathFor_(*outcome_.data);
        bool recovered = false;
        outcome_.saved = SaveOrRecover(path, *outcome_.data, err_, &recovered, recoveryFolder_);
        if (outcome_.saved)
            outcome_.path = path;
        held_ = outcome_.saved || (recovered && markWhenRecovered_);
    });
    session_.CommandZEB().SetDownloadKeptCheck([this](const Class_AllData &) { return held_; });
    session_.StartJob(JobNumber::RecStopJob);
}

DownloadOutcome StopAndDownloadRun::Finish()
{
    if (hooked_) {
        hooked_ = false;
        session_.CommandZEB().SetDownloadKeptCheck({});
        ui_.SetDataWindowHandler({});
    }
    outcome_.marked = session_.GetStatusCopy().HARDSTAT_DOWNLOAD_FLAG == StatusCode::DOWNLOADED;
    return outcome_;
}

CtlTask<DownloadOutcome> StopAndDownload(CtlDeviceUi &ui, const QString &out, QTextStream &err)
{
    StopAndDownloadRun run(
        ui.Session(), ui,
        // Without a name, two loggers of the same name and minute never share a file.
        [&out](const Class_AllData &set) {
            return out.isEmpty() ? QDir::current().relativeFilePath(
                                       FreeFileName(QDir::current(), SuggestedFileName(set), QStringLiteral(".csv")))
                                 : out;
        },
        err);
    run.Start();
    co_await WaitForJobs(ui);
    DownloadOutcome result = run.Finish();
    const bool held = run.Held();
    // The device watch ends a job silently when the bridge goes, and a port error may end it
    // just before the watch notices: give the watch its next ticks, then say so.
    if (!result.data)
        co_await Until([&] { return ui.Session().GetDeviceConnected() == 0; }, 500);
    if (!result.data && ui.Session().GetDeviceConnected() == 0)
        err << "the logger went away (its USB bridge is gone: unplugged?) before the download ended\n";
    if (result.data && !held)
        err << "the logger's memory was not marked as downloaded\n";
    co_return result;
}
