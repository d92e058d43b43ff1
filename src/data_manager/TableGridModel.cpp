/*
 * Shows one data set as a grid with a mark column in front, hands its rows out in batches and
 * writes cell edits back through the data module. Rows below m_fetched are records of the data
 * set; a new, unposted record sits right behind them at m_insertRow, which is -1 when there is
 * none. An edit goes from setData() to writeField(), which posts it and then resets the model,
 * because posting can reorder the records. During a write m_inWrite holds back the reset that a
 * reload would cause. Errors caught on the way are shown through the prompter and reported as
 * false or a smaller count.
 */
#include "data_manager/TableGridModel.h"

#include "common/Passwords.h"
#include "common/Prompter.h"
#include "common/Translate.h"
#include "data/engine/DataSet.h"
#include "data/engine/EngineError.h"
#include "data/engine/FieldValue.h"
#include "data/fDM.h"

#include <QDate>
#include <QDateTime>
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
    // Signals are cut first, so that nothing the cancel below sets off in the old data set reaches
    // this model.
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    // A half-typed record must not stay pending in a data set that the grid no longer shows.
    if (m_ds && m_insertRow >= 0 && m_ds->state() == DataSet::State::Insert)
        m_ds->cancel();
    m_insertRow = -1;
    m_ds = dataSet;
    if (m_ds) {
        m_connections << connect(m_ds, &DataSet::reloaded, this, &TableGridModel::onReloaded);
        // The data set may be destroyed before the model. Clearing the pointer inside a reset
        // makes the views drop their rows instead of reading from it.
        m_connections << connect(m_ds, &QObject::destroyed, this, [this]() {
            beginResetModel();
            m_ds = nullptr;
            m_total = m_fetched = 0;
            m_insertRow = -1;
            endResetModel();
        });
    }
    beginResetModel();
    m_marks.clear();
    m_total = (m_ds && m_ds->isOpen()) ? m_ds->recordCount() : 0;
    m_fetched = std::min(m_total, FetchBatch);
    endResetModel();
}

void TableGridModel::onReloaded()
{
    if (m_inWrite)
        return; // the write finishes with a reset of its own
    resetFromDataSet();
}

