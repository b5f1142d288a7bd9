#pragma once
// The run store: every collected run in one database, through Qt SQL with one code path for
// both engines. SQLite (a file beside the data files) is the default; PostgreSQL is for
// several desks writing to one database.
//
// Locations: "sqlite:PATH" or "postgresql://USER@HOST[:PORT]/DBNAME". A password never
// appears in a location: libpq takes it from PGPASSWORD or ~/.pgpass.
//
// Schema version 1 (created when missing):
//   schema_version(version)
//   runs(id, serial, name, model, first_time, last_time, interval_seconds, records,
//        source_file, station, imported_at), unique (serial, name, first_time)
//   readings(run_id, time, series, unit, value), primary key (run_id, time, series)
// Times are absolute: timestamptz in PostgreSQL, ISO 8601 text in UTC with its offset
// ("2024-05-01T01:00:00+00:00") in SQLite, so that text order is time order.
//
// A RunStore is used on one thread only (Qt SQL connections belong to the thread that made
// them); the plain RunRecord and StoreReadings carry data across threads.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Class_AllData;

enum class StoreEngine { SQLite, PostgreSQL };

struct StoreLocation {
    StoreEngine engine = StoreEngine::SQLite;
    QString path; // SQLite: the database file
    QString user; // PostgreSQL
    QString host;
    int port = 5432;
    QString database;
};

// The location of a store URL, or nothing with the reason in `error`.
std::optional<StoreLocation> ParseStoreUrl(const QString &url, QString *error);

// One series of a run as the store holds it: the series title ("温度") and unit ("℃").
struct StoreSeries {
    QString series;
    QString unit;
};

// A run ready for the store, made on the caller's thread from a data set.
struct RunRecord {
    QString serial; // the bridge serial number, empty when unknown
    QString name;
    QString model;
    int intervalSeconds = 0;
    QString sourceFile;
    std::vector<qint64> times; // one per record, seconds since 1970 UTC
    std::vector<StoreSeries> series;
    // values[s][r]: series s at record r; missing values are NaN and are not stored.
    std::vector<std::vector<double>> values;
};

// The run of a data set: its local record times read in this computer's time zone, each value
// series with the values of its file (a set read from a file) or as shown (any other set),
// with the bridge serial and the file it came from.
RunRecord RunRecordFromSet(const Class_AllData &set, const QString &serial, const QString &sourceFile);

// What storing one run did.
struct StoredRun {
    qint64 runId = 0;
    qint64 readingsAdded = 0; // 0 when everything was there already
    bool newRun = false;
};

// Readings of one logger over a period, as read back.
struct StoreReadings {
    QString name;
    QString model;
    int intervalSeconds = 0;
    std::vector<StoreSeries> series;
    std::vector<qint64> times;               // distinct, ascending, seconds since 1970 UTC
    std::vector<bool> runStarts;             // true on the first record of a run
    std::vector<std::vector<double>> values; // values[s][r]; NaN where a series has none
};

// Which readings to export: a logger by serial and/or recognition name, and a period
// (both ends included).
struct StoreExportFilter {
    std::optional<QString> serial;
    std::optional<QString> name;
    QDateTime from;
    QDateTime to;
};

// The data set of exported readings, of origin "file", as the program opens a data file.
std::shared_ptr<Class_AllData> SetFromReadings(const StoreReadings &readings);

class RunStore
{
public:
    static constexpr int kSchemaVersion = 1;

    RunStore();
    ~RunStore();
    RunStore(const RunStore &) = delete;
    RunStore &operator=(const RunStore &) = delete;

    // Connects and creates the schema when missing. False with the reason in `error`.
    bool Open(const StoreLocation &location, QString *error);
    bool IsOpen() const;
    void Close();

    // Writes the run in one transaction: a run already stored (same serial, name and first
    // record time) gets only the readings it lacks. Nothing on failure.
    std::optional<StoredRun> Store(const RunRecord &run, QString *error);

    // The readings matching the filter. Nothing, with the reason, when the filter matches
    // readings of more than one logger or the query fails.
    std::optional<StoreReadings> Export(const StoreExportFilter &filter, QString *error);

    // For tests: called after each batch of readings written in a transaction with the number
    // written so far; returning false abandons the run as a failure would.
    void SetBatchHook(std::function<bool(qint64)> hook) { batchHook_ = std::move(hook); }

    // The host name this desk writes into `runs.station`.
    static QString StationName();

private:
    bool CreateSchema(QString *error);
    QString TimeType() const;

    QString connection_;
    StoreEngine engine_ = StoreEngine::SQLite;
    std::function<bool(qint64)> batchHook_;
};
