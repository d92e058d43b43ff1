#include "scheduling/WorkingTime.h"

#include "common/DataFns.h"
#include "common/TimeUnits.h"
#include "settings/Config.h"

namespace WorkingTime {

namespace {

constexpr qint64 Day = TimeUnits::MsPerDay;
constexpr qint64 Week = 7 * Day;

qint64 roundWeek(qint64 ms)
{
    return (ms % Week + Week) % Week;
}

int weekdayIndex(qint64 startMs)
{
    return int(roundWeek(startMs) / Day); // 0 Sunday .. 6 Saturday
}

// The longest run of worked days through `day` on a week that repeats; 7 for every day.
int runThrough(unsigned mask, int day)
{
    if (mask == 0x7F)
        return 7;
    int run = 1;
    for (int d = (day + 6) % 7; mask & (1u << d); d = (d + 6) % 7)
        ++run;
    for (int d = (day + 1) % 7; mask & (1u << d); d = (d + 1) % 7)
        ++run;
    return run;
}

} // namespace

Rules Rules::of(const TConfig &config)
{
    Rules r;
    r.minimumRestMinutes = config.MinimumRest;
    r.maximumDaysInRow = config.MaximumDaysInRow;
    r.maximumHoursIn7Days = config.MaximumHoursIn7Days;
    r.oneShiftPerDay = config.OneShiftPerDay;
    return r;
}

Breach check(const Rules &rules, const std::vector<Shift> &others, qint64 placedMs, qint64 startMs,
             qint64 lengthMs)
{
    Breach b;
    if (!rules.any() || startMs < 0)
        return b;
    const int day = weekdayIndex(startMs);
    if (rules.oneShiftPerDay) {
        for (const Shift &o : others)
            if (weekdayIndex(o.startMs) == day)
                return Breach{Rule::OneShiftPerDay, o.tag, false, 0};
    }
    if (rules.minimumRestMinutes > 0 && !others.empty()) {
        const qint64 required = qint64(rules.minimumRestMinutes) * TimeUnits::MsPerMinute;
        Breach shortest{Rule::None, -1, false, Week};
        for (const Shift &o : others) {
            // From his other shift's end to this one's start, and from this one's end to the
            // other's start, round the week.
            const qint64 after = roundWeek(startMs - (o.startMs + o.lengthMs));
            const qint64 before = roundWeek(o.startMs - (startMs + lengthMs));
            if (after < shortest.figure)
                shortest = Breach{Rule::MinimumRest, o.tag, true, after};
            if (before < shortest.figure)
                shortest = Breach{Rule::MinimumRest, o.tag, false, before};
        }
        if (shortest.figure < required)
            return shortest;
    }
    if (rules.maximumDaysInRow > 0) {
        unsigned mask = 1u << day;
        for (const Shift &o : others)
            mask |= 1u << weekdayIndex(o.startMs);
        const int run = runThrough(mask, day);
        if (run == 7 || run > rules.maximumDaysInRow)
            return Breach{Rule::DaysInRow, -1, false, run};
    }
    if (rules.maximumHoursIn7Days > 0) {
        const qint64 total = placedMs + lengthMs;
        if (total > qint64(rules.maximumHoursIn7Days) * TimeUnits::MsPerHour)
            return Breach{Rule::HoursIn7Days, -1, false, total};
    }
    return b;
}

QString durationText(qint64 ms)
{
    const qint64 minutes = ms / TimeUnits::MsPerMinute;
    const qint64 h = minutes / 60, m = minutes % 60;
    if (h > 0 && m > 0)
        return QStringLiteral("%1 h %2 min").arg(h).arg(m);
    if (m > 0)
        return QStringLiteral("%1 min").arg(m);
    return QStringLiteral("%1 h").arg(h);
}

QString message(const Breach &b, const Rules &rules, const QString &otherShift, int otherWeekday)
{
    const QString other =
        QStringLiteral("the ") + otherShift + QStringLiteral(" shift on ") + DayName(otherWeekday);
    switch (b.rule) {
    case Rule::None:
        break;
    case Rule::OneShiftPerDay:
        return QStringLiteral("Already works ") + other +
               QStringLiteral(" (at most one shift a day).");
    case Rule::MinimumRest:
        return QStringLiteral("Only ") + durationText(b.figure) +
               (b.otherBefore ? QStringLiteral(" rest after ") : QStringLiteral(" rest before ")) +
               other + QStringLiteral(" (") +
               durationText(qint64(rules.minimumRestMinutes) * TimeUnits::MsPerMinute) +
               QStringLiteral(" required).");
    case Rule::DaysInRow:
        if (b.figure >= 7)
            return QStringLiteral("Would work every day of the week (at most %1 days in a row).")
                .arg(rules.maximumDaysInRow);
        return QStringLiteral("Would work %1 days in a row (at most %2).")
            .arg(b.figure)
            .arg(rules.maximumDaysInRow);
    case Rule::HoursIn7Days:
        return QStringLiteral("Would work ") + durationText(b.figure) +
               QStringLiteral(" in 7 days (at most %1 h).").arg(rules.maximumHoursIn7Days);
    }
    return QString();
}

} // namespace WorkingTime
