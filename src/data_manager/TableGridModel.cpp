#include "data_manager/TableGridModel.h"

#include "common/Passwords.h"
#include "common/Prompter.h"
#include "common/Translate.h"
#include "data/engine/DataSet.h"
#include "data/engine/EngineError.h"
#include "data/engine/FieldValue.h"
#include "data/engine/Table.h"
#include "data/fDM.h"

#include <QDate>
#include <QDateTime>
#include <QScopedValueRollback>
#include <QTime>

#include <algorithm>

// One fixed length for each stored password, so the grid does not give its length away.
const QString TableGridModel::PasswordMask = QStringLiteral("********");

TableGridModel::TableGridModel(TDM &dm, QObject *parent) : QAbstractTableModel(parent), m_dm(dm) {}

TableGridModel::~TableGridModel()
{
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
}

void TableGridModel::setDataSet(DataSet *dataSet)
{
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    if (m_ds && m_insertRow >= 0 && m_ds->isOpen() && m_ds->state() == DataSet::State::Insert)
        m_ds->cancel();
    m_insertRow = -1;
    m_refusedRow = -1;
    if (dataSet != m_ds)
        m_marks.clear();
    m_ds = dataSet;
    if (m_ds) {
        m_connections << connect(m_ds, &DataSet::reloaded, this, &TableGridModel::onReloaded);
        m_connections << connect(m_ds, &QObject::destroyed, this, [this]() {
            beginResetModel();
            m_ds = nullptr;
            m_total = m_fetched = 0;
            m_insertRow = -1;
            m_marks.clear();
            endResetModel();
        });
    }
    beginResetModel();
    m_total = (m_ds && m_ds->isOpen()) ? m_ds->recordCount() : 0;
    m_fetched = std::min(m_total, FetchBatch);
    endResetModel();
}

void TableGridModel::onReloaded()
{
    if (m_inWrite) {
        m_reloadedInWrite = true; // the write finishes with a reset of its own
        return;
    }
    resetFromDataSet();
}

void TableGridModel::resetFromDataSet()
{
    beginResetModel();
    const int before = m_fetched;
    m_total = (m_ds && m_ds->isOpen()) ? m_ds->recordCount() : 0;
    int current = -1;
    if (m_ds && m_ds->isOpen())
        current = m_ds->recNo();
    m_fetched = std::min(m_total, std::max({before, current + 1, FetchBatch}));
    if (m_insertRow >= 0 && !(m_ds && m_ds->state() == DataSet::State::Insert))
        m_insertRow = -1;
    if (m_insertRow >= 0)
        m_insertRow = m_fetched;
    endResetModel();
}

void TableGridModel::reload()
{
    if (m_ds && m_ds->isOpen())
        m_ds->refresh();
    resetFromDataSet();
}

TableGridModel::WriteScope::WriteScope(TableGridModel &model)
    : m_model(model), m_outer(!model.m_inWrite)
{
    if (m_outer)
        m_model.m_reloadedInWrite = false;
    m_model.m_inWrite = true;
}

TableGridModel::WriteScope::~WriteScope()
{
    if (!m_outer)
        return;
    m_model.m_inWrite = false;
    m_model.afterWrites();
}

void TableGridModel::afterWrites()
{
    // Rows that stayed where they were (the usual edit of a field): only their values changed,
    // and the view keeps its place, its current cell and its editor moving on. Posting may
    // also have moved rows in the table's order, or reading a changed row again brought other
    // copies' rows: then the rows are laid out as they are now.
    int total = -1;
    {
        // Reading the rows again now counts as part of the writes.
        const QScopedValueRollback<bool> still(m_inWrite, true);
        try {
            total = m_ds && m_ds->isOpen() ? m_ds->recordCount() : 0;
        } catch (const EngineError &) {
            total = -1;
        }
    }
    if (!m_reloadedInWrite && total == m_total && m_insertRow < 0 && m_fetched > 0) {
        Q_EMIT dataChanged(index(0, 0), index(m_fetched - 1, columnCount() - 1));
        return;
    }
    resetFromDataSet();
}

