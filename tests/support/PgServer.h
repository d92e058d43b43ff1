#pragma once

#include <QString>

// The private PostgreSQL server that ctest starts for the tests labelled pg (scripts/pg-server,
// fixture pg_server). ROSTAVO_PG_STATE names its state file.
namespace PgServer {

// A new, empty database `name` on that server (dropped first when a previous run left it) and
// its libpq connection string; empty with `why` set when there is no server.
QString freshDatabase(const QString &name, QString *why);

} // namespace PgServer

// Gives `var` the connection string of a fresh database, or skips the test saying why not.
#define PG_DATABASE_OR_SKIP(var, name)                                                             \
    QString var;                                                                                   \
    do {                                                                                           \
        QString pgWhy_;                                                                            \
        var = PgServer::freshDatabase(name, &pgWhy_);                                              \
        if (var.isEmpty())                                                                         \
            QSKIP(qPrintable(QStringLiteral("no PostgreSQL server: ") + pgWhy_));                  \
    } while (false)
