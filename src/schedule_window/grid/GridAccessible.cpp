#include "schedule_window/grid/GridAccessible.h"

#include "schedule_window/grid/MonthCalendar.h"
#include "schedule_window/grid/TimeGrid.h"

#include <QAbstractScrollArea>
#include <QLocale>
#include <QPointer>
#include <QWindow>

namespace GridAccessible {

namespace {

// The interfaces alive now, by their grid, so that a change of items reaches the one the reader
// holds without making one where none was asked for.
QHash<QWidget *, GridInterface *> &live()
{
    static QHash<QWidget *, GridInterface *> map;
    return map;
}

// An item or a cell of a grid.
class ChildInterface : public QAccessibleInterface
{
public:
    ChildInterface(QWidget *grid, int index) : m_grid(grid), m_index(index) {}

    GridInterface *owner() const
    {
        return m_grid ? dynamic_cast<GridInterface *>(QAccessible::queryAccessibleInterface(m_grid))
                      : nullptr;
    }
    bool isItem(const GridInterface *g) const { return m_index < g->itemCount(); }
    int index() const { return m_index; }

    bool isValid() const override
    {
        const GridInterface *g = owner();
        return g && m_index >= 0 && m_index < g->itemCount() + g->cellCount();
    }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_grid ? m_grid->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return owner(); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        const GridInterface *g = owner();
        if (!g || !isValid())
            return QString();
        const bool item = isItem(g);
        if (t == QAccessible::Name)
            return item ? g->itemName(m_index) : g->cellName(m_index - g->itemCount());
        if (t == QAccessible::Description && item)
            return g->itemDescription(m_index);
        return QString();
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect localRect() const
    {
        const GridInterface *g = owner();
        if (!g || !isValid())
            return {};
        return isItem(g) ? g->itemRect(m_index) : g->cellRect(m_index - g->itemCount());
    }
    QRect rect() const override
    {
        const GridInterface *g = owner();
        const QRect r = localRect();
        if (!g || r.isEmpty())
            return {};
        return QRect(g->viewport()->mapToGlobal(r.topLeft()), r.size());
    }

    QAccessible::Role role() const override
    {
        const GridInterface *g = owner();
        return g && isItem(g) ? QAccessible::ListItem : QAccessible::Cell;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        const GridInterface *g = owner();
        if (!g || !isValid()) {
            s.invalid = true;
            return s;
        }
        s.focusable = true;
        s.selectable = true;
        s.selected =
            isItem(g) ? g->itemSelected(m_index) : g->cellSelected(m_index - g->itemCount());
        s.focused = s.selected && m_grid->hasFocus();
        const QRect r = localRect();
        s.invisible = r.isEmpty();
        s.offscreen = !r.intersects(g->viewport()->rect());
        return s;
    }

private:
    QPointer<QWidget> m_grid;
    int m_index;
};

class TimeGridInterface : public GridInterface
{
public:
    explicit TimeGridInterface(TimeGrid *grid) : GridInterface(grid), m_grid(grid) {}

    int rows() const { return qMax(0, m_grid->lastDisplayRow() - m_grid->firstDisplayRow() + 1); }
    GridCell cellOf(int cell) const
    {
        const int r = qMax(1, rows());
        return {cell / r, m_grid->firstDisplayRow() + cell % r};
    }
    int indexOfCell(const GridCell &c) const
    {
        return c.position * rows() + (c.row - m_grid->firstDisplayRow());
    }

    int itemCount() const override { return m_grid->itemCount(); }
    QString itemName(int item) const override { return m_grid->itemAccessibleName(item); }
    QString itemDescription(int item) const override
    {
        return m_grid->item(item).accessibleDescription;
    }
    QRect itemRect(int item) const override { return m_grid->itemRect(item); }
    bool itemSelected(int item) const override { return m_grid->item(item).selected; }
    int cellCount() const override { return m_grid->positionCount() * rows(); }
    QString cellName(int cell) const override
    {
        const GridCell c = cellOf(cell);
        return m_grid->cellAccessibleName(c.position, c.row);
    }
    QRect cellRect(int cell) const override
    {
        const GridCell c = cellOf(cell);
        return m_grid->cellRect(c.position, c.row);
    }
    bool cellSelected(int cell) const override
    {
        return m_grid->selectedItem() < 0 && m_grid->selectedCell() == cellOf(cell);
    }
    int selectedChild() const override
    {
        if (m_grid->selectedItem() >= 0)
            return m_grid->selectedItem();
        const GridCell c = m_grid->selectedCell();
        if (!c.isValid() || c.row < m_grid->firstDisplayRow() || c.row > m_grid->lastDisplayRow())
            return -1;
        return itemCount() + indexOfCell(c);
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPoint p = viewport()->mapFromGlobal(QPoint(x, y));
        const int item = m_grid->itemAt(p);
        if (item >= 0)
            return child(item);
        const GridCell c = m_grid->cellAt(p);
        return c.isValid() ? child(itemCount() + indexOfCell(c)) : nullptr;
    }

private:
    TimeGrid *m_grid;
};

class MonthInterface : public GridInterface
{
public:
    explicit MonthInterface(MonthCalendar *month) : GridInterface(month), m_month(month) {}

