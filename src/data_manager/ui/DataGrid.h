#pragma once

#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

class TableGridModel;

// The Data Manager's grid: titles, the row-mark column for multi-selection with the Shift range,
// sorting by a title click (the window decides what it means), Enter moving on like Tab, check
// boxes for booleans, a text editor for memo fields, a masked editor for passwords, colours with a
// swatch beside the number and a colour dialog to choose them, the grid's own delete
// (Ctrl+Delete) after a confirmation, and an unposted empty new row dropped when the grid leaves
// it.
class DataGrid : public QTableView
{
    Q_OBJECT

public:
    explicit DataGrid(QWidget *parent = nullptr);

    void setGridModel(TableGridModel *model); // nullptr unbinds
    TableGridModel *gridModel() const { return m_model; }

    // The field column the user works in (the first field when the mark column or nothing is
    // current).
    int selectedFieldColumn() const;
    // Makes `row` current (fetching rows up to it).
    void showRow(int row);
    // After the rows were laid out anew: the data set's current row is the current one again,
    // in the column the user was in, without moving the data set.
    void restoreCurrent();

    // The cell editor open now: its cell and what it holds. False when none is open or nothing
    // was typed into it.
    bool pendingEdit(QModelIndex *index, QString *text) const;
    // Closes the open cell editor, writing what it holds (commit) or dropping it; what was kept
    // from an editor closed by hiding the grid goes too.
    void closeEditing(bool commit);
    // An editor closed because the grid was hidden keeps what was typed here, unwritten, for
    // pendingEdit().
    void keepTyped(const QModelIndex &index, const QString &text);
    // Opens the cell's editor again holding `text`, the focus in it: a refused write to mend.
    // Only while the grid is on screen.
    void editAgain(const QModelIndex &index, const QString &text);

    // A Shift-click on `row` at screen height `globalY`, as the mouse does it.
    void shiftClickRow(int row, int globalY);
    // Any click: the row becomes the anchor of the next Shift-click.
    void noteClick(int row, int globalY);
    // The colour dialog for a colour cell, the choice written as the cell's number; false when
    // cancelled or refused.
    bool chooseColor(const QModelIndex &index);
    using QTableView::edit;

Q_SIGNALS:
    void titleClicked(int column);
    void rowEntered(int row);
    // The grid's own delete, confirmed by the user.
    void deleteCurrentRequested();
    void contextMenuWanted(const QPoint &globalPos);

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    TableGridModel *m_model = nullptr;
    QList<QMetaObject::Connection> m_modelConnections;
    QPersistentModelIndex m_kept;
    QString m_keptText;
    bool m_moving = false;
    bool m_resetting = false;
    int m_lastColumn = 1; // the field column last current: kept when the rows are read again
};

// Editors of the grid: memo fields in a multi-line editor, passwords masked (at most ten
// characters, committed only when something was typed); a colour's number typed is taken as it
// is (the grid opens the colour dialog for a double-click or F2).
class DataGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

public:
    // The editor open now (one at a time) and its cell.
    QWidget *openEditor() const { return m_editor; }
    QModelIndex openIndex() const { return m_index; }
    // Whether something was typed into an editor, and its text.
    static bool typedInto(const QWidget *editor);
    static QString textOf(const QWidget *editor);
    static void setText(QWidget *editor, const QString &text);

private:
    mutable QPointer<QWidget> m_editor;
    mutable QPersistentModelIndex m_index;
};
