#include "store/run_store.h"

#include "app/app_common.h"
#include "app/daydate.h"
#include "data/all_data.h"
#include "data/one_data.h"

#include <QAtomicInteger>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QUrl>
#include <QVariant>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>

namespace
{

// Readings per INSERT: few statements, and far below SQLite's limit of bound values.
constexpr int kReadingsPerStatement = 1000;
// Readings per PostgreSQL statement, sent as two arrays.
constexpr int kReadingsPerArrayStatement = 10000;
// How long a connection may take to a PostgreSQL server that does not answer, in seconds.
constexpr int kConnectTimeoutSeconds = 5;
// How long SQLite waits for another writer of the same file, in milliseconds.
constexpr int kSqliteBusyMs = 10000;

QAtomicInteger<int> connectionCounter;

// "2024-05-01T01:00:00+00:00": UTC with its offset, the same width for every time so that text
// order is time order in SQLite. PostgreSQL reads it as a timestamptz.
QString TimeText(qint64 secs)
{
    // Civil date of the day (proleptic Gregorian).
    const qint64 days = secs >= 0 ? secs / 86400 : (secs - 86399) / 86400;
    const qint64 rest = secs - days * 86400;
    const qint64 z = days + 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    const long long y = static_cast<long long>(yoe) + era * 400 + (m <= 2);
    char buffer[48];
    const int n = std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02uT%02d:%02d:%02d+00:00", y, m, d,
                                static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60),
                                static_cast<int>(rest % 60));
    return QString::fromLatin1(buffer, n);
}

QString TimeText(const QDateTime &time)
{
    return TimeText(time.toSecsSinceEpoch());
}

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
qint64 DaysFromCivil(qint64 y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<qint64>(doe) - 719468;
}

// Seconds since 1970 UTC of a time as the engines give it as text: "2026-03-01T10:00:00+00:00"
// (as written to SQLite) or "2026-03-01 10:00:00+00" (PostgreSQL), fractions of a second dropped.
bool SecondsFromTimeText(QStringView t, qint64 *secs)
{
    auto digits = [&](qsizetype at, int n, int *out) {
        int v = 0;
        for (int i = 0; i < n; ++i) {
            if (at + i >= t.size() || !t[at + i].isDigit())
                return false;
            v = v * 10 + t[at + i].digitValue();
        }
        *out = v;
        return true;
    };
    int y, mo, d, h, mi, s;
    if (t.size() < 19 || !digits(0, 4, &y) || t[4] != u'-' || !digits(5, 2, &mo) || t[7] != u'-' ||
        !digits(8, 2, &d) || (t[10] != u'T' && t[10] != u' ') || !digits(11, 2, &h) || t[13] != u':' ||
        !digits(14, 2, &mi) || t[16] != u':' || !digits(17, 2, &s) || mo < 1 || mo > 12 || d < 1 || d > 31)
        return false;
    qsizetype at = 19;
    if (at < t.size() && t[at] == u'.')
        for (++at; at < t.size() && t[at].isDigit(); ++at) {
        }
    int offset = 0;
    if (at < t.size() && t[at] == u'Z') {
        ++at;
    } else if (at < t.size() && (t[at] == u'+' || t[at] == u'-')) {
        const int sign = t[at] == u'-' ? -1 : 1;
        int oh = 0, om = 0;
        if (!digits(at + 1, 2, &oh))
            return false;
        at += 3;
        if (at < t.size() && t[at] == u':')
            ++at;
        if (at < t.size()) {
            if (!digits(at, 2, &om))
                return false;
            at += 2;
        }
        offset = sign * (oh * 3600 + om * 60);
    } else {
        return false;
    }
    if (at != t.size())
        return false;
    *secs = DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86400 + h * 3600 +
            mi * 60 + s - offset;
    return true;
}

// A time read back: a QDateTime from PostgreSQL, the text written from SQLite.
QDateTime TimeFromDb(const QVariant &v)
{
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().toUTC();
    return QDateTime::fromString(v.toString(), Qt::ISODate).toUTC();
}

