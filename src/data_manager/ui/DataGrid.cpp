#include "data_manager/ui/DataGrid.h"

#include "common/Passwords.h"
#include "data/engine/DataSet.h"
#include "data_manager/RangeSelection.h"
#include "data_manager/TableGridModel.h"
#include "data_manager/ui/ColorSwatch.h"

#include <QColorDialog>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTimer>

DataGrid::DataGrid(QWidget *parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("grdDetail"));
    setItemDelegate(new DataGridDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    verticalHeader()->setDefaultSectionSize(18);
    verticalHeader()->setMinimumSectionSize(18);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setFixedHeight(24);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &DataGrid::titleClicked);
}

void DataGrid::setGridModel(TableGridModel *model)
{
    if (model != m_model)
        m_lastColumn = TableGridModel::MarkColumn + 1;
    for (const QMetaObject::Connection &c : std::as_const(m_modelConnections))
        disconnect(c);
    m_modelConnections.clear();
    m_kept = QPersistentModelIndex();
    m_model = model;
    setModel(model);
    if (!model)
        return;
    setColumnWidth(TableGridModel::MarkColumn, 24);
    // While the rows are laid out anew the view may pick a current cell of its own (the first,
    // when an editor it closes hands it the focus): that is no move of the user's. Connected
    // after the view's own handler, which forgets the current cell on a reset.
    m_modelConnections << connect(model, &QAbstractItemModel::modelAboutToBeReset, this,
                                  [this]() { m_resetting = true; });
    m_modelConnections << connect(model, &QAbstractItemModel::modelReset, this, [this]() {
        m_resetting = false;
        restoreCurrent();
    });
    // A refused write reopens its cell once the editor that wrote it has closed.
    m_modelConnections << connect(model, &TableGridModel::writeRefused, this,
                                  [this](int row, int column, const QString &text) {
                                      QTimer::singleShot(0, this, [this, row, column, text]() {
                                          if (m_model)
                                              editAgain(m_model->index(row, column), text);
                                      });
                                  });
    m_modelConnections << connect(
        model, &TableGridModel::insertRowRefused, this, [this](const QString &field) {
            QTimer::singleShot(0, this, [this, field]() {
                if (!m_model || !m_model->hasInsertRow() || !isVisible())
                    return;
                DataSet *ds = m_model->dataSet();
                const int f = ds ? ds->fieldIndex(field) : -1;
                const int column = f >= 0 ? m_model->columnOfField(f) : selectedFieldColumn();
                m_moving = true;
                setCurrentIndex(m_model->index(m_model->insertRow(), column));
                m_moving = false;
                setFocus();
            });
        });
}

void DataGrid::keepTyped(const QModelIndex &index, const QString &text)
{
    m_kept = index;
    m_keptText = text;
}

bool DataGrid::pendingEdit(QModelIndex *index, QString *text) const
{
    const auto *delegate = qobject_cast<const DataGridDelegate *>(itemDelegate());
    QWidget *editor = delegate ? delegate->openEditor() : nullptr;
    if (!editor && m_kept.isValid()) {
        if (index)
            *index = m_kept;
        if (text)
            *text = m_keptText;
        return true;
    }
    if (!editor || !DataGridDelegate::typedInto(editor))
        return false;
    if (index)
        *index = delegate->openIndex();
    if (text)
        *text = DataGridDelegate::textOf(editor);
    return true;
}

