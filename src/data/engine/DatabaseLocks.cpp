// The lock files: one per table in the lock folder beside the database, and the database's own.

#include "data/engine/DatabaseImpl.h"

#include <QDir>

QString Database::Impl::lockFolder() const
{
    return withSeparator(folder) + Database::LockFolderName;
}

QString Database::Impl::lockPath(const QString &table) const
{
    return lockFolder() + QLatin1Char('/') + table + QStringLiteral(".lck");
}

QString Database::Impl::lockName(const QString &table)
{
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

std::unique_ptr<LockFile> Database::Impl::lockTableExclusive(const QString &table)
{
    auto lock = std::make_unique<LockFile>(lockPath(lockName(table)));
    QString why;
    if (!lock->open(&why)) {
        throw EngineError(EngineCode::AccessDenied,
                          QStringLiteral("Cannot create the lock file \"%1\": %2")
                              .arg(QDir::toNativeSeparators(lock->path()), why));
    }
    if (!lock->tryLock(LockFile::TableByte, true)) {
        throw EngineError(EngineCode::AccessDenied,
                          QStringLiteral("Table \"%1\" is open elsewhere (in another running copy "
                                         "or window); it needs exclusive use for this.")
                              .arg(table));
    }
    return lock;
}

bool Database::Impl::lockDatabaseExclusive()
{
    return databaseLock && databaseLock->tryLock(LockFile::TableByte, true);
}

void Database::Impl::unlockDatabaseExclusive()
{
    if (databaseLock)
        databaseLock->tryLock(LockFile::TableByte, false);
}
