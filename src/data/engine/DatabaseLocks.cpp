// The lock files: one per table in the lock folder beside the database, and the database's own.

#include "common/FolderPaths.h"
#include "data/engine/DatabaseImpl.h"

#include <QDir>

QString Database::Impl::lockFolder() const
{
    return FolderPaths::withSeparator(folder) + Database::LockFolderName;
}

QString Database::Impl::lockPath(const QString &table) const
{
    return lockFolder() + QLatin1Char('/') + table + QStringLiteral(".lck");
}

QString Database::Impl::lockName(const QString &table)
{
    // A damaged file may fail here; the error is dropped so that a repair can still get its lock.
    try {
        const QString name = canonicalTableName(table);
        if (!name.isEmpty())
            return name;
    } catch (const EngineError &) {
    }
    if (const TableDef *def = expectedTable(table))
        return def->name;
    return table;
}

std::unique_ptr<EngineLock> Database::Impl::lockTableExclusive(const QString &table)
{
    auto lock = tableLock(lockName(table));
    if (!lock->tryLock(EngineLock::TableByte, true)) {
        throw EngineError(EngineCode::AccessDenied,
                          QStringLiteral("Table \"%1\" is open elsewhere (in another running copy "
                                         "or window); it needs exclusive use for this.")
                              .arg(table));
    }
    return lock;
}

bool Database::Impl::lockDatabaseExclusive()
{
    return databaseLock && databaseLock->tryLock(EngineLock::TableByte, true);
}

void Database::Impl::unlockDatabaseExclusive()
{
    // Passing false asks for the shared lock again, which is held while connected.
    if (databaseLock)
        databaseLock->tryLock(EngineLock::TableByte, false);
}
