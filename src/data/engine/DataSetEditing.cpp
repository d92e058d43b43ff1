#include "data/engine/DataSet.h"

// The editing half of DataSet: insert, edit, post, cancel and delete, and their handlers.

#include "common/DateTimeConv.h"
#include "data/engine/Database.h"
#include "data/engine/DatabaseImpl.h"
#include "data/engine/Engine.h"
#include "data/engine/FieldValue.h"
#include "data/engine/LockFile.h"
#include "data/engine/SqlText.h"

#include <algorithm>
#include <optional>

// ---- editing ---------------------------------------------------------------------------------

bool DataSet::canModify() const
{
    return isOpen() && m_writable;
}

void DataSet::lockRow(qint64 rowid)
{
    if (m_lockedRow == rowid)
        return;
    unlockRow();
    if (!m_lock)
        return;
    if (!m_lock->tryLock(EngineLock::rowByte(rowid), true)) {
        throw EngineError(EngineCode::RowLocked,
                          QStringLiteral("The row of table \"%1\" is being edited by another "
                                         "user.")
                              .arg(m_sourceTable));
    }
    m_lockedRow = rowid;
}

void DataSet::unlockRow()
{
    if (m_lockedRow >= 0 && m_lock)
        m_lock->unlock(EngineLock::rowByte(m_lockedRow));
    m_lockedRow = -1;
}

bool DataSet::readSourceRow(qint64 rowid, QVector<QVariant> &values) const
{
    QStringList cols;
    QVector<int> fieldOf;
    for (int i = 0; i < m_sourceColumns.size(); ++i) {
        if (!m_sourceColumns.at(i).isEmpty()) {
            cols << SqlText::quoteName(m_sourceColumns.at(i));
            fieldOf << i;
        }
    }
    Database::Impl *d = m_db->impl();
    QSqlQuery q =
        d->run(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                   .arg(cols.isEmpty() ? QStringLiteral("1") : cols.join(QStringLiteral(", ")),
                        SqlText::quoteName(m_sourceTable), d->engine->rowIdSql()),
               {rowid}, describe());
    if (!q.next())
        return false;
    if (values.size() < m_fields.size())
        values.resize(m_fields.size());
    for (int k = 0; k < fieldOf.size(); ++k) {
        const int i = fieldOf.at(k);
        values[i] = d->engine->value(q, k, m_fields.at(i));
    }
    return true;
}

namespace {

bool sameWritable(const QVector<QVariant> &a, const QVector<QVariant> &b, const QStringList &cols)
{
    for (int i = 0; i < cols.size(); ++i) {
        if (!cols.at(i).isEmpty() && !FieldValue::same(a.value(i), b.value(i)))
            return false;
    }
    return true;
}

} // namespace

bool DataSet::tryEdit()
{
    lockRow(m_current.rowid);
    QVector<QVariant> now = m_current.values;
    if (!readSourceRow(m_current.rowid, now)) {
        throw EngineError(EngineCode::RowChanged,
                          QStringLiteral("The row of table \"%1\" was deleted by another user "
                                         "since it was read.")
                              .arg(m_sourceTable));
    }
    if (!sameWritable(now, m_current.values, m_sourceColumns)) {
        throw EngineError(EngineCode::RowChanged,
                          QStringLiteral("The row of table \"%1\" was changed by another user "
                                         "since it was read.")
                              .arg(m_sourceTable));
    }
    return true;
}

bool DataSet::edit()
{
    requireOpen();
    if (m_state == State::Edit || m_state == State::Insert)
        return true;
    if (!m_writable) {
        throw EngineError(EngineCode::WrongState,
                          QStringLiteral("%1 cannot be changed.").arg(describe()));
    }
    if (!m_hasCurrent) {
        append();
        return true;
    }
    // The row asked for: after another copy changed it and it was read again, the edit goes on
    // only on that same row (not on the one after a deleted row, or a newcomer with its id).
    const RowRef editing = currentRowRef();
    for (;;) {
        try {
            tryEdit();
            break;
        } catch (const EngineError &e) {
            unlockRow();
            const EditAction action = m_editError ? m_editError(*this, e) : EditAction::Fail;
            if (action == EditAction::Abort)
                return false;
            if (action == EditAction::Fail)
                throw;
            if (!isOpen() || !m_hasCurrent || currentRowRef() != editing)
                return false;
        }
    }
    m_buffer = m_current.values;
    m_assigned = QVector<bool>(m_fields.size(), false);
    setState(State::Edit);
    return true;
}

void DataSet::append()
{
    requireOpen();
    if (!m_writable) {
        throw EngineError(EngineCode::WrongState,
                          QStringLiteral("%1 cannot be changed.").arg(describe()));
    }
    postIfEditing();
    m_buffer = QVector<QVariant>(m_fields.size());
    m_assigned = QVector<bool>(m_fields.size(), false);
    setState(State::Insert);
    Q_EMIT currentChanged();
}

void DataSet::checkRequired() const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        const FieldDef &f = m_fields.at(i);
        if (!f.required || m_sourceColumns.value(i).isEmpty())
            continue;
        bool missing = false;
        if (m_state == State::Insert) {
            if (m_assigned.at(i))
                missing = !m_buffer.at(i).isValid() && f.type != FieldType::AutoInc;
            else
                missing = f.defaultValue.isEmpty() && f.type != FieldType::AutoInc;
        } else {
            missing = !m_buffer.at(i).isValid();
        }
        if (missing) {
            throw EngineError(EngineCode::InvalidValue,
                              FieldValue::requiredMessage(m_sourceTable, f.name), f.name);
        }
    }
}

void DataSet::post()
{
    requireOpen();
    if (m_state == State::Browse)
        return;
    checkRequired();
    if (m_state == State::Edit)
        postEdit();
    else
        postInsert();
}

