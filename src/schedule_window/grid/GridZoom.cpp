#include "schedule_window/grid/GridZoom.h"

#include <QtGlobal>

namespace GridZoom {

const QList<int> &steps()
{
    static const QList<int> list{100, 125, 150, 175, 200, 250, 300, 400};
    return list;
}

int bounded(int percent)
{
    return qBound(Minimum, percent, Maximum);
}

int stepped(int percent, int count)
{
    int value = bounded(percent);
    const QList<int> &list = steps();
    for (; count > 0; --count) {
        int next = value;
        for (int s : list) {
            if (s > value) {
                next = s;
                break;
            }
        }
        value = next;
    }
    for (; count < 0; ++count) {
        int previous = value;
        for (int i = int(list.size()) - 1; i >= 0; --i) {
            if (list[i] < value) {
                previous = list[i];
                break;
            }
        }
        value = previous;
    }
    return value;
}

int WheelSteps::add(int angleDelta)
{
    m_rest += angleDelta;
    const int notches = m_rest / 120;
    m_rest -= notches * 120;
    return notches;
}

} // namespace GridZoom
