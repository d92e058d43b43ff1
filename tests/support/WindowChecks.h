#pragma once

// For GUI tests only (needs Qt Widgets): what a keyboard or screen-reader user meets in a window.
// The window must be shown and active.

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWidget>

namespace WindowChecks {

// A control as tests name it: its object name, else its class.
inline QString nameOf(const QWidget *w)
{
    if (!w)
        return QStringLiteral("(none)");
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                     : w->objectName();
}

// The control a focus stop belongs to: the outermost widget whose focus goes to it (a combo box
// for its line edit, a spin box for its editor).
inline QWidget *controlOf(QWidget *stop)
{
    QWidget *control = stop;
    for (QWidget *p = stop->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
        QWidget *proxy = p;
        while (proxy->focusProxy())
            proxy = proxy->focusProxy();
        if (proxy == stop)
            control = p;
    }
    return control;
}

// What a screen reader can call the control: its accessible name, its own text (a button, a
// check box), or the text of a label that names it as its buddy. Empty: nothing.
inline QString spokenName(QWidget *control)
{
    if (!control->accessibleName().isEmpty())
        return control->accessibleName();
    if (auto *button = qobject_cast<QAbstractButton *>(control);
        button && !button->text().isEmpty())
        return button->text();
    if (auto *label = qobject_cast<QLabel *>(control); label && !label->text().isEmpty())
        return label->text(); // a label with links the keys reach
    // A box of buttons is read as its buttons.
    if (auto *box = qobject_cast<QDialogButtonBox *>(control); box && !box->buttons().isEmpty())
        return box->buttons().first()->text();
    // A tab bar is read as its tabs.
    if (auto *tabs = qobject_cast<QTabWidget *>(control); tabs && tabs->count() > 0)
        return tabs->tabText(tabs->currentIndex());
    if (auto *bar = qobject_cast<QTabBar *>(control); bar && bar->count() > 0)
        return bar->tabText(bar->currentIndex());
    for (QLabel *label : control->window()->findChildren<QLabel *>())
        if (label->buddy() == control && !label->text().isEmpty())
            return label->text();
    return QString();
}

// Presses Tab from the first control on until the focus comes round again: the controls in the
// order Tab visits them.
inline QList<QWidget *> tabCycle(QWidget *window, QWidget *start)
{
    QList<QWidget *> cycle;
    start->setFocus(Qt::TabFocusReason);
    QWidget *w = QApplication::focusWidget();
    for (int i = 0; w && i < 200; ++i) {
        if (!cycle.isEmpty() && w == cycle.first())
            break;
        cycle << w;
        // A date edit takes Tab through its fields first; anything else that holds on to Tab
        // for this long keeps it.
        QWidget *next = w;
        for (int press = 0; press < 6 && next == w; ++press) {
            QTest::keyClick(w, Qt::Key_Tab);
            next = QApplication::focusWidget();
        }
        if (next == w)
            break; // the control keeps Tab to itself
        w = next;
        if (w && w->window() != window)
            break;
    }
    return cycle;
}

// The problems a keyboard and screen-reader user meets in the window: controls Tab never
// reaches or that keep Tab to themselves, a Tab that goes back up or leftwards within what it
// has laid out so far, controls without a name, and (for a dialog) no default button.
inline QStringList faults(QWidget *window, bool needsDefaultButton = true)
{
    QStringList found;
    QList<QWidget *> stops;
    QList<QRadioButton *> radios;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if ((w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || !w->isVisibleTo(window) ||
            !w->isEnabled() || w->focusProxy() || w->window() != window)
            continue;
        // A group of radio buttons is one stop; the arrows go from one to the next.
        if (auto *radio = qobject_cast<QRadioButton *>(w); radio && radio->autoExclusive()) {
            radios << radio;
            continue;
        }
        stops << w;
    }
    if (stops.isEmpty() && radios.isEmpty())
        return {}; // nothing to choose (a progress window): Escape closes it
    const QList<QWidget *> cycle = tabCycle(window, stops.first());
    for (QWidget *w : stops)
        if (!cycle.contains(w))
            found << QStringLiteral("Tab never reaches %1").arg(nameOf(controlOf(w)));
    for (QRadioButton *radio : radios) {
        bool groupReached = false;
        for (QRadioButton *other : radios)
            groupReached = groupReached || (other->parentWidget() == radio->parentWidget() &&
                                            cycle.contains(other));
        if (!groupReached)
            found << QStringLiteral("Tab never reaches %1").arg(nameOf(radio));
    }
    if (cycle.size() == 1 && stops.size() > 1)
        found << QStringLiteral("%1 keeps Tab to itself").arg(nameOf(controlOf(cycle.first())));

    // Reading order: from one control to the next, never up and to the left of it, nor left
    // within its row. The turn from the last control back to the first is no fault; the cycle is
    // looked at from its topmost left control.
    // Where a control lies as laid out: inside a scroll area, as if nothing were scrolled.
    const auto rectOf = [window](QWidget *w) {
        for (QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
            auto *area = qobject_cast<QScrollArea *>(
                p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr);
            if (area && area->widget() == p)
                return QRect(w->mapTo(p, QPoint(0, 0)) + area->mapTo(window, QPoint(0, 0)),
                             w->size());
        }
        return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
    };
    int first = 0;
    for (int i = 1; i < cycle.size(); ++i) {
        const QRect a = rectOf(cycle[i]), b = rectOf(cycle[first]);
        const bool sameRow = a.center().y() >= b.top() && a.center().y() <= b.bottom();
        if ((!sameRow && a.center().y() < b.top()) || (sameRow && a.left() < b.left()))
            first = i;
    }
    for (int k = 0; k + 1 < cycle.size(); ++k) {
        QWidget *from = cycle[(first + k) % cycle.size()];
        QWidget *to = cycle[(first + k + 1) % cycle.size()];
        const QRect a = rectOf(from), b = rectOf(to);
        const bool sameRow = b.center().y() >= a.top() && b.center().y() <= a.bottom();
        const bool up = b.bottom() < a.top();
        if ((sameRow && b.right() <= a.left()) || (up && b.left() <= a.left()))
            found << QStringLiteral("Tab goes back from %1 to %2")
                         .arg(nameOf(controlOf(from)), nameOf(controlOf(to)));
    }

    for (QWidget *w : cycle) {
        QWidget *c = controlOf(w);
        if (spokenName(c).isEmpty())
            found << QStringLiteral("%1 has no name").arg(nameOf(c));
    }
    // A dialog with buttons has a default one, which Enter presses.
    if (needsDefaultButton) {
        bool hasButtons = false, hasDefault = false;
        for (QPushButton *b : window->findChildren<QPushButton *>()) {
            if (!b->isVisibleTo(window) || b->window() != window)
                continue;
            hasButtons = true;
            hasDefault = hasDefault || b->isDefault();
        }
        if (hasButtons && !hasDefault)
            found << QStringLiteral("no default button");
    }
    if (!found.isEmpty()) {
        QStringList order;
        for (QWidget *w : cycle) {
            const QRect r = rectOf(w);
            order << QStringLiteral("%1 at %2,%3")
                         .arg(nameOf(controlOf(w)))
                         .arg(r.left())
                         .arg(r.top());
        }
        found << QStringLiteral("(Tab goes: %1)").arg(order.join(QStringLiteral(", ")));
    }
    return found;
}

} // namespace WindowChecks
