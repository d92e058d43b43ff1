#include "data/engine/Query.h"

#include "data/engine/Database.h"
#include "data/engine/DatabaseImpl.h"
#include "data/engine/Engine.h"
#include "data/engine/FieldValue.h"
#include "data/engine/LockFile.h"
#include "data/engine/SqlText.h"

#include <QScopedValueRollback>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

Query::Query(Database &db, QObject *parent) : DataSet(db, parent) {}

Query::Query(Database &db, const QString &sql, const QVariantList &values, QObject *parent)
    : DataSet(db, parent), m_sql(sql), m_positional(values)
{
}

// Reads by row number without moving the query's current row. It works only while the result is
// open, so a QueryRow should not be kept after the forEachRow callback.
QVariant QueryRow::operator()(int column) const
{
    return m_query.valueAt(m_row, column);
}

Query::~Query()
{
    // Named with its class because a virtual call from a destructor would not reach a derived
    // class anyway.
    Query::close();
}

QString Query::describe() const
{
    // While a query is first opened this gives "the query", since close() has cleared m_writable;
    // a refresh of an editable result names the table.
    if (m_writable && !m_sourceTable.isEmpty())
        return QStringLiteral("table \"%1\"").arg(m_sourceTable);
    return QStringLiteral("the query");
}

void Query::setSql(const QString &sql)
{
    // The old values belong to the old text, so they are dropped with it; bind again after each
    // call.
    close();
    m_sql = sql;
    clearBindings();
}

void Query::bindValue(int position, const QVariant &value)
{
    if (position < 0)
        return;
    // Skipped positions are filled with nulls: binding position 2 on an empty list gives null,
    // null, value. Such a gap is bound as NULL and does not raise the missing value error.
    while (m_positional.size() <= position)
        m_positional.append(QVariant());
    m_positional[position] = value;
}

void Query::bindValue(const QString &name, const QVariant &value)
{
    // Stored without the colon, because prepared() looks names up that way and adds the colon
    // itself. Binding a name twice keeps the later value.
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
    openToRead();
    const int n = recordCount();
    for (int r = 0; r < n; ++r)
        fn(QueryRow(*this, r));
    close();
}

QVariant Query::firstValue()
{
    openToRead();
    const QVariant v = recordCount() > 0 ? valueAt(0, 0) : QVariant();
    close();
    return v;
}

bool Query::hasRows()
{
    openToRead();
    const bool any = recordCount() > 0;
    close();
    return any;
}

void Query::close()
{
    // Whether a result can be edited is decided anew by each open, so nothing is carried over from
    // the last one.
    m_writable = false;
    DataSet::close();
}

namespace {

// Prepares one statement with the values it names; positional values are taken from `next` on.
// A statement someone wrote (`written`) must first read as one to the engine.
QSqlQuery prepared(Database::Impl *d, const QString &stmt, const QVariantList &positional,
                   const QHash<QString, QVariant> &named, int &next, const QString &context,
                   bool written)
{
    Engine &engine = *d->engine;
    if (written)
        engine.requireOneStatement(stmt, context);
    const SqlText::Params p = SqlText::params(stmt);
    QSqlQuery q = engine.prepare(stmt, !p.named.isEmpty() || p.positional > 0, context);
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
        q.bindValue(QLatin1Char(':') + name, engine.bindable(named.value(name)));
    }
    for (int i = 0; i < p.positional; ++i) {
        if (next >= positional.size()) {
            throw EngineError(EngineCode::General,
                              QStringLiteral("No value was given for parameter %1.").arg(next + 1));
        }
        q.addBindValue(engine.bindable(positional.at(next++)));
    }
    return q;
}

FieldDef fieldOfDeclared(const QString &name, const QString &declared)
{
    // Builds a field from the declared type alone, ignoring case. The text test comes first and
    // accepts a length, as in "VARCHAR(20)"; the loose INT test comes last and takes "BIGINT" as
    // well. An expression has no declared type and becomes Any.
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

} // namespace

void Query::open()
{
    openResult(false, false);
}