void TableGridModel::noteWritten()
{
    // The schedule window's undo list cannot tell what this write did to its rows.
    m_dm.noteScheduleRewritten();
    Q_EMIT written();
}

// ---- fields and rows -----------------------------------------------------------------------

QString TableGridModel::fieldName(int column) const
{
    // A column without a field gives an empty name, which also makes isPasswordColumn() answer
    // false for it.
    const int f = fieldOfColumn(column);
    if (!m_ds || f < 0 || f >= m_ds->fieldCount())
        return QString();
    return m_ds->fields().at(f).name;
}

bool TableGridModel::isPasswordColumn(int column) const
{
    // Decided by the field's name in whichever table is shown, so a field of this name is masked
    // on display and converted on writing.
    return fieldName(column).compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0;
}

bool TableGridModel::isBooleanColumn(int column) const
{
    const int f = fieldOfColumn(column);
    return m_ds && f >= 0 && f < m_ds->fieldCount() &&
           m_ds->fields().at(f).type == FieldType::Boolean;
}

bool TableGridModel::isMemoColumn(int column) const
{
    const int f = fieldOfColumn(column);
    if (!m_ds || f < 0 || f >= m_ds->fieldCount())
        return false;
    const FieldDef &def = m_ds->fields().at(f);
    // Size 0 counts as unlimited here: sizes 0 and 101 make a memo, size 100 does not.
    return def.type == FieldType::Text && (def.size == 0 || def.size > 100);
}

bool TableGridModel::isColorColumn(int column) const
{
    const int f = fieldOfColumn(column);
    if (!m_ds || f < 0 || f >= m_ds->fieldCount())
        return false;
    const FieldDef &def = m_ds->fields().at(f);
    const bool number =
        def.type == FieldType::Integer || def.type == FieldType::Word || def.type == FieldType::Any;
    return number && def.name.compare(QLatin1String("Color"), Qt::CaseInsensitive) == 0;
}

QString TableGridModel::displayText(int row, int column) const
{
    const int f = fieldOfColumn(column);
    if (!m_ds || !m_ds->isOpen() || f < 0 || f >= m_ds->fieldCount())
        return QString();
    QVariant v;
    if (row == m_insertRow)
        v = m_ds->value(f);
    else
        v = m_ds->valueAt(row, f);
    if (!v.isValid())
        return QString();
    if (isPasswordColumn(column))
        return PasswordMask;
    const FieldDef &def = m_ds->fields().at(f);
    switch (def.type) {
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Date:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case FieldType::Time:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case FieldType::DateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default:
        return v.toString();
    }
}

QString TableGridModel::rowLabel(int row) const
{
    if (!m_ds || !m_ds->isOpen() || row < 0 || row >= m_total || m_ds->fieldCount() == 0)
        return QString();
    QStringList keyFields;
    if (const auto *table = qobject_cast<const Table *>(m_ds.data())) {
        if (const IndexDef *primary = table->definition().primaryIndex())
            keyFields = primary->fields;
    }
    if (keyFields.isEmpty())
        keyFields << m_ds->fields().first().name;
    QStringList key;
    for (const QString &k : std::as_const(keyFields))
        key << displayText(row, columnOfField(m_ds->fieldIndex(k)));
    QStringList beside;
    for (int f = 0; f < m_ds->fieldCount() && beside.size() < 2; ++f) {
        const FieldDef &def = m_ds->fields().at(f);
        // Names and descriptions, not codes (a level, a state).
        if (def.type != FieldType::Text || (def.size > 0 && def.size <= 2) ||
            keyFields.contains(def.name, Qt::CaseInsensitive) || isPasswordColumn(columnOfField(f)))
            continue;
        const QString text = displayText(row, columnOfField(f)).simplified();
        if (!text.isEmpty())
            beside << text;
    }
    QString label = key.join(QStringLiteral(" / "));
    if (!beside.isEmpty())
        label += QStringLiteral(" (") + beside.join(QStringLiteral(", ")) + QLatin1Char(')');
    return label;
}

