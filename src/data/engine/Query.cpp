#include "data/engine/Query.h"

#include "data/engine/Database.h"
#include "data/engine/DatabaseImpl.h"
#include "data/engine/FieldValue.h"
#include "data/engine/LockFile.h"
#include "data/engine/ServerEngine.h"
#include "data/engine/SqlText.h"

#include <QScopedValueRollback>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

#include <sqlite3.h>

// A result column as SQLite describes it, before the statement runs.
struct Query::Column
{
    QString name;
    QString declared;
    QString table;
    QString origin;
};

Query::Query(Database &db, QObject *parent) : DataSet(db, parent) {}

Query::Query(Database &db, const QString &sql, const QVariantList &values, QObject *parent)
    : DataSet(db, parent), m_sql(sql), m_positional(values)
{
}

QVariant QueryRow::operator()(int column) const
{
    return m_query.valueAt(m_row, column);
}

Query::~Query()
{
    Query::close();
}

QString Query::describe() const
{
    if (m_writable && !m_sourceTable.isEmpty())
        return QStringLiteral("table \"%1\"").arg(m_sourceTable);
    return QStringLiteral("the query");
}

void Query::setSql(const QString &sql)
{
    close();
    m_sql = sql;
    clearBindings();
}

void Query::bindValue(int position, const QVariant &value)
{
    if (position < 0)
        return;
    while (m_positional.size() <= position)
        m_positional.append(QVariant());
    m_positional[position] = value;
}

void Query::bindValue(const QString &name, const QVariant &value)
{
    m_named.insert(name.startsWith(QLatin1Char(':')) ? name.mid(1) : name, value);
}

void Query::clearBindings()
{
    m_positional.clear();
    m_named.clear();
}

void Query::bindAll(const QVariantList &values)
{
    m_positional = values;
}

void Query::forEachRow(const std::function<void(const QueryRow &row)> &fn)
{
    open();
    const int n = recordCount();
    for (int r = 0; r < n; ++r)
        fn(QueryRow(*this, r));
    close();
}

QVariant Query::firstValue()
{
    open();
    const QVariant v = recordCount() > 0 ? valueAt(0, 0) : QVariant();
    close();
    return v;
}

bool Query::hasRows()
{
    open();
    const bool any = recordCount() > 0;
    close();
    return any;
}

void Query::close()
{
    m_writable = false;
    DataSet::close();
}

