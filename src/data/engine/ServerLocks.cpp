// The copies' table and row locks kept by the server as advisory locks of each connection.

#include "data/engine/ServerLocks.h"

#include "data/engine/ServerConnection.h"
#include "data/engine/ServerErrors.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// What the holders of one connection hold on one lock, and what the connection
// holds on the server for them: 0 nothing, 1 shared, 2 exclusive. The server
// never lets one connection's locks conflict with each other, so the holders of
// a connection are checked here.
struct LockEntry
{
    QHash<const ServerLock *, bool> holders; // holder -> exclusive
    int serverMode = 0;
};

QHash<QString, LockEntry> &lockRegistry()
{
    static QHash<QString, LockEntry> registry;
    return registry;
}

QString lockKey(const QString &connection, const QString &table, qint64 offset)
{
    return connection + QChar(0x1f) + table + QChar(0x1f) + QString::number(offset);
}

// One advisory lock call; the lock is named by the table (hashed on the server)
// and the offset.
bool advisory(const QString &connection, const QString &function, const QString &table,
              qint64 offset)
{
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    if (!db.isOpen())
        return false;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    bool ok = query.prepare(QStringLiteral("SELECT %1(hashtext(?), ?)").arg(function));
    if (ok) {
        query.addBindValue(QString(QStringLiteral("Rostavo:") + table));
        // The second key is 32 bits; row ids beyond that share a lock, which only
        // makes a conflict more likely, never less.
        query.addBindValue(int(offset & 0x7fffffff));
        ok = query.exec();
    }
    if (!ok) {
        throw ServerErrors::map(query.lastError(), QStringLiteral("table \"%1\"").arg(table));
    }
    return query.next() && query.value(0).toBool();
}

// Moves the connection's server lock from one mode to another; false (nothing
// changed) when another connection's lock conflicts.
bool moveServerLock(const QString &connection, const QString &table, qint64 offset, int from,
                    int to)
{
    if (from == to)
        return true;
    if (to == 2 && !advisory(connection, QStringLiteral("pg_try_advisory_lock"), table, offset))
        return false;
    if (to == 1 && from == 0 &&
        !advisory(connection, QStringLiteral("pg_try_advisory_lock_shared"), table, offset))
        return false;
    if (to == 1 && from == 2) {
        // Nobody else can hold it while this connection holds it exclusively.
        advisory(connection, QStringLiteral("pg_try_advisory_lock_shared"), table, offset);
    }
    if (from == 1 && to != 1)
        advisory(connection, QStringLiteral("pg_advisory_unlock_shared"), table, offset);
    if (from == 2 && to != 2)
        advisory(connection, QStringLiteral("pg_advisory_unlock"), table, offset);
    return true;
}

int wantedMode(const LockEntry &e)
{
    int mode = 0;
    for (auto it = e.holders.cbegin(); it != e.holders.cend(); ++it)
        mode = qMax(mode, it.value() ? 2 : 1);
    return mode;
}

} // namespace

ServerLock::ServerLock(const QString &connectionName, const QString &table)
    : m_connection(connectionName), m_table(table)
{
}

ServerLock::~ServerLock()
{
    const QList<qint64> held = m_held;
    for (qint64 offset : held) {
        try {
            unlock(offset);
        } catch (const EngineError &) {
            // The connection is gone, and with it the server's lock.
        }
    }
}

bool ServerLock::tryLock(qint64 offset, bool exclusive)
{
    const QString key = lockKey(m_connection, m_table, offset);
    LockEntry &e = lockRegistry()[key];
    for (auto it = e.holders.cbegin(); it != e.holders.cend(); ++it) {
        if (it.key() != this && (exclusive || it.value())) {
            if (e.holders.isEmpty())
                lockRegistry().remove(key);
            return false;
        }
    }
    LockEntry next = e;
    next.holders.insert(this, exclusive);
    const int to = wantedMode(next);
    bool moved = false;
    try {
        moved = moveServerLock(m_connection, m_table, offset, e.serverMode, to);
    } catch (...) {
        if (e.holders.isEmpty())
            lockRegistry().remove(key);
        throw;
    }
    if (!moved) {
        if (e.holders.isEmpty())
            lockRegistry().remove(key);
        return false;
    }
    next.serverMode = to;
    e = next;
    if (!m_held.contains(offset))
        m_held << offset;
    return true;
}

void ServerLock::unlock(qint64 offset)
{
    if (!m_held.removeOne(offset))
        return;
    const QString key = lockKey(m_connection, m_table, offset);
    auto it = lockRegistry().find(key);
    if (it == lockRegistry().end())
        return;
    it->holders.remove(this);
    const int from = it->serverMode;
    const int to = wantedMode(*it);
    if (to == 0)
        lockRegistry().erase(it);
    else
        it->serverMode = to;
    try {
        moveServerLock(m_connection, m_table, offset, from, to);
    } catch (const EngineError &) {
        // A connection the server dropped took its locks with it: nothing is left to let go.
        if (!ServerConnection::isLost(QSqlDatabase::database(m_connection, false)))
            throw;
    }
}

QStringList ServerLock::retake(const QString &connectionName)
{
    QStringList lost;
    const QString prefix = connectionName + QChar(0x1f);
    for (auto it = lockRegistry().begin(); it != lockRegistry().end(); ++it) {
        if (!it.key().startsWith(prefix))
            continue;
        const QStringList parts = it.key().split(QChar(0x1f));
        const QString table = parts.value(1);
        const qint64 offset = parts.value(2).toLongLong();
        const int wanted = wantedMode(*it);
        // The server let go of everything with the old connection.
        it->serverMode = 0;
        if (wanted == 0)
            continue;
        if (moveServerLock(connectionName, table, offset, 0, wanted))
            it->serverMode = wanted;
        else if (!lost.contains(table))
            lost << table;
    }
    return lost;
}
