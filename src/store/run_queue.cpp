/*
 * Carries data files into the store in the background. Runs waiting in `entries_` come from `Add`
 * and from the queue file read at construction. Kick, called on each add, on the retry timer and
 * once at start when the file held runs, reads every not-yet-read file on the calling thread, then
 * starts one thread that opens a RunStore and stores the entries in order. Done, run on the
 * finished signal or from Finish, matches the results back to `entries_`, drops stored runs,
 * reports each unstored run as "queued" once, and rewrites the queue file.
 */
#include "store/run_queue.h"

#include "data/all_data.h"
#include "files/data_file.h"

#include <QFile>
#include <QSaveFile>
#include <QThread>

// What one write took to the store and what came back, shared with the writer thread.
struct RunQueue::Attempt {
    // Each stored entry adds one result and one error, in the same order as `entries`; when Open
    // fails both stay empty and `openError` holds the reason.
    std::vector<Entry> entries; // the runs tried, in order, with their readings
    // Filled by the writer thread.
    QString openError;
    std::vector<std::optional<StoredRun>> results;
    std::vector<QString> errors;
};

RunQueue::RunQueue(const StoreLocation &location, const QString &queueFile,
                   std::function<void(const Event &)> report, int retryMs)
    : location_(location), queueFile_(queueFile), report_(std::move(report))
{
    QFile file(queueFile_);
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : file.readAll().split('\n')) {
            // The serial is the text before the first tab and the path the text after it; a line
            // with no tab, or one that is only a tab, is skipped. "\tfile" gives an empty serial
            // and the path "file".
            const int tab = line.indexOf('\t');
            if (tab > 0 || (tab == 0 && line.size() > 1))
                entries_.push_back(
                    {QString::fromUtf8(line.left(tab)), QString::fromUtf8(line.mid(tab + 1)), true, {}, {}});
        }
    }
    connect(&retry_, &QTimer::timeout, this, &RunQueue::Kick);
    // The timer runs all the time; Kick returns at once when a write is under way or nothing is
    // waiting.
    retry_.start(retryMs);
    if (!entries_.empty())
        QTimer::singleShot(0, this, &RunQueue::Kick);
}

RunQueue::~RunQueue()
{
    Finish();
}

void RunQueue::Add(const QString &path, const QString &serial)
{
    entries_.push_back({serial, path, false, {}, {}});
    // The queue file is written before the attempt, so the run survives if the desk stops now.
    SaveQueueFile();
    Kick();
}

void RunQueue::Finish()
{
    retry_.stop();
    if (!thread_)
        return;
    // A plain join: the writer gives up within the database's connect timeout.
    thread_->wait();
    Done();
}

void RunQueue::Kick()
{
    if (thread_ || entries_.empty())
        return;
    auto attempt = std::make_shared<Attempt>();
    // Files are read here, on the desk's thread, once; only the database work goes to the writer.
    for (auto it = entries_.begin(); it != entries_.end();) {
        // The record is kept in the entry, so each file is read once however many attempts it
        // takes.
        if (!it->record) {
            DataFileError error = DataFileError::None;
            qint64 line = 0;
            const auto set = ReadDataFile(it->path, &error, &line);
            // A file that cannot be read is reported as failed and dropped from the queue; it is
            // not tried again.
            if (!set) {
                report_({it->serial,
                         {},
                         QStringLiteral("failed"),
                         QStringLiteral("%1 cannot go into the store: %2")
                             .arg(it->path, DataFileErrorText(error, line))});
                it = entries_.erase(it);
                continue;
            }
            it->name = set->HardStatus.INFOMATION_RECOGNITION_NAME();
            it->record = std::make_shared<const RunRecord>(RunRecordFromSet(*set, it->serial, it->path));
        }
        attempt->entries.push_back(*it);
        ++it;
    }
    SaveQueueFile();
    if (attempt->entries.empty())
        return;
    attempt_ = attempt;
    const StoreLocation location = location_;
    // The thread captures only the attempt and a copy of the location, never `this`.
    thread_ = QThread::create([attempt, location] {
        RunStore store;
        if (!store.Open(location, &attempt->openError))
            return;
        for (const Entry &entry : attempt->entries) {
            QString why;
            attempt->results.push_back(store.Store(*entry.record, &why));
            attempt->errors.push_back(why);
        }
    });
    // Queued, so Done runs on the queue's own thread and not on the writer's.
    connect(thread_, &QThread::finished, this, &RunQueue::Done, Qt::QueuedConnection);
    thread_->start();
}

void RunQueue::Done()
{
    // Returns at once if there is no write or it has not ended, which also makes a second call
    // harmless.
    if (!thread_ || !thread_->isFinished())
        return;
    delete thread_;
    thread_ = nullptr;
    const std::shared_ptr<Attempt> attempt = std::move(attempt_);
    for (std::size_t i = 0; i < attempt->entries.size(); ++i) {
        const Entry &tried = attempt->entries[i];
        // Entries are looked up by path and serial, because `entries_` may have grown through Add
        // during the write.
        auto entry = std::find_if(entries_.begin(), entries_.end(), [&](const Entry &e) {
            return e.path == tried.path && e.serial == tried.serial;
        });
        // The index check covers a failed Open, which leaves `results` empty, so every entry
        // counts as not stored.
        const bool stored = i < attempt->results.size() && attempt->results[i].has_value();
        if (stored) {
            const StoredRun &run = *attempt->results[i];
            report_({tried.serial, tried.name, QStringLiteral("stored"),
                     QStringLiteral("run %1, %2 readings added%3")
                         .arg(run.runId)
                         .arg(run.readingsAdded)
                         .arg(tried.reported ? QStringLiteral(" (queued before)") : QString())});
            if (entry != entries_.end())
                entries_.erase(entry);
            continue;
        }
        if (entry != entries_.end() && !entry->reported) {
            // After a failed Open every entry shows the open error; otherwise each shows its own
            // store error.
            const QString why = attempt->openError.isEmpty() && i < attempt->errors.size()
                                    ? attempt->errors[i]
                                    : attempt->openError;
            report_({tried.serial, tried.name, QStringLiteral("queued"),
                     QStringLiteral("the store cannot take the run (%1); it is written when it can")
                         .arg(QString(why).simplified())});
            entry->reported = true;
        }
    }
    SaveQueueFile();
}

void RunQueue::SaveQueueFile()
{
    if (entries_.empty()) {
        // An empty queue leaves no file behind.
        QFile::remove(queueFile_);
        return;
    }
    QByteArray text;
    for (const Entry &e : entries_)
        text += e.serial.toUtf8() + '\t' + e.path.toUtf8() + '\n';
    QSaveFile file(queueFile_);
    // If the open or the write falls short, commit is not called and the previous queue file stays
    // as it was.
    if (file.open(QIODevice::WriteOnly) && file.write(text) == text.size())
        file.commit();
}