void DataGrid::closeEditing(bool commit)
{
    m_kept = QPersistentModelIndex();
    const auto *delegate = qobject_cast<const DataGridDelegate *>(itemDelegate());
    QWidget *editor = delegate ? delegate->openEditor() : nullptr;
    if (!editor)
        return;
    if (commit)
        commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void DataGrid::editAgain(const QModelIndex &index, const QString &text)
{
    m_kept = QPersistentModelIndex();
    if (m_model)
        m_model->clearRefused();
    if (!m_model || !index.isValid() || !isVisible())
        return;
    m_moving = true;
    setCurrentIndex(index);
    m_moving = false;
    setFocus();
    edit(index);
    const auto *delegate = qobject_cast<const DataGridDelegate *>(itemDelegate());
    if (QWidget *editor = delegate ? delegate->openEditor() : nullptr)
        DataGridDelegate::setText(editor, text);
}

int DataGrid::selectedFieldColumn() const
{
    const QModelIndex i = currentIndex();
    if (i.isValid() && i.column() != TableGridModel::MarkColumn)
        return i.column();
    // With no current cell, or one in the mark column, the remembered column is used, provided the
    // model still has that many columns.
    if (m_model && m_lastColumn < m_model->columnCount())
        return m_lastColumn;
    return TableGridModel::MarkColumn + 1;
}

void DataGrid::showRow(int row)
{
    if (!m_model || row < 0)
        return;
    // The view can only address rows already handed to it, so the rows up to this one are fetched
    // before an index is made for it.
    m_model->fetchUpTo(row);
    const int column = selectedFieldColumn();
    m_moving = true;
    setCurrentIndex(m_model->index(row, column));
    m_moving = false;
    scrollTo(m_model->index(row, column));
}

void DataGrid::restoreCurrent()
{
    DataSet *ds = m_model ? m_model->dataSet() : nullptr;
    if (!ds || !ds->isOpen() || m_model->hasInsertRow())
        return;
    const int row = ds->recNo();
    if (row < 0)
        return;
    m_model->fetchUpTo(row);
    const int column =
        m_lastColumn < m_model->columnCount() ? m_lastColumn : TableGridModel::MarkColumn + 1;
    m_moving = true;
    setCurrentIndex(m_model->index(row, column));
    m_moving = false;
    scrollTo(currentIndex(), QAbstractItemView::EnsureVisible);
}

void DataGrid::noteClick(int row, int globalY)
{
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return;
    // The anchor lives outside the grid and holds the text of the row's first field and the
    // click's screen height, not a row number.
    RangeSelection::Anchor &a = RangeSelection::anchor();
    a.key = m_model->displayText(row, TableGridModel::MarkColumn + 1);
    a.height = globalY;
}

void DataGrid::shiftClickRow(int row, int globalY)
{
    if (!m_model || row < 0)
        return;
    const QList<int> rows = RangeSelection::rowsToMark(
        row, m_model->totalRows(), RangeSelection::anchor(), globalY,
        [this](int r) { return m_model->displayText(r, TableGridModel::MarkColumn + 1); });
    // The clicked row itself toggles as the grid's own multi-select does.
    m_model->setMarked(row, !m_model->isMarked(row));
    // The range is worked out over totalRows and may reach rows the view has not fetched yet, so
    // each is fetched before it is marked.
    for (int r : rows) {
        m_model->fetchUpTo(r);
        m_model->setMarked(r, true);
    }
}

void DataGrid::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    const int globalY = int(event->globalPosition().y());
    if (index.isValid() && (event->modifiers() & Qt::ShiftModifier) &&
        event->button() == Qt::LeftButton && m_model) {
        // The order matters: the range is measured from the anchor of the previous click, and only
        // then does this row become the new anchor. The base class is not called, so the current
        // cell is set by hand.
        shiftClickRow(index.row(), globalY);
        noteClick(index.row(), globalY);
        setCurrentIndex(index);
        return;
    }
    QTableView::mousePressEvent(event);
    if (index.isValid())
        noteClick(index.row(), globalY);
}

void DataGrid::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        state() != QAbstractItemView::EditingState && m_model) {
        // Enter moves on like Tab.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QTableView::keyPressEvent(&tab);
        return;
    }
    if (event->key() == Qt::Key_Delete && (event->modifiers() & Qt::ControlModifier)) {
        if (m_model && currentIndex().isValid())
            Q_EMIT deleteCurrentRequested();
        return;
    }
    QTableView::keyPressEvent(event);
}

void DataGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (current.isValid() && current.column() != TableGridModel::MarkColumn)
        m_lastColumn = current.column();
    if (!m_model || m_moving || m_resetting)
        return;
    // A value typed into the row left was just refused: the grid goes back to it (editAgain),
    // so the row is neither posted nor left by the data set.
    if (previous.isValid() && m_model->refusedRow() == previous.row())
        return;
    if (previous.isValid() && m_model->hasInsertRow() && previous.row() == m_model->insertRow() &&
        current.row() != previous.row()) {
        // Leaving the new row: post it, or drop it when nothing was typed.
        if (!m_model->leaveInsertRow())
            return;
    }
    if (current.isValid() && current.row() != previous.row())
        Q_EMIT rowEntered(current.row());
}

bool DataGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // A colour is chosen in the colour dialog when the cell is opened to be changed (a number
    // typed still goes to the cell's editor as it is).
    const bool opened =
        trigger == DoubleClicked || trigger == EditKeyPressed || trigger == SelectedClicked;
    if (opened && editTriggers().testFlag(trigger) && m_model && index.isValid() &&
        m_model->isColorColumn(index.column()) && (m_model->flags(index) & Qt::ItemIsEditable)) {
        chooseColor(index);
        return false;
    }
    return QTableView::edit(index, trigger, event);
}