void TableGridModel::resetFromDataSet()
{
    beginResetModel();
    // Marks are row numbers, which may mean other records after a reload, so they are not carried
    // over.
    m_marks.clear();
    const int before = m_fetched;
    m_total = (m_ds && m_ds->isOpen()) ? m_ds->recordCount() : 0;
    int current = -1;
    if (m_ds && m_ds->isOpen())
        current = m_ds->recNo();
    // Keeps as many rows as were shown and reaches at least the current record: 200 shown before,
    // current record 349 and 1000 in total give 350, if FetchBatch is no larger.
    m_fetched = std::min(m_total, std::max({before, current + 1, FetchBatch}));
    // The new row survives a reset only while the data set is still inserting; it then moves to
    // just behind the rows fetched now.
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

QString TableGridModel::displayText(int row, int column) const
{
    const int f = fieldOfColumn(column);
    if (!m_ds || f < 0 || f >= m_ds->fieldCount())
        return QString();
    QVariant v;
    // The new row has no stored record yet, so its values come from the data set's current record
    // and not by row number.
    if (row == m_insertRow)
        v = m_ds->value(f);
    else
        v = m_ds->valueAt(row, f);
    // Tested before the mask, so a missing password shows as blank and not as stars.
    if (!v.isValid())
        return QString();
    if (isPasswordColumn(column))
        return PasswordMask;
    const FieldDef &def = m_ds->fields().at(f);
    // These fixed formats do not follow the user's locale; data() gives the same text to the cell
    // editor.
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

void TableGridModel::setMarked(int row, bool marked)
{
    if (marked == m_marks.contains(row))
        return;
    if (marked)
        m_marks.insert(row);
    else
        m_marks.remove(row);
    const QModelIndex i = index(row, MarkColumn);
    Q_EMIT dataChanged(i, i, {Qt::CheckStateRole});
}

QList<int> TableGridModel::markedRows() const
{
    // The set has no order of its own; deleteRows() depends on the ascending order made here.
    QList<int> rows(m_marks.begin(), m_marks.end());
    std::sort(rows.begin(), rows.end());
    return rows;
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
            return m_marks.contains(row) ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    }
    const int f = fieldOfColumn(column);
    if (isBooleanColumn(column)) {
        // A Boolean cell is only a check box; giving a display text as well would show "True"
        // beside it.
        if (role != Qt::CheckStateRole)
            return QVariant();
        // A Boolean without a value looks the same as False.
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
    // Marks live in the model alone, so they can be set even when the data set cannot be modified.
    if (index.column() == MarkColumn)
        return f | Qt::ItemIsUserCheckable;
    if (!m_ds->canModify())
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

// Returns false in each case so that a failing caller can report and leave in one statement.
bool TableGridModel::showError(const std::exception &e)
{
    if (const auto *engine = dynamic_cast<const EngineError *>(&e))
        m_dm.prompter().error(engine->message(), TranslateText(QStringLiteral("Error")));
    else
        m_dm.prompter().error(QString::fromLocal8Bit(e.what()),
                              TranslateText(QStringLiteral("Error")));
    return false;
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

// True means the value reached the data set. An unchanged value, an empty password, a refused edit
// and an error all give false.
bool TableGridModel::writeField(int row, int field, const QVariant &value)
{
    if (!m_ds || !m_ds->isOpen() || field < 0 || field >= m_ds->fieldCount())
        return false;
    QVariant v = value;
    const int column = columnOfField(field);
    if (isPasswordColumn(column)) {
        // The editor starts empty: leaving it empty keeps the stored password.
        const QString typed = trimPassword(value.toString());
        if (typed.isEmpty())
            return false;
        // Measured on the trimmed text as typed, before storedPasswordFor() turns it into the
        // stored form.
        if (typed.size() > kMaxPasswordLength) {
            m_dm.prompter().error(
                TranslateText(QStringLiteral("A password has at most %1 characters."))
                    .arg(kMaxPasswordLength),
                TranslateText(QStringLiteral("Error")));
            return false;
        }
        try {
            v = storedPasswordFor(typed);
        } catch (const std::exception &e) {
            return showError(e);
        }
    } else if (v.typeId() == QMetaType::QString && v.toString().isEmpty()) {
        v = QVariant(); // an emptied cell holds no value
    }

    // A cell of the new row only fills the pending record. Posting is left to leaveInsertRow(), so
    // that the user can complete the other fields first.
    if (row == m_insertRow) {
        try {
            m_ds->setValue(field, v);
        } catch (const std::exception &e) {
            return showError(e);
        }
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
        return true;
    }

    // The data set has one current record, so a pending new one must be posted or dropped before
    // another row is edited. If posting fails, this edit is given up and the new row stays.
    if (m_insertRow >= 0 && !leaveInsertRow())
        return false;
    if (row < 0 || row >= m_total)
        return false;
    // Unchanged: nothing to write, no lock to take.
    if (FieldValue::same(FieldValue::bindable(m_ds->valueAt(row, field)),
                         FieldValue::bindable(v)) &&
        !isPasswordColumn(column))
        return false;

    // Moving, editing and posting can make the data set reload; a reset at that point would
    // replace the rows in the middle of this write.
    m_inWrite = true;
    bool ok = false;
    try {
        // Already on the row as shown: no move, which would read the rows again and take in
        // another copy's change silently; edit() tells the user about it instead.
        bool onRow = true;
        // Compares the current record field by field with the row as shown and stops at the first
        // difference. Both sides go through bindable(), so they are compared in the same form.
        for (int f = 0; f < m_ds->fieldCount() && onRow; ++f)
            onRow = FieldValue::same(FieldValue::bindable(m_ds->value(f)),
                                     FieldValue::bindable(m_ds->valueAt(row, f)));
        if (!onRow)
            m_ds->moveTo(row);
        // When edit() answers false nothing is written, yet the rows are still read again below.
        if (m_ds->edit()) {
            try {
                m_ds->setValue(field, v);
                m_dm.postRecord(*m_ds);
                ok = true;
            } catch (...) {
                // Leaves no record behind in editing after a failed post. The state is checked
                // because the failure may already have ended the edit; the outer handler then
                // shows the error.
                if (m_ds->state() == DataSet::State::Edit)
                    m_ds->cancel();
                throw;
            }
        }
    } catch (const std::exception &e) {
        showError(e);
    }
    m_inWrite = false;
    if (ok)
        Q_EMIT written();
    // Posting may have moved the row in the table's order, or the refresh of a changed row may
    // have brought other rows: read the rows as they are now.
    resetFromDataSet();
    return ok;
}

bool TableGridModel::insertRecord()
{
    if (!m_ds || !m_ds->isOpen() || !m_ds->canModify())
        return false;
    // A second call reuses the new row that is already open.
    if (m_insertRow >= 0)
        return true;
    try {
        // An edit still pending is discarded, not posted, before the new record is started.
        if (m_ds->state() == DataSet::State::Edit)
            m_ds->cancel();
        m_ds->append();
    } catch (const std::exception &e) {
        return showError(e);
    }
    // The row is announced only after append() succeeded, so a failure leaves the view as it was.
    beginInsertRows(QModelIndex(), m_fetched, m_fetched);
    m_insertRow = m_fetched;
    endInsertRows();
    return true;
}

bool TableGridModel::leaveInsertRow()
{
    if (m_insertRow < 0)
        return true;
    // The data set has already left its insert, so only the row in the grid remains to be removed.
    if (!m_ds || m_ds->state() != DataSet::State::Insert) {
        cancelInsert();
        return true;
    }
    bool typed = false;
    for (int f = 0; f < m_ds->fieldCount() && !typed; ++f)
        typed = m_ds->value(f).isValid();
    if (!typed) {
        cancelInsert(); // an empty new row is dropped on leaving
        return true;
    }
    m_inWrite = true;
    bool ok = false;
    try {
        m_dm.postRecord(*m_ds);
        ok = true;
    } catch (const std::exception &e) {
        showError(e);
    }
    m_inWrite = false;
    // The new row and its values stay, so the user can correct them; the false result tells the
    // caller not to move on.
    if (!ok)
        return false;
    m_insertRow = -1;
    Q_EMIT written();
    resetFromDataSet();
    return true;
}

void TableGridModel::cancelInsert()
{
    if (m_insertRow < 0)
        return;
    beginRemoveRows(QModelIndex(), m_insertRow, m_insertRow);
    m_insertRow = -1;
    // The state is checked because leaveInsertRow() also comes here when the data set is no longer
    // inserting.
    if (m_ds && m_ds->state() == DataSet::State::Insert)
        m_ds->cancel();
    endRemoveRows();
}

int TableGridModel::deleteRows(const QList<int> &rows)
{
    if (!m_ds || !m_ds->isOpen())
        return 0;
    // A new record that was not posted is dropped here, even when values were typed into it.
    if (m_insertRow >= 0)
        cancelInsert();
    int deleted = 0;
    m_inWrite = true;
    try {
        for (int row : rows) {
            // Each deletion moves the later rows up by one, so `rows` must be ascending and
            // without duplicates, as markedRows() gives them: rows 2, 5 and 7 are deleted at 2, 4
            // and 5.
            const int at = row - deleted;
            // A row outside the table is skipped and not counted, which keeps the shift for later
            // rows right.
            if (at < 0 || at >= m_ds->recordCount())
                continue;
            m_ds->moveTo(at);
            m_ds->deleteRecord();
            ++deleted;
        }
    } catch (const std::exception &e) {
        // The first error ends the loop; rows deleted before it stay deleted and are counted in
        // the result.
        showError(e);
    }
    m_inWrite = false;
    if (deleted > 0)
        Q_EMIT written();
    resetFromDataSet();
    return deleted;
}
