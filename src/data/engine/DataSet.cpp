#include "data/engine/DataSet.h"

#include "common/DateTimeConv.h"
#include "data/engine/Database.h"
#include "data/engine/DatabaseImpl.h"
#include "data/engine/Engine.h"
#include "data/engine/FieldValue.h"
#include "data/engine/LockFile.h"
#include "data/engine/SqlText.h"

#include <algorithm>
#include <optional>

DataSet::DataSet(Database &db, QObject *parent) : QObject(parent), m_db(&db)
{
    // The database keeps a plain pointer to each data set, which the destructor takes out again;
    // m_db is tested there because the database may be gone first.
    db.impl()->dataSets.append(this);
}

DataSet::~DataSet()
{
    if (m_db)
        m_db->impl()->dataSets.removeAll(this);
}

Database &DataSet::database() const
{
    // Throws WrongState when the database is gone, so the reference returned is never made from a
    // null pointer.
    requireDatabase();
    return *m_db;
}

void DataSet::requireDatabase() const
{
    if (!m_db) {
        throw EngineError(EngineCode::WrongState,
                          QStringLiteral("The database of %1 no longer exists.").arg(describe()));
    }
}

void DataSet::requireOpen() const
{
    if (m_state == State::Inactive) {
        QString what = describe();
        // at(0) needs at least one character, so an empty description is left alone.
        if (!what.isEmpty())
            what[0] = what.at(0).toUpper();
        throw EngineError(EngineCode::WrongState, QStringLiteral("%1 is not open.").arg(what));
    }
}

// Discards a pending edit without posting it; a caller who wants the changes kept must call post
// first. Closing a closed data set does nothing and sends no signal.
void DataSet::close()
{
    if (m_state == State::Inactive)
        return;
    // Must come before m_lock is reset, because releasing the row's byte goes through m_lock.
    unlockRow();
    m_lock.reset();
    m_rows.clear();
    m_fieldsRead.clear();
    m_readColumns.clear();
    m_pos = -1;
    m_eof = m_bof = true;
    m_hasCurrent = false;
    m_current = Row();
    m_buffer.clear();
    m_assigned.clear();
    // Comes last, so that whoever handles stateChanged finds the rows, the position and the buffer
    // already emptied.
    setState(State::Inactive);
}

void DataSet::setState(State s)
{
    if (m_state == s)
        return;
    m_state = s;
    Q_EMIT stateChanged();
}

// ---- navigation ------------------------------------------------------------------------------

DataSet::Sync DataSet::sync(bool)
{
    // The cursor moves and the counts pass false, refresh passes true; this version reloads
    // nothing and reports a default Sync.
    return Sync();
}

void DataSet::completeRows(int) const {}

void DataSet::readField(int) {}

const DataSet::Row &DataSet::rowAt(int row) const
{
    // The caller must pass a row within range. The reference is taken before completeRows runs and
    // used after it, so completeRows may fill rows in but must not move them in memory.
    Row &r = m_rows[size_t(row)];
    if (!r.complete)
        completeRows(row);
    return r;
}

// Copies the row instead of pointing at it, so m_current stays as it was read even when m_rows is
// reloaded; edit, post and delete rely on that. Any position outside the rows becomes -1 with no
// current row.
void DataSet::setCurrentFromPosition()
{
    if (m_pos >= 0 && m_pos < int(m_rows.size())) {
        m_current = rowAt(m_pos);
        m_hasCurrent = true;
    } else {
        m_pos = -1;
        m_current = Row();
        m_hasCurrent = false;
    }
}

// If post throws, the exception passes through the calling move, which then leaves the cursor and
// the unsaved edit where they were.
void DataSet::postIfEditing()
{
    if (m_state == State::Edit || m_state == State::Insert)
        post();
}

void DataSet::first()
{
    requireOpen();
    postIfEditing();
    sync(false);
    m_pos = m_rows.empty() ? -1 : 0;
    setCurrentFromPosition();
    m_bof = true;
    // With no rows both ends are reported at once, so a loop that tests for the end right after
    // first() does not run.
    m_eof = m_rows.empty();
    Q_EMIT currentChanged();
}

void DataSet::next()
{
    requireOpen();
    postIfEditing();
    // Remembered before sync, which may reload the rows and change m_hasCurrent.
    const bool had = m_hasCurrent;
    const Sync s = sync(false);
    m_bof = false;
    if (m_rows.empty() || !had) {
        m_eof = true;
        return;
    }
    if (s.vanished) {
        // The row we were on is gone: the one after it is already the next one.
        m_eof = s.nothingAfter;
    } else if (m_pos + 1 < int(m_rows.size())) {
        ++m_pos;
        setCurrentFromPosition();
        m_eof = false;
    } else {
        // The cursor stays on the last row and only the flag changes. With 3 rows, next() at
        // position 2 leaves position 2 and sets m_eof, which ends a first/next loop after each row
        // was visited once.
        m_eof = true;
    }
    Q_EMIT currentChanged();
}

