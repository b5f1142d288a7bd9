#pragma once
// The download of vn480ctl download and of vn480ctl start --yes: one path, so that both
// check the file first, save the data before the logger's memory is marked, and fall back to
// a recovery file.

#include "ctl_device.h"

#include <QString>
#include <QTextStream>

#include <memory>

class Class_AllData;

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

// The device panel's stop-and-download on a connected logger, the set saved to `out`
// (empty: the suggested name in the current folder) as soon as it arrives. A failed save
// writes the recovery file and says where; the memory is marked as downloaded only when a
// file holds the data.
DownloadOutcome StopAndDownload(CtlDeviceUi &ui, const QString &out, QTextStream &err);
