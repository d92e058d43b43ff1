/*
 * Works out when a rotation is due and which shift each schedule gets next, from passed values
 * alone, so the caller can decide everything before it writes.
 */
#include "scheduling/RotationCore.h"

#include <algorithm>

namespace RotationCore {

bool isDue(const QDate &lastRotation, int periodDays, const QDate &today)
{
    return today >= lastRotation.addDays(periodDays);
}

QDate advancedDate(const QDate &lastRotation, int periodDays, const QDate &today)
{
    // The period test also keeps the division below from dividing by 0.
    if (periodDays <= 0 || !lastRotation.isValid() || today < lastRotation.addDays(periodDays))
        return lastRotation;
    // Whole periods at once: from year 1 a day at a time would take ages.
    const qint64 periods = lastRotation.daysTo(today) / periodDays;
    // With a last rotation on 1 March, a period of 7 and today 20 March, 19 / 7 gives 2 periods,
    // hence 15 March.
    return lastRotation.addDays(periods * periodDays);
}

QStringList rotationOrder(const QList<RotatingShift> &shifts)
{
    QList<RotatingShift> r;
    for (const RotatingShift &s : shifts)
        if (s.sequence >= 1 && s.sequence <= 65535)
            r.append(s);
    std::stable_sort(r.begin(), r.end(), [](const RotatingShift &a, const RotatingShift &b) {
        return a.sequence != b.sequence ? a.sequence < b.sequence : a.name < b.name;
    });
    QStringList names;
    for (const RotatingShift &s : r)
        names << s.name;
    return names;
}

QList<QPair<int, QString>> rotationMoves(const QStringList &order,
                                         const QList<QPair<int, QString>> &scheduleShifts)
{
    QList<QPair<int, QString>> moves;
    for (int i = 0; i < order.size(); ++i) {
        // The remainder wraps the end round: A, B, C move to B, C, A. A single shift moves to
        // itself.
        const QString &next = order.at((i + 1) % order.size());
        for (const auto &ss : scheduleShifts)
            if (ss.second == order.at(i))
                moves.append({ss.first, next});
    }
    return moves;
}

} // namespace RotationCore
