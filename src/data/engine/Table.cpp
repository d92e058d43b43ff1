#include "data/engine/Table.h"

#include "data/engine/Database.h"
#include "data/engine/DatabaseImpl.h"
#include "data/engine/Engine.h"
#include "data/engine/FieldValue.h"
#include "data/engine/LockFile.h"
#include "data/engine/SqlText.h"

#include <QDir>

Table::Table(Database &db, const QString &tableName, QObject *parent)
    : DataSet(db, parent), m_tableName(tableName)
{
}

Table::~Table()
{
    // Named with its class because virtual calls in a destructor reach no further than the class
    // being destroyed; the base destructor could no longer reach this override.
    Table::close();
}

QString Table::describe() const
{
    return QStringLiteral("table \"%1\"").arg(m_def.name.isEmpty() ? m_tableName : m_def.name);
}

void Table::setTableName(const QString &name)
{
    if (isOpen()) {
        throw EngineError(EngineCode::WrongState,
                          QStringLiteral("Close %1 before naming another table.").arg(describe()));
    }
    m_tableName = name;
    // The old layout has to go too, or describe would keep naming the previous table. The chosen
    // index and order fields stay, and are resolved against the new table at the next open.
    m_def = TableDef();
}

void Table::open()
{
    openTable(false);
}

void Table::openExclusive()
{
    openTable(true);
}

void Table::openTable(bool exclusive)
{
    if (isOpen()) {
        if (!exclusive || m_exclusive)
            return;
        close();
    }
    requireDatabase();
    if (m_tableName.isEmpty())
        throw EngineError(EngineCode::General, QStringLiteral("No table name was given."));
    Database::Impl *d = m_db->impl();
    d->ensureConnected();
    d->checkFileFormat();
    TableDef def = d->readTableDef(m_tableName);

    auto lock = d->engine->tableLock(def.name);
    if (!lock->tryLock(EngineLock::TableByte, exclusive)) {
        throw EngineError(EngineCode::AccessDenied,
                          exclusive ? QStringLiteral("Table \"%1\" is open elsewhere (in another "
                                                     "running copy or window) and cannot be "
                                                     "opened exclusively.")
                                          .arg(def.name)
                                    : QStringLiteral("Table \"%1\" is in exclusive use by another "
                                                     "running copy or window.")
                                          .arg(def.name));
    }

    m_def = def;
    m_fields = def.fields;
    m_fieldByName.clear();
    m_sourceColumns.clear();
    for (int i = 0; i < m_fields.size(); ++i) {
        m_fieldByName.insert(m_fields.at(i).name.toLower(), i);
        m_sourceColumns << m_fields.at(i).name;
    }
    m_sourceTable = def.name;
    m_writable = true;
    m_lock = std::move(lock);
    m_exclusive = exclusive;
    try {
        resolveOrder();
        // A range set while closed is read as the table opens.
        if (m_hasRange &&
            (m_rangeLow.size() > m_keyColumns.size() || m_rangeHigh.size() > m_keyColumns.size())) {
            throw EngineError(EngineCode::General,
                              QStringLiteral("The range for %1 has more values than its order has "
                                             "fields (%2).")
                                  .arg(describe())
                                  .arg(m_keyColumns.size()));
        }
        m_token = Token{d->generation, d->engine->totalChanges(), d->engine->dataVersion()};
        m_rows = loadRows();
    } catch (...) {
        m_lock.reset();
        m_rows.clear();
        m_writable = false;
        throw;
    }
    m_stale = false;
    setState(State::Browse);
    m_pos = m_rows.empty() ? -1 : 0;
    setCurrentFromPosition();
    m_bof = true;
    m_eof = m_rows.empty();
    Q_EMIT reloaded();
    Q_EMIT currentChanged();
}

// The range and the exclusive flag last for one opening. The index name and order fields survive
// it and apply again at the next open.
void Table::close()
{
    m_exclusive = false;
    m_hasRange = false;
    m_rangeLow.clear();
    m_rangeHigh.clear();
    m_writable = false;
    DataSet::close();
}

// ---- order -----------------------------------------------------------------------------------