void DataSet::prior()
{
    requireOpen();
    postIfEditing();
    sync(false);
    // Cleared before the move, since stepping back leaves the end. After last() on 3 rows the
    // position is 2, and prior() goes to 1.
    m_eof = false;
    if (m_rows.empty()) {
        m_bof = m_eof = true;
        return;
    }
    if (m_pos > 0) {
        --m_pos;
        setCurrentFromPosition();
        m_bof = false;
    } else {
        m_bof = true;
    }
    Q_EMIT currentChanged();
}

void DataSet::last()
{
    requireOpen();
    postIfEditing();
    sync(false);
    // With no rows this gives -1, which setCurrentFromPosition turns into no current row.
    m_pos = int(m_rows.size()) - 1;
    setCurrentFromPosition();
    m_eof = true;
    m_bof = m_rows.empty();
    Q_EMIT currentChanged();
}

// Syncs before counting but, unlike the moves, does not post a pending edit; a row being inserted
// is not counted.
int DataSet::recordCount()
{
    requireOpen();
    sync(false);
    return int(m_rows.size());
}

int DataSet::recNo()
{
    requireOpen();
    sync(false);
    // Positions count from 0, and -1 means there is no current row.
    return m_hasCurrent ? m_pos : -1;
}

void DataSet::moveTo(int row)
{
    requireOpen();
    postIfEditing();
    sync(false);
    if (m_rows.empty()) {
        m_eof = m_bof = true;
        return;
    }
    // A row out of range goes to the nearest end: with 5 rows, 9 becomes 4 and -2 becomes 0. Both
    // end flags are then cleared, even on the first or last row.
    m_pos = std::clamp(row, 0, int(m_rows.size()) - 1);
    setCurrentFromPosition();
    m_eof = m_bof = false;
    Q_EMIT currentChanged();
}

bool DataSet::RowRef::operator==(const RowRef &o) const
{
    if (id != o.id || key.size() != o.key.size())
        return false;
    for (int i = 0; i < key.size(); ++i) {
        if (!FieldValue::same(key.at(i), o.key.at(i)))
            return false;
    }
    return true;
}

QVariantList DataSet::identityKey(const Row &) const
{
    return {};
}

qint64 DataSet::rowIdAt(int row) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return -1;
    return m_rows[size_t(row)].rowid;
}

DataSet::RowRef DataSet::rowRefAt(int row) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return RowRef();
    const Row &r = m_rows[size_t(row)];
    return RowRef{r.rowid, identityKey(r)};
}

DataSet::RowRef DataSet::currentRowRef() const
{
    return m_hasCurrent ? RowRef{m_current.rowid, identityKey(m_current)} : RowRef();
}

int DataSet::positionOf(const RowRef &ref)
{
    requireOpen();
    sync(false);
    const int n = int(m_rows.size());
    if (ref.isNull() || n == 0)
        return -1;
    const auto same = [&](int at) {
        return m_rows[size_t(at)].rowid == ref.id && rowRefAt(at) == ref;
    };
    // Commands walk rows in order and deletes shift the rest up by one: look around the last
    // place first, then everywhere.
    const int hint = std::clamp(m_idHint, 0, n - 1);
    for (int d = 0; d < 3; ++d) {
        for (int at : {hint + d, hint - d}) {
            if (at >= 0 && at < n && m_rows[size_t(at)].rowid == ref.id)
                return same(at) ? (m_idHint = at) : -1;
        }
    }
    for (int i = 0; i < n; ++i) {
        if (m_rows[size_t(i)].rowid == ref.id)
            return same(i) ? (m_idHint = i) : -1;
    }
    return -1;
}

bool DataSet::moveToRow(const RowRef &ref)
{
    requireOpen();
    if (m_state == State::Browse && m_hasCurrent && currentRowRef() == ref)
        return true;
    postIfEditing();
    const int at = positionOf(ref);
    if (at < 0)
        return false;
    m_pos = at;
    setCurrentFromPosition();
    m_eof = m_bof = false;
    Q_EMIT currentChanged();
    return true;
}

// ---- fields ----------------------------------------------------------------------------------

