/*
 * Pushes and pops Qt's override-cursor stack, so each setWait() needs its own restore().
 */
#include "common/ui/OverrideWaitCursor.h"

#include <QApplication>
#include <QCursor>

void OverrideWaitCursor::setWait()
{
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void OverrideWaitCursor::restore()
{
    QApplication::restoreOverrideCursor();
}
