#pragma once

#include <QStringList>

#include <stdexcept>

class TConfig;
class TDM;

// Shift rotation: every schedule on a rotating shift moves to the next shift of the rotation
// order once per rotation period.

// The rotating shifts (Sequence 1..65535) in rotation order.
QStringList ListRotatingShifts(TDM &dm);
// One rotation step; true when any schedule moved. All moves are decided before any is written.
// A change is reported to the data module (noteScheduleRewritten), since no undo stack records it.
bool RotateShiftSchedules(TDM &dm);
// The rotation timer's tick: rotates once when a period has passed and advances the rotation date
// to the latest period boundary on or before today, saving it in the shared settings file. True
// when it rotated.
//
// Every running copy that shares the data folder (or, on a server, every copy of every folder that
// names it) ticks: the tick takes the shared settings' lock (SharedStore::lock: the folder's
// FolderLock::SharedSettings, or the server's advisory lock, which every writer of the shared
// settings takes too), reads the shared rotation date afresh, and whether and how often shifts
// rotate (another copy may have turned rotation off), and holds the lock until the new date is
// written, so exactly one copy rotates per period. Throws RotationBusy when another copy kept the
// lock for RotationLockTimeoutMs, and SettingsError when the shared settings cannot be read;
// nothing changes then.
bool TimerRotateShiftsTimer(TDM &dm);

constexpr int RotationLockTimeoutMs = 30000;

class RotationBusy : public std::runtime_error
{
public:
    RotationBusy();
};

// Wires the data module's two timers and its start-up steps 7 and 8 to rotation and the
// understaffing check. A tick that finds the rotation lock busy leaves the work to the next one.
void InstallSchedulingTimers(TDM &dm);
// Enables the rotation timer exactly when a rotation period is set and rotation is on.
void UpdateRotationTimer(TDM &dm);