namespace {

// keys holds the fields that key searches and ranges compare; all is the complete sort,
// tie-breakers included. Both are field positions, with -1 in all standing for the row id.
struct Order
{
    QVector<int> keys;
    QVector<int> all;
};

Order computeOrder(const TableDef &def, const QString &indexName, const QStringList &fields)
{
    Order o;
    // A field list wins over the index, whose name is then not even looked up.
    if (!fields.isEmpty()) {
        for (const QString &f : fields) {
            const int i = def.fieldIndex(f.trimmed());
            if (i < 0) {
                throw EngineError(
                    EngineCode::General,
                    QStringLiteral("Field \"%1\" not found in table \"%2\".").arg(f, def.name));
            }
            o.keys << i;
        }
    } else {
        const IndexDef *idx = def.index(indexName);
        // An empty name with no primary index is accepted: keys stays empty and the rows come in
        // row id order alone.
        if (!idx && !indexName.isEmpty()) {
            throw EngineError(
                EngineCode::General,
                QStringLiteral("Index \"%1\" not found in table \"%2\".").arg(indexName, def.name));
        }
        if (idx) {
            for (const QString &f : idx->fields)
                o.keys << def.fieldIndex(f);
        }
    }
    // Equal keys follow the primary key, then the row id: every scan is deterministic.
    o.all = o.keys;
    if (const IndexDef *pk = def.primaryIndex()) {
        for (const QString &f : pk->fields) {
            const int i = def.fieldIndex(f);
            // A field already in the order is not repeated. An index on field 2 with a primary key
            // on fields 0 and 2 gives keys 2 and all 2, 0, -1.
            if (i >= 0 && !o.all.contains(i))
                o.all << i;
        }
    }
    o.all << -1;
    return o;
}

} // namespace

void Table::resolveOrder()
{
    const Order o = computeOrder(m_def, m_indexName, m_orderFields);
    m_keyColumns = o.keys;
    m_orderColumns = o.all;
}

void Table::setIndexName(const QString &indexName)
{
    // While closed there is no layout to check against, so the name is only noted. The field list
    // is cleared in both cases because it would otherwise override the index.
    if (!isOpen()) {
        m_indexName = indexName;
        m_orderFields.clear();
        return;
    }
    // Resolved before anything changes, so an unknown index throws with the pending edit, the
    // order and the cursor untouched.
    const Order o = computeOrder(m_def, indexName, {});
    postIfEditing();
    m_indexName = indexName;
    m_orderFields.clear();
    m_keyColumns = o.keys;
    m_orderColumns = o.all;
    // The bounds were values for the old key fields and mean nothing for the new ones.
    m_hasRange = false;
    // Forced, because the token follows changes in the database and does not notice a new order.
    sync(true);
}

void Table::setOrderFields(const QStringList &fields)
{
    if (!isOpen()) {
        m_orderFields = fields;
        return;
    }
    // With an empty list this resolves m_indexName instead, which is how the order returns to the
    // index.
    const Order o = computeOrder(m_def, m_indexName, fields);
    postIfEditing();
    m_orderFields = fields;
    m_keyColumns = o.keys;
    m_orderColumns = o.all;
    m_hasRange = false;
    sync(true);
}

QStringList Table::keyFields() const
{
    QStringList out;
    for (int i : m_keyColumns)
        out << m_fields.at(i).name;
    return out;
}

QVariant Table::keyValue(int field, const QVariant &v) const
{
    return FieldValue::toStoredLoose(m_fields.at(field), v);
}