QString LastError(const QSqlQuery &q)
{
    const QSqlError e = q.lastError();
    QString text = e.databaseText().trimmed();
    if (text.isEmpty())
        text = e.text().trimmed();
    return text;
}

// Rolls back unless committed.
class Transaction
{
public:
    explicit Transaction(QSqlDatabase db) : db_(std::move(db)) { begun_ = db_.transaction(); }
    ~Transaction()
    {
        if (begun_ && !done_)
            db_.rollback();
    }
    bool Begun() const { return begun_; }
    bool Commit()
    {
        done_ = db_.commit();
        return done_;
    }
    void Rollback()
    {
        if (begun_ && !done_)
            db_.rollback();
        done_ = true;
    }
    QString Error() const { return db_.lastError().text(); }

private:
    QSqlDatabase db_;
    bool begun_ = false;
    bool done_ = false;
};

// An unknown serial number, name or file is stored as '', never NULL, so that the run's key
// still tells runs apart.
QString NotNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

bool Exec(QSqlQuery &q, const QString &sql, QString *error)
{
    if (q.exec(sql))
        return true;
    if (error)
        *error = LastError(q);
    return false;
}

} // namespace

std::optional<StoreLocation> ParseStoreUrl(const QString &url, QString *error)
{
    StoreLocation loc;
    if (url.startsWith(QLatin1String("sqlite:"))) {
        loc.engine = StoreEngine::SQLite;
        loc.path = url.mid(7);
        if (loc.path.startsWith(QLatin1String("//")))
            loc.path = QUrl(url).toLocalFile();
        if (loc.path.isEmpty()) {
            if (error)
                *error = QStringLiteral("\"%1\" names no database file (sqlite:PATH)").arg(url);
            return std::nullopt;
        }
        return loc;
    }
    if (url.startsWith(QLatin1String("postgresql://")) || url.startsWith(QLatin1String("postgres://"))) {
        const QUrl u(url, QUrl::StrictMode);
        if (!u.isValid() || u.host().isEmpty() || u.path().size() < 2 || u.path().mid(1).contains(u'/')) {
            if (error)
                *error = QStringLiteral(
                             "\"%1\" is not a PostgreSQL location (postgresql://USER@HOST[:PORT]/DBNAME)")
                             .arg(url);
            return std::nullopt;
        }
        if (!u.password().isEmpty()) {
            if (error)
                *error = QStringLiteral(
                    "a password does not belong in the location; give it in PGPASSWORD or ~/.pgpass");
            return std::nullopt;
        }
        loc.engine = StoreEngine::PostgreSQL;
        loc.user = u.userName();
        loc.host = u.host();
        loc.port = u.port(5432);
        loc.database = u.path().mid(1);
        return loc;
    }
    if (error)
        *error = QStringLiteral(
                     "\"%1\" is not a store location (sqlite:PATH or postgresql://USER@HOST[:PORT]/DBNAME)")
                     .arg(url);
    return std::nullopt;
}

RunRecord RunRecordFromSet(const Class_AllData &set, const QString &serial, const QString &sourceFile)
{
    RunRecord run;
    run.serial = serial;
    run.name = set.HardStatus.INFOMATION_RECOGNITION_NAME();
    run.model = set.HardStatus.HARDSTAT_MODEL.HARDSTAT_NAME();
    run.intervalSeconds = static_cast<int>(std::lround(set.HardStatus.IntervalSerial() * 86400.0));
    run.sourceFile = sourceFile;
    const int n = set.size();
    run.times.reserve(static_cast<std::size_t>(n));
    // The desk's offset from UTC is looked up once per quarter of an hour of local time, not for
    // every record (every change of a time zone's offset falls on a quarter of an hour).
    const double epoch = DateSerial(1970, 1, 1);
    qint64 bucket = std::numeric_limits<qint64>::min();
    int offset = 0;
    for (int r = 1; r <= n; ++r) {
        const qint64 local = std::llround((set.RecDate->StoredValue(r) - epoch) * 86400.0);
        const qint64 b = local >= 0 ? local / 900 : (local - 899) / 900;
        if (b != bucket) {
            bucket = b;
            const QDateTime fields = QDateTime::fromSecsSinceEpoch(b * 900, Qt::UTC);
            offset = QDateTime(fields.date(), fields.time(), Qt::LocalTime).offsetFromUtc();
        }
        run.times.push_back(local - offset);
    }
    for (int s = 1; s <= set.DataValueCount(); ++s) {
        const auto series = set.DataValue(s);
        const Class_DataKind &kind = series->SUB_DATA_KIND();
        run.series.push_back({kind.name_(), kind.Unit_()});
        std::vector<double> values(static_cast<std::size_t>(n));
        // A file's values as the file holds them (a saved scaling switched on in this desk's
        // settings does not apply); other sets' values as they are shown.
        const bool fromFile = set.DataFormType() == DataFormTypeCode::File;
        const ConvertedValueReader reader = series->ConvertedValues();
        for (int r = 1; r <= n; ++r)
            values[static_cast<std::size_t>(r - 1)] = series->IsMissing(r) ? kMissingValue
                                                      : fromFile           ? series->StoredValue(r)
                                                                           : reader[r];
        run.values.push_back(std::move(values));
    }
    return run;
}

