#pragma once

#include <QStringList>
#include <QTableWidget>

// The editing string grid: a table of text cells under one row of titles (the horizontal
// header), with row and column operations, sorting by a title click, a new row on Down (or Tab in
// the last column) on the last row, and a writer of the import work file. Every change of cells,
// rows or columns sets Modified.
class TEditStringGrid : public QTableWidget
{
    Q_OBJECT

public:
    enum KeyDownMode { kdNever, kdAlways, kdLastRowNotEmpty };
    Q_ENUM(KeyDownMode)
    enum TitleClickSort { tcNone, tcAscending, tcDescending };
    Q_ENUM(TitleClickSort)

    explicit TEditStringGrid(QWidget *parent = nullptr);

    KeyDownMode NewRowOnKeyDown = kdAlways;
    TitleClickSort SortOnTitleClick = tcAscending;
    bool EOLToSpace = true;
    bool Modified = false;
    QString About;

    // An item's data under this role: the cell came in quotes (an empty one is an empty text).
    static constexpr int QuotedRole = Qt::UserRole + 1;

    // Cells by column and row below the titles; titles by column.
    QString cell(int col, int row) const;
    void setCell(int col, int row, const QString &text);
    bool cellQuoted(int col, int row) const;
    // The line of the file a row came from (0: none), for messages.
    int rowLine(int row) const;
    void setRowLine(int row, int line);
    QString title(int col) const;
    void setTitle(int col, const QString &text);
    QStringList titles() const;
    QStringList rowCells(int row) const;

    // The column the context menu acts on: the focused cell's, or the title last pressed.
    int activeColumn() const;

    void deleteRow(int row);
    void deleteColumn(int col);
    void insertColumnBefore(int col);
    void insertColumnAfter(int col);
    void insertRowAt(int row);
    void moveRowTo(int from, int to);
    void moveColumnTo(int from, int to);
    void addRow();
    // Sorts the rows by the text of a column, letters compared without regard to case.
    void sortByColumn(int col, bool ascending);

    // The grid in the import work file form (see CsvWorkFile.h).
    QByteArray csvBytes(bool withTitles) const;
    // Raises std::runtime_error when the file cannot be written.
    void saveAsCsv(const QString &fileName, bool withTitles) const;

Q_SIGNALS:
    void colWidthsChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void titlePressed(int col);
    void titleClicked(int col);
    void titleMoved(int logical, int oldVisual, int newVisual);
    void cellEdited(QTableWidgetItem *item);
    QList<QTableWidgetItem *> takeColumn(int col);

    bool m_nextAscending = true;
    int m_pressedColumn = -1;
    bool m_moving = false;
    int m_programmatic = 0; // > 0 while the grid itself sets items
};