bool DataGrid::chooseColor(const QModelIndex &index)
{
    // Held by its index only while the rows stay as they are: a refill meanwhile drops it.
    const QPersistentModelIndex at(index);
    const QColor initial =
        ColorSwatch::colorOf(index.data(Qt::EditRole).toString()).value_or(QColor(Qt::white));
    const QColor chosen = QColorDialog::getColor(initial, this, QStringLiteral("Choose Colour"));
    if (!chosen.isValid() || !at.isValid() || !m_model)
        return false;
    return m_model->setData(at, QString::number(ColorSwatch::toWindowsRgb(chosen)), Qt::EditRole);
}

void DataGrid::contextMenuEvent(QContextMenuEvent *event)
{
    Q_EMIT contextMenuWanted(event->globalPos());
}

QWidget *DataGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    const auto *model = qobject_cast<const TableGridModel *>(index.model());
    m_index = index;
    if (model && model->isMemoColumn(index.column())) {
        auto *memo = new QPlainTextEdit(parent);
        memo->setObjectName(QStringLiteral("MemoEditor"));
        m_editor = memo;
        return memo;
    }
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    m_editor = editor;
    if (model && model->isPasswordColumn(index.column())) {
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            line->setEchoMode(QLineEdit::Password);
            line->setMaxLength(kMaxPasswordLength);
        }
    }
    return editor;
}

void DataGridDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const auto *model = qobject_cast<const TableGridModel *>(index.model());
    if (!model || !model->isColorColumn(index.column()))
        return;
    // A swatch of the colour beside its number.
    const auto color = ColorSwatch::colorOf(index.data(Qt::DisplayRole).toString());
    if (!color)
        return;
    option->features |= QStyleOptionViewItem::HasDecoration;
    option->icon = ColorSwatch::icon(color);
    const int side = qMax(8, option->fontMetrics.height() - 2);
    option->decorationSize = QSize(side, side);
}

void DataGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    QStyledItemDelegate::setEditorData(editor, index);
    // What the cell holds is not "typed": only the user's keys make an editor modified.
    if (auto *memo = qobject_cast<QPlainTextEdit *>(editor))
        memo->document()->setModified(false);
    else if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->setModified(false);
}

void DataGridDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    if (editor == m_editor) {
        m_editor = nullptr;
        m_index = QPersistentModelIndex();
    }
    QStyledItemDelegate::destroyEditor(editor, index);
}

bool DataGridDelegate::typedInto(const QWidget *editor)
{
    if (const auto *memo = qobject_cast<const QPlainTextEdit *>(editor))
        return memo->document()->isModified();
    if (const auto *line = qobject_cast<const QLineEdit *>(editor))
        return line->isModified();
    return false;
}

QString DataGridDelegate::textOf(const QWidget *editor)
{
    if (const auto *memo = qobject_cast<const QPlainTextEdit *>(editor))
        return memo->toPlainText();
    if (const auto *line = qobject_cast<const QLineEdit *>(editor))
        return line->text();
    return QString();
}

void DataGridDelegate::setText(QWidget *editor, const QString &text)
{
    if (auto *memo = qobject_cast<QPlainTextEdit *>(editor)) {
        memo->setPlainText(text);
        memo->document()->setModified(true);
    } else if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        line->setText(text);
        line->setModified(true);
        line->selectAll();
    }
}

void DataGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                    const QModelIndex &index) const
{
    // The grid is being hidden (the page or the window changes): what was typed is kept for the
    // window, which posts it before the change, or asks about it when it is refused.
    if (!editor->isVisible()) {
        if (auto *grid = qobject_cast<DataGrid *>(parent()); grid && typedInto(editor))
            grid->keepTyped(index, textOf(editor));
        return;
    }
    // A cell opened and left without a key typed writes nothing: its text may hold less than is
    // stored (a date-time without its milliseconds, a password's mask), and even an unchanged
    // value would lock the row and count as a write.
    if (!typedInto(editor))
        return;
    if (auto *memo = qobject_cast<QPlainTextEdit *>(editor)) {
        model->setData(index, memo->toPlainText(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void DataGridDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                            const QModelIndex &index) const
{
    if (qobject_cast<QPlainTextEdit *>(editor)) {
        // An 18 pixel high cell gives 18 * 5 = 90, which is also the minimum height; a 100 pixel
        // wide column is widened to 240. The editor therefore covers neighbouring cells while it
        // is open.
        QRect r = option.rect;
        r.setHeight(std::max(r.height() * 5, 90));
        r.setWidth(std::max(r.width(), 240));
        editor->setGeometry(r);
        return;
    }
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
}
