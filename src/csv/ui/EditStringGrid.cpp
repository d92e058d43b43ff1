#include "csv/ui/EditStringGrid.h"

#include "csv/CsvWorkFile.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSaveFile>
#include <QScrollBar>

#include <algorithm>
#include <stdexcept>

namespace {
// A counter instead of a flag allows nesting: sortByColumn() raises it to 1, each setCell() inside
// to 2 and back to 1, and signals stay ignored until the outer scope ends.
struct Busy
{
    explicit Busy(int &counter) : c(counter) { ++c; }
    ~Busy() { --c; }
    int &c;
};
} // namespace

TEditStringGrid::TEditStringGrid(QWidget *parent) : QTableWidget(parent)
{
    About = QStringLiteral("TEditStringGrid 1.0");
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    setTabKeyNavigation(true);
    verticalHeader()->hide();
    horizontalHeader()->setSectionsClickable(true);
    connect(horizontalHeader(), &QHeaderView::sectionPressed, this, &TEditStringGrid::titlePressed);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TEditStringGrid::titleClicked);
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, &TEditStringGrid::titleMoved);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this]() { Q_EMIT colWidthsChanged(); });
    connect(this, &QTableWidget::itemChanged, this, &TEditStringGrid::cellEdited);
}

QString TEditStringGrid::cell(int col, int row) const
{
    const QTableWidgetItem *it = item(row, col);
    return it ? it->text() : QString();
}

void TEditStringGrid::setCell(int col, int row, const QString &text)
{
    if (col < 0 || col >= columnCount() || row < 0 || row >= rowCount())
        return;
    Busy busy(m_programmatic);
    if (QTableWidgetItem *it = item(row, col))
        it->setText(text);
    else
        setItem(row, col, new QTableWidgetItem(text));
    Modified = true;
}

bool TEditStringGrid::cellQuoted(int col, int row) const
{
    const QTableWidgetItem *it = item(row, col);
    return it && it->data(QuotedRole).toBool();
}

int TEditStringGrid::rowLine(int row) const
{
    const QTableWidgetItem *it = verticalHeaderItem(row);
    return it ? it->data(Qt::UserRole).toInt() : 0;
}

void TEditStringGrid::setRowLine(int row, int line)
{
    if (row < 0 || row >= rowCount())
        return;
    auto *it = new QTableWidgetItem(QString::number(line));
    it->setData(Qt::UserRole, line);
    setVerticalHeaderItem(row, it);
}

QString TEditStringGrid::title(int col) const
{
    const QTableWidgetItem *it = horizontalHeaderItem(col);
    return it ? it->text() : QString();
}

void TEditStringGrid::setTitle(int col, const QString &text)
{
    if (col < 0 || col >= columnCount())
        return;
    setHorizontalHeaderItem(col, new QTableWidgetItem(text));
    Modified = true;
}

QStringList TEditStringGrid::titles() const
{
    QStringList t;
    for (int c = 0; c < columnCount(); ++c)
        t << title(c);
    return t;
}

QStringList TEditStringGrid::rowCells(int row) const
{
    QStringList cells;
    for (int c = 0; c < columnCount(); ++c)
        cells << cell(c, row);
    return cells;
}

int TEditStringGrid::activeColumn() const
{
    // The title last pressed wins over the focused cell. The range check covers columns removed
    // since.
    if (m_pressedColumn >= 0 && m_pressedColumn < columnCount())
        return m_pressedColumn;
    return currentColumn();
}

QList<QTableWidgetItem *> TEditStringGrid::takeColumn(int col)
{
    // The title comes first, then one entry per row, null where there is no item. The caller owns
    // the taken items.
    QList<QTableWidgetItem *> items;
    items << takeHorizontalHeaderItem(col);
    for (int r = 0; r < rowCount(); ++r)
        items << takeItem(r, col);
    return items;
}