namespace {

// A value bound for the engine: the server compares a boolean column with a boolean only.
QVariant bindableFor(const Database::Impl *d, const QVariant &v)
{
    if (d->onServer() && v.typeId() == QMetaType::Bool)
        return v;
    return FieldValue::bindable(v);
}

// A statement as the server's driver hands it over: its values as $1, $2 ... one for each place
// that names one, in order.
QString withServerParameters(const QString &stmt)
{
    QString out;
    int from = 0;
    int n = 0;
    for (const SqlText::Token &t : SqlText::tokenize(stmt)) {
        if (t.kind != SqlText::Token::Param ||
            !(t.text.startsWith(QLatin1Char('?')) || t.text.startsWith(QLatin1Char(':'))))
            continue;
        out += stmt.mid(from, t.pos - from) + QLatin1Char('$') + QString::number(++n);
        from = t.pos + t.len;
    }
    return out + stmt.mid(from);
}

// Prepares one statement with the values it names; positional values are taken from `next` on.
// A statement someone wrote (`written`) is first parsed by the server, which must read it as one.
QSqlQuery prepared(Database::Impl *d, const QString &stmt, const QVariantList &positional,
                   const QHash<QString, QVariant> &named, int &next, const QString &context,
                   bool written)
{
    if (written && d->onServer()) {
        QSqlDatabase c = d->db();
        ServerEngine::requireOneStatement(c, withServerParameters(stmt), context);
    }
    const SqlText::Params p = SqlText::params(stmt);
    QSqlQuery q(d->db());
    q.setForwardOnly(true);
    // The server prepares only statements that read or write rows; one without parameters runs
    // as it is (execPrepared).
    if (d->onServer() && p.named.isEmpty() && p.positional == 0)
        return q;
    if (!q.prepare(stmt))
        throw d->error(q.lastError(), context);
    if (!p.named.isEmpty() && p.positional > 0) {
        throw EngineError(EngineCode::General,
                          QStringLiteral("A statement cannot mix \"?\" and \":name\" parameters."));
    }
    for (const QString &name : p.named) {
        if (!named.contains(name)) {
            throw EngineError(
                EngineCode::General,
                QStringLiteral("No value was given for the parameter \":%1\".").arg(name));
        }
        q.bindValue(QLatin1Char(':') + name, bindableFor(d, named.value(name)));
    }
    for (int i = 0; i < p.positional; ++i) {
        if (next >= positional.size()) {
            throw EngineError(EngineCode::General,
                              QStringLiteral("No value was given for parameter %1.").arg(next + 1));
        }
        q.addBindValue(bindableFor(d, positional.at(next++)));
    }
    return q;
}

// Reads the result columns of a statement without running it.
bool describeColumns(sqlite3 *h, const QString &sql, QList<Query::Column> &cols, int *code,
                     QString *text)
{
    sqlite3_stmt *st = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(h, utf8.constData(), int(utf8.size()), &st, nullptr);
    if (rc != SQLITE_OK) {
        *code = sqlite3_extended_errcode(h);
        *text = QString::fromUtf8(sqlite3_errmsg(h));
        sqlite3_finalize(st);
        return false;
    }
    const int n = st ? sqlite3_column_count(st) : 0;
    for (int i = 0; i < n; ++i) {
        const auto str = [](const char *s) { return s ? QString::fromUtf8(s) : QString(); };
        cols << Query::Column{str(sqlite3_column_name(st, i)), str(sqlite3_column_decltype(st, i)),
                              str(sqlite3_column_table_name(st, i)),
                              str(sqlite3_column_origin_name(st, i))};
    }
    sqlite3_finalize(st);
    return true;
}

FieldDef fieldOfDeclared(const QString &name, const QString &declared)
{
    FieldDef f;
    f.name = name;
    const QString t = declared.trimmed().toUpper();
    if (t.startsWith(QLatin1String("TEXT")) || t.contains(QLatin1String("CHAR")))
        f.type = FieldType::Text;
    else if (t == QLatin1String("WORD"))
        f.type = FieldType::Word;
    else if (t == QLatin1String("BOOLEAN"))
        f.type = FieldType::Boolean;
    else if (t == QLatin1String("DATE"))
        f.type = FieldType::Date;
    else if (t == QLatin1String("TIME"))
        f.type = FieldType::Time;
    else if (t == QLatin1String("DATETIME"))
        f.type = FieldType::DateTime;
    else if (t.contains(QLatin1String("INT")))
        f.type = FieldType::Integer;
    else
        f.type = FieldType::Any;
    return f;
}

// Whether SQLite would run `sql` without writing to the database.
bool statementOnlyReads(sqlite3 *h, const QString &sql, int *code, QString *text)
{
    sqlite3_stmt *st = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(h, utf8.constData(), int(utf8.size()), &st, nullptr);
    if (rc != SQLITE_OK) {
        *code = sqlite3_extended_errcode(h);
        *text = QString::fromUtf8(sqlite3_errmsg(h));
        sqlite3_finalize(st);
        throw 0;
    }
    const bool readOnly = !st || sqlite3_stmt_readonly(st);
    sqlite3_finalize(st);
    return readOnly;
}

// In the file, while a statement someone wrote is prepared and read where reading is the job:
// SQLite carries a pragma that sets something (query_only, locking_mode, synchronous ...) out as
// it prepares it, before it can be asked whether the statement only reads, and the connection
// would keep the setting (later writes refused, other copies locked out). Such a pragma is
// refused at its preparation; one that reads, also about a named table or index, is not.
class ReadOnlyFileRun
{
public:
    ReadOnlyFileRun(Database::Impl *d, bool wanted)
        : m_handle(wanted && !d->onServer() ? d->handle() : nullptr)
    {
        if (m_handle)
            sqlite3_set_authorizer(m_handle, &ReadOnlyFileRun::authorize, this);
    }
    ~ReadOnlyFileRun()
    {
        if (m_handle)
            sqlite3_set_authorizer(m_handle, nullptr, nullptr);
    }
    ReadOnlyFileRun(const ReadOnlyFileRun &) = delete;
    ReadOnlyFileRun &operator=(const ReadOnlyFileRun &) = delete;
    bool refusedPragma() const { return m_refused; }

private:
    static int authorize(void *self, int action, const char *pragma, const char *argument,
                         const char *, const char *)
    {
        if (action != SQLITE_PRAGMA || !argument)
            return SQLITE_OK;
        for (const char *readsAbout :
             {"table_info", "table_xinfo", "table_list", "index_info", "index_xinfo", "index_list",
              "foreign_key_list", "foreign_key_check", "integrity_check", "quick_check"}) {
            if (sqlite3_stricmp(pragma, readsAbout) == 0)
                return SQLITE_OK;
        }
        static_cast<ReadOnlyFileRun *>(self)->m_refused = true;
        return SQLITE_DENY;
    }

