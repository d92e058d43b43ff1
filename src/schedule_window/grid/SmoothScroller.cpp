/*
 * Turns wheel events into scroll bar movement, with one animation per bar. handle() applies pixel
 * deltas directly and passes wheel notches to glide(), which starts or extends an animation that
 * writes its values to the bar.
 */
#include "schedule_window/grid/SmoothScroller.h"

#include <QScrollBar>
#include <QVariantAnimation>
#include <QWheelEvent>

namespace {
QVariantAnimation *makeAnimation(QScrollBar *bar, QObject *parent)
{
    auto *animation = new QVariantAnimation(parent);
    animation->setDuration(160);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    if (bar)
        QObject::connect(animation, &QVariantAnimation::valueChanged, bar,
                         [bar](const QVariant &v) { bar->setValue(v.toInt()); });
    return animation;
}
} // namespace

SmoothScroller::SmoothScroller(QScrollBar *vertical, QScrollBar *horizontal, QObject *parent)
    : QObject(parent), m_vertical(vertical), m_horizontal(horizontal),
      m_verticalAnimation(makeAnimation(vertical, this)),
      m_horizontalAnimation(makeAnimation(horizontal, this))
{
}

void SmoothScroller::stop()
{
    // A running animation would go on overwriting a position set from elsewhere.
    m_verticalAnimation->stop();
    m_horizontalAnimation->stop();
}

void SmoothScroller::glide(QScrollBar *bar, QVariantAnimation *animation, int &target, int delta)
{
    if (!bar || delta == 0)
        return;
    // Notches that arrive while gliding add up instead of restarting from where the bar is.
    const int from = bar->value();
    // The state has to be read before stop() below changes it. If a second notch of 60 comes at
    // 130 on the way from 100 to 160, the new target is 220.
    const int base = animation->state() == QAbstractAnimation::Running ? target : from;
    // Clamped, so notches past the end do not pile up and delay the way back.
    target = qBound(bar->minimum(), base + delta, bar->maximum());
    animation->stop();
    animation->setStartValue(from);
    animation->setEndValue(target);
    animation->start();
}

void SmoothScroller::handle(QWheelEvent *event)
{
    QPoint pixels = event->pixelDelta();
    QPoint angle = event->angleDelta();
    // Shift turns the wheel sideways, as in most programs.
    if (event->modifiers() & Qt::ShiftModifier) {
        pixels = QPoint(pixels.y(), pixels.x());
        angle = QPoint(angle.y(), angle.x());
    }
    if (!pixels.isNull()) {
        if (m_vertical)
            m_vertical->setValue(m_vertical->value() - pixels.y());
        if (m_horizontal)
            m_horizontal->setValue(m_horizontal->value() - pixels.x());
    } else {
        // One notch is 120 units, and turning the wheel towards the user is negative: -120 with a
        // step of 60 moves the bar down by 60.
        glide(m_vertical, m_verticalAnimation, m_verticalTarget, -angle.y() * m_step / 120);
        glide(m_horizontal, m_horizontalAnimation, m_horizontalTarget, -angle.x() * m_step / 120);
    }
    event->accept();
}