namespace {

// Conditions in NULL-first order: NULL is below every value and equal to NULL.
QString gt(const QString &c, const QVariant &v, QVariantList &b)
{
    // NULL is spelled out in the SQL because comparing with a bound NULL is never true. Each of
    // these helpers appends to b exactly when it writes a question mark, so values and
    // placeholders stay in step.
    if (!v.isValid())
        return c + QStringLiteral(" IS NOT NULL");
    b << v;
    return c + QStringLiteral(" > ?");
}

QString eq(const QString &c, const QVariant &v, QVariantList &b)
{
    if (!v.isValid())
        return c + QStringLiteral(" IS NULL");
    b << v;
    return c + QStringLiteral(" = ?");
}

QString ge(const QString &c, const QVariant &v, QVariantList &b)
{
    // Every value, NULL included, is at or above NULL, so the condition filters nothing.
    if (!v.isValid())
        return QStringLiteral("1 = 1");
    b << v;
    return c + QStringLiteral(" >= ?");
}

QString lt(const QString &c, const QVariant &v, QVariantList &b)
{
    // Nothing sorts below NULL, so this branch of the comparison can never match.
    if (!v.isValid())
        return QStringLiteral("1 = 0");
    b << v;
    // A NULL column must be let in by name: in SQL, NULL < 5 is not true although NULL sorts first
    // here.
    return QStringLiteral("(%1 IS NULL OR %1 < ?)").arg(c);
}

QString le(const QString &c, const QVariant &v, QVariantList &b)
{
    if (!v.isValid())
        return c + QStringLiteral(" IS NULL");
    b << v;
    return QStringLiteral("(%1 IS NULL OR %1 <= ?)").arg(c);
}

// The key (k0, k1, ...) compared as a whole with the bound values, lexicographically.
QString bound(const QStringList &cols, const QVariantList &vals, int k, bool lower, QVariantList &b)
{
    // Recurses from field k to the last value given. A lower bound of (3, 5) on a and b becomes (a
    // > 3 OR (a = 3 AND b >= 5)), with 3, 3, 5 bound. Only the last field includes equality by
    // itself; earlier ones pass it on to the next field. The value list must not be empty.
    const QString &c = cols.at(k);
    const QVariant &v = vals.at(k);
    if (k == vals.size() - 1)
        return lower ? ge(c, v, b) : le(c, v, b);
    // Built in separate statements because each call appends to b. As arguments of one call their
    // order of evaluation would be unspecified, and the values could end up under the wrong
    // placeholders.
    QString head = lower ? gt(c, v, b) : lt(c, v, b);
    QString same = eq(c, v, b);
    QString rest = bound(cols, vals, k + 1, lower, b);
    return QStringLiteral("(%1 OR (%2 AND %3))").arg(head, same, rest);
}

} // namespace

namespace {

// Tables up to this many rows are read whole; larger ones with their order fields first, and the
// rest of a row with this many neighbours when one of them is first needed.
constexpr int WholeReadRows = 1000;
constexpr int PageRows = 250;

} // namespace

QString Table::selectSql(QVariantList &binds, const QStringList &columns) const
{
    QString sql = QStringLiteral("SELECT %1 FROM %2")
                      .arg(columns.join(QStringLiteral(", ")), SqlText::quoteName(m_def.name));
    if (m_hasRange) {
        QStringList keyCols;
        for (int i : m_keyColumns)
            keyCols << SqlText::quoteName(m_fields.at(i).name);
        QVariantList low, high;
        const Database::Impl *d = m_db->impl();
        const auto bindable = [&](int k, const QVariant &v) {
            const int field = m_keyColumns.at(k);
            return d->engine->toEngine(m_fields.at(field), keyValue(field, v));
        };
        for (int k = 0; k < m_rangeLow.size(); ++k)
            low << bindable(k, m_rangeLow.at(k));
        for (int k = 0; k < m_rangeHigh.size(); ++k)
            high << bindable(k, m_rangeHigh.at(k));
        // Leading fields both bounds give the same value are plain equalities, which the
        // engine finds through the index; a bound written as one condition of ORs would make it
        // read every row of a large table.
        int same = 0;
        while (same < low.size() && same < high.size() &&
               low.at(same).isValid() == high.at(same).isValid() &&
               (!low.at(same).isValid() || low.at(same) == high.at(same)))
            ++same;
        QStringList where;
        for (int k = 0; k < same; ++k)
            where << eq(keyCols.at(k), low.at(k), binds);
        if (low.size() > same)
            where << bound(keyCols, low, same, true, binds);
        if (high.size() > same)
            where << bound(keyCols, high, same, false, binds);
        if (!where.isEmpty())
            sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    }
    return sql;
}