    sqlite3 *m_handle;
    bool m_refused = false;
};

// On the server, the read-only transaction a statement someone wrote runs in: whatever it tries
// to change is refused by the server, and nothing of it stays.
class ReadOnlyServerRun
{
public:
    ReadOnlyServerRun(Database::Impl *d, bool wanted)
    {
        // A ReadSnapshot's transaction is read-only already.
        if (!wanted || !d->onServer() || d->snapshot)
            return;
        if (d->transaction) {
            throw EngineError(EngineCode::WrongState,
                              QStringLiteral("A statement that may only read cannot run inside "
                                             "a transaction."));
        }
        QSqlDatabase c = d->db();
        ServerEngine::exec(c, QStringLiteral("BEGIN TRANSACTION READ ONLY"));
        m_d = d;
    }
    ~ReadOnlyServerRun()
    {
        if (m_d)
            QSqlQuery(m_d->db()).exec(QStringLiteral("ROLLBACK"));
    }
    ReadOnlyServerRun(const ReadOnlyServerRun &) = delete;
    ReadOnlyServerRun &operator=(const ReadOnlyServerRun &) = delete;
    // The server's own refusal of a write in a read-only transaction.
    static bool refused(const QSqlError &e)
    {
        return e.nativeErrorCode() == QLatin1String("25006");
    }

private:
    Database::Impl *m_d = nullptr;
};

// Runs what prepared() gave: the prepared statement, or the statement itself.
bool execPrepared(QSqlQuery &q, const QString &stmt)
{
    return q.lastQuery().isEmpty() ? q.exec(stmt) : q.exec();
}

} // namespace

void Query::open()
{
    openResult(false);
}

void Query::openReadOnly()
{
    openResult(true);
}

QString Query::readOnlyRefusal()
{
    return QStringLiteral("This statement could change data, and only statements that read can "
                          "be run here; nothing was run.");
}

void Query::openResult(bool readOnly)
{
    close();
    requireDatabase();
    m_db->impl()->ensureConnected();
    m_readOnly = readOnly;
    runSelect(-1, 0);
}

void Query::refresh()
{
    requireOpen();
    postIfEditing();
    runSelect(m_hasCurrent ? m_current.rowid : -1, m_pos);
}

