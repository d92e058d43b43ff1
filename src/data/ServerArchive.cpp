#include "data/ServerArchive.h"

#include "data/Backup.h"
#include "data/Schema.h"
#include "data/engine/Database.h"
#include "data/engine/EngineError.h"
#include "data/engine/ServerConnection.h"
#include "data/engine/TableSql.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

namespace ServerArchive {

namespace {

// Runs a PostgreSQL program to its end; its output (stdout and stderr) in `said`.
bool runProgram(const QString &name, const QStringList &args, QString *said, QString *error)
{
    const QString program = Backup::serverProgram(name);
    if (program.isEmpty()) {
        *error = QStringLiteral("The PostgreSQL program %1 is not installed (Debian package "
                                "postgresql-client).")
                     .arg(name);
        return false;
    }
    QProcess p;
    p.setProgram(program);
    p.setArguments(args);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start();
    const bool ran = p.waitForStarted() && p.waitForFinished(-1) &&
                     p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    *said = QString::fromLocal8Bit(p.readAll()).trimmed();
    if (!ran) {
        *error =
            QStringLiteral("%1 failed%2")
                .arg(name, said->isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + *said);
    }
    return ran;
}

// The schema the connection's unqualified names go to.
QString currentSchema(const QString &connection)
{
    ServerSession session(connection);
    QSqlQuery q = ServerConnection::select(session.db(), QStringLiteral("SELECT current_schema()"));
    return q.next() ? q.value(0).toString() : QString();
}

// A name as a pg_dump pattern that matches it alone.
QString exactPattern(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// What the program makes for its tables: their names, the names of their indexes and of the
// sequences of their identity columns.
struct Ours
{
    QSet<QString> tables;
    QSet<QString> indexes;
    QSet<QString> sequences;
};

Ours ours()
{
    Ours o;
    for (const QString &t : programTables()) {
        o.tables.insert(t);
        // The server names an identity column's sequence after its table and column.
        o.sequences.insert(t + QStringLiteral("_RowId_seq"));
    }
    for (const TableDef &def : Schema::tables()) {
        for (const FieldDef &f : def.fields) {
            if (f.type == FieldType::AutoInc)
                o.sequences.insert(def.name + QLatin1Char('_') + f.name + QStringLiteral("_seq"));
        }
    }
    for (const TableDef &def : Schema::serverTables()) {
        o.indexes.insert(TableSql::keyIndexName(def.name));
        for (const IndexDef &idx : def.indexes) {
            if (!idx.name.isEmpty())
                o.indexes.insert(idx.name);
        }
    }
    o.indexes.insert(TableSql::keyIndexName(Database::VersionTable));
    return o;
}

// One entry of pg_restore's list: "<id>; <catalog> <oid> <kind> <schema> <name...> <owner>".
struct Entry
{
    QString line;
    QString kind;
    QString schema;
    QStringList rest; // the words after the schema
};

bool readEntry(const QString &line, Entry *e)
{
    static const QRegularExpression head(QStringLiteral("^\\d+; \\d+ \\d+ (.*)$"));
    const auto m = head.match(line);
    if (!m.hasMatch())
        return false;
    e->line = line;
    QStringList words = m.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Kinds of two words come first, so "TABLE DATA" is not read as "TABLE".
    for (const char *two : {"TABLE DATA", "SEQUENCE SET"}) {
        const QStringList k = QString::fromLatin1(two).split(QLatin1Char(' '));
        if (words.size() > 2 && words.at(0) == k.at(0) && words.at(1) == k.at(1)) {
            e->kind = QString::fromLatin1(two);
            words = words.mid(2);
            break;
        }
    }
    if (e->kind.isEmpty() && !words.isEmpty())
        e->kind = words.takeFirst();
    if (words.isEmpty())
        return false;
    e->schema = words.takeFirst();
    e->rest = words;
    return true;
}

// Whether an entry is a part of the program's tables; its table in `table` when it names one.
bool isOurs(const Entry &e, const Ours &o, QString *table)
{
    const QStringList &r = e.rest;
    if ((e.kind == QLatin1String("TABLE") || e.kind == QLatin1String("TABLE DATA")) &&
        r.size() == 2) {
        *table = r.at(0);
        return o.tables.contains(r.at(0));
    }
    if ((e.kind == QLatin1String("SEQUENCE") || e.kind == QLatin1String("SEQUENCE SET")) &&
        r.size() == 2) {
        // Only the identity sequences of the program's tables (with the number the server adds
        // when the name was taken): another application's sequence whose name merely starts like
        // one of them is not ours to drop and make again.
        static const QRegularExpression taken(QStringLiteral("(?<=_seq)\\d+$"));
        return o.sequences.contains(QString(r.at(0)).remove(taken));
    }
    if (e.kind == QLatin1String("CONSTRAINT") && r.size() == 3)
        return o.tables.contains(r.at(0));
    if (e.kind == QLatin1String("INDEX") && r.size() == 2)
        return o.indexes.contains(r.at(0));
    if (e.kind == QLatin1String("COMMENT") && r.size() == 3 &&
        (r.at(0) == QLatin1String("TABLE") || r.at(0) == QLatin1String("COLUMN"))) {
        // COMMENT public TABLE "Employees" / COLUMN "Employees"."Notes"
        QString name = r.at(1);
        name = name.section(QLatin1Char('.'), 0, 0);
        name.remove(QLatin1Char('"'));
        return o.tables.contains(name);
    }
    return false;
}

// The list of a dump's entries, the lines to restore, and why it may not be restored.
struct Listing
{
    QStringList lines;
    QString problem;
    QStringList tables; // the tables it makes
};

Listing listDump(const QString &connection, const QString &dumpFile)
{
    Listing l;
    QString said, error;
    if (!runProgram(QStringLiteral("pg_restore"), {QStringLiteral("--list"), dumpFile}, &said,
                    &error)) {
        l.problem = QStringLiteral("The archive's \"%1\" cannot be read as a dump of the server: "
                                   "%2")
                        .arg(Backup::ServerDumpName, error);
        return l;
    }
    const Ours o = ours();
    QStringList foreign;
    QSet<QString> schemas;
    QSet<QString> tables;
    QSet<QString> withData;
    for (const QString &raw : said.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        Entry e;
        QString table;
        if (!readEntry(line, &e) || !isOurs(e, o, &table)) {
            foreign << line.section(QLatin1Char(' '), 3, -2);
            continue;
        }
        schemas.insert(e.schema);
        if (e.kind == QLatin1String("TABLE")) {
            tables.insert(table);
            l.tables << table;
        }
        if (e.kind == QLatin1String("TABLE DATA"))
            withData.insert(table);
        l.lines << line;
    }
    if (!foreign.isEmpty()) {
        const int shown = 5;
        QStringList names = foreign.mid(0, shown);
        if (foreign.size() > shown)
            names << QStringLiteral("and %1 more").arg(foreign.size() - shown);
        l.problem = QStringLiteral("The archive's server dump holds more than the program's "
                                   "tables (%1); nothing was restored.")
                        .arg(names.join(QStringLiteral(", ")));
        return l;
    }
    QStringList missing;
    for (const QString &t : Schema::requiredTables() + QStringList{Database::VersionTable}) {
        if (!tables.contains(t) || !withData.contains(t))
            missing << t;
    }
    if (!missing.isEmpty()) {
        l.problem = QStringLiteral("The archive's server dump lacks the program's tables %1: it "
                                   "is not a backup of a data folder; nothing was restored.")
                        .arg(missing.join(QStringLiteral(", ")));
        return l;
    }
    if (schemas.size() != 1) {
        l.problem = QStringLiteral("The archive's server dump holds tables of several schemas; "
                                   "nothing was restored.");
        return l;
    }
    const QString schema = *schemas.cbegin();
    QString target;
    try {
        target = currentSchema(connection);
    } catch (const EngineError &e) {
        l.problem = e.message();
        return l;
    }
    if (schema != target) {
        l.problem = QStringLiteral("The archive holds the tables of schema \"%1\", but this "
                                   "folder's tables are in schema \"%2\" of the server; nothing "
                                   "was restored.")
                        .arg(schema, target);
    }
    return l;
}

// The grants that other roles hold on the program's tables, their columns and their sequences
// (a reporting tool's SELECT, say), as the GRANT statements that give them again. A restore makes
// the tables anew, and without these they would lose them.
QStringList grantsOnOurTables(QSqlDatabase &db)
{
    // Ours: the program's tables in the connection's schema, and the sequences they own.
    const QString ours = QStringLiteral(
        "n.nspname = current_schema() AND (c.relname = ANY (string_to_array(?, '/')) OR EXISTS "
        "(SELECT 1 FROM pg_depend d JOIN pg_class t ON t.oid = d.refobjid WHERE d.classid = "
        "CAST('pg_class' AS regclass) AND d.objid = c.oid AND d.deptype IN ('a', 'i') AND "
        "t.relnamespace = n.oid AND t.relname = ANY (string_to_array(?, '/'))))");
    const QString grantee = QStringLiteral(
        "CASE WHEN g.grantee = 0 THEN 'PUBLIC' ELSE quote_ident(pg_get_userbyid(g.grantee)) END, "
        "CASE WHEN g.is_grantable THEN ' WITH GRANT OPTION' ELSE '' END");
    QSqlQuery q = ServerConnection::select(
        db,
        QStringLiteral("SELECT format('GRANT %s ON %s %I.%I TO %s%s', g.privilege_type, CASE "
                       "c.relkind WHEN 'S' THEN 'SEQUENCE' ELSE 'TABLE' END, n.nspname, "
                       "c.relname, %1) FROM pg_class c JOIN pg_namespace n ON n.oid = "
                       "c.relnamespace CROSS JOIN LATERAL aclexplode(c.relacl) g WHERE g.grantee "
                       "<> c.relowner AND %2 "
                       "UNION ALL SELECT format('GRANT %s (%I) ON TABLE %I.%I TO %s%s', "
                       "g.privilege_type, a.attname, n.nspname, c.relname, %1) FROM pg_class c "
                       "JOIN pg_namespace n ON n.oid = c.relnamespace JOIN pg_attribute a ON "
                       "a.attrelid = c.oid CROSS JOIN LATERAL aclexplode(a.attacl) g WHERE "
                       "a.attnum > 0 AND NOT a.attisdropped AND g.grantee <> c.relowner AND %2 "
                       "ORDER BY 1")
            .arg(grantee, ours),
        {programTables().join(QLatin1Char('/')), programTables().join(QLatin1Char('/')),
         programTables().join(QLatin1Char('/')), programTables().join(QLatin1Char('/'))});
    QStringList grants;
    while (q.next())
        grants << q.value(0).toString();
    return grants;
}

} // namespace

QStringList programTables()
{
    return Schema::tableNames() +
           QStringList{Database::VersionTable, Database::SharedSettingsTable};
}

bool dump(const QString &connection, const QString &target, QString *error)
{
    QString schema;
    try {
        schema = currentSchema(connection);
    } catch (const EngineError &e) {
        *error = QStringLiteral("pg_dump could not back up the server's tables: ") + e.message();
        return false;
    }
    QStringList args{QStringLiteral("--format=custom"), QStringLiteral("--no-owner"),
                     QStringLiteral("--no-privileges"), QStringLiteral("--file"), target};
    for (const QString &t : programTables())
        args << QStringLiteral("--table=") + exactPattern(schema) + QLatin1Char('.') +
                    exactPattern(t);
    args << QStringLiteral("--dbname") << connection;
    QString said;
    if (!runProgram(QStringLiteral("pg_dump"), args, &said, error)) {
        *error = QStringLiteral("pg_dump could not back up the server's tables: ") + *error;
        return false;
    }
    return true;
}

QString checkDump(const QString &connection, const QString &dumpFile)
{
    return listDump(connection, dumpFile).problem;
}

bool restore(const QString &connection, const QString &dumpFile, QString *error,
             QStringList *tables, QString *grantsLost)
{
    const Listing l = listDump(connection, dumpFile);
    if (!l.problem.isEmpty()) {
        *error = l.problem;
        return false;
    }
    if (tables)
        *tables = l.tables;
    QStringList grants;
    try {
        ServerSession session(connection);
        grants = grantsOnOurTables(session.db());
    } catch (const EngineError &e) {
        *error = QStringLiteral("Cannot read the grants on the program's tables: ") + e.message();
        return false;
    }
    QTemporaryDir scratch;
    const QString listFile = scratch.filePath(QStringLiteral("entries.list"));
    QFile list(listFile);
    if (!scratch.isValid() || !list.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("Cannot write the list of the tables to restore.");
        return false;
    }
    list.write((l.lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    list.close();
    // --clean drops only the listed objects, so the tables go and come back in one transaction;
    // a database without them (disaster recovery) simply gets them.
    QString said;
    if (!runProgram(QStringLiteral("pg_restore"),
                    {QStringLiteral("--clean"), QStringLiteral("--if-exists"),
                     QStringLiteral("--single-transaction"), QStringLiteral("--exit-on-error"),
                     QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"),
                     QStringLiteral("--use-list=") + listFile, QStringLiteral("--dbname"),
                     connection, dumpFile},
                    &said, error)) {
        *error = QStringLiteral("pg_restore could not restore the server's tables: ") + *error;
        return false;
    }
    // The tables are back; the grants of other roles on them go back as they were.
    if (!grants.isEmpty()) {
        try {
            ServerSession session(connection);
            for (const QString &grant : std::as_const(grants))
                ServerConnection::exec(session.db(), grant);
        } catch (const EngineError &e) {
            if (grantsLost)
                *grantsLost = QStringLiteral("The tables were restored, but not every grant that "
                                             "other roles held on them could be given again "
                                             "(%1): %2")
                                  .arg(grants.join(QStringLiteral("; ")), e.message());
        }
    }
    return true;
}

} // namespace ServerArchive