std::shared_ptr<Class_AllData> SetFromReadings(const StoreReadings &readings)
{
    auto set = std::make_shared<Class_AllData>();
    set->HardStatus.HARDSTAT_RECOGNITION_NAME = readings.name;
    if (!readings.model.isEmpty())
        set->HardStatus.HARDSTAT_MODEL.OtherModelName(readings.model);
    if (readings.intervalSeconds > 0) {
        const bool minutes = readings.intervalSeconds % 60 == 0;
        set->HardStatus.HARDSTAT_REC_INTERVAL_UNIT = minutes ? StatusCode::MINUTE : StatusCode::SECOND;
        set->HardStatus.HARDSTAT_REC_INTERVAL_VAL =
            minutes ? readings.intervalSeconds / 60 : readings.intervalSeconds;
    }
    const std::size_t n = readings.times.size();
    // The local offset is looked up once per quarter of an hour (every change of a time zone's
    // offset falls on one), not for every record.
    qint64 bucket = std::numeric_limits<qint64>::min();
    int offset = 0;
    for (std::size_t r = 0; r < n; ++r) {
        const qint64 secs = readings.times[r];
        const qint64 b = secs >= 0 ? secs / 900 : (secs - 899) / 900;
        if (b != bucket) {
            bucket = b;
            offset = QDateTime::fromSecsSinceEpoch(b * 900, Qt::LocalTime).offsetFromUtc();
        }
        const qint64 local = secs + offset;
        const qint64 days = local >= 0 ? local / 86400 : (local - 86399) / 86400;
        // As DayNumberFromDateTime makes it: whole days plus the time of day.
        set->RecDate->AddOneData(
            DateSerial(1970, 1, 1 + static_cast<int>(days), 0, 0, static_cast<int>(local - days * 86400)));
        set->DataType->AddOneData(readings.runStarts[r] ? 1 : 0);
    }
    for (std::size_t s = 0; s < readings.series.size(); ++s) {
        auto series = std::make_shared<Class_OneData>();
        series->SUB_DATA_KIND().title_(
            Class_DataKind::MakeTitle(readings.series[s].series, readings.series[s].unit));
        int decimals = 2;
        for (double v : readings.values[s]) {
            series->AddOneData(v);
            // The column keeps the decimals its values have, as a file read back does.
            for (int d = decimals; d < 10 && !IsMissingValue(v); ++d) {
                const double scaled = v * std::pow(10.0, d);
                if (std::fabs(scaled - std::round(scaled)) < 1e-6 * std::max(1.0, std::fabs(scaled)))
                    break;
                decimals = d + 1;
            }
        }
        series->MinimumDigit(-decimals);
        set->DataValueAdd(series);
    }
    set->DataFormType(DataFormTypeCode::File);
    return set;
}

RunStore::RunStore()
    : connection_(QStringLiteral("vn480-store-%1").arg(connectionCounter.fetchAndAddRelaxed(1)))
{
}

RunStore::~RunStore()
{
    Close();
}

