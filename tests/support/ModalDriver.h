#pragma once

// For GUI tests only (needs Qt Widgets): answers the modal windows a piece of code opens, one
// step per window, in the order they appear.

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

class ModalDriver : public QObject
{
public:
    using Step = std::function<void(QWidget *)>;

    ModalDriver()
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, &ModalDriver::tick);
    }

    // Each step runs once on the next modal window that is not the one the last step saw.
    ModalDriver &then(Step step)
    {
        m_steps << std::move(step);
        m_timer.start();
        return *this;
    }

    bool done() const { return m_steps.isEmpty(); }
    int stepsLeft() const { return int(m_steps.size()); }

private:
    void tick()
    {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || w == m_last || !w->isVisible())
            return;
        m_last = w;
        const Step step = m_steps.takeFirst();
        if (m_steps.isEmpty())
            m_timer.stop();
        step(w);
    }

    QList<Step> m_steps;
    QPointer<QWidget> m_last;
    QTimer m_timer;
};