void TableGridModel::fetchUpTo(int row)
{
    // No rows are added while a new record is open, because they would take over the row number it
    // holds.
    if (row < m_fetched || m_insertRow >= 0)
        return;
    // With 100 rows fetched, 180 in total and row 250 asked for, rows 100 to 179 are announced and
    // m_fetched becomes 180.
    const int last = std::min(row + 1, m_total);
    if (last <= m_fetched)
        return;
    beginInsertRows(QModelIndex(), m_fetched, last - 1);
    m_fetched = last;
    endInsertRows();
}

TableGridModel::RowRef TableGridModel::rowRef(int row) const
{
    if (!m_ds || !m_ds->isOpen() || row < 0 || row >= m_total)
        return RowRef();
    return m_ds->rowRefAt(row);
}

int TableGridModel::rowOf(const RowRef &ref) const
{
    if (!m_ds || ref.isNull() || m_total == 0)
        return -1;
    // Commands go through rows in order: look next to the last one found first.
    const int hint = std::clamp(m_hint, 0, m_total - 1);
    const auto at = [&](int r) { return m_ds->rowIdAt(r) == ref.id; };
    for (int r : {hint, hint + 1, hint - 1}) {
        if (r >= 0 && r < m_total && at(r))
            return m_ds->rowRefAt(r) == ref ? (m_hint = r) : -1;
    }
    for (int r = 0; r < m_total; ++r) {
        if (at(r))
            return m_ds->rowRefAt(r) == ref ? (m_hint = r) : -1;
    }
    return -1;
}

// ---- marks ---------------------------------------------------------------------------------

bool TableGridModel::isMarked(int row) const
{
    if (m_marks.isEmpty())
        return false;
    const RowRef ref = rowRef(row);
    const auto it = m_marks.constFind(ref.id);
    return it != m_marks.constEnd() && *it == ref;
}

void TableGridModel::setMarked(int row, bool marked)
{
    const RowRef ref = rowRef(row);
    if (ref.isNull() || marked == isMarked(row))
        return;
    if (marked)
        m_marks.insert(ref.id, ref);
    else
        m_marks.remove(ref.id);
    const QModelIndex i = index(row, MarkColumn);
    Q_EMIT dataChanged(i, i, {Qt::CheckStateRole});
}

QList<int> TableGridModel::markedRows() const
{
    QList<int> rows;
    for (int r = 0; r < m_total && !m_marks.isEmpty(); ++r) {
        if (isMarked(r))
            rows << r;
    }
    return rows;
}

QList<TableGridModel::RowRef> TableGridModel::markedRefs() const
{
    QList<RowRef> refs;
    QHash<qint64, RowRef> left = m_marks;
    for (int r = 0; r < m_total && !left.isEmpty(); ++r) {
        const RowRef ref = rowRef(r);
        const auto it = left.find(ref.id);
        if (it != left.end() && *it == ref) {
            refs << ref;
            left.erase(it);
        }
    }
    QList<qint64> gone = left.keys();
    std::sort(gone.begin(), gone.end());
    for (qint64 id : gone)
        refs << left.value(id);
    return refs;
}

void TableGridModel::clearMarks()
{
    if (m_marks.isEmpty())
        return;
    m_marks.clear();
    // One signal from the first to the last fetched row replaces a signal for each mark.
    if (m_fetched > 0)
        Q_EMIT dataChanged(index(0, MarkColumn), index(m_fetched - 1, MarkColumn),
                           {Qt::CheckStateRole});
}

// ---- the view's questions ------------------------------------------------------------------

int TableGridModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_ds)
        return 0;
    return m_fetched + (m_insertRow >= 0 ? 1 : 0);
}

int TableGridModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_ds || !m_ds->isOpen())
        return 0;
    return m_ds->fieldCount() + 1;
}

bool TableGridModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_ds && m_insertRow < 0 && m_fetched < m_total;
}

void TableGridModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    // fetchUpTo() takes a row number, not a count, hence the -1: with 100 of 120 rows fetched and
    // a batch of 50 it is asked for row 119.
    fetchUpTo(std::min(m_total, m_fetched + FetchBatch) - 1);
}

QVariant TableGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_ds || !m_ds->isOpen())
        return QVariant();
    const int row = index.row();
    const int column = index.column();
    if (column == MarkColumn) {
        if (role == Qt::CheckStateRole)
            return isMarked(row) ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    }
    const int f = fieldOfColumn(column);
    if (isBooleanColumn(column)) {
        if (role != Qt::CheckStateRole)
            return QVariant();
        const QVariant v = row == m_insertRow ? m_ds->value(f) : m_ds->valueAt(row, f);
        return v.isValid() && v.toBool() ? Qt::Checked : Qt::Unchecked;
    }
    switch (role) {
    case Qt::DisplayRole:
        return displayText(row, column);
    case Qt::EditRole:
        // A password is never shown, also not to be edited: the editor starts empty.
        if (isPasswordColumn(column))
            return QString();
        return displayText(row, column);
    default:
        return QVariant();
    }
}

Qt::ItemFlags TableGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || !m_ds)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == MarkColumn)
        return f | Qt::ItemIsUserCheckable;
    if (!m_ds->canModify() || m_ds->sourceColumn(fieldOfColumn(index.column())).isEmpty())
        return f;
    if (isBooleanColumn(index.column()))
        return f | Qt::ItemIsUserCheckable;
    return f | Qt::ItemIsEditable;
}

QVariant TableGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section == m_insertRow ? QStringLiteral("*") : QVariant();
    if (section == MarkColumn)
        return QString();
    return fieldName(section);
}

void TableGridModel::showError(const std::exception &e) const
{
    if (const auto *engine = dynamic_cast<const EngineError *>(&e))
        m_dm.prompter().error(engine->message(), TranslateText(QStringLiteral("Error")));
    else
        m_dm.prompter().error(QString::fromLocal8Bit(e.what()),
                              TranslateText(QStringLiteral("Error")));
}

bool TableGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || !m_ds)
        return false;
    const int column = index.column();
    if (column == MarkColumn) {
        if (role != Qt::CheckStateRole)
            return false;
        setMarked(index.row(), value.toInt() == Qt::Checked);
        return true;
    }
    QVariant v = value;
    if (isBooleanColumn(column)) {
        if (role != Qt::CheckStateRole)
            return false;
        // The view passes a check state, but the field stores a Boolean; a partial check counts as
        // False.
        v = value.toInt() == Qt::Checked;
    } else if (role != Qt::EditRole) {
        return false;
    }
    return writeField(index.row(), fieldOfColumn(column), v);
}

// ---- writes --------------------------------------------------------------------------------

// What a typed value is stored as: a password hashed (nothing typed: invalid, nothing to write),
// an emptied cell as no value.
QVariant TableGridModel::storedFormOf(int field, const QVariant &value) const
{
    if (isPasswordColumn(columnOfField(field))) {
        // The editor starts empty: leaving it empty keeps the stored password.
        const QString typed = trimPassword(value.toString());
        if (typed.isEmpty())
            return QVariant();
        if (typed.size() > kMaxPasswordLength) {
            throw EngineError(EngineCode::InvalidValue,
                              TranslateText(QStringLiteral("A password has at most %1 characters."))
                                  .arg(kMaxPasswordLength),
                              fieldName(columnOfField(field)));
        }
        return storedPasswordFor(typed);
    }
    if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
        return QVariant();
    return value;
}