int DataSet::fieldIndex(const QString &field) const
{
    // The keys of m_fieldByName must be in lower case for this lookup, which makes field names
    // independent of case.
    return m_fieldByName.value(field.toLower(), -1);
}

int DataSet::requireField(const QString &field) const
{
    requireOpen();
    const int i = fieldIndex(field);
    if (i < 0) {
        throw EngineError(EngineCode::General,
                          QStringLiteral("Field \"%1\" not found in %2.").arg(field, describe()));
    }
    return i;
}

// During Edit and Insert this reads the buffer, so every reader built on it sees unsaved values.
// Without a current row the result is null.
QVariant DataSet::storedValue(int field) const
{
    requireOpen();
    if (field < 0 || field >= m_fields.size()) {
        throw EngineError(
            EngineCode::General,
            QStringLiteral("Field number %1 not found in %2.").arg(field).arg(describe()));
    }
    if (m_state == State::Edit || m_state == State::Insert)
        return m_buffer.value(field);
    return m_hasCurrent ? m_current.values.value(field) : QVariant();
}

QVariant DataSet::value(const QString &field) const
{
    const int i = requireField(field);
    return FieldValue::typed(m_fields.at(i), storedValue(i));
}

QVariant DataSet::value(int field) const
{
    // storedValue comes first because it checks the field number; m_fields.at below has no check
    // of its own that throws.
    const QVariant v = storedValue(field);
    return FieldValue::typed(m_fields.at(field), v);
}

QString DataSet::asString(const QString &field) const
{
    const int i = requireField(field);
    return FieldValue::text(m_fields.at(i), storedValue(i));
}

int DataSet::asInteger(const QString &field) const
{
    const int i = requireField(field);
    const QVariant v = storedValue(i);
    // A Boolean is converted by its type first, so the result is 1 or 0 whatever its stored form;
    // a null of another type gives 0.
    if (m_fields.at(i).type == FieldType::Boolean)
        return FieldValue::typed(m_fields.at(i), v).toBool() ? 1 : 0;
    return v.isValid() ? int(v.toLongLong()) : 0;
}

bool DataSet::asBoolean(const QString &field) const
{
    const int i = requireField(field);
    const QVariant v = storedValue(i);
    if (!v.isValid())
        return false;
    // A copy of the field definition with its type changed lets a field of another type be read by
    // the Boolean rules.
    FieldDef asBool = m_fields.at(i);
    asBool.type = FieldType::Boolean;
    return FieldValue::typed(asBool, v).toBool();
}

// Fills in the missing half: a date gets midnight, a time gets the day DayCount::epoch(), and text
// is parsed. Null and other types give an invalid QDateTime.
QDateTime DataSet::asDateTime(const QString &field) const
{
    const QVariant v = value(field);
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QDate:
        return QDateTime(v.toDate(), QTime(0, 0));
    case QMetaType::QTime:
        return QDateTime(DayCount::epoch(), v.toTime());
    case QMetaType::QString:
        return StorageText::parseDateTime(v.toString());
    default:
        return QDateTime();
    }
}

QDate DataSet::asDate(const QString &field) const
{
    return asDateTime(field).date();
}

QTime DataSet::asTime(const QString &field) const
{
    // A time is returned directly; other types go through asDateTime, so a plain date gives
    // midnight.
    const QVariant v = value(field);
    if (v.typeId() == QMetaType::QTime)
        return v.toTime();
    return asDateTime(field).time();
}

bool DataSet::isNull(const QString &field) const
{
    return !storedValue(requireField(field)).isValid();
}

bool DataSet::isNull(int field) const
{
    return !storedValue(field).isValid();
}

// During Edit this is the value before the edit, because m_current is not touched by setValue. A
// row being inserted has no old values, so it gives null.
QVariant DataSet::oldValue(const QString &field) const
{
    const int i = requireField(field);
    if (m_state == State::Insert || !m_hasCurrent)
        return QVariant();
    return FieldValue::typed(m_fields.at(i), m_current.values.value(i));
}

void DataSet::setValue(const QString &field, const QVariant &value)
{
    setValue(requireField(field), value);
}

