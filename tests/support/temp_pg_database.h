#pragma once
// A fresh PostgreSQL database for one test, on the server that scripts/test starts: its
// location is in VN480_TEST_POSTGRESQL_URL (postgresql://USER@HOST:PORT/DBNAME of a database
// the user may create databases from). Tests ctest runs side by side each get their own.

#include <QString>

// The server's location, empty when the variable is absent (a plain ctest without the server).
QString TestPostgresUrl();
// The message of a test skipped for want of the server.
inline const char *kNoPostgresMessage =
    "VN480_TEST_POSTGRESQL_URL is not set: no PostgreSQL server for this test (scripts/test starts one)";

class TempPgDatabase
{
public:
    TempPgDatabase();  // creates the database; Url() is empty when that failed
    ~TempPgDatabase(); // drops it
    TempPgDatabase(const TempPgDatabase &) = delete;
    TempPgDatabase &operator=(const TempPgDatabase &) = delete;

    QString Url() const { return url_; }
    QString Error() const { return error_; }

private:
    QString name_;
    QString url_;
    QString error_;
};