// What a SELECT gives and how it is run: whether its rows can be written back to one table, and
// the fields of its result.
struct Query::SelectPlan
{
    QString sql; // as run: with the row id in front when editable
    bool editable = false;
    QString source; // the table rows are written back to
    QList<Column> cols;
    QList<FieldDef> fields;
    QStringList sourceColumns; // per field, its column in the source table (empty: not written)
    QStringList origins;       // per field, "Table.Column" where the file engine says
    QStringList resultColumns; // every column the engine gives, hidden ones too
};

namespace {

// Whether the select list of `stmt` holds only plain columns ("*", "name", "t.name", "t.*",
// quoted or not): the server's driver does not say where a result column comes from, so a
// result of one table is editable when its columns are the table's own by name.
bool plainSelectList(const QString &stmt)
{
    const QVector<SqlText::Token> t = SqlText::tokenize(stmt);
    const auto is = [&t](int i, const char *text) {
        return i < t.size() && t.at(i).kind != SqlText::Token::String &&
               t.at(i).kind != SqlText::Token::QuotedName &&
               t.at(i).text.compare(QLatin1String(text), Qt::CaseInsensitive) == 0;
    };
    const auto isName = [&t](int i) {
        return i < t.size() &&
               (t.at(i).kind == SqlText::Token::Word || t.at(i).kind == SqlText::Token::QuotedName);
    };
    if (!is(0, "SELECT"))
        return false;
    int i = 1;
    for (;;) {
        if (is(i, "*")) {
            ++i;
        } else if (isName(i) && is(i + 1, ".") && (isName(i + 2) || is(i + 2, "*"))) {
            i += 3;
        } else if (isName(i) && !is(i, "FROM") && !is(i, "DISTINCT") && !is(i, "ALL")) {
            ++i;
        } else {
            return false;
        }
        if (is(i, "FROM"))
            return true;
        if (!is(i, ","))
            return false;
        ++i;
    }
}

} // namespace

void Query::runSelect(qint64 keepRowid, int keepPos)
{
    Database::Impl *d = m_db->impl();
    SelectPlan plan;
    std::vector<Row> rows;
    {
        const ReadOnlyFileRun readOnly(d, m_readOnly);
        try {
            plan = planSelect(singleStatement());
            if (m_readOnly && !d->onServer() && d->handle()) {
                int code = 0;
                QString text;
                bool onlyReads = false;
                try {
                    onlyReads = statementOnlyReads(d->handle(), plan.sql, &code, &text);
                } catch (int) {
                    throw d->error(code, text, QString());
                }
                if (!onlyReads)
                    throw EngineError(EngineCode::ReadOnly, readOnlyRefusal());
            }
            planFields(plan);
            rows = readRows(plan);
        } catch (const EngineError &) {
            if (readOnly.refusedPragma())
                throw EngineError(EngineCode::ReadOnly, readOnlyRefusal());
            throw;
        }
    }
    std::unique_ptr<EngineLock> lock = lockForEdits(plan);
    takeResult(plan, std::move(rows), std::move(lock), keepRowid, keepPos);
}

QString Query::singleStatement() const
{
    const QStringList stmts = SqlText::splitStatements(m_sql);
    if (stmts.size() != 1) {
        throw EngineError(EngineCode::General,
                          stmts.isEmpty()
                              ? QStringLiteral("The query has no statement to open.")
                              : QStringLiteral("Only one statement can be opened; the query has "
                                               "%1.")
                                    .arg(stmts.size()));
    }
    return stmts.first();
}

