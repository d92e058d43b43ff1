#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

// The connection to a PostgreSQL server: what a libpq connection string may hold, the Qt
// connection (QPSQL) with the session settings the program needs, and the statements run on it.
namespace ServerConnection {

// Why a libpq connection string (keyword=value pairs, or a postgresql:// or postgres://
// address, or a service name given as "service=...") may not be used, or empty when it may; read
// by libpq itself. A password (the password or sslpassword keyword or parameter, in any
// spelling libpq reads, percent-encoded too, or the user part of an address) is refused: it
// would be stored in the clear in the settings file, a backup, a message; libpq's password file,
// service file or PGPASSWORD supply it instead. Messages show the connection masked.
QString problem(const QString &connection);
// The connection for messages: every password-like value replaced by "****".
QString masked(const QString &connection);
// The keyword=value pairs libpq reads from the connection (an address converted), each value
// quoted, with TCP keepalives and a connect timeout unless given; empty when libpq cannot read
// it.
QString keywordForm(const QString &connection);

// The limits every session of the program runs with (unless the connection's own options set
// them): a statement the server has not finished in this time is cancelled, and a wait for a
// lock another connection holds ends as the file's wait for another copy does.
constexpr int StatementTimeoutSeconds = 600;
constexpr int LockTimeoutSeconds = 5;

// The oldest server the program works with: PostgreSQL 13 (libpq's number, 130000).
constexpr int MinimumServerVersion = 130000;
// Why a server of that version (libpq's number, 150004 for 15.4) cannot be used, or empty.
QString versionProblem(int serverVersion);

// Opens a QPSQL connection under the given Qt connection name. Throws EngineError (AccessDenied
// with the server's reason) when the string is refused or the server cannot be reached.
QSqlDatabase open(const QString &connection, const QString &connectionName);
// Closes and removes the Qt connection.
void close(const QString &connectionName);
// Makes an open Qt connection again (after the server dropped it), with the same session
// settings. Throws EngineError (ConnectionLost) when the server cannot be reached.
void reopen(const QString &connection, const QString &connectionName);
// Whether libpq has lost the connection (the server restarted, the network went).
bool isLost(const QSqlDatabase &db);

// Where an open connection is, for the user: `database "rostavo" on the server db.example:5432`
// (a local server's socket folder named as such).
QString describe(const QSqlDatabase &db);

// Runs one statement with positional values; throws the mapped EngineError on failure. A
// statement without values runs as it is (the server prepares only statements that read or
// write rows).
void exec(QSqlDatabase &db, const QString &sql, const QVariantList &values = {},
          const QString &context = QString());
// Runs a query with positional values, read forward only; throws the mapped EngineError.
QSqlQuery select(QSqlDatabase &db, const QString &sql, const QVariantList &values = {},
                 const QString &context = QString());

} // namespace ServerConnection

// A server connection of its own for the length of one piece of work (a copy, a restore),
// closed when the object goes. Throws EngineError when it cannot be opened.
class ServerSession
{
public:
    explicit ServerSession(const QString &connection);
    ~ServerSession();
    ServerSession(const ServerSession &) = delete;
    ServerSession &operator=(const ServerSession &) = delete;
    QSqlDatabase &db() { return m_db; }
    QString name() const { return m_name; }

private:
    QString m_name;
    QSqlDatabase m_db;
};