QString RunStore::StationName()
{
    return NotNull(QSysInfo::machineHostName());
}

bool RunStore::IsOpen() const
{
    return QSqlDatabase::contains(connection_) && QSqlDatabase::database(connection_, false).isOpen();
}

void RunStore::Close()
{
    if (!QSqlDatabase::contains(connection_))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection_);
}

QString RunStore::TimeType() const
{
    return engine_ == StoreEngine::PostgreSQL ? QStringLiteral("timestamptz") : QStringLiteral("text");
}

bool RunStore::Open(const StoreLocation &location, QString *error)
{
    Close();
    engine_ = location.engine;
    const QString driver =
        engine_ == StoreEngine::PostgreSQL ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE");
    if (!QSqlDatabase::isDriverAvailable(driver)) {
        if (error)
            *error =
                QStringLiteral("the Qt SQL driver %1 is not installed (%2)")
                    .arg(driver, engine_ == StoreEngine::PostgreSQL ? QStringLiteral("libqt6sql6-psql")
                                                                    : QStringLiteral("libqt6sql6-sqlite"));
        return false;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(driver, connection_);
    if (engine_ == StoreEngine::PostgreSQL) {
        db.setHostName(location.host);
        db.setPort(location.port);
        db.setDatabaseName(location.database);
        db.setUserName(location.user);
        // No password here: libpq reads PGPASSWORD or ~/.pgpass itself.
        db.setConnectOptions(
            QStringLiteral("connect_timeout=%1;application_name=vn480ctl").arg(kConnectTimeoutSeconds));
    } else {
        db.setDatabaseName(location.path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kSqliteBusyMs));
    }
    if (!db.open()) {
        if (error)
            *error = db.lastError().text().trimmed();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection_);
        return false;
    }
    QSqlQuery q(db);
    QString why;
    const bool ready = engine_ == StoreEngine::PostgreSQL
                           ? Exec(q, QStringLiteral("SET TIME ZONE 'UTC'"), &why) &&
                                 Exec(q, QStringLiteral("SET client_min_messages = warning"), &why)
                           // A file that is not a database fails here, before anything is written.
                           : Exec(q, QStringLiteral("PRAGMA schema_version"), &why);
    q.finish();
    if (!ready || !CreateSchema(&why)) {
        if (error)
            *error = why;
        q = QSqlQuery();
        db = QSqlDatabase();
        Close();
        return false;
    }
    return true;
}