QString Table::orderBySql() const
{
    QStringList order;
    for (int i : m_orderColumns) {
        const QString rowId = m_db->impl()->engine->rowIdSql();
        // NULL sorts below every value on both engines (the server would put it last).
        order << (i < 0 ? rowId
                        : SqlText::quoteName(m_fields.at(i).name) + QStringLiteral(" NULLS FIRST"));
    }
    return QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
}

std::vector<DataSet::Row> Table::loadRows()
{
    Database::Impl *d = m_db->impl();
    QVariantList countBinds;
    QSqlQuery count =
        d->run(selectSql(countBinds, {QStringLiteral("count(*)")}), countBinds, describe());
    const int total = count.next() ? count.value(0).toInt() : 0;
    count.finish();
    const bool whole = total <= WholeReadRows;

    // Read whole rows, or the row id and the order's fields.
    QVector<int> read;
    QStringList cols{d->engine->rowIdSql()};
    for (int i = 0; i < m_fields.size(); ++i) {
        if (whole || m_orderColumns.contains(i)) {
            read << i;
            cols << SqlText::quoteName(m_fields.at(i).name);
        }
    }
    QVariantList binds;
    const QString sql = selectSql(binds, cols) + orderBySql();

    QSqlQuery q = d->run(sql, binds, describe());
    std::vector<Row> rows;
    rows.reserve(size_t(total));
    // A row read in part holds values up to its last order field only.
    int n = int(m_fields.size());
    m_fieldsRead.clear();
    m_readColumns.clear();
    if (!whole) {
        n = 0;
        for (int i : m_orderColumns) {
            n = std::max(n, i + 1);
            if (i >= 0)
                m_fieldsRead.insert(i);
        }
    }
    while (q.next()) {
        Row r;
        r.rowid = q.value(0).toLongLong();
        r.values.resize(n);
        for (int k = 0; k < read.size(); ++k) {
            const int i = read.at(k);
            r.values[i] = d->engine->value(q, k + 1, m_fields.at(i));
        }
        r.complete = whole;
        rows.push_back(std::move(r));
    }
    if (q.lastError().isValid())
        throw d->error(q.lastError(), describe());
    return rows;
}

void Table::completeRows(int row) const
{
    const int from = row - row % PageRows;
    const int to = std::min(from + PageRows, int(m_rows.size()));
    QHash<qint64, int> at;
    QVariantList ids;
    QStringList marks;
    for (int r = from; r < to; ++r) {
        if (!m_rows[size_t(r)].complete) {
            at.insert(m_rows[size_t(r)].rowid, r);
            ids << m_rows[size_t(r)].rowid;
            marks << QStringLiteral("?");
        }
    }
    Database::Impl *d = m_db->impl();
    QStringList cols{d->engine->rowIdSql()};
    for (const FieldDef &f : m_fields)
        cols << SqlText::quoteName(f.name);
    QSqlQuery q = d->run(QStringLiteral("SELECT %1 FROM %2 WHERE %3 IN (%4)")
                             .arg(cols.join(QStringLiteral(", ")), SqlText::quoteName(m_def.name),
                                  d->engine->rowIdSql(), marks.join(QStringLiteral(", "))),
                         ids, describe());
    const int n = int(m_fields.size());
    while (q.next()) {
        Row &r = m_rows[size_t(at.take(q.value(0).toLongLong()))];
        r.values.resize(n);
        for (int i = 0; i < n; ++i)
            r.values[i] = d->engine->value(q, i + 1, m_fields.at(i));
        r.complete = true;
    }
    if (q.lastError().isValid())
        throw d->error(q.lastError(), describe());
    // Rows deleted since the order was read show what is known of them; the next move of the
    // cursor reads the rows again.
    for (int r : std::as_const(at)) {
        m_rows[size_t(r)].values.resize(n);
        m_rows[size_t(r)].complete = true;
    }
    if (!at.isEmpty())
        m_stale = true;
}

