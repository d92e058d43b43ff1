#include "data/ServerCopy.h"

#include "data/Schema.h"
#include "data/engine/Database.h"
#include "data/engine/ServerCatalog.h"
#include "data/engine/ServerConnection.h"
#include "data/engine/ServerEngine.h"
#include "data/engine/ServerErrors.h"
#include "data/engine/ServerValues.h"
#include "data/engine/SqlText.h"
#include "settings/DatabaseChoice.h"
#include "settings/SharedStore.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>

namespace ServerCopy {

namespace {

EngineError badValue(const TableDef &def, const FieldDef &f, const QVariant &v)
{
    return EngineError(EngineCode::InvalidValue,
                       QStringLiteral("Field \"%1\" of table \"%2\" holds \"%3\", which is not a "
                                      "%4; nothing was copied.")
                           .arg(f.name, def.name, v.toString(), fieldTypeName(f.type)));
}

// A value as the SQLite file stores it, checked and typed for the server's column. Dates and
// times go as ISO text, which the server reads as the column's type without any zone shift.
QVariant serverValue(const TableDef &def, const FieldDef &f, const QVariant &v)
{
    switch (f.type) {
    case FieldType::Text:
        return v.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(v.toString());
    case FieldType::Word:
    case FieldType::Integer:
    case FieldType::AutoInc: {
        if (v.isNull())
            return QVariant(QMetaType::fromType<int>());
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        if (!ok)
            throw badValue(def, f, v);
        return QVariant(n);
    }
    case FieldType::Boolean:
        if (v.isNull())
            return QVariant(QMetaType::fromType<bool>());
        return QVariant(v.toLongLong() != 0 ||
                        v.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
    case FieldType::Date: {
        if (v.isNull())
            return QVariant(QMetaType::fromType<QString>());
        const QDate d = QDate::fromString(v.toString(), Qt::ISODate);
        if (!d.isValid())
            throw badValue(def, f, v);
        return QVariant(d.toString(Qt::ISODate));
    }
    case FieldType::Time: {
        if (v.isNull())
            return QVariant(QMetaType::fromType<QString>());
        const QTime t = QTime::fromString(v.toString(), Qt::ISODate);
        if (!t.isValid())
            throw badValue(def, f, v);
        return QVariant(t.toString(QStringLiteral("HH:mm:ss")));
    }
    case FieldType::DateTime: {
        if (v.isNull())
            return QVariant(QMetaType::fromType<QString>());
        // As text, read without a time zone: the server takes it as the column's date-time,
        // with no zone shift, also for an hour the client's zone skips.
        const QString text = ServerValues::dateTimeText(v.toString());
        if (text.isEmpty())
            throw badValue(def, f, v);
        return QVariant(text);
    }
    case FieldType::Any:
        break;
    }
    return v;
}

qint64 sourceCount(Database &source, const QString &table)
{
    QSqlQuery q(source.sqlDatabase());
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(SqlText::quoteName(table))) ||
        !q.next()) {
        throw EngineError(EngineCode::General,
                          QStringLiteral("Cannot count the rows of table \"%1\".").arg(table));
    }
    return q.value(0).toLongLong();
}

void copyTable(Database &source, QSqlDatabase &server, const TableDef &def)
{
    QStringList cols;
    QStringList marks;
    for (const FieldDef &f : def.fields) {
        cols << SqlText::quoteName(f.name);
        marks << QStringLiteral("?");
    }
    const QString list = cols.join(QStringLiteral(", "));
    QSqlQuery read(source.sqlDatabase());
    read.setForwardOnly(true);
    if (!read.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                       .arg(list, SqlText::quoteName(def.name)))) {
        throw EngineError(
            EngineCode::General,
            QStringLiteral("Cannot read table \"%1\": %2").arg(def.name, read.lastError().text()));
    }
    QSqlQuery write(server);
    if (!write.prepare(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(SqlText::quoteName(def.name), list, marks.join(QStringLiteral(", ")))))
        throw ServerErrors::map(write.lastError(), QStringLiteral("table \"%1\"").arg(def.name));
    while (read.next()) {
        for (int i = 0; i < def.fields.size(); ++i)
            write.bindValue(i, serverValue(def, def.fields.at(i), read.value(i)));
        if (!write.exec()) {
            throw ServerErrors::map(write.lastError(),
                                    QStringLiteral("table \"%1\"").arg(def.name));
        }
    }
    // Auto-numbered IDs go on after the highest copied one.
    for (const FieldDef &f : def.fields) {
        if (f.type != FieldType::AutoInc)
            continue;
        ServerConnection::exec(
            server,
            QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), COALESCE(MAX(%1), 0) + 1, "
                           "false) FROM %2")
                .arg(SqlText::quoteName(f.name), SqlText::quoteName(def.name)),
            {SqlText::quoteName(def.name), f.name}, QStringLiteral("table \"%1\"").arg(def.name));
    }
}

} // namespace