bool RunStore::CreateSchema(QString *error)
{
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery q(db);
    // A store that has its schema is only read here: a role that may read but not create
    // tables (an export, a reporting account) opens it too.
    {
        QSqlQuery probe(db);
        if (probe.exec(QStringLiteral("SELECT max(version) FROM schema_version")) && probe.next() &&
            !probe.value(0).isNull()) {
            const int version = probe.value(0).toInt();
            if (version > kSchemaVersion) {
                if (error)
                    *error = QStringLiteral("the store has schema version %1; this program knows version %2 only")
                                 .arg(version)
                                 .arg(kSchemaVersion);
                return false;
            }
            return true;
        }
    }
    // SQLite takes the write lock at once, so two processes do not both create the tables.
    if (engine_ == StoreEngine::SQLite) {
        if (!Exec(q, QStringLiteral("BEGIN IMMEDIATE"), error))
            return false;
    } else if (!db.transaction()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    auto fail = [&](const QString &why) {
        if (engine_ == StoreEngine::SQLite)
            q.exec(QStringLiteral("ROLLBACK"));
        else
            db.rollback();
        if (error)
            *error = why;
        return false;
    };
    QString why;
    // Desks that start together on one PostgreSQL database create the schema one at a time.
    if (engine_ == StoreEngine::PostgreSQL &&
        !Exec(q, QStringLiteral("SELECT pg_advisory_xact_lock(480001)"), &why))
        return fail(why);
    const QString id = engine_ == StoreEngine::PostgreSQL ? QStringLiteral("bigserial PRIMARY KEY")
                                                          : QStringLiteral("INTEGER PRIMARY KEY");
    const QString time = TimeType();
    const QStringList statements = {
        QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version integer NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS runs ("
                       "id %1, serial text NOT NULL, name text NOT NULL, model text NOT NULL, "
                       "first_time %2 NOT NULL, last_time %2 NOT NULL, interval_seconds integer NOT NULL, "
                       "records integer NOT NULL, source_file text NOT NULL, station text NOT NULL, "
                       "imported_at %2 NOT NULL, UNIQUE (serial, name, first_time))")
            .arg(id, time),
        // No foreign key on run_id: its check per row took two thirds of PostgreSQL's time for a
        // run, and a run's readings are only ever written in the transaction that holds its row.
        QStringLiteral("CREATE TABLE IF NOT EXISTS readings ("
                       "run_id bigint NOT NULL, time %1 NOT NULL, "
                       "series text NOT NULL, unit text NOT NULL, value double precision NOT NULL, "
                       // Time before series: the key also serves a run's readings over a period.
                       "PRIMARY KEY (run_id, time, series))")
            .arg(time),
    };
    for (const QString &sql : statements) {
        if (!Exec(q, sql, &why))
            return fail(why);
    }
    if (!Exec(q, QStringLiteral("SELECT max(version) FROM schema_version"), &why))
        return fail(why);
    const QVariant found = q.next() ? q.value(0) : QVariant();
    if (found.isNull()) {
        q.prepare(QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"));
        q.addBindValue(kSchemaVersion);
        if (!q.exec())
            return fail(LastError(q));
    } else if (found.toInt() > kSchemaVersion) {
        return fail(QStringLiteral("the store has schema version %1; this program knows version %2 only")
                        .arg(found.toInt())
                        .arg(kSchemaVersion));
    }
    q.finish();
    const bool committed = engine_ == StoreEngine::SQLite ? q.exec(QStringLiteral("COMMIT")) : db.commit();
    if (!committed)
        return fail(engine_ == StoreEngine::SQLite ? LastError(q) : db.lastError().text());
    return true;
}

std::optional<StoredRun> RunStore::Store(const RunRecord &run, QString *error)
{
    auto failed = [&](const QString &why) -> std::optional<StoredRun> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (!IsOpen())
        return failed(QStringLiteral("the store is not open"));
    if (run.times.empty())
        return failed(QStringLiteral("the run has no records"));
    QSqlDatabase db = QSqlDatabase::database(connection_, false);

    // Readings series by series, each in time order: the same order on every desk, so two desks
    // writing the same run wait for each other instead of deadlocking.
    std::vector<std::size_t> order(run.times.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return run.times[a] < run.times[b]; });
    std::vector<QString> timeTexts(run.times.size());
    for (std::size_t r = 0; r < run.times.size(); ++r)
        timeTexts[r] = TimeText(run.times[r]);
    std::vector<std::size_t> seriesOrder(run.series.size());
    std::iota(seriesOrder.begin(), seriesOrder.end(), std::size_t{0});
    std::sort(seriesOrder.begin(), seriesOrder.end(),
              [&](std::size_t a, std::size_t b) { return run.series[a].series < run.series[b].series; });

    const QString firstTime = timeTexts[order.front()];
    const QString lastTime = timeTexts[order.back()];
    const QString now = TimeText(QDateTime::currentDateTimeUtc());

    Transaction transaction(db);
    if (!transaction.Begun())
        return failed(transaction.Error());
    // Rolled back while the statements still exist: PostgreSQL then frees them outside an
    // aborted transaction.
    auto abandon = [&](const QString &why) {
        transaction.Rollback();
        return failed(why);
    };
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "INSERT INTO runs (serial, name, model, first_time, last_time, interval_seconds, records, "
        "source_file, station, imported_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
        "ON CONFLICT (serial, name, first_time) DO NOTHING"));
    for (const QVariant &v : {QVariant(NotNull(run.serial)), QVariant(NotNull(run.name)),
                              QVariant(NotNull(run.model)), QVariant(firstTime), QVariant(lastTime),
                              QVariant(run.intervalSeconds), QVariant(qint64(run.times.size())),
                              QVariant(NotNull(run.sourceFile)), QVariant(StationName()), QVariant(now)})
        q.addBindValue(v);
    if (!q.exec())
        return abandon(LastError(q));
    StoredRun stored;
    stored.newRun = q.numRowsAffected() > 0;
    q.prepare(
        QStringLiteral("SELECT id, records FROM runs WHERE serial = ? AND name = ? AND first_time = ?"));
    q.addBindValue(NotNull(run.serial));
    q.addBindValue(NotNull(run.name));
    q.addBindValue(firstTime);
    if (!q.exec() || !q.next())
        return abandon(q.lastError().isValid() ? LastError(q)
                                              : QStringLiteral("the run was not found after writing it"));
    stored.runId = q.value(0).toLongLong();
    const qint64 recordsBefore = q.value(1).toLongLong();
    q.finish();
    if (!stored.newRun && recordsBefore < qint64(run.times.size())) {
        // A later, longer download of the same run.
        q.prepare(QStringLiteral(
            "UPDATE runs SET last_time = ?, records = ?, interval_seconds = ?, source_file = ?, "
            "station = ?, imported_at = ? WHERE id = ?"));
        for (const QVariant &v : {QVariant(lastTime), QVariant(qint64(run.times.size())),
                                  QVariant(run.intervalSeconds), QVariant(NotNull(run.sourceFile)),
                                  QVariant(StationName()), QVariant(now), QVariant(stored.runId)})
            q.addBindValue(v);
        if (!q.exec())
            return abandon(LastError(q));
    }

    // Readings in batches, one series at a time: the run, the series and its unit are bound once
    // per statement. SQLite takes each reading's time and value as two bound values of a VALUES
    // list; PostgreSQL takes a batch's times and values as two arrays (one text each to send and
    // parse instead of thousands of parameters). Readings already stored are left as they are.
    const bool arrays = engine_ == StoreEngine::PostgreSQL;
    // A run this transaction has just created has no readings anywhere yet (no other desk can
    // see its id before the commit), so its readings need no conflict check, which costs a
    // good part of the time of each row.
    const QString onConflict = stored.newRun ? QString() : QStringLiteral(" ON CONFLICT DO NOTHING");
    const int batchSize = arrays ? kReadingsPerArrayStatement : kReadingsPerStatement;
    auto statement = [&](int rows) {
        if (arrays)
            return QStringLiteral("INSERT INTO readings (run_id, time, series, unit, value) "
                                  "SELECT ?, t, ?, ?, v FROM unnest(CAST(? AS timestamptz[]), CAST(? AS "
                                  "double precision[])) "
                                  "AS x (t, v) WHERE true") +
                   onConflict;
        QString sql =
            QStringLiteral(
                "INSERT INTO readings (run_id, time, series, unit, value) "
                "SELECT ?, CAST(column1 AS %1), ?, ?, CAST(column2 AS double precision) FROM (VALUES ")
                .arg(TimeType());
        sql.reserve(sql.size() + rows * 8 + 60);
        for (int i = 0; i < rows; ++i)
            sql += i ? QStringLiteral(",(?,?)") : QStringLiteral("(?,?)");
        // "WHERE true" tells SQLite's parser that an ON CONFLICT belongs to the INSERT.
        sql += QStringLiteral(") AS v WHERE true") + onConflict;
        return sql;
    };
    QSqlQuery full(db);
    if (!full.prepare(statement(batchSize)))
        return abandon(LastError(full));
    const QVariant runId(stored.runId);
    qint64 written = 0;
    std::vector<std::size_t> batch; // record indices of the series being written
    batch.reserve(static_cast<std::size_t>(batchSize));
    auto flush = [&](QSqlQuery &insert, const QVariant &series, const QVariant &unit,
                     const std::vector<double> &values) {
        insert.bindValue(0, runId);
        insert.bindValue(1, series);
        insert.bindValue(2, unit);
        if (arrays) {
            QString times = QStringLiteral("{");
            QString numbers = QStringLiteral("{");
            times.reserve(static_cast<qsizetype>(batch.size()) * 26 + 2);
            numbers.reserve(static_cast<qsizetype>(batch.size()) * 8 + 2);
            char buffer[32];
            for (std::size_t i = 0; i < batch.size(); ++i) {
                if (i) {
                    times += u',';
                    numbers += u',';
                }
                times += timeTexts[batch[i]];
                // The shortest text that reads back as the same double.
                const auto end = std::to_chars(buffer, buffer + sizeof buffer, values[batch[i]]).ptr;
                numbers += QLatin1String(buffer, static_cast<qsizetype>(end - buffer));
            }
            insert.bindValue(3, times + u'}');
            insert.bindValue(4, numbers + u'}');
        } else {
            int at = 3;
            for (std::size_t r : batch) {
                insert.bindValue(at++, timeTexts[r]);
                insert.bindValue(at++, values[r]);
            }
        }
        if (!insert.exec())
            return false;
        stored.readingsAdded += std::max(0, insert.numRowsAffected());
        written += static_cast<qint64>(batch.size());
        batch.clear();
        return true;
    };
    for (std::size_t s : seriesOrder) {
        const QVariant series(run.series[s].series);
        const QVariant unit(run.series[s].unit);
        const std::vector<double> &values = run.values[s];
        const QString *previousTime = nullptr;
        for (std::size_t r : order) {
            const double v = values[r];
            // A time the run holds twice (a clock set back during the run) keeps its first value.
            const bool repeated = previousTime && *previousTime == timeTexts[r];
            previousTime = &timeTexts[r];
            if (repeated || IsMissingValue(v) || !std::isfinite(v))
                continue;
            batch.push_back(r);
            if (static_cast<int>(batch.size()) == batchSize) {
                if (!flush(full, series, unit, values))
                    return abandon(LastError(full));
                if (batchHook_ && !batchHook_(written))
                    return abandon(QStringLiteral("abandoned after %1 readings").arg(written));
            }
        }
        if (!batch.empty()) {
            QSqlQuery tail(db);
            QSqlQuery &insert = arrays ? full : tail;
            if ((!arrays && !tail.prepare(statement(static_cast<int>(batch.size())))) ||
                !flush(insert, series, unit, values))
                return abandon(LastError(insert));
            if (batchHook_ && !batchHook_(written))
                return abandon(QStringLiteral("abandoned after %1 readings").arg(written));
        }
    }
    full.finish();
    q.finish();
    if (!transaction.Commit())
        return abandon(transaction.Error());
    return stored;
}

