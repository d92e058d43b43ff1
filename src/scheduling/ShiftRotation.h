#pragma once

#include <QStringList>

class TDM;

// Shift rotation: every schedule on a rotating shift moves to the next shift of the rotation
// order once per rotation period.

// The rotating shifts (Sequence 1..65535) in rotation order.
QStringList ListRotatingShifts(TDM &dm);
// One rotation step; true when any schedule moved. All moves are decided before any is written.
// A change is reported to the data module (noteScheduleRewritten), since no undo stack records it.
bool RotateShiftSchedules(TDM &dm);
// The rotation timer's tick: rotates once when a period has passed and advances the rotation date
// to the latest period boundary on or before today, saving the shared settings.
void TimerRotateShiftsTimer(TDM &dm);

// Wires the data module's two timers and its start-up steps 7 and 8 to rotation and the
// understaffing check.
void InstallSchedulingTimers(TDM &dm);
// Enables the rotation timer exactly when a rotation period is set and rotation is on.
void UpdateRotationTimer(TDM &dm);