Counts copyTables(Database &source, const QString &connection, bool makeTables,
                  const std::function<void(QSqlDatabase &)> &beforeCommit)
{
    ServerSession conn(connection);
    QSqlDatabase &server = conn.db();

    // Nobody writes to the folder while its rows are read.
    Transaction hold(source);

    int present = 0;
    for (const TableDef &def : Schema::tables()) {
        if (ServerCatalog::tableExists(server, def.name)) {
            ++present;
            if (ServerCatalog::rowCount(server, def.name) > 0) {
                throw EngineError(EngineCode::AccessDenied,
                                  QStringLiteral("Table \"%1\" on the server is not empty; "
                                                 "nothing was copied.")
                                      .arg(def.name));
            }
        }
    }
    if (makeTables && (present > 0 || ServerCatalog::tableExists(server, Database::VersionTable))) {
        throw EngineError(EngineCode::AccessDenied,
                          QStringLiteral("The server database already holds the program's tables; "
                                         "nothing was created."));
    }
    const bool create = present == 0;
    if (!create && (present != Schema::tables().size() ||
                    !ServerCatalog::tableExists(server, Database::VersionTable))) {
        throw EngineError(EngineCode::AccessDenied,
                          QStringLiteral("The server holds only some of the program's tables; "
                                         "nothing was copied."));
    }

    if (!server.transaction())
        throw ServerErrors::map(server.lastError());
    Counts counts;
    try {
        if (create)
            ServerEngine::createTables(server, Schema::serverTables(), false);
        else if (!ServerCatalog::tableExists(server, Database::SharedSettingsTable))
            ServerEngine::addTable(server, SharedStore::serverTable());
        for (const TableDef &def : Schema::tables()) {
            if (!source.tableExists(def.name)) {
                counts.append({def.name, 0});
                continue;
            }
            copyTable(source, server, def);
            const qint64 from = sourceCount(source, def.name);
            const qint64 to = ServerCatalog::rowCount(server, def.name);
            if (from != to) {
                throw EngineError(EngineCode::General,
                                  QStringLiteral("Table \"%1\": %2 rows in the folder but %3 on "
                                                 "the server; nothing was copied.")
                                      .arg(def.name)
                                      .arg(from)
                                      .arg(to));
            }
            counts.append({def.name, to});
        }
        if (beforeCommit)
            beforeCommit(server);
        if (!server.commit())
            throw ServerErrors::map(server.lastError());
    } catch (...) {
        server.rollback();
        throw;
    }
    return counts;
}

namespace {

// The name the folder's old database takes once its rows are on the server.
QString keptName(const QString &dataPath, const QDate &today)
{
    const QString base = QStringLiteral("Rostavo-copied-to-server-") + today.toString(Qt::ISODate);
    QString name = base + QStringLiteral(".db");
    for (int n = 2; QFileInfo::exists(dataPath + name); ++n)
        name = base + QStringLiteral("-%1.db").arg(n);
    return name;
}

bool moveFile(const QString &from, const QString &to, QString *why)
{
    if (QFile::rename(from, to))
        return true;
    *why = QStringLiteral("Cannot rename \"%1\" to \"%2\".")
               .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to));
    return false;
}

} // namespace

Moved moveToServer(Database &source, const QString &dataPath, const QString &connection,
                   const QDate &today)
{
    if (!source.takeExclusiveUse()) {
        throw EngineError(EngineCode::AccessDenied,
                          QStringLiteral("Another running copy of the program (or a rostavo-cli "
                                         "command) has the data folder \"%1\" open; nothing was "
                                         "copied. Close it and try again.")
                              .arg(QDir::toNativeSeparators(dataPath)));
    }
    struct Release
    {
        Database &db;
        ~Release() { db.releaseExclusiveUse(); }
    } release{source};

    const QString file = source.filePath();
    const QString ini = dataPath + QStringLiteral("Rostavo.Ini");
    const bool hadIni = QFileInfo::exists(ini);
    QByteArray iniBefore;
    if (hadIni) {
        QFile f(ini);
        if (!f.open(QIODevice::ReadOnly)) {
            throw EngineError(EngineCode::AccessDenied,
                              QStringLiteral("Cannot read \"%1\"; nothing was copied.")
                                  .arg(QDir::toNativeSeparators(ini)));
        }
        iniBefore = f.readAll();
    }
    Moved moved;
    moved.keptFile = dataPath + keptName(dataPath, today);
    QStringList renamed; // suffixes of the files moved, to move back after a failure
    bool switched = false;
    const auto undo = [&]() {
        if (switched) {
            if (hadIni) {
                QFile f(ini);
                if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    f.write(iniBefore);
            } else {
                QFile::remove(ini);
            }
        }
        for (const QString &suffix : std::as_const(renamed))
            QFile::rename(moved.keptFile + suffix, file + suffix);
    };
    try {
        moved.counts = copyTables(source, connection, false, [&](QSqlDatabase &server) {
            // The folder's shared settings and log-in switch become the business's, in the
            // same transaction as its rows.
            SharedStore::copyFolderSettings(server, dataPath);
            // No copy can open the file from here on: the exclusive use outlives the connection.
            source.disconnect();
            QString why;
            for (const QString &suffix :
                 {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
                if (!QFileInfo::exists(file + suffix))
                    continue;
                if (!moveFile(file + suffix, moved.keptFile + suffix, &why))
                    throw EngineError(EngineCode::AccessDenied,
                                      why + QStringLiteral(" Nothing was copied."));
                renamed << suffix;
            }
            DatabaseChoice choice;
            choice.engine = DatabaseEngine::PostgreSQL;
            choice.connection = connection;
            switched = true;
            if (!writeDatabaseChoice(dataPath, choice, &why)) {
                throw EngineError(EngineCode::AccessDenied,
                                  QStringLiteral("The settings of \"%1\" could not be written "
                                                 "(%2); nothing was copied.")
                                      .arg(QDir::toNativeSeparators(dataPath), why));
            }
            // Its Rostavo.Ini keeps only where the tables are.
            if (!SharedStore::stripFolderSettings(dataPath, &why)) {
                throw EngineError(EngineCode::AccessDenied,
                                  QStringLiteral("The settings of \"%1\" could not be written "
                                                 "(%2); nothing was copied.")
                                      .arg(QDir::toNativeSeparators(dataPath), why));
            }
        });
    } catch (...) {
        undo();
        throw;
    }
    return moved;
}

void createServerTables(const QString &connection)
{
    Database server;
    server.setServer(connection);
    server.createTables(Schema::serverTables());
}

} // namespace ServerCopy