void Table::readField(int field)
{
    requireOpen();
    sync(false);
    if (field < 0 || field >= m_fields.size() || m_fieldsRead.contains(field) ||
        m_readColumns.contains(field))
        return;
    bool partial = false;
    for (const Row &r : m_rows)
        partial = partial || !r.complete;
    if (!partial)
        return;
    // In the order the rows were read: the values line up with the rows by position.
    Database::Impl *d = m_db->impl();
    QVariantList binds;
    const QString sql =
        selectSql(binds, {d->engine->rowIdSql(), SqlText::quoteName(m_fields.at(field).name)}) +
        orderBySql();
    QSqlQuery q = d->run(sql, binds, describe());
    QVector<QVariant> column(qsizetype(m_rows.size()));
    qsizetype k = 0;
    while (q.next()) {
        if (k >= column.size() || q.value(0).toLongLong() != m_rows[size_t(k)].rowid)
            return; // changed meanwhile: rows are read whole as the search reaches them
        column[k++] = d->engine->value(q, 1, m_fields.at(field));
    }
    if (q.lastError().isValid())
        throw d->error(q.lastError(), describe());
    if (k == column.size())
        m_readColumns.insert(field, std::move(column));
}

int Table::compareOrder(const Row &a, const Row &b) const
{
    // The first differing field decides. The row id at the end makes the result 0 only for the
    // same row, and partly read rows suffice because they hold every order field.
    for (int i : m_orderColumns) {
        const int c = i < 0 ? (a.rowid == b.rowid ? 0 : (a.rowid < b.rowid ? -1 : 1))
                            : FieldValue::compare(a.values.value(i), b.values.value(i));
        if (c != 0)
            return c;
    }
    return 0;
}

DataSet::Sync Table::sync(bool force)
{
    Sync s;
    if (!isOpen() || !m_db)
        return s;
    Database::Impl *d = m_db->impl();
    const Token now{d->generation, d->engine->totalChanges(), d->engine->dataVersion()};
    if (!force && !m_stale && now == m_token)
        return s;
    std::vector<Row> rows = loadRows();
    m_token = now;
    m_stale = false;
    m_rows = std::move(rows);
    const bool had = m_hasCurrent;
    const Row old = m_current;
    // While editing, the row keeps its values as read: post checks them against the file.
    const bool keepCurrent = state() == State::Edit;
    const int n = int(m_rows.size());
    if (n == 0) {
        m_pos = -1;
        if (!keepCurrent) {
            m_hasCurrent = false;
            m_current = Row();
        }
        m_eof = m_bof = true;
        s.vanished = had;
        s.nothingAfter = true;
    } else if (!had) {
        m_pos = 0;
        setCurrentFromPosition();
    } else {
        int found = -1;
        for (int i = 0; i < n && found < 0; ++i) {
            if (m_rows[size_t(i)].rowid == old.rowid)
                found = i;
        }
        if (found < 0) {
            s.vanished = true;
            found = 0;
            while (found < n && compareOrder(m_rows[size_t(found)], old) <= 0)
                ++found;
            if (found >= n) {
                found = n - 1;
                s.nothingAfter = true;
            }
        }
        m_pos = found;
        if (!keepCurrent)
            setCurrentFromPosition();
    }
    Q_EMIT reloaded();
    Q_EMIT currentChanged();
    return s;
}

QVariantList Table::identityKey(const Row &row) const
{
    // The primary key's fields are among those of every order, so even a row of a large table
    // that is not read whole has them.
    QVariantList key;
    if (const IndexDef *pk = m_def.primaryIndex()) {
        for (const QString &f : pk->fields)
            key << row.values.value(m_def.fieldIndex(f));
    }
    return key;
}

void Table::afterWrite(qint64 rowid, bool inserted)
{
    Database::Impl *d = m_db->impl();
    const Token now{d->generation, d->engine->totalChanges(), d->engine->dataVersion()};
    const bool onlyOurs = !m_stale && now.generation == m_token.generation &&
                          now.dataVersion == m_token.dataVersion &&
                          now.changes == m_token.changes + 1;
    Row fresh{rowid, QVector<QVariant>(m_fields.size())};
    if (!readSourceRow(rowid, fresh.values)) {
        m_stale = true;
        sync(true);
        return;
    }
    bool inPlace = !inserted && onlyOurs && rowid == m_current.rowid && m_pos >= 0 &&
                   m_pos < int(m_rows.size()) && m_rows[size_t(m_pos)].rowid == rowid;
    for (int i : m_orderColumns) {
        if (inPlace && i >= 0 &&
            !FieldValue::same(fresh.values.value(i), m_current.values.value(i)))
            inPlace = false;
    }
    m_current = fresh;
    m_hasCurrent = true;
    m_eof = m_bof = false;
    if (inPlace) {
        // Our own change that keeps the row in its place: no need to read the rows again.
        m_rows[size_t(m_pos)] = fresh;
        m_token = now;
    } else {
        // Read again when the rows are next needed, so a run of appends stays cheap.
        m_stale = true;
    }
    Q_EMIT currentChanged();
}

