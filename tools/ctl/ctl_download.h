#pragma once
// The download of vn480ctl download and of vn480ctl start --yes: one path, so that both
// check the file first, save the data before the logger's memory is marked, and fall back to
// a recovery file.

#include "ctl_device.h"

#include <QString>
#include <QTextStream>

#include <functional>
#include <memory>

class Class_AllData;
class LoggerSession;

// The file a download goes to: `out` with ".csv" appended when it lacks it, or, when no
// name was given (empty), none yet: the name comes from the data, in the current folder.
// False, with the reason on `err`, when that file (or the current folder) cannot be written;
// nothing has been sent to the logger then.
bool CheckDownloadOutput(const QString &out, QTextStream &err);

struct DownloadOutcome {
    std::shared_ptr<Class_AllData> data; // null: nothing was downloaded (the message was shown)
    QString path;                        // where the data was written, empty when nowhere
    bool saved = false;                  // written to the file asked for
    bool marked = false;                 // the logger confirmed the downloaded mark
};

// The stop-and-download of one session without waiting for it, so that several loggers can be
// collected at once: Start sends it, the caller runs events until the session's jobs have
// ended, then Finish tells the outcome. The set is saved to the file `pathFor` names as soon as
// it arrives (a failed save writes the recovery file, with the reasons on `err`), before the
// job that marks the memory starts; the memory is marked only when a file holds the data.
class StopAndDownloadRun
{
public:
    using PathFor = std::function<QString(const Class_AllData &)>;
    // With `markWhenRecovered` false, a set that reached only the recovery file leaves the
    // memory unmarked, so that it is collected again. The recovery file goes into
    // `recoveryFolder` (empty: the data folder).
    StopAndDownloadRun(LoggerSession &session, TerminalUserInterface &ui, PathFor pathFor, QTextStream &err,
                       bool markWhenRecovered = true, QString recoveryFolder = QString());
    ~StopAndDownloadRun();
    StopAndDownloadRun(const StopAndDownloadRun &) = delete;
    StopAndDownloadRun &operator=(const StopAndDownloadRun &) = delete;

    void Start();
    // True once the set has arrived (saved or not).
    bool Arrived() const { return outcome_.data != nullptr; }
    // True when the memory may be marked: a file holds the set.
    bool Held() const { return held_; }
    // Releases the session's hooks; the logger's mark is read from the session's status.
    DownloadOutcome Finish();

private:
    LoggerSession &session_;
    TerminalUserInterface &ui_;
    PathFor pathFor_;
    QTextStream &err_;
    DownloadOutcome outcome_;
    bool markWhenRecovered_;
    QString recoveryFolder_;
    bool held_ = false;
    bool hooked_ = false;
};

// The device panel's stop-and-download on a connected logger, the set saved to `out`
// (empty: the suggested name in the current folder, "_2", "_3" … when taken) as soon as it
// arrives. A failed save
// writes the recovery file and says where; the memory is marked as downloaded only when a
// file holds the data.
CtlTask<DownloadOutcome> StopAndDownload(CtlDeviceUi &ui, const QString &out, QTextStream &err);