void DataSet::setValue(int field, const QVariant &value)
{
    requireOpen();
    if (field < 0 || field >= m_fields.size()) {
        throw EngineError(
            EngineCode::General,
            QStringLiteral("Field number %1 not found in %2.").arg(field).arg(describe()));
    }
    if (m_state != State::Edit && m_state != State::Insert) {
        throw EngineError(EngineCode::WrongState,
                          QStringLiteral("Cannot set field \"%1\": %2 is not being edited.")
                              .arg(m_fields.at(field).name, describe()));
    }
    // An empty name in m_sourceColumns marks a field without a column to write to; the comparisons
    // and the writes skip such fields too.
    if (m_sourceColumns.value(field).isEmpty()) {
        throw EngineError(EngineCode::WrongState,
                          QStringLiteral("Field \"%1\" of %2 cannot be changed.")
                              .arg(m_fields.at(field).name, describe()));
    }
    // Converted before the buffer is touched, so a value that is refused leaves the field as it
    // was.
    const QVariant stored = FieldValue::toStored(m_fields.at(field), m_sourceTable, value);
    const QVariant before = m_buffer.value(field);
    const bool wasAssigned = m_assigned.value(field);
    m_buffer[field] = stored;
    // Tells a field set to null from one never set; postInsert leaves the latter out of the
    // statement so that the column's default applies.
    m_assigned[field] = true;
    // The handler runs after the new value is in the buffer, so it can read it. It may call
    // setValue itself: setting an equal value does not call it again, which ends a chain of fields
    // setting each other.
    if (m_state == State::Edit && !FieldValue::same(before, stored) && m_fieldChanged) {
        try {
            m_fieldChanged(*this, m_fields.at(field).name);
        } catch (...) {
            // A handler refuses a value by throwing. Only this field is put back; other fields the
            // handler set before throwing keep their new values.
            m_buffer[field] = before;
            m_assigned[field] = wasAssigned;
            throw;
        }
    }
}

QVariant DataSet::valueAt(int row, int field) const
{
    // Called with positions that may be outdated, so anything out of range is shown as empty; the
    // rows are not synced here.
    if (row < 0 || row >= int(m_rows.size()) || field < 0 || field >= m_fields.size())
        return QVariant();
    try {
        return FieldValue::typed(m_fields.at(field), storedAt(row, field));
    } catch (const EngineError &) {
        // Grids ask while painting: a read that fails shows an empty cell; the next move of the
        // cursor reports the error.
        return QVariant();
    }
}

QVariant DataSet::readValueAt(int row, int field) const
{
    if (row < 0 || row >= int(m_rows.size()) || field < 0 || field >= m_fields.size())
        return QVariant();
    return FieldValue::typed(m_fields.at(field), storedAt(row, field));
}

// Looks for the value in the cheapest place first: a complete row, then a column read on its own,
// then the row's own values if the field is listed in m_fieldsRead. Only when none applies is the
// whole row completed.
QVariant DataSet::storedAt(int row, int field) const
{
    const Row &r = m_rows[size_t(row)];
    if (!r.complete) {
        const auto column = m_readColumns.constFind(field);
        if (column != m_readColumns.constEnd())
            return column->value(row);
        if (!m_fieldsRead.contains(field))
            completeRows(row);
    }
    return r.values.value(field);
}

QString DataSet::sourceColumn(int field) const
{
    return m_sourceColumns.value(field);
}

int DataSet::fieldOfSourceColumn(const QString &column) const
{
    for (int i = 0; i < m_sourceColumns.size(); ++i) {
        if (!m_sourceColumns.at(i).isEmpty() &&
            m_sourceColumns.at(i).compare(column, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString DataSet::originOf(int field) const
{
    if (!m_sourceColumns.value(field).isEmpty())
        return m_sourceTable + QLatin1Char('.') + m_sourceColumns.at(field);
    return m_origins.value(field);
}

void DataSet::readAllRows()
{
    refresh();
    for (int r = 0; r < int(m_rows.size()); ++r) {
        if (!m_rows[size_t(r)].complete)
            completeRows(r);
    }
}

QVariant DataSet::sourceValue(const QString &column) const
{
    requireOpen();
    const int shown = fieldOfSourceColumn(column);
    if (shown >= 0)
        return m_hasCurrent ? FieldValue::typed(m_fields.at(shown), m_current.values.value(shown))
                            : QVariant();
    if (!m_hasCurrent || m_sourceTable.isEmpty())
        return QVariant();
    Database::Impl *d = m_db->impl();
    const TableDef def = d->readTableDef(m_sourceTable);
    const FieldDef *f = def.field(column);
    if (!f) {
        throw EngineError(EngineCode::General,
                          QStringLiteral("Field \"%1\" not found in %2.").arg(column, describe()));
    }
    QSqlQuery q = d->run(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                             .arg(SqlText::quoteName(f->name), SqlText::quoteName(m_sourceTable),
                                  d->engine->rowIdSql()),
                         {m_current.rowid}, describe());
    if (!q.next())
        return QVariant();
    return FieldValue::typed(*f, d->engine->value(q, 0, *f));
}
