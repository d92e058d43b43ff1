#pragma once

#include "data/engine/LockFile.h"

#include <QList>
#include <QString>
#include <QStringList>

// Table and row locks of the running copies, as the lock files of a data folder give them, kept
// by the server as advisory locks of the connection: the server drops them when a copy's
// connection ends, also when the copy dies. Each ServerLock is a holder of its own, so two
// objects conflict even on one connection, as two lock files do. Locks never wait; a conflict is
// reported. Offsets are those of LockFile (TableByte, rowByte).
class ServerLock : public EngineLock
{
public:
    ServerLock(const QString &connectionName, const QString &table);
    ~ServerLock() override; // releases what this holder still holds
    ServerLock(const ServerLock &) = delete;
    ServerLock &operator=(const ServerLock &) = delete;

    // Takes (or converts) the lock on one offset; false when another holder's lock conflicts.
    // Other failures (a lost connection) throw EngineError.
    bool tryLock(qint64 offset, bool exclusive) override;
    void unlock(qint64 offset) override;

    // After the connection was made again: takes on the server anew what the holders of that
    // connection hold. Returns the tables ("" for the database itself) whose locks another
    // copy took meanwhile, so they could not be taken again.
    static QStringList retake(const QString &connectionName);

private:
    QString m_connection;
    QString m_table;
    QList<qint64> m_held;
};
