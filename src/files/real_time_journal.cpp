/*
 * Keeps a running set's records on disk as a data file so that they outlive a crash, and offers
 * such files back at the next start. KeepDownload writes a downloaded set whole through
 * SaveDataFile; Begin writes the head and the records so far in one write, after which Append adds
 * one line per new record and syncs at most every kSyncIntervalMs. Each journal holds a QLockFile
 * beside its file, and a lock that cannot be taken marks a journal still in use. Saving the set
 * (its Saved signal) or destroying the journal closes and deletes the file, while Keep leaves it
 * for the next start, where ReadLeftBehindJournals parses its whole lines and
 * OfferLeftBehindJournals reopens it through Adopt.
 */
#include "files/real_time_journal.h"

#include "app/app_common.h"
#include "app/lang.h"
#include "app/user_interface.h"
#include "data/all_data.h"
#include "data/scaling_value.h"
#include "files/data_file.h"
#include "platform/clock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

namespace {

// Creation and recovery both name the lock as the journal path plus this suffix, so they find the
// same lock.
const QString kLockSuffix = QStringLiteral(".lock");

// The journal holds the values as measured: its series' conversions are off while it writes
// (and on again at once), so a conversion changed during the run cannot mix units in the
// file; a recovery applies the conversion in force then.
class MeasuredValues
{
public:
    // Switches off each enabled scaling of value series 1 to DataValueCount and remembers which
    // ones, so the destructor turns back on only those; a scaling already off stays off.
    explicit MeasuredValues(const Class_AllData &set)
    {
        for (int i = 1; i <= set.DataValueCount(); ++i) {
            const auto &scaling = set.DataValue(i)->SUB_DATA_KIND().ScalingValue;
            if (scaling && scaling->Enabled) {
                scaling->Enabled = false;
                off_.push_back(scaling);
            }
        }
    }
    ~MeasuredValues()
    {
        for (const auto &scaling : off_)
            scaling->Enabled = true;
    }
    MeasuredValues(const MeasuredValues &) = delete;
    MeasuredValues &operator=(const MeasuredValues &) = delete;

private:
    std::vector<std::shared_ptr<ClassScalingValue>> off_;
};

} // namespace

QString RealTimeJournal::Folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u'/' + AppName()
        + QStringLiteral("/realtime");
}

QString RealTimeJournal::DownloadFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u'/' + AppName()
        + QStringLiteral("/downloads");
}

// The name carries the time to the millisecond and the process id; on a clash "-2", "-3" and so on
// are tried until neither the file nor its lock exists. Null with `reason` set on any failure.
RealTimeJournal *RealTimeJournal::KeepDownload(Class_AllData &set, QString *reason)
{
    const QString folder = DownloadFolder();
    if (!QDir().mkpath(folder)) {
        if (reason)
            *reason = QStringLiteral("the folder %1 cannot be created").arg(QDir::toNativeSeparators(folder));
        return nullptr;
    }
    const QString base = folder + QStringLiteral("/download-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")) + u'-'
        + QString::number(QCoreApplication::applicationPid());
    QString path = base + QStringLiteral(".csv");
    for (int n = 2; QFileInfo::exists(path) || QFileInfo::exists(path + kLockSuffix); ++n)
        path = base + u'-' + QString::number(n) + QStringLiteral(".csv");
    auto lock = std::make_unique<QLockFile>(path + kLockSuffix);
    // A stale time of 0 stops the lock from being judged stale by its age, so a long run keeps its
    // journal; tryLock(0) returns at once instead of waiting.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        if (reason)
            *reason = QStringLiteral("the file %1 cannot be locked").arg(QDir::toNativeSeparators(path));
        return nullptr;
    }
    // Written as a data file is saved; the values as shown, so that a recovery shows the same.
    if (!SaveDataFile(path, set, reason))
        return nullptr;
    return new RealTimeJournal(set, path, std::move(lock));
}

// Parented to the set, so the journal goes when the set does; once the set is saved the journal's
// copy is no longer needed and is deleted.
RealTimeJournal::RealTimeJournal(Class_AllData &set, const QString &path, std::unique_ptr<QLockFile> lock)
    : QObject(&set), set_(set), path_(path), file_(path), lock_(std::move(lock))
{
    connect(&set, &Class_AllData::Saved, this, [this] {
        Finish();
        Remove();
    });
}