void Table::afterDelete()
{
    Database::Impl *d = m_db->impl();
    const Token now{d->generation, d->engine->totalChanges(), d->engine->dataVersion()};
    const bool onlyOurs = !m_stale && now.generation == m_token.generation &&
                          now.dataVersion == m_token.dataVersion &&
                          now.changes == m_token.changes + 1;
    if (onlyOurs && m_pos >= 0 && m_pos < int(m_rows.size()) &&
        m_rows[size_t(m_pos)].rowid == m_current.rowid) {
        m_rows.erase(m_rows.begin() + m_pos);
        for (QVector<QVariant> &column : m_readColumns)
            column.remove(m_pos);
        m_token = now;
        if (m_rows.empty()) {
            m_pos = -1;
        } else if (m_pos >= int(m_rows.size())) {
            m_pos = int(m_rows.size()) - 1;
        }
        setCurrentFromPosition();
        Q_EMIT reloaded();
        Q_EMIT currentChanged();
    } else {
        m_stale = true;
        sync(true);
    }
    m_eof = m_rows.empty();
    m_bof = m_rows.empty();
}

// ---- search ----------------------------------------------------------------------------------

bool Table::findKey(const QVariantList &key)
{
    requireOpen();
    if (key.size() > m_keyColumns.size()) {
        throw EngineError(EngineCode::General,
                          QStringLiteral("The key for %1 has %2 values; its order has %3 fields.")
                              .arg(describe())
                              .arg(key.size())
                              .arg(m_keyColumns.size()));
    }
    postIfEditing();
    sync(false);
    QVariantList wanted;
    // Converted once and then compared with stored values, so the caller's types need not match
    // the field's.
    for (int k = 0; k < key.size(); ++k)
        wanted << keyValue(m_keyColumns.at(k), key.at(k));
    for (int r = 0; r < int(m_rows.size()); ++r) {
        bool match = true;
        // Only the values given are compared, so a shorter key matches on the leading fields, and
        // an empty key matches the first row.
        for (int k = 0; k < wanted.size() && match; ++k)
            match = FieldValue::same(storedAt(r, m_keyColumns.at(k)), wanted.at(k));
        if (match) {
            m_pos = r;
            setCurrentFromPosition();
            m_eof = m_bof = false;
            Q_EMIT currentChanged();
            return true;
        }
    }
    return false;
}

void Table::setRange(const QVariantList &low, const QVariantList &high)
{
    if (!isOpen()) {
        m_rangeLow = low;
        m_rangeHigh = high;
        m_hasRange = true;
        return;
    }
    if (low.size() > m_keyColumns.size() || high.size() > m_keyColumns.size()) {
        throw EngineError(EngineCode::General,
                          QStringLiteral("The range for %1 has more values than its order has "
                                         "fields (%2).")
                              .arg(describe())
                              .arg(m_keyColumns.size()));
    }
    postIfEditing();
    m_rangeLow = low;
    m_rangeHigh = high;
    m_hasRange = true;
    Database::Impl *d = m_db->impl();
    m_token = Token{d->generation, d->engine->totalChanges(), d->engine->dataVersion()};
    m_rows = loadRows();
    m_stale = false;
    m_pos = m_rows.empty() ? -1 : 0;
    setCurrentFromPosition();
    m_bof = true;
    m_eof = m_rows.empty();
    Q_EMIT reloaded();
    Q_EMIT currentChanged();
}