    int itemCount() const override { return m_month->itemCount(); }
    QString itemName(int item) const override { return m_month->itemAccessibleName(item); }
    QString itemDescription(int item) const override
    {
        return m_month->item(item).accessibleDescription;
    }
    QRect itemRect(int item) const override { return m_month->itemRect(item); }
    bool itemSelected(int item) const override { return m_month->item(item).selected; }
    int cellCount() const override { return MonthGeometry::DayCount; }
    QString cellName(int cell) const override
    {
        return QLocale().toString(m_month->firstDay().addDays(cell), QLocale::LongFormat);
    }
    QRect cellRect(int cell) const override
    {
        return m_month->dayRect(m_month->firstDay().addDays(cell));
    }
    bool cellSelected(int cell) const override
    {
        return m_month->selectedItem() < 0 && m_month->firstDay().addDays(cell) == m_month->date();
    }
    int selectedChild() const override
    {
        if (m_month->selectedItem() >= 0)
            return m_month->selectedItem();
        const qint64 day = m_month->firstDay().daysTo(m_month->date());
        return day >= 0 && day < MonthGeometry::DayCount ? itemCount() + int(day) : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPoint p = viewport()->mapFromGlobal(QPoint(x, y));
        const int item = m_month->itemAt(p);
        if (item >= 0)
            return child(item);
        const QDate day = m_month->dateAt(p);
        return day.isValid() ? child(itemCount() + int(m_month->firstDay().daysTo(day))) : nullptr;
    }

private:
    MonthCalendar *m_month;
};

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String("TimeGrid"))
        if (auto *grid = qobject_cast<TimeGrid *>(object))
            return new TimeGridInterface(grid);
    if (className == QLatin1String("MonthCalendar"))
        if (auto *month = qobject_cast<MonthCalendar *>(object))
            return new MonthInterface(month);
    return nullptr;
}

} // namespace

void install()
{
    static const bool installed = []() {
        QAccessible::installFactory(&factory);
        return true;
    }();
    Q_UNUSED(installed);
}

void itemsChanged(QWidget *grid)
{
    GridInterface *g = live().value(grid);
    if (!g)
        return;
    g->dropChildren();
    if (QAccessible::isActive()) {
        QAccessibleTableModelChangeEvent event(grid, QAccessibleTableModelChangeEvent::ModelReset);
        QAccessible::updateAccessibility(&event);
    }
}

void focusMoved(QWidget *grid)
{
    if (!QAccessible::isActive())
        return;
    auto *g = dynamic_cast<GridInterface *>(QAccessible::queryAccessibleInterface(grid));
    if (!g)
        return;
    QAccessibleEvent event(grid, QAccessible::Focus);
    const int child = g->selectedChild();
    if (child >= 0)
        event.setChild(child);
    QAccessible::updateAccessibility(&event);
}

GridInterface::GridInterface(QWidget *grid) : QAccessibleWidget(grid, QAccessible::Table)
{
    live().insert(grid, this);
}

GridInterface::~GridInterface()
{
    dropChildren();
    live().remove(widget());
}

QWidget *GridInterface::viewport() const
{
    auto *area = qobject_cast<QAbstractScrollArea *>(widget());
    return area ? area->viewport() : widget();
}

void GridInterface::dropChildren()
{
    for (QAccessible::Id id : std::as_const(m_children))
        QAccessible::deleteAccessibleInterface(id);
    m_children.clear();
}

int GridInterface::childCount() const
{
    return itemCount() + cellCount();
}

QAccessibleInterface *GridInterface::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    const auto it = m_children.constFind(index);
    if (it != m_children.cend())
        return QAccessible::accessibleInterface(*it);
    auto *child = new ChildInterface(widget(), index);
    m_children.insert(index, QAccessible::registerAccessibleInterface(child));
    return child;
}

int GridInterface::indexOfChild(const QAccessibleInterface *child) const
{
    if (const auto *c = dynamic_cast<const ChildInterface *>(child))
        return c->owner() == this ? c->index() : -1;
    return -1;
}

QAccessibleInterface *GridInterface::childAt(int, int) const
{
    return nullptr;
}

QAccessibleInterface *GridInterface::focusChild() const
{
    if (!widget()->hasFocus())
        return nullptr;
    const int index = selectedChild();
    return index >= 0 ? child(index) : nullptr;
}

} // namespace GridAccessible
