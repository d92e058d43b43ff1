#include "csv/TextTable.h"

#include "csv/CsvReader.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

// ---- TStrGrid ---------------------------------------------------------------------------------

QString TStrGrid::cell(int c, int r) const
{
    if (c < 0 || c >= m_cols || r < 0 || r >= m_rows)
        return QString();
    return m_cells.at(c + r * m_cols);
}

void TStrGrid::setCell(int c, int r, const QString &text)
{
    if (c < 0 || c >= m_cols || r < 0 || r >= m_rows)
        return;
    m_cells[c + r * m_cols] = text;
}

int TStrGrid::rowTag(int r) const
{
    return m_tags.value(r);
}

void TStrGrid::setRowTag(int r, int tag)
{
    if (r >= 0 && r < m_rows)
        m_tags[r] = tag;
}

void TStrGrid::insertRow(int r, int tag)
{
    r = std::clamp(r, 0, m_rows);
    // Each pass inserts at the same index, which leaves m_cols empty cells before the old row r.
    // Cells, m_tags and m_rows must change together, or later rows lose their tags.
    for (int c = 0; c < m_cols; ++c)
        m_cells.insert(r * m_cols, QString());
    m_tags.insert(r, tag);
    ++m_rows;
}

void TStrGrid::deleteRow(int r)
{
    if (r < 0 || r >= m_rows)
        return;
    m_cells.remove(r * m_cols, m_cols);
    m_tags.remove(r);
    --m_rows;
}

int TStrGrid::findRow(int tag) const
{
    return int(m_tags.indexOf(tag));
}

void TStrGrid::clear()
{
    m_cells.clear();
    m_tags.clear();
    m_rows = 0;
    m_cols = 0;
}

QStringList TStrGrid::splitLine(const QStringList &values, int pieces) const
{
    QStringList parts = values;
    if (pieces < 0)
        return parts;
    while (parts.size() < pieces)
        parts << QString();
    return parts.mid(0, pieces);
}

void TStrGrid::loadFromFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        throw TextTableError(QStringLiteral("Cannot open the file \"%1\": %2")
                                 .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    }
    loadFromText(QString::fromUtf8(file.readAll()));
}

void TStrGrid::loadFromText(const QString &text)
{
    clear();
    // The one CSV reader, with the separator: a value that holds it, a quote or a line break
    // comes back as it was written.
    Csv::Reader reader(text, DivChar);
    Csv::Record record;
    try {
        if (!reader.next(record) || record.fields.isEmpty())
            return; // no names: nothing to hold
        const QStringList names = splitLine(record.texts(), -1);
        m_cols = int(names.size());
        m_cells = names;
        m_tags << 0;
        m_rows = 1;
        while (reader.next(record)) {
            if (record.fields.isEmpty())
                break; // the first empty line ends the table
            m_cells << splitLine(record.texts(), m_cols);
            m_tags << 0;
            ++m_rows;
        }
    } catch (const Csv::ReadError &e) {
        clear();
        throw TextTableError(e.message());
    }
}

QString TStrGrid::saveToText() const
{
    QString text;
    for (int r = 0; r < m_rows; ++r) {
        for (int c = 0; c < m_cols; ++c) {
            if (c > 0)
                text += DivChar;
            // A row of one empty value in quotes: an empty line would end the table there.
            text += Csv::writeField(cell(c, r), DivChar, m_cols == 1);
        }
        text += QLatin1String("\r\n");
    }
    return text;
}

void TStrGrid::saveToFile(const QString &fileName) const
{
    const QByteArray bytes = saveToText().toUtf8();
    QSaveFile file(fileName);
    // The tests stop at the first failure. QSaveFile writes to a temporary file and replaces the
    // target in commit(), so a failed write leaves the earlier file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw TextTableError(QStringLiteral("Cannot write the file \"%1\": %2")
                                 .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    }
}

// ---- TTextTable -------------------------------------------------------------------------------