Query::SelectPlan Query::planSelect(const QString &stmt) const
{
    Database::Impl *d = m_db->impl();
    sqlite3 *h = d->handle();
    SelectPlan plan;
    plan.sql = stmt;
    // A SELECT of one table is run with the row id in front, so edits can find their rows.
    const SqlText::SingleTableSelect one = SqlText::singleTableSelect(stmt);
    if (one.ok && d->onServer() && plainSelectList(stmt)) {
        const QString source = d->canonicalTableName(one.table);
        if (!source.isEmpty() && source.compare(Database::VersionTable, Qt::CaseInsensitive) != 0) {
            plan.editable = true; // unless a column turns out not to be the table's (readRows)
            plan.source = source;
            plan.sql = stmt.left(one.insertPos) + QLatin1Char(' ') + one.qualifier +
                       QLatin1Char('.') + d->rowIdSql() + QStringLiteral(" AS \"__rowid__\",") +
                       stmt.mid(one.insertPos);
            return plan;
        }
    }
    if (one.ok && h) {
        const QString source = d->canonicalTableName(one.table);
        if (!source.isEmpty() && source.compare(Database::VersionTable, Qt::CaseInsensitive) != 0) {
            const QString augmented = stmt.left(one.insertPos) + QLatin1Char(' ') + one.qualifier +
                                      QStringLiteral(".rowid AS \"__rowid__\",") +
                                      stmt.mid(one.insertPos);
            int code = 0;
            QString text;
            QList<Column> found;
            if (describeColumns(h, augmented, found, &code, &text) && found.size() > 1) {
                bool editable = true;
                for (int i = 1; i < found.size(); ++i) {
                    editable = editable &&
                               found.at(i).table.compare(source, Qt::CaseInsensitive) == 0 &&
                               !found.at(i).origin.isEmpty();
                }
                if (editable) {
                    plan.editable = true;
                    plan.source = source;
                    plan.sql = augmented;
                    plan.cols = found.mid(1);
                    return plan;
                }
            }
        }
    }
    int code = 0;
    QString text;
    if (h && !describeColumns(h, stmt, plan.cols, &code, &text))
        throw d->error(code, text, QString());
    if (h && plan.cols.isEmpty()) {
        throw EngineError(EngineCode::General,
                          QStringLiteral("The statement returns no rows, so there is nothing to "
                                         "show."));
    }
    return plan;
}

void Query::planFields(SelectPlan &plan) const
{
    // A written-back column takes its table field's type, size and checks.
    if (plan.editable) {
        const TableDef def = m_db->impl()->readTableDef(plan.source);
        for (const Column &c : std::as_const(plan.cols)) {
            const FieldDef *f = def.field(c.origin);
            FieldDef fd = f ? *f : fieldOfDeclared(c.name, c.declared);
            fd.name = c.name;
            plan.fields << fd;
            plan.sourceColumns << (f ? f->name : QString());
        }
    } else {
        for (const Column &c : std::as_const(plan.cols)) {
            plan.fields << fieldOfDeclared(c.name, c.declared);
            plan.sourceColumns << QString();
        }
    }
    for (const Column &c : std::as_const(plan.cols)) {
        plan.origins << (c.table.isEmpty() || c.origin.isEmpty()
                             ? QString()
                             : c.table + QLatin1Char('.') + c.origin);
    }
}