void Query::openReadOnly()
{
    openResult(true, false);
}

QString Query::readOnlyRefusal()
{
    return QStringLiteral("This statement could change data, and only statements that read can "
                          "be run here; nothing was run.");
}

void Query::openResult(bool readOnly, bool readAlone)
{
    close();
    requireDatabase();
    m_db->impl()->ensureConnected();
    m_readOnly = readOnly;
    m_readAlone = readAlone;
    runSelect(-1, 0);
}

void Query::openToRead()
{
    openResult(false, true);
}

void Query::refresh()
{
    requireOpen();
    // Taking in the new result clears the edit buffer, so a pending edit has to be posted first.
    postIfEditing();
    // The current row is looked for by its row id; if it is gone, the old position is used
    // instead.
    runSelect(m_hasCurrent ? m_current.rowid : -1, m_pos);
}

// What a SELECT gives and how it is run (the engine's plan), with the fields of its result.
struct Query::SelectPlan : Engine::SelectPlan
{
    QList<FieldDef> fields;
    QStringList sourceColumns; // per field, its column in the source table (empty: not written)
    QStringList origins;       // per field, "Table.Column" where the engine describes it
    QStringList resultColumns; // every column the engine gives, hidden ones too
};

void Query::runSelect(qint64 keepRowid, int keepPos)
{
    Engine &engine = *m_db->impl()->engine;
    SelectPlan plan;
    std::vector<Row> rows;
    {
        // Made before the statement is planned, and ended after it is freed.
        const std::unique_ptr<Engine::ReadOnlyRun> readOnly =
            m_readOnly ? engine.readOnlyRun() : nullptr;
        try {
            plan = planSelect(singleStatement());
            if (m_readOnly)
                engine.requireOnlyReads(plan.sql);
            planFields(plan);
            rows = readRows(plan);
        } catch (const EngineError &) {
            if (readOnly && readOnly->refusedWrite())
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
    SelectPlan plan;
    static_cast<Engine::SelectPlan &>(plan) = m_db->impl()->engine->planSelect(stmt, !m_readAlone);
    return plan;
}

void Query::planFields(SelectPlan &plan) const
{
    // A written-back column takes its table field's type, size and checks.
    if (plan.editable) {
        const TableDef def = m_db->impl()->readTableDef(plan.source);
        for (const Engine::Column &c : std::as_const(plan.cols)) {
            const FieldDef *f = def.field(c.origin);
            FieldDef fd = f ? *f : fieldOfDeclared(c.name, c.declared);
            fd.name = c.name;
            plan.fields << fd;
            plan.sourceColumns << (f ? f->name : QString());
        }
    } else {
        for (const Engine::Column &c : std::as_const(plan.cols)) {
            plan.fields << fieldOfDeclared(c.name, c.declared);
            plan.sourceColumns << QString();
        }
    }
    for (const Engine::Column &c : std::as_const(plan.cols)) {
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
    Engine &engine = *d->engine;
    QSqlQuery q = prepared(d, plan.sql, m_positional, m_named, next, describe(), m_readOnly);
    StatementSavepoint savepoint(d, plan.sql);
    if (!engine.exec(q, plan.sql)) {
        if (m_readOnly && engine.refusedWrite(q.lastError()))
            throw EngineError(EngineCode::ReadOnly, readOnlyRefusal());
        throw d->error(q.lastError(), QString());
    }
    const int offset = plan.editable ? 1 : 0;
    // The result column each field is read from.
    QVector<int> sourceOf;
    if (plan.cols.isEmpty()) {
        // No column description: take the record Qt gives. The columns of an editable result are
        // the source table's fields of the same name. The engine's hidden row identity ("*"
        // brings it along) is no field of anybody's.
        const QSqlRecord rec = q.record();
        for (int i = offset; i < rec.count(); ++i) {
            plan.resultColumns << rec.fieldName(i);
            if (engine.isRowIdColumn(rec.fieldName(i)))
                continue;
            const FieldDef *own = plan.editable ? def.field(rec.fieldName(i)) : nullptr;
            plan.editable = plan.editable && own;
            FieldDef f = own ? *own : FieldDef();
            f.name = rec.fieldName(i);
            if (!own)
                f.type = engine.resultType(rec.field(i));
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
            r.values[i] = engine.value(q, c, plan.fields.at(i));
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
        lock = m_db->impl()->engine->tableLock(plan.source);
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
    Engine &engine = *d->engine;
    for (int i = 0; i < stmts.size(); ++i) {
        const qint64 before = engine.totalChanges();
        try {
            QSqlQuery q =
                prepared(d, stmts.at(i), m_positional, m_named, next, QString(), m_written);
            StatementSavepoint savepoint(d, stmts.at(i));
            if (!engine.exec(q, stmts.at(i)))
                throw d->error(q.lastError(), QString());
            while (q.isSelect() && q.next()) {
            }
            if (q.lastError().isValid())
                throw d->error(q.lastError(), QString());
            total += engine.rowsChanged(q, before);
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

int Query::executeForEach(const QList<QVariantList> &valueLists)
{
    close();
    requireDatabase();
    Database::Impl *d = m_db->impl();
    d->ensureConnected();
    m_rowsAffected = 0;
    if (valueLists.isEmpty())
        return 0;
    const QString stmt = singleStatement();
    const SqlText::Params p = SqlText::params(stmt);
    if (!p.named.isEmpty()) {
        throw EngineError(EngineCode::General,
                          QStringLiteral("A statement run for many rows takes \"?\" parameters."));
    }
    Engine &engine = *d->engine;
    QSqlQuery q = engine.prepare(stmt, p.positional > 0, QString());
    qint64 total = 0;
    for (const QVariantList &values : valueLists) {
        if (values.size() != p.positional) {
            m_rowsAffected = int(total);
            throw EngineError(EngineCode::General,
                              QStringLiteral("The statement takes %1 values; %2 were given.")
                                  .arg(p.positional)
                                  .arg(values.size()));
        }
        for (int i = 0; i < int(values.size()); ++i)
            q.bindValue(i, engine.bindable(values.at(i)));
        const qint64 before = engine.totalChanges();
        StatementSavepoint savepoint(d, stmt);
        if (!engine.exec(q, stmt)) {
            m_rowsAffected = int(total);
            throw d->error(q.lastError(), QString());
        }
        total += engine.rowsChanged(q, before);
        savepoint.release();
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
    // This also clears bound values, so a script passed here cannot use values bound before the
    // call.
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
    // A new row starts from nulls and a changed one from its current values; the row is then read
    // from the source table so that it shows what was stored.
    Row fresh{rowid, inserted ? QVector<QVariant>(m_fields.size()) : m_current.values};
    readSourceRow(rowid, fresh.values);
    if (inserted) {
        // A new row goes to the end whatever the ORDER BY says, and a changed row keeps its place
        // even if it no longer meets the WHERE; refresh() puts both right.
        m_rows.push_back(fresh);
        m_pos = int(m_rows.size()) - 1;
    } else if (m_pos >= 0 && m_pos < int(m_rows.size())) {
        m_rows[size_t(m_pos)] = fresh;
    }
    setCurrentFromPosition();
    m_eof = m_bof = false;
    // Only an insert changes the number of rows; an update needs no more than the signal for the
    // current row.
    if (inserted)
        Q_EMIT reloaded();
    Q_EMIT currentChanged();
}

void Query::afterDelete()
{
    // The following row moves up into the same position and becomes current. Deleting the last of
    // three rows steps back from 2 to 1, and deleting the only row leaves -1.
    if (m_pos >= 0 && m_pos < int(m_rows.size()))
        m_rows.erase(m_rows.begin() + m_pos);
    if (m_pos >= int(m_rows.size()))
        m_pos = int(m_rows.size()) - 1;
    setCurrentFromPosition();
    m_eof = m_bof = m_rows.empty();
    Q_EMIT reloaded();
    Q_EMIT currentChanged();
}
