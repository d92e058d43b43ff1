// The connection to a PostgreSQL server and the statements run on it.

#include "data/engine/ServerConnection.h"

#include "data/engine/EngineError.h"
#include "data/engine/ServerErrors.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QUuid>

namespace ServerConnection {

namespace {

// The keyword=value pairs of a libpq connection string, keywords in lower case.
// Values may be single-quoted with backslash escapes. `ok` is false when the
// text does not read as pairs.
QList<QPair<QString, QString>> pairs(const QString &s, bool *ok)
{
    QList<QPair<QString, QString>> out;
    *ok = true;
    int i = 0;
    const int n = s.size();
    auto skipSpace = [&] {
        while (i < n && s.at(i).isSpace())
            ++i;
    };
    while (true) {
        skipSpace();
        if (i >= n)
            break;
        QString key;
        while (i < n && s.at(i) != QLatin1Char('=') && !s.at(i).isSpace())
            key += s.at(i++);
        skipSpace();
        if (i >= n || s.at(i) != QLatin1Char('=') || key.isEmpty()) {
            *ok = false;
            return out;
        }
        ++i;
        skipSpace();
        QString value;
        if (i < n && s.at(i) == QLatin1Char('\'')) {
            ++i;
            bool closed = false;
            while (i < n) {
                const QChar c = s.at(i++);
                if (c == QLatin1Char('\\') && i < n) {
                    value += s.at(i++);
                } else if (c == QLatin1Char('\'')) {
                    closed = true;
                    break;
                } else {
                    value += c;
                }
            }
            if (!closed) {
                *ok = false;
                return out;
            }
        } else {
            while (i < n && !s.at(i).isSpace()) {
                if (s.at(i) == QLatin1Char('\\') && i + 1 < n)
                    ++i;
                value += s.at(i++);
            }
        }
        out.append({key.toLower(), value});
    }
    return out;
}

} // namespace

QString problem(const QString &connection)
{
    const QString c = connection.trimmed();
    if (c.isEmpty())
        return QStringLiteral("The server connection is empty: give a libpq connection string "
                              "such as \"service=rostavo\" or \"host=... dbname=...\".");
    if (c.contains(QLatin1Char(';')))
        return QStringLiteral("The server connection \"%1\" holds a semicolon, which the "
                              "connection cannot pass on.")
            .arg(c);
    static const QRegularExpression uri(QStringLiteral("^postgres(ql)?://"),
                                        QRegularExpression::CaseInsensitiveOption);
    if (uri.match(c).hasMatch()) {
        // postgresql://user:password@host/db?password=... : a colon in the user
        // part or a password parameter.
        const int start = c.indexOf(QStringLiteral("://")) + 3;
        const int at = c.indexOf(QLatin1Char('@'), start);
        const int slash = c.indexOf(QLatin1Char('/'), start);
        const bool userPart = at >= 0 && (slash < 0 || at < slash);
        if ((userPart && c.mid(start, at - start).contains(QLatin1Char(':'))) ||
            c.contains(QRegularExpression(QStringLiteral("[?&]password="),
                                          QRegularExpression::CaseInsensitiveOption))) {
            return QStringLiteral("The server connection holds a password. Passwords are never "
                                  "stored in the settings: put it in libpq's password file "
                                  "(~/.pgpass), a service file or PGPASSWORD.");
        }
        return QString();
    }
    bool ok = false;
    const auto kv = pairs(c, &ok);
    if (!ok)
        return QStringLiteral("The server connection \"%1\" is not a libpq connection string "
                              "(keyword=value pairs such as \"service=rostavo\").")
            .arg(c);
    for (const auto &p : kv) {
        if (p.first == QLatin1String("password")) {
            return QStringLiteral("The server connection holds a password. Passwords are never "
                                  "stored in the settings: put it in libpq's password file "
                                  "(~/.pgpass), a service file or PGPASSWORD.");
        }
    }
    return QString();
}

QSqlDatabase open(const QString &connection, const QString &connectionName)
{
    const QString refused = problem(connection);
    if (!refused.isEmpty())
        throw EngineError(EngineCode::AccessDenied, refused);
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
        throw EngineError(EngineCode::AccessDenied,
                          QStringLiteral("The PostgreSQL driver of Qt (QPSQL) is not installed."));
    }
    QSqlDatabase db = QSqlDatabase::contains(connectionName)
                          ? QSqlDatabase::database(connectionName, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    // QPSQL appends the options to the libpq connection string it builds from the
    // (unset) host, database and user.
    db.setConnectOptions(connection.trimmed());
    if (!db.open()) {
        const QString why = db.lastError().text().trimmed();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw EngineError(EngineCode::AccessDenied,
                          QStringLiteral("Cannot connect to the database server (%1): %2")
                              .arg(connection.trimmed(), why));
    }
    QSqlQuery setup(db);
    // Our messages and the dates we read must not depend on the server's
    // settings.
    setup.exec(QStringLiteral("SET datestyle = 'ISO, YMD'"));
    setup.exec(QStringLiteral("SET client_min_messages = warning"));
    return db;
}

void close(const QString &connectionName)
{
    if (!QSqlDatabase::contains(connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

void exec(QSqlDatabase &db, const QString &sql, const QVariantList &values, const QString &context)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // The driver prepares statements on the server, which takes no DDL; a
    // statement without values runs as it is.
    bool ok = true;
    if (values.isEmpty()) {
        ok = query.exec(sql);
    } else {
        ok = query.prepare(sql);
        if (ok) {
            for (const QVariant &v : values)
                query.addBindValue(v);
            ok = query.exec();
        }
    }
    if (!ok)
        throw ServerErrors::map(query.lastError(), context);
}

QSqlQuery select(QSqlDatabase &db, const QString &sql, const QVariantList &values,
                 const QString &context)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    bool ok = query.prepare(sql);
    if (ok) {
        for (const QVariant &v : values)
            query.addBindValue(v);
        ok = query.exec();
    }
    if (!ok)
        throw ServerErrors::map(query.lastError(), context);
    return query;
}

} // namespace ServerConnection

ServerSession::ServerSession(const QString &connection)
    : m_name(QStringLiteral("rostavo-server-") + QUuid::createUuid().toString())
{
    m_db = ServerConnection::open(connection, m_name);
}

ServerSession::~ServerSession()
{
    m_db = QSqlDatabase();
    ServerConnection::close(m_name);
}