void DataSet::postEdit()
{
    Database::Impl *d = m_db->impl();
    QStringList sets;
    QVariantList values;
    qint64 newRowid = m_current.rowid;
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_sourceColumns.value(i).isEmpty() ||
            FieldValue::same(m_buffer.at(i), m_current.values.value(i)))
            continue;
        sets << SqlText::quoteName(m_sourceColumns.at(i)) + QStringLiteral(" = ?");
        values << d->engine->toEngine(m_fields.at(i), m_buffer.at(i));
        // In the file an auto-numbered key is the row id itself; the server's row id stays.
        if (m_fields.at(i).type == FieldType::AutoInc && m_buffer.at(i).isValid() &&
            d->engine->autoIncIsRowId())
            newRowid = m_buffer.at(i).toLongLong();
    }
    if (sets.isEmpty()) {
        unlockRow();
        setState(State::Browse);
        Q_EMIT currentChanged();
        return;
    }
    // Written only when the row is still as it was read: another copy's change is not overwritten.
    QStringList where{d->engine->rowIdSql() + QStringLiteral(" = ?")};
    values << m_current.rowid;
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_sourceColumns.value(i).isEmpty())
            continue;
        where << d->engine->sameAsBound(SqlText::quoteName(m_sourceColumns.at(i)));
        values << d->engine->toEngine(m_fields.at(i), m_current.values.value(i));
    }
    QSqlQuery q =
        d->run(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                   .arg(SqlText::quoteName(m_sourceTable), sets.join(QStringLiteral(", ")),
                        where.join(QStringLiteral(" AND "))),
               values, describe());
    if (q.numRowsAffected() == 0) {
        throw EngineError(EngineCode::RowChanged,
                          QStringLiteral("The row of table \"%1\" was changed or deleted by "
                                         "another user since it was read; it was not saved.")
                              .arg(m_sourceTable));
    }
    unlockRow();
    setState(State::Browse);
    afterWrite(newRowid, false);
}

void DataSet::postInsert()
{
    Database::Impl *d = m_db->impl();
    QStringList cols, marks;
    QVariantList values;
    for (int i = 0; i < m_fields.size(); ++i) {
        if (!m_assigned.at(i) || m_sourceColumns.value(i).isEmpty())
            continue;
        cols << SqlText::quoteName(m_sourceColumns.at(i));
        marks << QStringLiteral("?");
        values << d->engine->toEngine(m_fields.at(i), m_buffer.at(i));
    }
    const QString sql =
        cols.isEmpty()
            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(SqlText::quoteName(m_sourceTable))
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(SqlText::quoteName(m_sourceTable), cols.join(QStringLiteral(", ")),
                       marks.join(QStringLiteral(", ")));
    d->ensureConnected();
    const qint64 rowid = d->engine->insert(sql, values, describe());
    setState(State::Browse);
    afterWrite(rowid, true);
}

void DataSet::cancel()
{
    requireOpen();
    if (m_state == State::Browse)
        return;
    unlockRow();
    m_buffer.clear();
    m_assigned.clear();
    setState(State::Browse);
    Q_EMIT currentChanged();
}

void DataSet::deleteRecord()
{
    requireOpen();
    if (!m_writable) {
        throw EngineError(EngineCode::WrongState,
                          QStringLiteral("%1 cannot be changed.").arg(describe()));
    }
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_state == State::Edit)
        cancel();
    if (!m_hasCurrent) {
        throw EngineError(EngineCode::WrongState,
                          QStringLiteral("There is no row to delete in %1.").arg(describe()));
    }
    // Lock and check before the before-delete handler runs its linked changes, so they never
    // run for a delete that cannot happen.
    try {
        tryEdit();
        if (m_beforeDelete)
            m_beforeDelete(*this);
        std::optional<Transaction> tx;
        if (m_deleteLinked && !m_db->inTransaction())
            tx.emplace(*m_db);
        if (m_deleteLinked)
            m_deleteLinked(*this);
        Database::Impl *d = m_db->impl();
        QStringList where{d->engine->rowIdSql() + QStringLiteral(" = ?")};
        QVariantList values{m_current.rowid};
        for (int i = 0; i < m_fields.size(); ++i) {
            if (m_sourceColumns.value(i).isEmpty())
                continue;
            where << d->engine->sameAsBound(SqlText::quoteName(m_sourceColumns.at(i)));
            values << d->engine->toEngine(m_fields.at(i), m_current.values.value(i));
        }
        QSqlQuery q =
            d->run(QStringLiteral("DELETE FROM %1 WHERE %2")
                       .arg(SqlText::quoteName(m_sourceTable), where.join(QStringLiteral(" AND "))),
                   values, describe());
        if (q.numRowsAffected() == 0) {
            throw EngineError(EngineCode::RowChanged,
                              QStringLiteral("The row of table \"%1\" was changed or deleted by "
                                             "another user since it was read; it was not "
                                             "deleted.")
                                  .arg(m_sourceTable));
        }
        if (tx)
            tx->commit();
    } catch (...) {
        unlockRow();
        throw;
    }
    unlockRow();
    afterDelete();
}

void DataSet::refresh()
{
    requireOpen();
    postIfEditing();
    sync(true);
}

void DataSet::setBeforeDeleteHandler(BeforeDeleteHandler handler)
{
    m_beforeDelete = std::move(handler);
}

void DataSet::setDeleteLinkedHandler(DeleteLinkedHandler handler)
{
    m_deleteLinked = std::move(handler);
}

void DataSet::setFieldChangedHandler(FieldChangedHandler handler)
{
    m_fieldChanged = std::move(handler);
}

void DataSet::setEditErrorHandler(EditErrorHandler handler)
{
    m_editError = std::move(handler);
}
