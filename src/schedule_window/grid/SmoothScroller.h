#pragma once

#include <QObject>
#include <QPointer>

class QScrollBar;
class QVariantAnimation;
class QWheelEvent;

// Wheel scrolling that glides instead of jumping: a mouse wheel notch starts a short eased
// animation of the scroll bar; touch pads, which report pixels, scroll directly.
class SmoothScroller : public QObject
{
    Q_OBJECT

public:
    SmoothScroller(QScrollBar *vertical, QScrollBar *horizontal, QObject *parent = nullptr);

    // Pixels one wheel notch moves.
    void setStep(int pixels) { m_step = qMax(1, pixels); }
    void handle(QWheelEvent *event);
    void stop();

private:
    void glide(QScrollBar *bar, QVariantAnimation *animation, int &target, int delta);

    QPointer<QScrollBar> m_vertical;
    QPointer<QScrollBar> m_horizontal;
    QVariantAnimation *m_verticalAnimation;
    QVariantAnimation *m_horizontalAnimation;
    int m_verticalTarget = 0;
    int m_horizontalTarget = 0;
    int m_step = 60;
};
