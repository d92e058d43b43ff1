#pragma once

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class Database;
class QSqlDatabase;

// Moving a data folder's tables to a PostgreSQL server.
namespace ServerCopy {

// Rows per table, in the schema's order.
using Counts = QList<QPair<QString, qint64>>;

// Copies every row of the program's tables from `source` (connected, its tables up to date) into
// the server named by `connection`, in one server transaction. The server must hold none of the
// tables (they are made) or all of them empty. The source is held for writing meanwhile, so no
// other copy changes it. Commits only when every table's row count on the server equals the
// source's; otherwise, and on any failure, the server is left as it was. With `makeTables` the
// server must hold none of the tables (a new folder's tables). The server's table of shared
// settings (Schema::serverTables()) is made with them, or beside tables made earlier without it.
// `beforeCommit` runs once the counts match, just before the server commits, on the server's
// connection inside the transaction; throwing from it leaves the server as it was.
// Throws EngineError.
Counts copyTables(Database &source, const QString &connection, bool makeTables = false,
                  const std::function<void(QSqlDatabase &)> &beforeCommit = {});

struct Moved
{
    Counts counts;
    QString keptFile; // the folder's old database, under its new name
};

// Moves the tables of the data folder `dataPath` (ending in a separator) to the server: with the
// folder's database in this copy's use alone (refused with AccessDenied, touching nothing, while
// another running copy or command has it open), every row is copied in one server transaction;
// only when every count matches is the old Rostavo.db renamed to
// "Rostavo-copied-to-server-<date>.db" and the folder's [Database] settings switched to the
// server, just before the server commits. The folder's shared settings and log-in switch go into
// the server's table in the same transaction, and its
// Rostavo.Ini keeps only [Database]. Any failure puts the file and the settings back and
// leaves the server as it was, so the folder never reopens a stale copy nor loses its rows.
// `source` is the folder's database, connected; it is disconnected afterwards.
Moved moveToServer(Database &source, const QString &dataPath, const QString &connection,
                   const QDate &today);

// Creates the program's tables, empty, on the server; refuses (AccessDenied, creating nothing)
// when any of them exists. Throws EngineError.
void createServerTables(const QString &connection);

} // namespace ServerCopy
