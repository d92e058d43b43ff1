// Maintenance: a table rebuilt to a new layout, repaired or optimised, and the file format upgrade.

#include "data/engine/DatabaseImpl.h"
#include "data/engine/ServerEngine.h"
#include "data/engine/SqlText.h"

#include <QDir>
#include <QSqlError>
#include <QSqlRecord>

#include <sqlite3.h>

// Rebuilds, repairs and optimises tables and raises the file format, each under an exclusive lock.
// Optimising is a restructure to the table's present layout, and repairing tries new indexes
// before it resorts to salvage. A `held` of true means the caller already has the table's lock;
// otherwise it is taken here and kept until the method ends. Rebuild and upgrade run inside
// savepoints, so a failure leaves the old state. Raising `generation` afterwards makes open tables
// read their rows again.
void Database::Impl::restructure(const QString &tableName, TableDef def, bool held)
{
    requireFile(QStringLiteral("Restructuring a table"));
    ensureConnected();
    const TableDef old = readTableDef(tableName);
    // The name as the file spells it replaces whatever spelling the caller or `def` used.
    const QString table = old.name;
    def.name = table;
    std::unique_ptr<EngineLock> lock;
    if (!held)
        lock = lockTableExclusive(table);

    // The lookup by name must lead back to the same position: with fields A, B, A, the third finds
    // 0 instead of 2 and is refused.
    for (int i = 0; i < def.fields.size(); ++i) {
        if (def.fields.at(i).name.isEmpty() || def.fieldIndex(def.fields.at(i).name) != i) {
            throw EngineError(EngineCode::General,
                              QStringLiteral("Table \"%1\": field names must be given and "
                                             "unique (\"%2\").")
                                  .arg(table, def.fields.at(i).name));
        }
    }
    const QString temp = table + QStringLiteral("__restructure");
    // Fields are matched by name alone. One that is new or renamed starts from its default or
    // NULL, and one missing from `def` loses its data.
    QStringList common;
    for (const FieldDef &f : def.fields) {
        if (old.fieldIndex(f.name) >= 0)
            common << SqlText::quoteName(f.name);
    }
    const QString ctx = tableContext(table);
    run(QStringLiteral("SAVEPOINT restructure"));
    try {
        // The autoinc counter must not fall back to the highest row left (ids are never reused).
        qint64 sequence = -1;
        // SQLite creates sqlite_sequence with the first AUTOINCREMENT table, so it may not exist
        // yet; a `sequence` of -1 then means there is no counter to carry over.
        if (!canonicalTableName(QStringLiteral("sqlite_sequence")).isEmpty()) {
            QSqlQuery seq =
                run(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {table}, ctx);
            if (seq.next())
                sequence = seq.value(0).toLongLong();
        }
        run(QStringLiteral("DROP TABLE IF EXISTS ") + SqlText::quoteName(temp), {}, ctx);
        run(Ddl::createTable(def, temp), {}, ctx);
        const QString cols = common.join(QStringLiteral(", "));
        // Copying the rowid keeps each row's identity. With Id and Name in common this reads
        // INSERT INTO "T__restructure" (rowid, "Id", "Name") SELECT rowid, "Id", "Name" FROM "T".
        run(QStringLiteral("INSERT INTO %1 (rowid%2) SELECT rowid%2 FROM %3")
                .arg(SqlText::quoteName(temp), common.isEmpty() ? QString() : ", " + cols,
                     SqlText::quoteName(table)),
            {}, ctx);
        // Rows that no longer fit stop the change; the message names the field.
        for (const FieldDef &f : def.fields) {
            // SQLite itself would accept a text that is too long or a number out of range. NULL
            // makes either condition NULL, so empty fields are not counted.
            QString cond;
            if (f.type == FieldType::Text && f.size > 0)
                cond =
                    QStringLiteral("length(%1) > %2").arg(SqlText::quoteName(f.name)).arg(f.size);
            else if (f.type == FieldType::Word)
                cond = QStringLiteral("%1 < 0 OR %1 > 65535").arg(SqlText::quoteName(f.name));
            if (cond.isEmpty())
                continue;
            QSqlQuery bad = run(QStringLiteral("SELECT count(*) FROM %1 WHERE %2")
                                    .arg(SqlText::quoteName(temp), cond),
                                {}, ctx);
            if (bad.next() && bad.value(0).toLongLong() > 0) {
                throw EngineError(EngineCode::InvalidValue,
                                  QStringLiteral("Field \"%1\" of table \"%2\" cannot become %3: "
                                                 "%4 row(s) hold values that do not fit.")
                                      .arg(f.name, table,
                                           f.type == FieldType::Text
                                               ? QStringLiteral("text(%1)").arg(f.size)
                                               : fieldTypeName(f.type))
                                      .arg(bad.value(0).toLongLong()));
            }
        }
        // Dropping the old table also drops its indexes, which frees their names for the ones
        // created further down.
        run(QStringLiteral("DROP TABLE ") + SqlText::quoteName(table), {}, ctx);
        run(QStringLiteral("ALTER TABLE %1 RENAME TO %2")
                .arg(SqlText::quoteName(temp), SqlText::quoteName(table)),
            {}, ctx);
        // The counter is rewritten as the larger of the old value and the highest row: 120 with
        // rows up to 95 stays 120, so the next id is 121. For an empty table ifnull supplies 0.
        if (sequence >= 0) {
            if (!canonicalTableName(QStringLiteral("sqlite_sequence")).isEmpty()) {
                run(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ?"), {table}, ctx);
                bool autoInc = false;
                for (const FieldDef &f : def.fields)
                    autoInc = autoInc || f.type == FieldType::AutoInc;
                if (autoInc) {
                    run(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) SELECT ?, "
                                       "max(?, ifnull((SELECT max(rowid) FROM %1), 0))")
                            .arg(SqlText::quoteName(table)),
                        {table, sequence}, ctx);
                }
            }
        }
        for (const QString &sql : Ddl::createIndexes(def, table))
            run(sql, {}, ctx);
        if (!hasVersionTable())
            run(Ddl::versionTable());
        writeVersion(table, def.version, def.description);
        run(QStringLiteral("RELEASE restructure"));
    } catch (...) {
        // The old table is back after this, but `generation` still goes up, as open tables may
        // have read in between.
        QSqlQuery undo(db());
        undo.exec(QStringLiteral("ROLLBACK TO restructure"));
        undo.exec(QStringLiteral("RELEASE restructure"));
        ++generation;
        throw;
    }
    ++generation;
}

