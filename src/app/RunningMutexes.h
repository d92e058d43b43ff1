#pragma once

#include <QString>
#include <QStringList>

// Marks that announce a running copy of the program: one under `name` and one under "Global\" +
// `name`, as other programs (installers, updaters) look for either. They are created when missing
// and opened when another copy made them; both stay held until this process ends. Nothing in the
// program tests them and nothing is reported: a second copy starts and runs normally, and a
// failure to make a mark changes nothing.
void CreateRunningMutexes(const QString &name);

// The mark names this process holds, in the order they were made (for diagnostics and tests).
QStringList RunningMutexesHeld();