std::vector<DataSet::Row> Query::readRows(SelectPlan &plan) const
{
    Database::Impl *d = m_db->impl();
    // Read before the result: the server's driver would drop a result left unread.
    const TableDef def =
        plan.editable && plan.cols.isEmpty() ? d->readTableDef(plan.source) : TableDef();
    int next = 0;
    // Declared before the statement, so that the read-only transaction ends after it is freed.
    ReadOnlyServerRun readOnly(d, m_readOnly);
    QSqlQuery q = prepared(d, plan.sql, m_positional, m_named, next, describe(), m_readOnly);
    StatementSavepoint savepoint(d, plan.sql);
    if (!execPrepared(q, plan.sql)) {
        if (m_readOnly && ReadOnlyServerRun::refused(q.lastError()))
            throw EngineError(EngineCode::ReadOnly, readOnlyRefusal());
        throw d->error(q.lastError(), QString());
    }
    const int offset = plan.editable ? 1 : 0;
    // The result column each field is read from.
    QVector<int> sourceOf;
    if (plan.cols.isEmpty()) {
        // No column description (no native handle): take the record Qt gives. The columns of an
        // editable result are the source table's fields of the same name. The server's hidden
        // row identity ("*" brings it along) is no field of anybody's.
        const QSqlRecord rec = q.record();
        for (int i = offset; i < rec.count(); ++i) {
            plan.resultColumns << rec.fieldName(i);
            if (d->onServer() && rec.fieldName(i) == ServerEngine::RowIdColumn)
                continue;
            const FieldDef *own = plan.editable ? def.field(rec.fieldName(i)) : nullptr;
            plan.editable = plan.editable && own;
            FieldDef f = own ? *own : FieldDef();
            f.name = rec.fieldName(i);
            if (!own)
                f.type = d->onServer() ? ServerEngine::fieldTypeOf(rec.field(i).metaType())
                                       : FieldType::Any;
            plan.fields << f;
            plan.sourceColumns << (own ? own->name : QString());
            sourceOf << i;
        }
        if (!plan.editable)
            plan.sourceColumns.fill(QString());
    } else {
        for (int i = 0; i < plan.fields.size(); ++i) {
            sourceOf << i + offset;
            plan.resultColumns << plan.fields.at(i).name;
        }
    }
    std::vector<Row> rows;
    const int n = int(plan.fields.size());
    while (q.next()) {
        Row r;
        r.rowid = plan.editable ? q.value(0).toLongLong() : qint64(rows.size());
        r.values.resize(n);
        for (int i = 0; i < n; ++i) {
            const int c = sourceOf.at(i);
            r.values[i] = q.isNull(c) ? QVariant() : d->fromEngine(plan.fields.at(i), q.value(c));
        }
        rows.push_back(std::move(r));
    }
    if (q.lastError().isValid())
        throw d->error(q.lastError(), QString());
    savepoint.release();
    q.finish();
    return rows;
}

std::unique_ptr<EngineLock> Query::lockForEdits(SelectPlan &plan) const
{
    if (!plan.editable)
        return nullptr;
    // Edits take row locks in the table's lock file; when another copy holds the table
    // exclusively the result can still be read, not changed.
    std::unique_ptr<EngineLock> lock;
    try {
        lock = m_db->impl()->tableLock(plan.source);
    } catch (const EngineError &) {
        lock.reset();
    }
    if (!lock || !lock->tryLock(EngineLock::TableByte, false)) {
        plan.editable = false;
        for (QString &c : plan.sourceColumns)
            c.clear();
        return nullptr;
    }
    return lock;
}

void Query::takeResult(SelectPlan &plan, std::vector<Row> rows, std::unique_ptr<EngineLock> lock,
                       qint64 keepRowid, int keepPos)
{
    unlockRow();
    m_lock = std::move(lock);
    m_fields = plan.fields;
    m_fieldByName.clear();
    for (int i = 0; i < int(m_fields.size()); ++i) {
        if (!m_fieldByName.contains(m_fields.at(i).name.toLower()))
            m_fieldByName.insert(m_fields.at(i).name.toLower(), i);
    }
    m_sourceColumns = plan.sourceColumns;
    m_origins = plan.origins;
    m_resultColumns = plan.resultColumns;
    m_identityKnown = false;
    m_sourceTable = plan.editable ? plan.source : QString();
    m_writable = plan.editable;
    m_rows = std::move(rows);
    m_buffer.clear();
    m_assigned.clear();
    int pos = -1;
    if (!m_rows.empty()) {
        for (int i = 0; plan.editable && keepRowid >= 0 && i < int(m_rows.size()); ++i) {
            if (m_rows[size_t(i)].rowid == keepRowid)
                pos = i;
        }
        if (pos < 0)
            pos = std::clamp(keepPos, 0, int(m_rows.size()) - 1);
    }
    m_pos = pos;
    setCurrentFromPosition();
    m_bof = true;
    m_eof = m_rows.empty();
    setState(State::Browse);
    Q_EMIT reloaded();
    Q_EMIT currentChanged();
}