// Unlike KeepDownload, only the file's existence is checked; opening with NewOnly fails if a file
// of that name appears meanwhile.
RealTimeJournal *RealTimeJournal::Begin(Class_AllData &set)
{
    const QString folder = Folder();
    if (!QDir().mkpath(folder))
        return nullptr;
    const QString base = folder + QStringLiteral("/realtime-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")) + u'-'
        + QString::number(QCoreApplication::applicationPid());
    QString path = base + QStringLiteral(".csv");
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = base + u'-' + QString::number(n) + QStringLiteral(".csv");
    auto lock = std::make_unique<QLockFile>(path + kLockSuffix);
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return nullptr;
    auto *journal = new RealTimeJournal(set, path, std::move(lock));
    if (!journal->file_.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        journal->lock_->unlock();
        // Clearing the path first makes the destructor's Remove leave alone a file this journal
        // did not create.
        journal->path_.clear();
        delete journal;
        return nullptr;
    }
    // The head and the records already in the set go out as one write.
    std::string text;
    {
        // The block ends before the write, so the scalings are switched back on as soon as the
        // text is built.
        const MeasuredValues measured(set);
        const QByteArray head = DataFileHeadBytes(set);
        text.assign(head.constData(), head.size());
        for (int r = 1; r <= set.size(); ++r)
            AppendDataFileRecordLine(text, set, r);
    }
    if (!journal->WriteAll(text.data(), static_cast<qint64>(text.size()))) {
        journal->file_.close();
        journal->Remove();
        delete journal;
        return nullptr;
    }
    // One sync at once puts the head and the first records on disk without waiting for the
    // interval.
    journal->Sync();
    return journal;
}

// The file is never opened, so Append returns false; the journal only holds the lock and deletes
// the file when the set is saved or the journal destroyed.
RealTimeJournal *RealTimeJournal::Adopt(Class_AllData &set, const QString &path, std::unique_ptr<QLockFile> lock)
{
    return new RealTimeJournal(set, path, std::move(lock));
}

RealTimeJournal::~RealTimeJournal()
{
    Finish();
    Remove();
}

// write may take fewer bytes than asked, hence the loop. Every call writes whole lines, so the
// size before the call ends at a line end and cutting back to it leaves only whole lines.
bool RealTimeJournal::WriteAll(const char *data, qint64 size)
{
    const qint64 before = file_.size();
    qint64 done = 0;
    while (done < size) {
        const qint64 n = file_.write(data + done, size - done);
        if (n <= 0) {
            // Cut back to the last whole line so that the file still reads.
            file_.resize(before);
            return false;
        }
        done += n;
    }
    return true;
}

bool RealTimeJournal::Append(int record)
{
    if (!file_.isOpen())
        return false;
    line_.clear();
    {
        const MeasuredValues measured(set_);
        AppendDataFileRecordLine(line_, set_, record);
    }
    // After a failed write the file stays closed, so later appends return false and the file keeps
    // what it had.
    if (!WriteAll(line_.data(), static_cast<qint64>(line_.size()))) {
        file_.close();
        return false;
    }
    // Syncing only after kSyncIntervalMs bounds how often fsync runs while records arrive quickly.
    if (ElapsedMs(lastSyncMs_, Clock().NowMs()) >= kSyncIntervalMs)
        Sync();
    return true;
}

void RealTimeJournal::Sync()
{
    lastSyncMs_ = Clock().NowMs();
#if defined(Q_OS_UNIX)
    // fsync is called on Unix only; elsewhere Sync just records the time.
    if (file_.isOpen())
        ::fsync(file_.handle());
#endif
}

void RealTimeJournal::Finish()
{
    if (!file_.isOpen())
        return;
    Sync();
    file_.close();
}

// Clearing the path makes the later Remove (from Saved or the destructor) leave the file in place
// for the next start.
void RealTimeJournal::Keep()
{
    Finish();
    if (lock_)
        lock_->unlock();
    lock_.reset();
    path_.clear();
}

// An empty path means the file was already deleted or kept, so a second call does nothing.
void RealTimeJournal::Remove()
{
    if (path_.isEmpty())
        return;
    QFile::remove(path_);
    if (lock_)
        lock_->unlock();
    lock_.reset();
    path_.clear();
}

