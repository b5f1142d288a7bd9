#pragma once
// Runs on their way into the store, for a desk that must keep collecting whatever the store
// does. Each run is a data file already on disk; the queue remembers it in a small file
// (one line per run: serial number, tab, path) until the store holds it, so a store that
// cannot be reached, or a desk that stops, loses nothing. Writing happens on a thread of its
// own: a slow or absent database server never holds up the desk's timers.

#include "store/run_store.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class QThread;

class RunQueue : public QObject
{
    Q_OBJECT
public:
    struct Event {
        QString serial;
        QString name;  // the recognition name, when the file could be read
        QString event; // "stored", "queued" or "failed"
        QString detail;
    };

    // `queueFile` holds the runs not yet stored (read at once: runs left by an earlier desk
    // are tried first); a failed attempt is tried again every `retryMs`.
    RunQueue(const StoreLocation &location, const QString &queueFile,
             std::function<void(const Event &)> report, int retryMs = 5000);
    ~RunQueue() override;

    // The data file at `path` (from the logger with bridge serial `serial`) goes into the store.
    void Add(const QString &path, const QString &serial);
    // Runs not yet stored.
    int Pending() const { return static_cast<int>(entries_.size()); }
    // True while a write is under way.
    bool Writing() const { return thread_ != nullptr; }
    // Waits for a write under way to end (runs it leaves unstored stay in the queue file).
    void Finish();

private:
    struct Entry {
        QString serial;
        QString path;
        bool reported = false; // "queued" already said
        // The run as read from its file, kept for the next attempts.
        std::shared_ptr<const RunRecord> record;
        QString name;
    };
    struct Attempt;

    void Kick();
    void Done();
    void SaveQueueFile();

    StoreLocation location_;
    QString queueFile_;
    std::function<void(const Event &)> report_;
    std::vector<Entry> entries_;
    QTimer retry_;
    QThread *thread_ = nullptr;
    std::shared_ptr<Attempt> attempt_;
};