void TEditStringGrid::deleteRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    Busy busy(m_programmatic);
    const int scroll = verticalScrollBar()->value();
    // The last remaining row is emptied instead of removed, so the grid keeps a row to type in.
    if (rowCount() == 1) {
        for (int c = 0; c < columnCount(); ++c)
            delete takeItem(row, c);
    } else {
        removeRow(row);
    }
    verticalScrollBar()->setValue(scroll);
    Modified = true;
}

void TEditStringGrid::deleteColumn(int col)
{
    if (col < 0 || col >= columnCount())
        return;
    Busy busy(m_programmatic);
    const int scroll = horizontalScrollBar()->value();
    removeColumn(col);
    // With 3 columns and the last one pressed, deleting a column moves the index from 2 to 1; with
    // no columns left it is -1.
    if (m_pressedColumn >= columnCount())
        m_pressedColumn = columnCount() - 1;
    horizontalScrollBar()->setValue(scroll);
    Modified = true;
}

void TEditStringGrid::insertColumnBefore(int col)
{
    Busy busy(m_programmatic);
    const int scroll = horizontalScrollBar()->value();
    // The clamp accepts the column count itself: insertColumnAfter() on the last of 3 columns
    // passes 3, which appends.
    QTableWidget::insertColumn(std::clamp(col, 0, columnCount()));
    horizontalScrollBar()->setValue(scroll);
    Modified = true;
}

void TEditStringGrid::insertColumnAfter(int col)
{
    insertColumnBefore(col + 1);
}

void TEditStringGrid::insertRowAt(int row)
{
    Busy busy(m_programmatic);
    QTableWidget::insertRow(std::clamp(row, 0, rowCount()));
    Modified = true;
}

void TEditStringGrid::addRow()
{
    insertRowAt(rowCount());
}

void TEditStringGrid::moveRowTo(int from, int to)
{
    if (from < 0 || from >= rowCount() || to < 0 || to >= rowCount() || from == to)
        return;
    Busy busy(m_programmatic);
    QList<QTableWidgetItem *> items;
    // removeRow() deletes the items still in the row, so they are taken out first. The target
    // index counts after the removal: moving row 0 of A B C D to 2 gives B C A D.
    for (int c = 0; c < columnCount(); ++c)
        items << takeItem(from, c);
    removeRow(from);
    QTableWidget::insertRow(to);
    for (int c = 0; c < columnCount(); ++c)
        setItem(to, c, items.at(c));
    Modified = true;
}

void TEditStringGrid::moveColumnTo(int from, int to)
{
    if (from < 0 || from >= columnCount() || to < 0 || to >= columnCount() || from == to)
        return;
    Busy busy(m_programmatic);
    const int width = columnWidth(from);
    QList<QTableWidgetItem *> items = takeColumn(from);
    removeColumn(from);
    QTableWidget::insertColumn(to);
    // Taking the title off the list leaves items.at(r) lined up with row r.
    setHorizontalHeaderItem(to, items.takeFirst());
    for (int r = 0; r < rowCount(); ++r)
        setItem(r, to, items.at(r));
    setColumnWidth(to, width);
    Modified = true;
}

void TEditStringGrid::sortByColumn(int col, bool ascending)
{
    if (col < 0 || col >= columnCount() || rowCount() < 2)
        return;
    Busy busy(m_programmatic);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setUpdatesEnabled(false);
    QVector<QStringList> rows;
    for (int r = 0; r < rowCount(); ++r)
        rows << rowCells(r);
    // Compares as text, so "10" comes before "9"; equal rows keep their order. The reversal for
    // descending order turns equal rows round too: b, a, B gives a, b, B ascending and B, b, a
    // descending.
    std::stable_sort(rows.begin(), rows.end(), [col](const QStringList &a, const QStringList &b) {
        return a.at(col).compare(b.at(col), Qt::CaseInsensitive) < 0;
    });
    if (!ascending)
        std::reverse(rows.begin(), rows.end());
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < columnCount(); ++c) {
            // Texts are written back into the items already in place, and an empty text drops the
            // item, which cell() reads as empty.
            if (rows.at(r).at(c).isEmpty())
                delete takeItem(r, c);
            else
                setCell(c, r, rows.at(r).at(c));
        }
    }
    setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
    Modified = true;
}

