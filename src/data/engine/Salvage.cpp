// Rebuilding a damaged database file: every row that can still be read goes into a fresh file
// with the same tables and indexes; the damaged file stays beside it under another name.
// Works on the SQLite C API, which lets a scan go on past a damaged page.

#include "data/engine/FileEngine.h"
#include "data/engine/SqlText.h"
#include "data/engine/TableSql.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <limits>

namespace {

// Owns one SQLite handle. A failed open usually still gives a handle, which holds the error text
// and has to be closed too. Statements on the connection should be declared after it, so that they
// are finalized first.
class Connection
{
public:
    Connection(const QString &path, int flags)
    {
        const QByteArray p = QFile::encodeName(path);
        m_rc = sqlite3_open_v2(p.constData(), &m_db, flags, nullptr);
        if (m_db)
            sqlite3_extended_result_codes(m_db, 1);
    }
    ~Connection() { sqlite3_close_v2(m_db); }
    bool ok() const { return m_rc == SQLITE_OK; }
    sqlite3 *get() const { return m_db; }
    QString message() const { return QString::fromUtf8(sqlite3_errmsg(m_db)); }
    int code() const { return sqlite3_extended_errcode(m_db); }
    // Gives only success or failure; the reason has to be read through code() and message() before
    // the next call on the handle.
    bool exec(const QString &sql)
    {
        return sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }

private:
    sqlite3 *m_db = nullptr;
    int m_rc = SQLITE_ERROR;
};

// Owns one prepared statement and finalizes it at the end of its scope.
class Statement
{
public:
    Statement(sqlite3 *db, const QString &sql)
    {
        const QByteArray s = sql.toUtf8();
        m_rc = sqlite3_prepare_v2(db, s.constData(), int(s.size()), &m_st, nullptr);
    }
    ~Statement() { sqlite3_finalize(m_st); }
    // The pointer is tested as well because empty text prepares without error but gives no
    // statement.
    bool ok() const { return m_rc == SQLITE_OK && m_st; }
    sqlite3_stmt *get() const { return m_st; }
    int step() { return sqlite3_step(m_st); }

private:
    sqlite3_stmt *m_st = nullptr;
    int m_rc = SQLITE_ERROR;
};

// One row of sqlite_master. The sql is empty for indexes that SQLite makes itself for UNIQUE or
// PRIMARY KEY.
struct SchemaObject
{
    QString type, name, table, sql;
};

QString text(sqlite3_stmt *st, int col)
{
    // SQLite's text is valid only until the next step, so it is copied.
    const unsigned char *t = sqlite3_column_text(st, col);
    return t ? QString::fromUtf8(reinterpret_cast<const char *>(t)) : QString();
}

// Copies the rows with row id >= start in row id order until the end (true) or a read error
// (false). `last` is the last row id copied, `any` whether one was.
bool copyFrom(sqlite3 *src, const QString &select, sqlite3_stmt *insert, int ncols, qint64 start,
              bool descending, qint64 *last, bool *any)
{
    Statement sel(src, select);
    if (!sel.ok())
        return false;
    // The descending SELECT has no parameter and starts at the highest row id, so `start` is not
    // used for it.
    if (!descending)
        sqlite3_bind_int64(sel.get(), 1, start);
    for (;;) {
        const int rc = sel.step();
        if (rc == SQLITE_DONE)
            return true;
        if (rc != SQLITE_ROW)
            return false;
        // Runs to ncols inclusive because the row id is in front: a table with two columns binds
        // three values.
        for (int i = 0; i <= ncols; ++i)
            sqlite3_bind_value(insert, i + 1, sqlite3_column_value(sel.get(), i));
        sqlite3_step(insert);
        // Makes the insert ready for the next row; its bindings stay until they are overwritten.
        sqlite3_reset(insert);
        *last = sqlite3_column_int64(sel.get(), 0);
        *any = true;
    }
}

// True when a scan from `start` gets past its first step.
bool readableFrom(sqlite3 *src, const QString &select, qint64 start)
{
    Statement sel(src, select);
    if (!sel.ok())
        return false;
    sqlite3_bind_int64(sel.get(), 1, start);
    const int rc = sel.step();
    // Finding no more rows counts as readable too: the scan can then end normally from there.
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

void copyTable(sqlite3 *src, sqlite3 *dst, const QString &table)
{
    // Columns as created in the new file.
    QStringList cols;
    {
        // The names come from the new file, so the SELECT on the damaged one asks for exactly the
        // columns that can be inserted.
        Statement info(dst, QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"));
        const QByteArray t = table.toUtf8();
        sqlite3_bind_text(info.get(), 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        while (info.ok() && info.step() == SQLITE_ROW)
            cols << SqlText::quoteName(text(info.get(), 0));
    }
    if (cols.isEmpty())
        return;
    const QString list = cols.join(QStringLiteral(", "));
    const QString name = SqlText::quoteName(table);
    QStringList marks;
    // One mark more than there are columns, for the row id.
    for (int i = 0; i <= cols.size(); ++i)
        marks << QStringLiteral("?");
    // OR IGNORE lets the backward scan offer rows again that the forward scan has already copied.
    Statement insert(dst, QStringLiteral("INSERT OR IGNORE INTO %1 (rowid, %2) VALUES (%3)")
                              .arg(name, list, marks.join(QStringLiteral(", "))));
    if (!insert.ok())
        return;
    const QString forward = QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid >= ? ORDER BY "
                                           "rowid")
                                .arg(list, name);
    const QString backward =
        QStringLiteral("SELECT rowid, %1 FROM %2 ORDER BY rowid DESC").arg(list, name);

    constexpr qint64 maxId = std::numeric_limits<qint64>::max();
    qint64 start = std::numeric_limits<qint64>::min();
    qint64 last = 0;
    bool any = false;
    while (!copyFrom(src, forward, insert.get(), int(cols.size()), start, false, &last, &any)) {
        // A damaged page: look for the next row id from which reading works again, jumping
        // further each time, then narrow the jump down so few readable rows are skipped.
        const qint64 base = any ? last + 1 : (start < 1 ? 1 : start + 1);
        // Say reading fails after row 100, so base is 101. Starts at 101, 102, 104 and 108 are
        // tried; if 108 is the first that works, lowBad is 104. Halving tries 106, which works,
        // then 105, which does not, so copying goes on from 106.
        qint64 found = -1;
        qint64 lowBad = base - 1;
        // The condition is written as a subtraction so that base + jump - 1 cannot overflow near
        // the largest id; the check on maxId / 2 does the same for doubling the jump.
        for (qint64 jump = 1; base - 1 <= maxId - jump; jump *= 2) {
            if (readableFrom(src, forward, base + jump - 1)) {
                found = base + jump - 1;
                break;
            }
            lowBad = base + jump - 1;
            if (jump > maxId / 2)
                break;
        }
        // No readable start was found further on; what lies behind the damage is left to the
        // backward scan.
        if (found < 0)
            break;
        // Between rounds `found` is a start that works and lowBad lies before it, until the two
        // are neighbours.
        while (found - lowBad > 1) {
            const qint64 mid = lowBad + (found - lowBad) / 2;
            if (readableFrom(src, forward, mid))
                found = mid;
            else
                lowBad = mid;
        }
        if (any && found <= last)
            break;
        start = found;
        // If the next scan fails before copying a row, base is then taken from start + 1, so the
        // search still moves forward.
        any = false;
    }
    // Rows past damage that the forward scan could not reach.
    qint64 ignored = 0;
    bool ignoredAny = false;
    // Reads from the highest row id down to the first error. After a complete forward scan it
    // finds only rows that are already there, and they are ignored.
    copyFrom(src, backward, insert.get(), int(cols.size()), 0, true, &ignored, &ignoredAny);
}

} // namespace

void salvageInto(const QString &srcPath, const QString &dstPath, const QList<TableDef> &expected)
{
    Connection src(srcPath, SQLITE_OPEN_READWRITE);
    Connection dst(dstPath, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!dst.ok())
        throw sqliteError(dst.code(), dst.message(), QString(), dstPath);

    QList<SchemaObject> objects;
    int userVersion = Database::FileFormat;
    if (src.ok()) {
        // Lets SQLite read a file shorter than its header says, and a schema it cannot parse.
        src.exec(QStringLiteral("PRAGMA writable_schema = ON"));
        Statement master(src.get(), QStringLiteral("SELECT type, name, tbl_name, sql FROM "
                                                   "sqlite_master ORDER BY rowid"));
        while (master.ok() && master.step() == SQLITE_ROW) {
            objects << SchemaObject{text(master.get(), 0), text(master.get(), 1),
                                    text(master.get(), 2), text(master.get(), 3)};
        }
        Statement version(src.get(), QStringLiteral("PRAGMA user_version"));
        if (version.ok() && version.step() == SQLITE_ROW)
            userVersion = sqlite3_column_int(version.get(), 0);
    }

    dst.exec(QStringLiteral("PRAGMA auto_vacuum = INCREMENTAL"));
    if (!dst.exec(QStringLiteral("BEGIN")))
        throw sqliteError(dst.code(), dst.message(), QString(), dstPath);

    QStringList tables;
    const auto created = [&tables](const QString &name) {
        for (const QString &t : tables) {
            if (t.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    };
    for (const SchemaObject &o : objects) {
        if (o.type == QLatin1String("table") && !o.sql.isEmpty() &&
            !o.name.startsWith(QLatin1String("sqlite_")) && dst.exec(o.sql))
            tables << o.name;
    }
    // Tables the damaged file no longer describes come back empty, in their expected layout.
    for (const TableDef &def : expected) {
        if (created(def.name))
            continue;
        if (dst.exec(TableSql::createTable(fileDialect(), def, def.name))) {
            for (const QString &sql : TableSql::createIndexes(fileDialect(), def, def.name))
                dst.exec(sql);
            tables << def.name;
        }
    }
    if (!created(Database::VersionTable) &&
        dst.exec(TableSql::createTable(fileDialect(), TableSql::versionTable(),
                                       Database::VersionTable))) {
        for (const TableDef &def : expected) {
            Statement ins(dst.get(), QStringLiteral("INSERT OR IGNORE INTO TableVersions "
                                                    "(TableName, Major, Minor, Description) "
                                                    "VALUES (?, ?, ?, ?)"));
            const QByteArray n = def.name.toUtf8(), desc = def.description.toUtf8();
            sqlite3_bind_text(ins.get(), 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(ins.get(), 2, def.version.major);
            sqlite3_bind_int(ins.get(), 3, def.version.minor);
            sqlite3_bind_text(ins.get(), 4, desc.constData(), int(desc.size()), SQLITE_TRANSIENT);
            ins.step();
        }
    }
    for (const SchemaObject &o : objects) {
        if (o.type == QLatin1String("index") && !o.sql.isEmpty() && created(o.table))
            dst.exec(o.sql);
    }
    if (src.ok()) {
        for (const QString &t : tables)
            copyTable(src.get(), dst.get(), t);
        // Autoinc counters: never hand out an id that was used before the damage.
        Statement seq(src.get(), QStringLiteral("SELECT name, seq FROM sqlite_sequence"));
        while (seq.ok() && seq.step() == SQLITE_ROW) {
            Statement upd(dst.get(), QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?) "
                                                    "WHERE name = ?"));
            sqlite3_bind_int64(upd.get(), 1, sqlite3_column_int64(seq.get(), 1));
            sqlite3_bind_value(upd.get(), 2, sqlite3_column_value(seq.get(), 0));
            upd.step();
        }
    }
    dst.exec(QStringLiteral("PRAGMA user_version = %1").arg(userVersion));
    if (!dst.exec(QStringLiteral("COMMIT")))
        throw sqliteError(dst.code(), dst.message(), QString(), dstPath);
    dst.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
}
