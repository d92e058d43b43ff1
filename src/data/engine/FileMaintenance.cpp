// The file's maintenance: a table rebuilt to a new layout, repaired or optimised, the integrity
// check, the file format's upgrade, and the salvage of a damaged file.

#include "data/engine/FileEngine.h"

#include "data/engine/SqlText.h"
#include "data/engine/TableSql.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

void FileEngine::restructure(const TableDef &old, const TableDef &def)
{
    const QString table = old.name;
    const QString temp = table + QStringLiteral("__restructure");
    QStringList common;
    for (const FieldDef &f : def.fields) {
        if (old.fieldIndex(f.name) >= 0)
            common << SqlText::quoteName(f.name);
    }
    const QString ctx = tableContext(table);
    d.run(QStringLiteral("SAVEPOINT restructure"));
    try {
        // The autoinc counter must not fall back to the highest row left (ids are never reused).
        qint64 sequence = -1;
        if (!canonicalTableName(QStringLiteral("sqlite_sequence")).isEmpty()) {
            QSqlQuery seq = d.run(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"),
                                  {table}, ctx);
            if (seq.next())
                sequence = seq.value(0).toLongLong();
        }
        d.run(QStringLiteral("DROP TABLE IF EXISTS ") + SqlText::quoteName(temp), {}, ctx);
        d.run(TableSql::createTable(fileDialect(), def, temp), {}, ctx);
        const QString cols = common.join(QStringLiteral(", "));
        d.run(QStringLiteral("INSERT INTO %1 (rowid%2) SELECT rowid%2 FROM %3")
                  .arg(SqlText::quoteName(temp), common.isEmpty() ? QString() : ", " + cols,
                       SqlText::quoteName(table)),
              {}, ctx);
        // Rows that no longer fit stop the change; the message names the field.
        for (const FieldDef &f : def.fields) {
            QString cond;
            if (f.type == FieldType::Text && f.size > 0)
                cond =
                    QStringLiteral("length(%1) > %2").arg(SqlText::quoteName(f.name)).arg(f.size);
            else if (f.type == FieldType::Word)
                cond = QStringLiteral("%1 < 0 OR %1 > 65535").arg(SqlText::quoteName(f.name));
            if (cond.isEmpty())
                continue;
            QSqlQuery bad = d.run(QStringLiteral("SELECT count(*) FROM %1 WHERE %2")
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
        d.run(QStringLiteral("DROP TABLE ") + SqlText::quoteName(table), {}, ctx);
        d.run(QStringLiteral("ALTER TABLE %1 RENAME TO %2")
                  .arg(SqlText::quoteName(temp), SqlText::quoteName(table)),
              {}, ctx);
        if (sequence >= 0) {
            if (!canonicalTableName(QStringLiteral("sqlite_sequence")).isEmpty()) {
                d.run(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ?"), {table}, ctx);
                bool autoInc = false;
                for (const FieldDef &f : def.fields)
                    autoInc = autoInc || f.type == FieldType::AutoInc;
                if (autoInc) {
                    d.run(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) SELECT ?, "
                                         "max(?, ifnull((SELECT max(rowid) FROM %1), 0))")
                              .arg(SqlText::quoteName(table)),
                          {table, sequence}, ctx);
                }
            }
        }
        for (const QString &sql : TableSql::createIndexes(fileDialect(), def, table))
            d.run(sql, {}, ctx);
        if (!d.hasVersionTable())
            d.run(TableSql::createTable(fileDialect(), TableSql::versionTable(),
                                        Database::VersionTable));
        d.writeVersion(table, def.version, def.description);
        d.run(QStringLiteral("RELEASE restructure"));
    } catch (...) {
        QSqlQuery undo(d.db());
        undo.exec(QStringLiteral("ROLLBACK TO restructure"));
        undo.exec(QStringLiteral("RELEASE restructure"));
        throw;
    }
}

QStringList FileEngine::integrityProblems()
{
    QSqlQuery q = d.run(QStringLiteral("PRAGMA integrity_check"));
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

void FileEngine::repair(const QString &tableName)
{
    bool salvageNeeded = false;
    try {
        const QString table = canonicalTableName(tableName);
        if (!table.isEmpty())
            d.run(QStringLiteral("REINDEX ") + SqlText::quoteName(table), {}, tableContext(table));
        if (!integrityProblems().isEmpty()) {
            d.run(QStringLiteral("REINDEX"));
            salvageNeeded = !integrityProblems().isEmpty();
        }
    } catch (const EngineError &e) {
        if (!e.isDamaged())
            throw;
        salvageNeeded = true;
    }
    if (salvageNeeded)
        salvage();
}

void FileEngine::optimise(const TableDef &def)
{
    try {
        restructure(def, def);
    } catch (...) {
        ++d.generation;
        throw;
    }
    ++d.generation;
    d.run(QStringLiteral("ANALYZE ") + SqlText::quoteName(def.name), {}, tableContext(def.name));
    if (!d.transaction)
        runToEnd(QStringLiteral("PRAGMA incremental_vacuum"));
}

void FileEngine::upgradeFileFormat()
{
    if (fileFormat() >= Database::FileFormat)
        return;
    if (!d.lockDatabaseExclusive()) {
        throw EngineError(EngineCode::AccessDenied,
                          QStringLiteral("The database \"%1\" must be upgraded to a new format, "
                                         "which needs every other running copy of the program "
                                         "closed.")
                              .arg(QDir::toNativeSeparators(d.filePath())));
    }
    struct Release
    {
        Database::Impl &d;
        ~Release() { d.unlockDatabaseExclusive(); }
    } release{d};

    d.run(QStringLiteral("SAVEPOINT upgrade_format"));
    try {
        if (!d.hasVersionTable()) {
            d.run(TableSql::createTable(fileDialect(), TableSql::versionTable(),
                                        Database::VersionTable));
            // A table that already has the current layout is taken to be at the current version;
            // any other starts from 1.0 and the schema upgrade brings it forward.
            for (const QString &name : tableNames()) {
                const TableDef found = readTableDef(name);
                const TableDef *current = d.expectedTable(name);
                if (current && current->sameLayout(found))
                    d.writeVersion(found.name, current->version, current->description);
                else
                    d.writeVersion(found.name, TableVersion{1, 0},
                                   current ? current->description : found.name);
            }
        }
        d.run(QStringLiteral("PRAGMA user_version = %1").arg(Database::FileFormat));
        d.run(QStringLiteral("RELEASE upgrade_format"));
    } catch (...) {
        QSqlQuery undo(d.db());
        undo.exec(QStringLiteral("ROLLBACK TO upgrade_format"));
        undo.exec(QStringLiteral("RELEASE upgrade_format"));
        throw;
    }
    ++d.generation;
}

void FileEngine::salvage()
{
    if (d.transaction) {
        throw EngineError(EngineCode::WrongState,
                          QStringLiteral("The damaged database cannot be repaired inside a "
                                         "transaction."));
    }
    const QString path = d.filePath();
    if (!d.lockDatabaseExclusive()) {
        throw EngineError(EngineCode::AccessDenied,
                          QStringLiteral("The database file \"%1\" is damaged. It can be repaired "
                                         "only while no other copy of the program uses this data "
                                         "folder; close the others and try again.")
                              .arg(QDir::toNativeSeparators(path)));
    }
    struct Release
    {
        Database::Impl &d;
        ~Release() { d.unlockDatabaseExclusive(); }
    } release{d};

    closeConnection();
    const QString fresh = path + QStringLiteral(".salvage");
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(fresh + QLatin1String(suffix));
    try {
        salvageInto(path, fresh, d.expectedTables);
    } catch (...) {
        for (const char *suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(fresh + QLatin1String(suffix));
        openConnection();
        throw;
    }

    // Keep the damaged file (with its log) beside the new one.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString kept = path + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFileInfo::exists(kept); ++n)
        kept = path + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
    bool moved = QFile::rename(path, kept);
    if (moved && QFileInfo::exists(path + QStringLiteral("-wal")))
        QFile::rename(path + QStringLiteral("-wal"), kept + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    QFile::remove(path + QStringLiteral("-journal"));
    moved = moved && QFile::rename(fresh, path);
    openConnection();
    ++d.generation;
    if (!moved) {
        throw EngineError(EngineCode::AccessDenied,
                          QStringLiteral("The repaired database \"%1\" could not replace the "
                                         "damaged one.")
                              .arg(QDir::toNativeSeparators(fresh)));
    }
}