QByteArray TEditStringGrid::csvBytes(bool withTitles) const
{
    QVector<QStringList> rows;
    for (int r = 0; r < rowCount(); ++r)
        rows << rowCells(r);
    return CsvWorkFileBytes(titles(), rows, withTitles);
}

void TEditStringGrid::saveAsCsv(const QString &fileName, bool withTitles) const
{
    const QByteArray bytes = csvBytes(withTitles);
    QSaveFile file(fileName);
    // The target is replaced in commit(), so a failure before that leaves an existing file
    // unchanged. Modified is not reset here.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw std::runtime_error(QStringLiteral("Cannot write the file \"%1\": %2")
                                     .arg(fileName, file.errorString())
                                     .toStdString());
    }
}

void TEditStringGrid::keyPressEvent(QKeyEvent *event)
{
    // In an empty grid currentRow() and rowCount() - 1 are both -1, hence the second test.
    const bool lastRow = currentRow() == rowCount() - 1 && rowCount() > 0;
    const bool down = event->key() == Qt::Key_Down ||
                      (event->key() == Qt::Key_Tab && currentColumn() == columnCount() - 1);
    if (down && lastRow && NewRowOnKeyDown != kdNever) {
        bool add = NewRowOnKeyDown == kdAlways;
        if (NewRowOnKeyDown == kdLastRowNotEmpty) {
            for (const QString &c : rowCells(currentRow()))
                add = add || !c.isEmpty();
        }
        if (add) {
            addRow();
            // Down moves to the new row here and ends the event; Tab goes on to the base class,
            // which steps into the row just added.
            if (event->key() == Qt::Key_Down) {
                setCurrentCell(rowCount() - 1, std::max(0, currentColumn()));
                event->accept();
                return;
            }
        }
    }
    QTableWidget::keyPressEvent(event);
}

void TEditStringGrid::titlePressed(int col)
{
    m_pressedColumn = col;
    if (rowCount() == 0)
        return;
    clearSelection();
    setRangeSelected(QTableWidgetSelectionRange(0, col, rowCount() - 1, col), true);
    // NoUpdate moves the focus without replacing the column selection made above.
    setCurrentCell(0, col, QItemSelectionModel::NoUpdate);
}

void TEditStringGrid::titleClicked(int col)
{
    if (SortOnTitleClick == tcNone)
        return;
    sortByColumn(col, m_nextAscending);
    m_nextAscending = !m_nextAscending;
}

void TEditStringGrid::titleMoved(int, int oldVisual, int newVisual)
{
    // The moveSection() call below emits sectionMoved again, and this guard stops that second
    // call.
    if (m_moving)
        return;
    // The header only moved the title on screen: move the column itself, so that left to right
    // on screen is the order of the cells (the order the work file is written in).
    m_moving = true;
    horizontalHeader()->moveSection(newVisual, oldVisual);
    moveColumnTo(oldVisual, newVisual);
    m_pressedColumn = newVisual;
    m_moving = false;
}

void TEditStringGrid::cellEdited(QTableWidgetItem *it)
{
    if (m_programmatic > 0 || !it)
        return;
    // setText() emits itemChanged again; Busy makes the nested call return at once. The pair CR LF
    // becomes one space, while a lone CR or LF stays.
    if (EOLToSpace && it->text().contains(QLatin1String("\r\n"))) {
        Busy busy(m_programmatic);
        it->setText(it->text().replace(QLatin1String("\r\n"), QLatin1String(" ")));
    }
    Modified = true;
}