int Query::execute()
{
    close();
    requireDatabase();
    Database::Impl *d = m_db->impl();
    d->ensureConnected();
    const QStringList stmts = SqlText::splitStatements(m_sql);
    int next = 0;
    qint64 total = 0;
    for (int i = 0; i < stmts.size(); ++i) {
        const qint64 before = d->totalChanges();
        try {
            QSqlQuery q =
                prepared(d, stmts.at(i), m_positional, m_named, next, QString(), m_written);
            StatementSavepoint savepoint(d, stmts.at(i));
            if (!execPrepared(q, stmts.at(i)))
                throw d->error(q.lastError(), QString());
            // The server counts a statement's rows itself; the file by its change counter.
            if (d->onServer() && !q.isSelect())
                total += qMax(0, q.numRowsAffected());
            while (q.isSelect() && q.next()) {
            }
            if (q.lastError().isValid())
                throw d->error(q.lastError(), QString());
            savepoint.release();
        } catch (const EngineError &e) {
            m_rowsAffected = int(total);
            if (stmts.size() == 1)
                throw;
            throw EngineError(e.code(), QStringLiteral("Statement %1 of %2: %3")
                                            .arg(i + 1)
                                            .arg(stmts.size())
                                            .arg(e.message()));
        }
        total += d->totalChanges() - before;
        // A rollback undoes rows in a way the change counters do not show: open tables must
        // read theirs again.
        const QVector<SqlText::Token> tokens = SqlText::tokenize(stmts.at(i));
        if (!tokens.isEmpty() &&
            tokens.first().text.compare(QLatin1String("ROLLBACK"), Qt::CaseInsensitive) == 0)
            ++d->generation;
    }
    m_rowsAffected = int(total);
    return m_rowsAffected;
}

int Query::executeWritten()
{
    const QScopedValueRollback<bool> written(m_written, true);
    return execute();
}

int Query::executeScript(const QString &script)
{
    setSql(script);
    return execute();
}

QVariantList Query::identityKey(const Row &row) const
{
    if (!m_writable || m_sourceTable.isEmpty())
        return {};
    if (!m_identityKnown) {
        m_identityKnown = true;
        m_identityFields.clear();
        const TableDef def = m_db->impl()->readTableDef(m_sourceTable);
        if (const IndexDef *pk = def.primaryIndex()) {
            for (const QString &f : pk->fields) {
                const int shown = fieldOfSourceColumn(f);
                if (shown < 0) {
                    m_identityFields.clear();
                    break;
                }
                m_identityFields << shown;
            }
        }
        if (m_identityFields.isEmpty()) {
            for (int i = 0; i < m_sourceColumns.size(); ++i) {
                if (!m_sourceColumns.at(i).isEmpty())
                    m_identityFields << i;
            }
        }
    }
    QVariantList key;
    for (int i : std::as_const(m_identityFields))
        key << row.values.value(i);
    return key;
}

void Query::afterWrite(qint64 rowid, bool inserted)
{
    Row fresh{rowid, inserted ? QVector<QVariant>(m_fields.size()) : m_current.values};
    readSourceRow(rowid, fresh.values);
    if (inserted) {
        m_rows.push_back(fresh);
        m_pos = int(m_rows.size()) - 1;
    } else if (m_pos >= 0 && m_pos < int(m_rows.size())) {
        m_rows[size_t(m_pos)] = fresh;
    }
    setCurrentFromPosition();
    m_eof = m_bof = false;
    if (inserted)
        Q_EMIT reloaded();
    Q_EMIT currentChanged();
}

void Query::afterDelete()
{
    if (m_pos >= 0 && m_pos < int(m_rows.size()))
        m_rows.erase(m_rows.begin() + m_pos);
    if (m_pos >= int(m_rows.size()))
        m_pos = int(m_rows.size()) - 1;
    setCurrentFromPosition();
    m_eof = m_bof = m_rows.empty();
    Q_EMIT reloaded();
    Q_EMIT currentChanged();
}
