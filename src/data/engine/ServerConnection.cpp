// The connection to a PostgreSQL server and the statements run on it.

#include "data/engine/ServerConnection.h"

#include "data/engine/EngineError.h"
#include "data/engine/ServerErrors.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QTimeZone>
#include <QUrl>
#include <QUuid>

#include <libpq-fe.h>

namespace ServerConnection {

namespace {

// Connection keywords whose values are secrets: never stored, shown or passed on by us.
bool isSecret(const QString &keyword)
{
    const QString k = keyword.trimmed().toLower();
    return k == QLatin1String("password") || k == QLatin1String("sslpassword");
}

bool isAddress(const QString &connection)
{
    static const QRegularExpression uri(QStringLiteral("^\\s*postgres(ql)?://"),
                                        QRegularExpression::CaseInsensitiveOption);
    return uri.match(connection).hasMatch();
}

const QString Hidden = QStringLiteral("****");

QString passwordRefusal()
{
    return QStringLiteral("The server connection holds a password. Passwords are never stored in "
                          "the settings: put it in libpq's password file (~/.pgpass), a service "
                          "file or PGPASSWORD.");
}

// The spans of the values of a keyword=value string (values may be single-quoted with
// backslash escapes), with their keywords; false when the text does not read as pairs.
struct Pair
{
    QString keyword;
    int valueStart = 0;
    int valueEnd = 0;
};

bool scanPairs(const QString &s, QList<Pair> *out)
{
    int i = 0;
    const int n = int(s.size());
    const auto skipSpace = [&] {
        while (i < n && s.at(i).isSpace())
            ++i;
    };
    while (true) {
        skipSpace();
        if (i >= n)
            return true;
        Pair p;
        while (i < n && s.at(i) != QLatin1Char('=') && !s.at(i).isSpace())
            p.keyword += s.at(i++);
        skipSpace();
        if (i >= n || s.at(i) != QLatin1Char('=') || p.keyword.isEmpty())
            return false;
        ++i;
        skipSpace();
        p.valueStart = i;
        if (i < n && s.at(i) == QLatin1Char('\'')) {
            ++i;
            bool closed = false;
            while (i < n) {
                const QChar c = s.at(i++);
                if (c == QLatin1Char('\\') && i < n) {
                    ++i;
                } else if (c == QLatin1Char('\'')) {
                    closed = true;
                    break;
                }
            }
            if (!closed)
                return false;
        } else {
            while (i < n && !s.at(i).isSpace()) {
                if (s.at(i) == QLatin1Char('\\') && i + 1 < n)
                    ++i;
                ++i;
            }
        }
        p.valueEnd = i;
        out->append(p);
    }
}

// An address with the password of its user part and the secret parameters hidden.
QString maskedAddress(const QString &address)
{
    QString s = address;
    const int start = int(s.indexOf(QStringLiteral("://"))) + 3;
    int end = int(s.size());
    for (const QChar c : {QLatin1Char('/'), QLatin1Char('?')}) {
        const int at = int(s.indexOf(c, start));
        if (at >= 0)
            end = qMin(end, at);
    }
    const int at = int(s.lastIndexOf(QLatin1Char('@'), end - 1));
    if (at >= start) {
        const int colon = int(s.indexOf(QLatin1Char(':'), start));
        if (colon >= 0 && colon < at)
            s.replace(colon + 1, at - colon - 1, Hidden);
    }
    const int query = int(s.indexOf(QLatin1Char('?')));
    if (query < 0)
        return s;
    QStringList params = s.mid(query + 1).split(QLatin1Char('&'));
    for (QString &param : params) {
        const int eq = int(param.indexOf(QLatin1Char('=')));
        const QString name = eq < 0 ? param : param.left(eq);
        if (isSecret(QUrl::fromPercentEncoding(name.toUtf8())))
            param = name + QLatin1Char('=') + Hidden;
    }
    return s.left(query + 1) + params.join(QLatin1Char('&'));
}

// The options libpq reads from the connection string, with the values given (by keyword, in
// libpq's order); false when libpq cannot read it.
bool parse(const QString &connection, QList<QPair<QString, QString>> *options)
{
    char *error = nullptr;
    PQconninfoOption *opts = PQconninfoParse(connection.toUtf8().constData(), &error);
    PQfreemem(error); // its text may quote what was typed, a password too: never shown
    if (!opts)
        return false;
    for (PQconninfoOption *o = opts; o->keyword; ++o) {
        if (o->val)
            options->append({QString::fromUtf8(o->keyword), QString::fromUtf8(o->val)});
    }
    PQconninfoFree(opts);
    return true;
}

QString quotedValue(const QString &value)
{
    QString v = value;
    v.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    v.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

// libpq's connection behind a Qt connection; null when there is none.
PGconn *pgConnection(const QSqlDatabase &db)
{
    // The driver names the handle's type after libpq's struct behind the typedef.
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    return h.isValid() &&
                   (qstrcmp(h.typeName(), "pg_conn*") == 0 || qstrcmp(h.typeName(), "PGconn*") == 0)
               ? *static_cast<PGconn *const *>(h.data())
               : nullptr;
}

// The session runs in the client's time zone, so that the current date and time of a default
// (and of the server's own date functions) are the client's local ones, as on a file folder,
// whatever zone the server runs in. The program's date-times themselves carry no zone.
void useClientTimeZone(QSqlDatabase &db)
{
    const QString zone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    QSqlQuery q(db);
    if (!zone.isEmpty() && q.prepare(QStringLiteral("SELECT set_config('TimeZone', ?, false)"))) {
        q.addBindValue(zone);
        if (q.exec())
            return;
    }
    // A zone the server does not know by name: its offset from UTC now.
    const int offset = QDateTime::currentDateTime().offsetFromUtc() / 60;
    const int minutes = qAbs(offset);
    q.exec(QStringLiteral("SET TIME ZONE INTERVAL '%1%2:%3' HOUR TO MINUTE")
               .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0')));
}

// The settings of every session of the program, whatever the server's own are. A statement or
// a lock wait that the server does not finish in time is cancelled (the lock wait as long as the
// file waits for another copy), unless the connection's options set these limits themselves.
void setUpSession(QSqlDatabase &db, const QString &connection)
{
    QSqlQuery setup(db);
    // Our messages and the dates we read must not depend on the server's settings.
    setup.exec(QStringLiteral("SET datestyle = 'ISO, YMD'"));
    setup.exec(QStringLiteral("SET client_min_messages = warning"));
    QList<QPair<QString, QString>> options;
    parse(connection.trimmed(), &options);
    QString own;
    for (const auto &o : options) {
        if (o.first == QLatin1String("options"))
            own = o.second;
    }
    if (!own.contains(QLatin1String("statement_timeout")))
        setup.exec(QStringLiteral("SET statement_timeout = '%1s'").arg(StatementTimeoutSeconds));
    if (!own.contains(QLatin1String("lock_timeout")))
        setup.exec(QStringLiteral("SET lock_timeout = '%1s'").arg(LockTimeoutSeconds));
    useClientTimeZone(db);
}

} // namespace

QString versionProblem(int serverVersion)
{
    if (serverVersion >= MinimumServerVersion)
        return QString();
    // From version 10 on the number is major * 10000 + minor; before, major.minor * 100 + patch.
    const QString version =
        serverVersion >= 100000
            ? QStringLiteral("%1.%2").arg(serverVersion / 10000).arg(serverVersion % 10000)
            : QStringLiteral("%1.%2.%3")
                  .arg(serverVersion / 10000)
                  .arg(serverVersion / 100 % 100)
                  .arg(serverVersion % 100);
    return QStringLiteral("The database server runs PostgreSQL %1; Rostavo needs PostgreSQL %2 "
                          "or newer.")
        .arg(serverVersion > 0 ? version : QStringLiteral("of an unknown version"))
        .arg(MinimumServerVersion / 10000);
}

QString masked(const QString &connection)
{
    const QString c = connection.trimmed();
    if (isAddress(c))
        return maskedAddress(c);
    QList<Pair> pairs;
    if (scanPairs(c, &pairs)) {
        QString out = c;
        for (int i = int(pairs.size()) - 1; i >= 0; --i) {
            if (isSecret(pairs.at(i).keyword))
                out.replace(pairs.at(i).valueStart, pairs.at(i).valueEnd - pairs.at(i).valueStart,
                            Hidden);
        }
        return out;
    }
    // Not readable as pairs: nothing from the first mention of a secret on is shown.
    const int at = int(c.indexOf(QLatin1String("password"), 0, Qt::CaseInsensitive));
    return at < 0 ? c : c.left(at) + Hidden;
}

QString problem(const QString &connection)
{
    const QString c = connection.trimmed();
    if (c.isEmpty())
        return QStringLiteral("The server connection is empty: give a libpq connection string "
                              "such as \"service=rostavo\" or \"host=... dbname=...\".");
    QList<QPair<QString, QString>> options;
    if (!parse(c, &options)) {
        if (masked(c) != c)
            return passwordRefusal();
        return QStringLiteral("The server connection \"%1\" is not a libpq connection string "
                              "(keyword=value pairs such as \"service=rostavo\", or a "
                              "postgresql:// address).")
            .arg(c);
    }
    for (const auto &o : options) {
        if (isSecret(o.first))
            return passwordRefusal();
    }
    for (const auto &o : options) {
        // Qt's driver turns every semicolon of the options it passes on into a blank.
        if (o.second.contains(QLatin1Char(';')))
            return QStringLiteral("The server connection \"%1\" holds a semicolon, which the "
                                  "connection cannot pass on.")
                .arg(masked(c));
    }
    return QString();
}

QString keywordForm(const QString &connection)
{
    QList<QPair<QString, QString>> options;
    if (!parse(connection.trimmed(), &options))
        return QString();
    QStringList out;
    QSet<QString> given;
    for (const auto &o : options) {
        out << o.first + QLatin1Char('=') + quotedValue(o.second);
        given.insert(o.first);
    }
    // A server that goes away unnoticed (a network that drops, a machine switched off) is found
    // out within about a minute, not hours later: TCP keepalives, and a bounded connect.
    const QList<QPair<QString, QString>> defaults = {
        {QStringLiteral("keepalives"), QStringLiteral("1")},
        {QStringLiteral("keepalives_idle"), QStringLiteral("30")},
        {QStringLiteral("keepalives_interval"), QStringLiteral("10")},
        {QStringLiteral("keepalives_count"), QStringLiteral("3")},
        {QStringLiteral("connect_timeout"), QStringLiteral("10")}};
    for (const auto &o : defaults) {
        if (!given.contains(o.first))
            out << o.first + QLatin1Char('=') + quotedValue(o.second);
    }
    return out.join(QLatin1Char(' '));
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
    // QPSQL puts the options after the (unset) host, database and user of the libpq
    // connection string it builds, which reads keyword=value pairs only: an address goes as the
    // pairs it stands for.
    db.setConnectOptions(keywordForm(connection));
    if (!db.open()) {
        const QString why = db.lastError().text().trimmed();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw EngineError(EngineCode::AccessDenied,
                          QStringLiteral("Cannot connect to the database server (%1): %2")
                              .arg(masked(connection), why));
    }
    const QString tooOld = versionProblem(PQserverVersion(pgConnection(db)));
    if (!tooOld.isEmpty()) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw EngineError(EngineCode::AccessDenied, tooOld);
    }
    setUpSession(db, connection);
    return db;
}

void reopen(const QString &connection, const QString &connectionName)
{
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    db.close();
    db.setConnectOptions(keywordForm(connection));
    if (!db.open()) {
        throw EngineError(EngineCode::ConnectionLost,
                          QStringLiteral("The database server cannot be reached (%1): %2")
                              .arg(masked(connection), db.lastError().text().trimmed()));
    }
    setUpSession(db, connection);
}

bool isLost(const QSqlDatabase &db)
{
    PGconn *conn = pgConnection(db);
    return conn && PQstatus(conn) == CONNECTION_BAD;
}

QString describe(const QSqlDatabase &db)
{
    PGconn *conn = pgConnection(db);
    if (!conn)
        return QStringLiteral("the server");
    const QString database = QString::fromUtf8(PQdb(conn));
    const QString host = QString::fromUtf8(PQhost(conn));
    const QString port = QString::fromUtf8(PQport(conn));
    const QString server = host.startsWith(QLatin1Char('/'))
                               ? QStringLiteral("the local server (socket folder %1)").arg(host)
                               : QStringLiteral("the server %1:%2").arg(host, port);
    return QStringLiteral("database \"%1\" on %2").arg(database, server);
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