bool TableGridModel::writeField(int row, int field, const QVariant &value, bool *refused)
{
    if (refused)
        *refused = false;
    try {
        const bool written = setRowField(row, field, value);
        m_refusedRow = -1;
        return written;
    } catch (const std::exception &e) {
        if (refused)
            *refused = true;
        m_refusedRow = row;
        showError(e);
        const int column = columnOfField(field);
        if (value.typeId() == QMetaType::QString && !isPasswordColumn(column))
            Q_EMIT writeRefused(row, column, value.toString());
        return false;
    }
}

bool TableGridModel::writeField(const RowRef &ref, int field, const QVariant &value, bool *refused)
{
    if (refused)
        *refused = false;
    try {
        if (m_insertRow >= 0)
            postInsertRow(); // leaving the new row for another one posts it
        return writeRowField(ref, field, value);
    } catch (const std::exception &e) {
        if (refused)
            *refused = true;
        showError(e);
        return false;
    }
}

bool TableGridModel::setRowField(int row, int field, const QVariant &value)
{
    if (!m_ds || !m_ds->isOpen() || field < 0 || field >= m_ds->fieldCount())
        return false;
    if (row == m_insertRow) {
        const QVariant v = storedFormOf(field, value);
        if (isPasswordColumn(columnOfField(field)) && !v.isValid())
            return false;
        m_ds->setValue(field, v);
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
        return true;
    }
    const RowRef ref = rowRef(row);
    if (m_insertRow >= 0)
        postInsertRow(); // leaving the new row for another one posts it
    if (ref.isNull())
        return false;
    return writeRowField(ref, field, value);
}

bool TableGridModel::writeRowField(const RowRef &ref, int field, const QVariant &value)
{
    if (!m_ds || !m_ds->isOpen() || field < 0 || field >= m_ds->fieldCount())
        return false;
    const bool password = isPasswordColumn(columnOfField(field));
    const QVariant v = storedFormOf(field, value);
    if (password && !v.isValid())
        return false;
    // Unchanged: nothing to write, no lock to take.
    const int shown = rowOf(ref);
    if (!password && shown >= 0 &&
        FieldValue::same(FieldValue::bindable(m_ds->valueAt(shown, field)),
                         FieldValue::bindable(v)))
        return false;

    const WriteScope scope(*this);
    // On the row already, it is not read again: edit() tells the user when another copy changed
    // it, rather than taking the change in silently.
    const auto gone = [] {
        return EngineError(EngineCode::RowChanged,
                           QStringLiteral("The record was deleted or its key changed by another "
                                          "user since it was read; nothing was written."));
    };
    if (!m_ds->moveToRow(ref))
        throw gone();
    if (!m_ds->edit()) {
        // Read again on the way (another copy changed it) and not there any more: the value
        // stays with the user rather than going to the row that took its place.
        if (!m_ds->isOpen() || m_ds->currentRowRef() != ref)
            throw gone();
        return false;
    }
    try {
        m_ds->setValue(field, v);
        m_dm.postRecord(*m_ds);
    } catch (...) {
        if (m_ds->state() == DataSet::State::Edit)
            m_ds->cancel();
        throw;
    }
    noteWritten();
    return true;
}

// ---- new rows ------------------------------------------------------------------------------

bool TableGridModel::insertRecord()
{
    if (!m_ds || !m_ds->isOpen() || !m_ds->canModify())
        return false;
    if (m_insertRow >= 0)
        return true;
    try {
        if (m_ds->state() == DataSet::State::Edit)
            m_ds->cancel();
        m_ds->append();
    } catch (const std::exception &e) {
        showError(e);
        return false;
    }
    beginInsertRows(QModelIndex(), m_fetched, m_fetched);
    m_insertRow = m_fetched;
    endInsertRows();
    return true;
}

bool TableGridModel::insertRowTyped() const
{
    if (m_insertRow < 0 || !m_ds || m_ds->state() != DataSet::State::Insert)
        return false;
    for (int f = 0; f < m_ds->fieldCount(); ++f) {
        if (m_ds->value(f).isValid())
            return true;
    }
    return false;
}