// A healthy file yields the single row "ok" and thus an empty list. next() also returns false on
// an error, so lastError() is checked before the list is believed.
QStringList Database::Impl::integrityProblems()
{
    requireFile(QStringLiteral("The integrity check"));
    QSqlQuery q = run(QStringLiteral("PRAGMA integrity_check"));
    QStringList problems;
    while (q.next()) {
        const QString line = q.value(0).toString();
        if (line != QLatin1String("ok"))
            problems << line;
    }
    if (q.lastError().isValid())
        throw error(q.lastError(), QString());
    return problems;
}

void Database::Impl::repair(const QString &tableName, bool held)
{
    ensureConnected();
    std::unique_ptr<EngineLock> lock;
    if (!held)
        lock = lockTableExclusive(tableName);
    if (onServer()) {
        // The server keeps its own data sound; what it offers a damaged table is new indexes.
        QSqlDatabase c = db();
        ServerEngine::reindex(c, readTableDef(tableName).name);
        ++generation;
        return;
    }
    // The steps go from cheap to drastic: reindex this table, check the file, reindex everything,
    // check again, and salvage if problems remain. A table the file no longer lists skips the
    // first step.
    bool salvageNeeded = false;
    try {
        const QString table = canonicalTableName(tableName);
        if (!table.isEmpty())
            run(QStringLiteral("REINDEX ") + SqlText::quoteName(table), {}, tableContext(table));
        if (!integrityProblems().isEmpty()) {
            run(QStringLiteral("REINDEX"));
            salvageNeeded = !integrityProblems().isEmpty();
        }
    } catch (const EngineError &e) {
        // Damage met on the way leads straight to salvage; other errors, such as a lock, go to the
        // caller with nothing salvaged.
        if (!e.isDamaged())
            throw;
        salvageNeeded = true;
    }
    if (salvageNeeded)
        salvage();
    ++generation;
}

void Database::Impl::optimise(const QString &tableName, bool held)
{
    ensureConnected();
    std::unique_ptr<EngineLock> lock;
    if (!held)
        lock = lockTableExclusive(tableName);
    const TableDef def = readTableDef(tableName);
    if (onServer()) {
        // The server reclaims space by itself; fresh statistics are what it takes from us.
        run(QStringLiteral("ANALYZE ") + SqlText::quoteName(def.name), {}, tableContext(def.name));
        return;
    }
    // `held` is true because the lock was taken above or belongs to the caller.
    restructure(def.name, def, true);
    run(QStringLiteral("ANALYZE ") + SqlText::quoteName(def.name), {}, tableContext(def.name));
    // The rebuild leaves the old table's pages free in the file. Inside a transaction they are not
    // handed back here.
    if (!transaction)
        runToEnd(QStringLiteral("PRAGMA incremental_vacuum"));
}

void Database::upgradeFileFormat()
{
    d->ensureConnected();
    if (d->fileFormat() >= FileFormat)
        return;
    if (!d->lockDatabaseExclusive()) {
        throw EngineError(EngineCode::AccessDenied,
                          QStringLiteral("The database \"%1\" must be upgraded to a new format, "
                                         "which needs every other running copy of the program "
                                         "closed.")
                              .arg(QDir::toNativeSeparators(d->filePath())));
    }
    // Goes back to the shared lock on each way out, including a throw from the SAVEPOINT
    // statement, which stands outside the try.
    struct Release
    {
        Impl *d;
        ~Release() { d->unlockDatabaseExclusive(); }
    } release{d.get()};

    // The version rows and the format number succeed together; after a failure the number is still
    // the old one, and the upgrade can run again.
    d->run(QStringLiteral("SAVEPOINT upgrade_format"));
    try {
        // Versions already recorded are left alone, and just the format number is raised.
        if (!d->hasVersionTable()) {
            d->run(Ddl::versionTable());
            // A table that already has the current layout is taken to be at the current version;
            // any other starts from 1.0 and the schema upgrade brings it forward.
            for (const QString &name : tableNames()) {
                const TableDef found = d->readTableDef(name);
                const TableDef *current = d->expectedTable(name);
                if (current && current->sameLayout(found))
                    d->writeVersion(found.name, current->version, current->description);
                else
                    d->writeVersion(found.name, TableVersion{1, 0},
                                    current ? current->description : found.name);
            }
        }
        d->run(QStringLiteral("PRAGMA user_version = %1").arg(FileFormat));
        d->run(QStringLiteral("RELEASE upgrade_format"));
    } catch (...) {
        QSqlQuery undo(d->db());
        undo.exec(QStringLiteral("ROLLBACK TO upgrade_format"));
        undo.exec(QStringLiteral("RELEASE upgrade_format"));
        throw;
    }
    ++d->generation;
}
