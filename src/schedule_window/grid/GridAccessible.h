#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QRect>
#include <QString>

class QWidget;

// What a screen reader is told of the schedule's grids. The time grid and the month calendar are
// tables; their children are the items ("Anna Kowalski, Morning coffee bar, Monday 08:00 to
// 15:00", with the kind as description) and then the cells (a time grid's cell by its position
// and times, a month's day by its date). When the selection moves, the reader is told which child
// has the focus.
namespace GridAccessible {

// Registers the interfaces' factory (once; every grid calls it when made).
void install();
// The grid's items were replaced: the reader's children of it are made anew.
void itemsChanged(QWidget *grid);
// The grid's selection moved while it has the focus.
void focusMoved(QWidget *grid);

// The interface of a grid widget: its items, then its cells.
class GridInterface : public QAccessibleWidget
{
public:
    explicit GridInterface(QWidget *grid);
    ~GridInterface() override;

    virtual int itemCount() const = 0;
    virtual QString itemName(int item) const = 0;
    virtual QString itemDescription(int item) const = 0;
    virtual QRect itemRect(int item) const = 0; // in the viewport
    virtual bool itemSelected(int item) const = 0;
    virtual int cellCount() const = 0;
    virtual QString cellName(int cell) const = 0;
    virtual QRect cellRect(int cell) const = 0;
    virtual bool cellSelected(int cell) const = 0;
    // The child that is selected: an item's index, or itemCount() + a cell's; -1 for none.
    virtual int selectedChild() const = 0;
    QWidget *viewport() const;

    // Children are made on demand and kept until the items change.
    void dropChildren();

    QAccessible::Role role() const override { return QAccessible::Table; }
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

private:
    mutable QHash<int, QAccessible::Id> m_children;
};

} // namespace GridAccessible
