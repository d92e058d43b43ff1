#pragma once

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The date and ordering arithmetic of shift rotation, apart from the tables.
namespace RotationCore {

// Whether a rotation is due today: today is not earlier than last + period days.
bool isDue(const QDate &lastRotation, int periodDays, const QDate &today);

// The latest period boundary on or before today that lies a whole number of periods after
// `lastRotation` (unchanged when none has passed or the period is 0).
QDate advancedDate(const QDate &lastRotation, int periodDays, const QDate &today);

struct RotatingShift
{
    QString name;
    int sequence = 0;
};

// Shifts with Sequence 1..65535 in rotation order: by Sequence, equal values by name.
QStringList rotationOrder(const QList<RotatingShift> &shifts);

// One step: each schedule on shift order[i] moves to order[i + 1], the last to the first.
// Returns (schedule id, new shift) for every schedule that moves, in the order of `order` and
// then of the given schedules; all are decided before any is written.
QList<QPair<int, QString>> rotationMoves(const QStringList &order,
                                         const QList<QPair<int, QString>> &scheduleShifts);

} // namespace RotationCore