std::vector<RecoveredJournal> ReadLeftBehindJournals(QStringList *unreadable)
{
    std::vector<RecoveredJournal> found;
    QFileInfoList files;
    const QDir::Filters filters = QDir::Files | QDir::NoSymLinks;
    // Downloads come first, then real-time journals, each in name order, which follows the time
    // stamp in the name.
    files += QDir(RealTimeJournal::DownloadFolder()).entryInfoList({QStringLiteral("download-*.csv")}, filters, QDir::Name);
    files += QDir(RealTimeJournal::Folder()).entryInfoList({QStringLiteral("realtime-*.csv")}, filters, QDir::Name);
    for (const QFileInfo &info : files) {
        const bool download = info.fileName().startsWith(QLatin1String("download-"));
        const QString path = info.absoluteFilePath();
        auto lock = std::make_unique<QLockFile>(path + kLockSuffix);
        lock->setStaleLockTime(0);
        // A journal whose lock is held belongs to a run still going (here or in vn480ctl).
        if (!lock->tryLock(0))
            continue;
        auto skip = [&] {
            if (unreadable)
                *unreadable << QDir::toNativeSeparators(path);
        };
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            skip();
            continue;
        }
        // A journal is one reading a line; an oversized file is not one of ours.
        if (file.size() > qint64(64) * 1024 * 1024) {
            skip();
            continue;
        }
        QByteArray bytes = file.readAll();
        file.close();
        // Only whole lines: a line cut by the crash is left out.
        const qsizetype lastLf = bytes.lastIndexOf('\n');
        if (lastLf < 0) {
            skip();
            continue;
        }
        bytes.truncate(lastLf + 1);
        DataFileError error = DataFileError::None;
        std::shared_ptr<Class_AllData> data = ParseDataFile(bytes, info.fileName(), &error);
        // A journal that parses to no records is listed as unreadable too; its lock is released
        // when `lock` goes out of scope.
        if (!data || data->size() == 0) {
            skip();
            continue;
        }
        // The form type comes from the name prefix, and FileSaveFlag is cleared so the set counts
        // as unsaved.
        data->DataFormType(download ? DataFormTypeCode::Download : DataFormTypeCode::RealTime);
        data->FileSaveFlag = false;
        // The lock moves into the result, so the file stays locked while it is offered and opened.
        found.push_back(RecoveredJournal{path, std::move(data), std::move(lock)});
    }
    return found;
}

int OfferLeftBehindJournals(IUserInterface &ui,
                            const std::function<void(std::shared_ptr<Class_AllData>)> &open)
{
    QStringList unreadable;
    std::vector<RecoveredJournal> journals = ReadLeftBehindJournals(&unreadable);
    // Named once each start, so the user can keep or remove them.
    if (!unreadable.isEmpty())
        ui.ShowMessage(Lang().LANG_RealTimeJournalUnreadable() + QStringLiteral("\r\n") +
                           unreadable.join(QStringLiteral("\r\n")),
                       AppName());
    if (journals.empty())
        return 0;
    // Any download among them switches the question to the unsaved-data wording.
    const bool anyDownload = std::any_of(journals.begin(), journals.end(), [](const RecoveredJournal &j) {
        return j.data->DataFormType() == DataFormTypeCode::Download;
    });
    if (!ui.AskYesNo(anyDownload ? Lang().LANG_UnsavedDataRecover() : Lang().LANG_RealTimeRecover(), AppName()))
        return 0;
    int opened = 0;
    for (RecoveredJournal &j : journals) {
        // Adopted before its window opens, so that saving the window's set deletes the journal.
        RealTimeJournal *journal = RealTimeJournal::Adopt(*j.data, j.path, std::move(j.lock));
        if (j.data->DataFormType() == DataFormTypeCode::Download)
            ui.OpenDataWindow(j.data);
        else if (open)
            open(j.data);
        else
            ui.OpenDataWindow(j.data);
        // A window holds its set; one nobody holds had no window (the program closing, say)
        // and would take the only copy with it: the file stays for the next start.
        if (j.data.use_count() == 1) {
            journal->Keep();
            continue;
        }
        ++opened;
    }
    return opened;
}