void TTextTable::requireOpen() const
{
    if (m_state == State::Inactive)
        throw TextTableError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TTextTable::requireCurrent() const
{
    requireOpen();
    if (!hasCurrent())
        throw TextTableError(QStringLiteral("No Records"));
}

void TTextTable::open()
{
    if (isOpen())
        return;
    if (!FileName.isEmpty()) {
        TStrGrid fromFile;
        // The separator is set before reading because the split needs it, and because m_store =
        // fromFile below copies it back along with the cells.
        fromFile.DivChar = m_store.DivChar;
        try {
            fromFile.loadFromFile(FileName);
            if (fromFile.RowCount() > 0) {
                m_names.clear();
                for (int c = 0; c < fromFile.ColCount(); ++c)
                    m_names << fromFile.cell(c, 0);
                fromFile.deleteRow(0);
                m_store = fromFile;
            }
        } catch (const TextTableError &) {
            // The rows kept in memory, if any, stand in for an unreadable file.
        }
    }
    if (m_names.isEmpty())
        return;
    m_widths.clear();
    for (int c = 0; c < m_names.size(); ++c) {
        // For a name of 4 characters and a longest value of 10 the width is 15. Widths stay fixed
        // until close(), so longer text entered later is cut.
        int width = int(m_names.at(c).size());
        for (int r = 0; r < m_store.RowCount(); ++r)
            width = std::max(width, int(m_store.cell(c, r).size()));
        m_widths << width + 5;
    }
    // Identities restart at 1 with each open, so a bookmark belongs to one open session.
    for (int r = 0; r < m_store.RowCount(); ++r)
        m_store.setRowTag(r, r + 1);
    m_lastId = m_store.RowCount();
    m_modified = false;
    // first() calls requireOpen(), so the state has to be set before it.
    m_state = State::Browse;
    first();
}

void TTextTable::close()
{
    if (!isOpen())
        return;
    if (!m_names.isEmpty() && !FileName.isEmpty() && m_modified) {
        // The names go in as a temporary row 0, since saveToFile() writes rows alone. The row
        // comes out again even after a failed write, so that kept data holds just the records.
        m_store.insertRow(0, 0);
        for (int c = 0; c < m_names.size(); ++c)
            m_store.setCell(c, 0, m_names.at(c));
        try {
            m_store.saveToFile(FileName);
        } catch (const TextTableError &) {
            // The table's callers treat the file as a scratch copy: a failed write loses the edits.
        }
        m_store.deleteRow(0);
    }
    if (!KeepData) {
        m_store.clear();
        m_names.clear();
    }
    m_widths.clear();
    m_buffer.clear();
    m_lastId = 0;
    m_pos = -1;
    m_eof = m_bof = true;
    m_modified = false;
    m_state = State::Inactive;
}

void TTextTable::loadBuffer()
{
    m_buffer.clear();
    // There is one entry per field even without a current record, so that setValue() can index the
    // buffer.
    for (int c = 0; c < m_names.size(); ++c)
        m_buffer << (hasCurrent() ? m_store.cell(c, m_pos).left(m_widths.at(c)) : QString());
}

void TTextTable::first()
{
    requireOpen();
    // Leaving a record posts a pending edit; to drop it, call cancel() beforehand.
    if (m_state != State::Browse)
        post();
    m_pos = m_store.RowCount() > 0 ? 0 : -1;
    m_bof = true;
    m_eof = m_store.RowCount() == 0;
    loadBuffer();
}

void TTextTable::last()
{
    requireOpen();
    if (m_state != State::Browse)
        post();
    m_pos = m_store.RowCount() - 1;
    m_eof = true;
    m_bof = m_store.RowCount() == 0;
    loadBuffer();
}

void TTextTable::next()
{
    requireOpen();
    if (m_state != State::Browse)
        post();
    m_bof = false;
    // At the last record the position stays and eof() turns true, so the record remains readable:
    // with 3 rows, the third next() after first() sets it.
    if (m_pos + 1 < m_store.RowCount()) {
        ++m_pos;
        m_eof = false;
    } else {
        m_eof = true;
    }
    loadBuffer();
}

void TTextTable::prior()
{
    requireOpen();
    if (m_state != State::Browse)
        post();
    m_eof = false;
    if (m_pos > 0 && m_pos <= m_store.RowCount()) {
        --m_pos;
        m_bof = false;
    } else {
        m_bof = true;
    }
    loadBuffer();
}

int TTextTable::recordCount() const
{
    return isOpen() ? m_store.RowCount() : 0;
}

int TTextTable::recNo() const
{
    if (!isOpen())
        return 0;
    if (m_pos < 0)
        return m_store.RowCount() > 0 ? 1 : 0;
    return m_pos + 1;
}

void TTextTable::setRecNo(int n)
{
    requireOpen();
    if (n < 1 || n > m_store.RowCount())
        return;
    if (m_state != State::Browse)
        post();
    m_pos = n - 1;
    m_eof = m_bof = false;
    loadBuffer();
}

int TTextTable::bookmark() const
{
    requireCurrent();
    return m_store.rowTag(m_pos);
}

void TTextTable::gotoBookmark(int identity)
{
    requireOpen();
    const int row = m_store.findRow(identity);
    if (row < 0 || identity == 0)
        throw TextTableError(QStringLiteral("Bookmark not found"));
    m_pos = row;
    m_eof = m_bof = false;
    loadBuffer();
}

int TTextTable::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_names.size(); ++i) {
        if (m_names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int TTextTable::field(const QString &name) const
{
    requireOpen();
    const int i = fieldIndex(name);
    if (i < 0)
        throw TextTableError(QStringLiteral("Field '%1' not found").arg(name));
    return i;
}

QString TTextTable::value(const QString &name) const
{
    return value(field(name));
}

QString TTextTable::value(int f) const
{
    requireOpen();
    if (f < 0 || f >= m_names.size())
        return QString();
    return m_buffer.value(f).left(m_widths.at(f));
}

void TTextTable::setValue(const QString &name, const QString &text)
{
    setValue(field(name), text);
}

void TTextTable::setValue(int f, const QString &text)
{
    requireOpen();
    if (m_state != State::Edit && m_state != State::Insert)
        throw TextTableError(QStringLiteral("Dataset not in edit or insert mode"));
    if (f < 0 || f >= m_names.size())
        return;
    m_buffer[f] = text.left(m_widths.at(f));
}

void TTextTable::insert()
{
    requireOpen();
    if (m_state != State::Browse)
        post();
    // The store is untouched until post(), so recordCount() does not count the new record yet and
    // cancel() has no row to remove. m_pos still names the record to insert before.
    m_state = State::Insert;
    m_buffer = QStringList();
    for (int c = 0; c < m_names.size(); ++c)
        m_buffer << QString();
}

void TTextTable::append()
{
    insert();
    m_pos = m_store.RowCount();
}

void TTextTable::edit()
{
    requireCurrent();
    if (m_state == State::Browse) {
        m_state = State::Edit;
        loadBuffer();
    }
}

void TTextTable::writeBuffer(int row)
{
    for (int c = 0; c < m_names.size(); ++c)
        m_store.setCell(c, row, m_buffer.value(c).left(m_widths.at(c)));
}

void TTextTable::post()
{
    requireOpen();
    if (m_state == State::Browse)
        return;
    m_modified = true;
    if (m_state == State::Insert) {
        // An empty table has m_pos = -1, which becomes row 0; after append() m_pos equals the row
        // count and the row goes at the end.
        const int at = std::clamp(m_pos, 0, m_store.RowCount());
        // Deleting does not lower m_lastId, so an old bookmark cannot come to mean a new record:
        // with tags 1 to 3, deleting 3 and adding a record gives tag 4.
        m_store.insertRow(at, ++m_lastId);
        m_pos = at;
    }
    writeBuffer(m_pos);
    m_state = State::Browse;
    m_eof = m_bof = false;
}

void TTextTable::cancel()
{
    requireOpen();
    // After append() m_pos lies past the last row; it steps back to the last record, or to -1 in
    // an empty table.
    if (m_state == State::Insert && m_pos >= m_store.RowCount())
        m_pos = m_store.RowCount() - 1;
    m_state = State::Browse;
    loadBuffer();
}

void TTextTable::deleteRecord()
{
    requireCurrent();
    m_state = State::Browse;
    m_modified = true;
    m_store.deleteRow(m_pos);
    // The following record slides into the same index. If the last row was deleted, the one before
    // it becomes current; with none left m_pos is -1.
    if (m_pos >= m_store.RowCount())
        m_pos = m_store.RowCount() - 1;
    m_eof = m_store.RowCount() == 0;
    loadBuffer();
}

void TTextTable::addRecord(const QStringList &values, bool atEnd)
{
    requireOpen();
    if (m_state != State::Browse)
        post();
    m_modified = true;
    if (atEnd)
        m_pos = m_store.RowCount();
    const int at = std::clamp(m_pos, 0, m_store.RowCount());
    m_store.insertRow(at, ++m_lastId);
    m_pos = at;
    // Extra values are dropped and missing ones become empty, in field order. The record goes
    // straight to the store without passing through the Insert state.
    m_buffer = values.mid(0, int(m_names.size()));
    while (m_buffer.size() < m_names.size())
        m_buffer << QString();
    writeBuffer(m_pos);
    m_eof = m_bof = false;
    loadBuffer();
}

void TTextTable::appendRecord(const QStringList &values)
{
    addRecord(values, true);
}

void TTextTable::insertRecord(const QStringList &values)
{
    addRecord(values, false);
}