bool TableGridModel::leaveInsertRow()
{
    if (m_dropping)
        return true;
    try {
        postInsertRow();
    } catch (const std::exception &e) {
        showError(e);
        const auto *engine = dynamic_cast<const EngineError *>(&e);
        Q_EMIT insertRowRefused(engine ? engine->field() : QString());
        return false;
    }
    return true;
}

void TableGridModel::postInsertRow()
{
    if (m_insertRow < 0 || m_dropping)
        return;
    if (!insertRowTyped()) {
        cancelInsert(); // an empty new row is dropped on leaving
        return;
    }
    const WriteScope scope(*this);
    try {
        m_dm.postRecord(*m_ds);
    } catch (const EngineError &e) {
        // A second row with the same key: the key's first field is the one to mend.
        const auto *table = qobject_cast<const Table *>(m_ds.data());
        if (e.field().isEmpty() && e.code() == EngineCode::KeyViolation && table &&
            table->definition().primaryIndex())
            throw EngineError(e.code(), e.message(),
                              table->definition().primaryIndex()->fields.value(0));
        throw;
    }
    m_insertRow = -1;
    noteWritten();
}

void TableGridModel::cancelInsert()
{
    if (m_insertRow < 0 || m_dropping)
        return;
    m_dropping = true;
    m_refusedRow = -1;
    // The data set first: a view that moves off the row as it goes finds nothing to post.
    if (m_ds && m_ds->isOpen() && m_ds->state() == DataSet::State::Insert)
        m_ds->cancel();
    beginRemoveRows(QModelIndex(), m_insertRow, m_insertRow);
    m_insertRow = -1;
    endRemoveRows();
    m_dropping = false;
}

// ---- deletes -------------------------------------------------------------------------------

TableGridModel::DeleteResult TableGridModel::deleteRowRefs(const QList<RowRef> &refs)
{
    DeleteResult result;
    if (!m_ds || !m_ds->isOpen())
        return result;
    if (m_insertRow >= 0)
        cancelInsert();
    QString failed;
    {
        const WriteScope scope(*this);
        // One question for the linked rows of them all.
        const TDM::CascadeBatch batch(m_dm);
        for (const RowRef &ref : refs) {
            const int at = m_ds->positionOf(ref);
            if (at < 0 || !m_ds->moveToRow(ref)) {
                ++result.skipped; // deleted (or its key changed) by another copy meanwhile
                m_marks.remove(ref.id);
                continue;
            }
            try {
                m_ds->deleteRecord();
            } catch (const std::exception &e) {
                // Said with the record's name and what was left undone; the rest stay ticked.
                const auto *engine = dynamic_cast<const EngineError *>(&e);
                failed = TranslateText(QStringLiteral("The record \"%1\" could not be deleted: %2"))
                             .arg(rowLabel(at),
                                  engine ? engine->message() : QString::fromLocal8Bit(e.what()));
                result.failed = true;
                break;
            }
            m_marks.remove(ref.id);
            ++result.deleted;
        }
        if (result.deleted > 0)
            noteWritten();
    }
    if (result.failed) {
        const int left = int(refs.size()) - result.deleted - result.skipped;
        failed += QStringLiteral("\n\n") +
                  (left == 1 ? TranslateText(QStringLiteral("It was not deleted and stays "
                                                            "selected."))
                             : TranslateText(QStringLiteral("%1 records were not deleted; they "
                                                            "stay selected."))
                                   .arg(left));
        m_dm.prompter().error(failed, TranslateText(QStringLiteral("Error")));
    }
    return result;
}

int TableGridModel::deleteRows(const QList<int> &rows)
{
    QList<RowRef> refs;
    for (int row : rows) {
        const RowRef ref = rowRef(row);
        if (!ref.isNull())
            refs << ref;
    }
    return deleteRowRefs(refs).deleted;
}