void Table::cancelRange()
{
    if (!m_hasRange)
        return;
    // Cleared before the sync, whose SELECT would otherwise still carry the range.
    m_hasRange = false;
    m_rangeLow.clear();
    m_rangeHigh.clear();
    if (isOpen()) {
        postIfEditing();
        sync(true);
        // An empty range left both ends set; with rows back in the list, the cursor stands on one
        // of them.
        if (!m_rows.empty())
            m_eof = m_bof = false;
    }
}

bool Table::locate(const QString &field, const QVariant &value)
{
    requireOpen();
    const int i = fieldIndex(field);
    if (i < 0) {
        throw EngineError(EngineCode::General,
                          QStringLiteral("Field \"%1\" not found in %2.").arg(field, describe()));
    }
    postIfEditing();
    sync(false);
    // Fetches the one field for all rows in a single query, so the scan does not have to pull in
    // whole pages. On 10000 rows that saves up to 40 page reads.
    readField(i);
    const QVariant wanted = keyValue(i, value);
    for (int r = 0; r < int(m_rows.size()); ++r) {
        if (FieldValue::same(storedAt(r, i), wanted)) {
            m_pos = r;
            setCurrentFromPosition();
            m_eof = m_bof = false;
            Q_EMIT currentChanged();
            return true;
        }
    }
    return false;
}

void Table::appendRecord(const QVariantList &values)
{
    requireOpen();
    if (values.size() > m_fields.size()) {
        throw EngineError(EngineCode::General,
                          QStringLiteral("%1 values given for the %2 fields of %3.")
                              .arg(values.size())
                              .arg(m_fields.size())
                              .arg(describe()));
    }
    append();
    try {
        for (int i = 0; i < values.size(); ++i) {
            // An invalid value leaves the field as append set it up, so a caller can skip fields
            // in the middle.
            if (values.at(i).isValid())
                setValue(i, values.at(i));
        }
        post();
    } catch (...) {
        // Without this a rejected value would leave the half-filled row pending, and the next call
        // that posts edits would try it again.
        cancel();
        throw;
    }
}

void Table::flush()
{
    requireDatabase();
    m_db->impl()->engine->flush();
}

// ---- maintenance -----------------------------------------------------------------------------

TableVersion Table::version()
{
    requireDatabase();
    return m_db->tableVersion(m_tableName);
}

template <typename Fn> void Table::maintain(Fn fn)
{
    requireDatabase();
    if (isOpen() && !m_exclusive) {
        throw EngineError(EngineCode::AccessDenied,
                          QStringLiteral("%1 is open; close it or open it exclusively for this.")
                              .arg(describe()));
    }
    // The work is told whether this object already holds the table, since the lock is then its
    // own. A pending edit is posted first so that the work includes it.
    const bool held = isOpen();
    if (held)
        postIfEditing();
    fn(held);
    if (!held)
        return;
    Database::Impl *d = m_db->impl();
    // The work may have changed the layout, so everything derived from it is built again. A closed
    // table has nothing to refresh, as open reads it all anew.
    m_def = d->readTableDef(m_def.name);
    m_fields = m_def.fields;
    m_fieldByName.clear();
    m_sourceColumns.clear();
    for (int i = 0; i < m_fields.size(); ++i) {
        m_fieldByName.insert(m_fields.at(i).name.toLower(), i);
        m_sourceColumns << m_fields.at(i).name;
    }
    try {
        resolveOrder();
    } catch (const EngineError &) {
        // The chosen index or an order field may be gone from the new layout; the primary index,
        // or the row id without one, always resolves.
        m_indexName.clear();
        m_orderFields.clear();
        resolveOrder();
    }
    m_hasRange = false;
    sync(true);
}

void Table::repair()
{
    maintain([this](bool held) { m_db->impl()->repair(m_tableName, held); });
}

void Table::optimise()
{
    maintain([this](bool held) { m_db->impl()->optimise(m_tableName, held); });
}

void Table::restructure(const TableDef &newDef)
{
    // newDef can be captured by reference because maintain runs the function before it returns.
    maintain([this, &newDef](bool held) { m_db->impl()->restructure(m_tableName, newDef, held); });
}
