#pragma once
// The journal of a real-time run: every reading is appended to a file in the per-user data
// folder as soon as it arrives, in the CSV data file's own format, so that a crash, a power
// cut or a logout loses at most the last few seconds of a run that may last days. The file
// is removed when its set is saved or dropped (the user closed the window and answered No);
// journals left behind by a run that never ended are offered again at start-up.
// A downloaded set is kept the same way (a whole copy written before the logger's memory is
// marked as downloaded), until it is saved or dropped.

#include "app/real_time_journal_interface.h"

#include <QFile>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Class_AllData;
class IUserInterface;

class RealTimeJournal : public QObject, public IRealTimeJournal
{
    Q_OBJECT
public:
    // The folder of the journals: "realtime" in the application's per-user data folder
    // (the AppDataLocation of the application name, the same for the program and vn480ctl).
    static QString Folder();
    // The folder of the downloaded sets not saved yet: "downloads" beside "realtime".
    static QString DownloadFolder();

    // Starts the journal of a run whose set holds its first record(s); the journal becomes a
    // child of the set, so it goes when the set goes. Null when the file cannot be created
    // (the run goes on without a journal).
    static RealTimeJournal *Begin(Class_AllData &set);
    // Takes over the file of a recovered journal for the set read from it (the lock is kept,
    // nothing is written; the file is removed when the set is saved or dropped).
    static RealTimeJournal *Adopt(Class_AllData &set, const QString &path, std::unique_ptr<QLockFile> lock);
    // Writes the whole downloaded set to a new file of DownloadFolder() (temporary file, sync,
    // rename, sync of the folder) and keeps it as a recovered journal is kept. Null when it
    // cannot be written, with the reason in `reason` when given.
    static RealTimeJournal *KeepDownload(Class_AllData &set, QString *reason = nullptr);

    ~RealTimeJournal() override;

    // Appends the set's record `record` (1-based) as one whole line: written at once, synced to
    // the disk at least every 10 seconds. A write that fails is cut back so that no broken line
    // stays, and the journal stops (false).
    bool Append(int record) override;
    // Syncs and closes the file; it stays until the set is saved or dropped.
    void Finish() override;
    QString Path() const override { return path_; }
    // Leaves the file in place when the set goes (the only copy left after failed saves): it
    // is offered at the next start like the journal of a run that was cut off.
    void Keep();
    bool Writing() const { return file_.isOpen(); }

    // Milliseconds between syncs to the disk.
    static constexpr int kSyncIntervalMs = 10000;

private:
    RealTimeJournal(Class_AllData &set, const QString &path, std::unique_ptr<QLockFile> lock);
    bool WriteAll(const char *data, qint64 size);
    void Sync();
    void Remove();

    Class_AllData &set_;
    QString path_;
    QFile file_;
    std::unique_ptr<QLockFile> lock_;
    std::uint32_t lastSyncMs_ = 0;
    std::string line_;
};

struct RecoveredJournal
{
    QString path;
    std::shared_ptr<Class_AllData> data; // an unsaved real-time or downloaded set
    std::unique_ptr<QLockFile> lock;     // held while the set is open
};

// Journals left behind by runs that did not end and downloaded sets never saved (none held by
// a running program), each read as an unsaved real-time or downloaded set. A torn last line is left out; a file that is empty, truncated
// before its header or not a data file is skipped, left in place for the user and its path
// added to `unreadable` when given.
std::vector<RecoveredJournal> ReadLeftBehindJournals(QStringList *unreadable = nullptr);
// Start-up: names the journals that cannot be read (LANG_RealTimeJournalUnreadable, once);
// when readable journals or downloads were left behind, asks once (LANG_RealTimeRecover, or
// LANG_UnsavedDataRecover when a download is among them); Yes opens each as an unsaved data
// window (its file kept until the set is saved or dropped). No leaves them for the next
// start. `open` shows a real-time set (ui.OpenDataWindow when empty); a download goes to
// ui.OpenDataWindow. A set no window took keeps its file for the next start.
// Returns how many sets were opened.
int OfferLeftBehindJournals(IUserInterface &ui,
                            const std::function<void(std::shared_ptr<Class_AllData>)> &open = {});
