#include "scheduling/ShiftRotation.h"

#include "common/Clock.h"
#include "data/fDM.h"
#include "scheduling/RotationCore.h"
#include "scheduling/StaffMessages.h"
#include "settings/Config.h"
#include "settings/SharedStore.h"

QStringList ListRotatingShifts(TDM &dm)
{
    QList<RotationCore::RotatingShift> shifts;
    Query(dm.DB,
          QStringLiteral("SELECT \"Shift\", \"Sequence\" FROM \"Shifts\" WHERE \"Sequence\" >= 1 "
                         "AND \"Sequence\" <= "
                         "65535"),
          {})
        .forEachRow([&shifts](const QueryRow &v) {
            shifts.append({v(0).toString(), v(1).toInt()});
        });
    return RotationCore::rotationOrder(shifts);
}

bool RotateShiftSchedules(TDM &dm)
{
    const QStringList order = ListRotatingShifts(dm);
    if (order.isEmpty())
        return false;
    QList<QPair<int, QString>> scheduleShifts;
    Query(dm.DB,
          QStringLiteral("SELECT \"ScheduleID\", \"Shift\" FROM \"Schedules\" WHERE \"Shift\" IS "
                         "NOT NULL ORDER BY "
                         "\"Shift\" NULLS FIRST, \"ScheduleID\""),
          {})
        .forEachRow([&scheduleShifts](const QueryRow &v) {
            scheduleShifts.append({v(0).toInt(), v(1).toString()});
        });

    const auto moves = RotationCore::rotationMoves(order, scheduleShifts);
    if (moves.isEmpty())
        return false;
    Transaction tx(dm.DB);
    Query q(dm.DB,
            QStringLiteral("UPDATE \"Schedules\" SET \"Shift\" = ? WHERE \"ScheduleID\" = ?"), {});
    for (const auto &m : moves) {
        q.bindAll({m.second, m.first});
        q.execute();
    }
    tx.commit();
    dm.noteScheduleRewritten(); // no undo stack records a rotation
    return true;
}

RotationBusy::RotationBusy()
    : std::runtime_error("Another running copy of the program is rotating the shifts of this data "
                         "folder; try again in a moment.")
{
}

bool TimerRotateShiftsTimer(TDM &dm)
{
    TConfig &cfg = dm.config();
    // The date this copy read at its start may be stale: another copy may have rotated since.
    // The lock is the folder's, or on a server the business's, whichever folder names it.
    const std::unique_ptr<SharedStore::Lock> lock =
        SharedStore::lock(cfg.DataPath, RotationLockTimeoutMs);
    if (!lock)
        throw RotationBusy();
    // So may its switch and period: another copy may have turned rotation off or changed it.
    cfg.ReadSharedRotation();
    if (!cfg.RotateShifts || cfg.RotationPeriod == 0)
        return false;
    const QDate today = dm.clock().today();
    if (!RotationCore::isDue(cfg.LastRotationDate, cfg.RotationPeriod, today))
        return false;
    if (!RotateShiftSchedules(dm))
        return false;
    cfg.LastRotationDate =
        RotationCore::advancedDate(cfg.LastRotationDate, cfg.RotationPeriod, today);
    cfg.WriteSharedRotationDate();
    return true;
}

void UpdateRotationTimer(TDM &dm)
{
    const TConfig &cfg = dm.config();
    // A period of 0 has to stop the timer here, since isDue would answer yes on every day from the
    // last rotation on.
    if (cfg.RotationPeriod != 0 && cfg.RotateShifts)
        dm.TimerRotateShifts.start();
    else
        dm.TimerRotateShifts.stop();
}

// A timer's tick: when another copy holds the rotation lock, that copy is rotating (or has just
// rotated) for this period; the next tick looks again.
static void tickUnlessBusy(TDM &dm)
{
    // Only the busy lock is ignored; other errors still reach the caller.
    try {
        TimerRotateShiftsTimer(dm);
    } catch (const RotationBusy &) {
    }
}

void InstallSchedulingTimers(TDM &dm)
{
    // With dm as context object the connection ends when dm is destroyed, so the captured
    // reference is not used afterwards.
    QObject::connect(&dm.TimerRotateShifts, &QTimer::timeout, &dm, [&dm]() {
        if (dm.DB.isConnected())
            tickUnlessBusy(dm);
    });
    dm.startRotation = [&dm]() {
        UpdateRotationTimer(dm);
        // The first check runs at once instead of waiting a full timer interval.
        if (dm.TimerRotateShifts.isActive())
            tickUnlessBusy(dm);
    };
    dm.checkUnderstaffed = [&dm]() { CheckUnderstaffedSchedules(dm); };
}