std::optional<StoreReadings> RunStore::Export(const StoreExportFilter &filter, QString *error)
{
    auto failed = [&](const QString &why) -> std::optional<StoreReadings> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (!IsOpen())
        return failed(QStringLiteral("the store is not open"));
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QString where = QStringLiteral("first_time <= ? AND last_time >= ?");
    QVariantList args{TimeText(filter.to.toUTC()), TimeText(filter.from.toUTC())};
    if (filter.serial) {
        where += QStringLiteral(" AND serial = ?");
        args << NotNull(*filter.serial);
    }
    if (filter.name) {
        where += QStringLiteral(" AND name = ?");
        args << NotNull(*filter.name);
    }
    // The runs in the period: they must all be one logger's.
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT id, serial, name, model, interval_seconds, first_time FROM runs WHERE "
                             "%1 ORDER BY first_time, id")
                  .arg(where));
    for (int i = 0; i < args.size(); ++i)
        q.bindValue(i, args[i]);
    if (!q.exec())
        return failed(LastError(q));
    StoreReadings out;
    QStringList loggers;
    std::vector<std::pair<qint64, QDateTime>> runs; // id, first record
    while (q.next()) {
        runs.emplace_back(q.value(0).toLongLong(), TimeFromDb(q.value(5)));
        const QString logger = QStringLiteral("%1 %2").arg(
            q.value(1).toString().isEmpty() ? QStringLiteral("(no serial)") : q.value(1).toString(),
            q.value(2).toString());
        if (!filter.serial && !loggers.contains(logger))
            loggers << logger;
        out.name = q.value(2).toString();
        out.model = q.value(3).toString();
        out.intervalSeconds = q.value(4).toInt();
    }
    q.finish();
    if (loggers.size() > 1)
        return failed(
            QStringLiteral("the period holds runs of more than one logger (%1); choose one with --serial")
                .arg(loggers.join(QStringLiteral(", "))));

    // Readings run by run, merged into one column per series and one record per time. A time
    // present in two runs (overlapping downloads) is taken from the earlier run.
    std::map<std::pair<QString, QString>, std::size_t> seriesOf;
    struct Cell {
        qint64 time;
        std::size_t series;
        double value;
        bool runStart;
    };
    std::vector<Cell> cells;
    QSqlQuery r(db);
    r.setForwardOnly(true);
    // Times as text in both engines, read without a QDateTime per reading.
    r.prepare(QStringLiteral("SELECT CAST(time AS text), series, unit, value FROM readings "
                             "WHERE run_id = ? AND time >= ? AND time <= ? ORDER BY time, series"));
    for (const auto &[run, runFirst] : runs) {
        r.bindValue(0, run);
        r.bindValue(1, TimeText(filter.from.toUTC()));
        r.bindValue(2, TimeText(filter.to.toUTC()));
        if (!r.exec())
            return failed(LastError(r));
        const qint64 firstSecs = runFirst.toSecsSinceEpoch();
        QString lastTimeText;
        qint64 lastTime = 0;
        QString lastSeries;
        QString lastUnit;
        std::size_t lastIndex = 0;
        while (r.next()) {
            const QString timeText = r.value(0).toString();
            if (timeText != lastTimeText) {
                lastTimeText = timeText;
                if (!SecondsFromTimeText(timeText, &lastTime))
                    return failed(
                        QStringLiteral("the store holds a time that cannot be read: \"%1\"").arg(timeText));
            }
            const QString series = r.value(1).toString();
            const QString unit = r.value(2).toString();
            if (cells.empty() || series != lastSeries || unit != lastUnit) {
                const auto key = std::make_pair(series, unit);
                auto it = seriesOf.find(key);
                if (it == seriesOf.end()) {
                    it = seriesOf.emplace(key, out.series.size()).first;
                    out.series.push_back({series, unit});
                }
                lastSeries = series;
                lastUnit = unit;
                lastIndex = it->second;
            }
            cells.push_back({lastTime, lastIndex, r.value(3).toDouble(), lastTime == firstSecs});
        }
        r.finish();
    }
    // The columns in the program's order of kinds (temperature, humidity, dew point …).
    std::vector<std::size_t> columnOrder(out.series.size());
    std::iota(columnOrder.begin(), columnOrder.end(), std::size_t{0});
    auto kindOf = [&](std::size_t s) {
        Class_DataKind kind;
        kind.title_(Class_DataKind::MakeTitle(out.series[s].series, out.series[s].unit));
        return kind.value_();
    };
    std::stable_sort(columnOrder.begin(), columnOrder.end(),
                     [&](std::size_t a, std::size_t b) { return kindOf(a) < kindOf(b); });
    std::vector<std::size_t> columnOf(out.series.size());
    std::vector<StoreSeries> sortedSeries;
    for (std::size_t c = 0; c < columnOrder.size(); ++c) {
        columnOf[columnOrder[c]] = c;
        sortedSeries.push_back(out.series[columnOrder[c]]);
    }
    out.series = std::move(sortedSeries);

    // Runs come one after the other; a stable sort by time keeps the earlier run first.
    std::stable_sort(cells.begin(), cells.end(),
                     [](const Cell &a, const Cell &b) { return a.time < b.time; });
    for (const Cell &c : cells) {
        if (out.times.empty() || out.times.back() != c.time)
            out.times.push_back(c.time);
    }
    out.runStarts.assign(out.times.size(), false);
    out.values.assign(out.series.size(), std::vector<double>(out.times.size(), kMissingValue));
    std::size_t record = 0;
    for (const Cell &c : cells) {
        while (out.times[record] != c.time)
            ++record;
        double &slot = out.values[columnOf[c.series]][record];
        if (IsMissingValue(slot))
            slot = c.value;
        if (c.runStart)
            out.runStarts[record] = true;
    }
    return out;
}
