/*
 * Creates a uniquely named PostgreSQL database per TempPgDatabase and drops it on destruction,
 * running both statements through a short-lived administrative connection built from
 * VN480_TEST_POSTGRESQL_URL.
 */
#include "support/temp_pg_database.h"

#include "store/run_store.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace
{

// Runs one statement on the server's own database, outside a transaction.
bool AdminExec(const QString &sql, QString *error)
{
    QString why;
    const auto loc = ParseStoreUrl(TestPostgresUrl(), &why);
    if (!loc) {
        *error = why;
        return false;
    }
    // A random connection name keeps concurrent calls apart in Qt's process-wide connection
    // registry.
    const QString connection =
        QStringLiteral("vn480-test-admin-%1").arg(QRandomGenerator::global()->generate());
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        db.setHostName(loc->host);
        db.setPort(loc->port);
        db.setUserName(loc->user);
        db.setDatabaseName(loc->database);
        if (!db.open()) {
            *error = db.lastError().text();
        } else {
            QSqlQuery q(db);
            ok = q.exec(sql);
            if (!ok)
                *error = q.lastError().text();
        }
        // The inner block ends db before removeDatabase, which Qt needs so that no handle still
        // uses the connection.
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

} // namespace

QString TestPostgresUrl()
{
    return qEnvironmentVariable("VN480_TEST_POSTGRESQL_URL");
}

TempPgDatabase::TempPgDatabase()
{
    const QString base = TestPostgresUrl();
    if (base.isEmpty()) {
        error_ = QString::fromLatin1(kNoPostgresMessage);
        return;
    }
    // Process id plus a random number, e.g. vn480_test_4711_123456, keeps parallel test processes
    // apart.
    name_ = QStringLiteral("vn480_test_%1_%2")
                .arg(QCoreApplication::applicationPid())
                .arg(QRandomGenerator::global()->generate());
    if (!AdminExec(QStringLiteral("CREATE DATABASE %1").arg(name_), &error_)) {
        name_.clear();
        return;
    }
    // Keeps the base URL up to its last slash and puts the new name after it.
    url_ = base.left(base.lastIndexOf(u'/') + 1) + name_;
}

TempPgDatabase::~TempPgDatabase()
{
    if (name_.isEmpty())
        return;
    QString ignored;
    // WITH (FORCE) ends sessions still open on the database so the drop is not refused; failure is
    // ignored.
    AdminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_), &ignored);
}
