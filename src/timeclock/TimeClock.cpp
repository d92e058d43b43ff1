#include "timeclock/TimeClock.h"

#include "common/Clock.h"
#include "common/LocaleFormats.h"
#include "common/Translate.h"
#include "data/OpenTableSafely.h"
#include "data/fDM.h"
#include "scheduling/PlacementRules.h"
#include "settings/Config.h"

#include <algorithm>

QString PunchTimeText(const QDateTime &value)
{
    if (!value.isValid())
        return QString();
    return LocaleFormats::formatShortDate(value.date()) + QLatin1Char(' ') +
           LocaleFormats::formatLongTime(value.time());
}

QString TimeClock::outsideWindowText()
{
    return TranslateText(QStringLiteral("Sorry you are outside the punch in window."));
}

TimeClock::TimeClock(TDM &dm)
    : m_dm(dm), m_employee(dm.config().CurrentLoginID),
      m_table(dm.DB, QStringLiteral("EmployeeTime"))
{
    // The data module's rules (the "currently locked" question of a row another copy edits)
    // hold for this table object as for its own.
    m_dm.attachRules(m_table);
    m_table.setIndexName(QStringLiteral("EmployeeIDEndTime"));
    m_table.setRange({m_employee, QVariant()}, {m_employee, QVariant()});
    OpenTableSafely(m_table, m_dm.prompter());
    m_available = m_table.isOpen();
    if (m_available)
        lookUpOpenPunch();
}

void TimeClock::lookUpOpenPunch()
{
    Table &t = m_table;
    m_openId = -1;
    m_openStart = QDateTime();
    // Read afresh: another terminal may have punched meanwhile.
    t.setRange({m_employee, QVariant()}, {m_employee, QVariant()});
    // An open row without a start time (typed in by hand, say) is passed over: taking it for the
    // open punch would offer "In" for ever and leave the real open punch unclosable.
    for (t.first(); !t.eof(); t.next()) {
        if (!t.isNull(QStringLiteral("StartTime"))) {
            m_openId = t.asInteger(QStringLiteral("ID"));
            m_openStart = t.asDateTime(QStringLiteral("StartTime"));
            break;
        }
    }
}

TimeClock::Result TimeClock::punchIn(QDateTime *at)
{
    if (!m_available)
        return Result::Unavailable;
    // Another terminal may have punched this employee in since the window opened.
    lookUpOpenPunch();
    if (clockedIn())
        return Result::AlreadyIn;
    if (!MayClockInNow(m_dm))
        return Result::OutsideWindow;
    const QDateTime now = m_dm.clock().now();
    Table &t = m_table;
    t.append();
    t.setValue(QStringLiteral("EmployeeID"), m_employee);
    t.setValue(QStringLiteral("StartTime"), now);
    t.post();
    t.flush();
    m_openId = t.asInteger(QStringLiteral("ID"));
    m_openStart = now;
    if (at)
        *at = now;
    return Result::PunchedIn;
}

TimeClock::Result TimeClock::punchOut(QDateTime *at)
{
    return close(m_dm.clock().now(), at);
}

TimeClock::Result TimeClock::punchOutAt(const QDateTime &end, QDateTime *at)
{
    if (clockedIn() && (!end.isValid() || end <= m_openStart || end > m_dm.clock().now()))
        return Result::BadEndTime;
    return close(end, at);
}

TimeClock::Result TimeClock::close(const QDateTime &end, QDateTime *at)
{
    if (!m_available)
        return Result::Unavailable;
    const int id = m_openId;
    Table &t = m_table;
    // The row is read afresh: another terminal may have closed it meanwhile, and its end time
    // must not be written over.
    t.setRange({m_employee, QVariant()}, {m_employee, QVariant()});
    bool found = false;
    if (id >= 0) {
        for (t.first(); !t.eof(); t.next()) {
            if (t.asInteger(QStringLiteral("ID")) == id) {
                found = true;
                break;
            }
        }
    }
    if (!found || !t.isNull(QStringLiteral("EndTime"))) {
        lookUpOpenPunch();
        return Result::NotIn;
    }
    if (!t.edit())
        return Result::NotIn;
    t.setValue(QStringLiteral("EndTime"), end);
    t.post();
    t.flush();
    m_openId = -1;
    m_openStart = QDateTime();
    if (at)
        *at = end;
    return Result::PunchedOut;
}

bool TimeClock::punchOutLooksForgotten() const
{
    const int hours = m_dm.config().ForgottenPunchOutHours;
    if (!clockedIn() || hours == 0 || !m_openStart.isValid())
        return false;
    return m_openStart.secsTo(m_dm.clock().now()) > qint64(hours) * 3600;
}

QDateTime TimeClock::scheduledEndOfOpenPunch() const
{
    if (!clockedIn() || !m_openStart.isValid())
        return QDateTime();
    const QDate day = m_openStart.date();
    const QList<ScheduledShift> shifts =
        ScheduledShifts(m_dm, m_employee, day.addDays(-1), day.addDays(1));
    const ScheduledShift *nearest = nullptr;
    qint64 distance = 0;
    for (const ScheduledShift &s : shifts) {
        if (s.end <= m_openStart)
            continue;
        const qint64 d = qAbs(s.start.secsTo(m_openStart));
        if (!nearest || d < distance) {
            nearest = &s;
            distance = d;
        }
    }
    if (!nearest || nearest->end > m_dm.clock().now())
        return QDateTime();
    return nearest->end;
}

QString TimeClock::forgottenPunchOutQuestion() const
{
    const QString since = TranslateText(QStringLiteral("You punched in at")) + QLatin1Char(' ') +
                          PunchTimeText(m_openStart) + QStringLiteral(", ") +
                          TranslateText(QStringLiteral("more than %1 hours ago. Did you forget to "
                                                       "punch out?"))
                              .arg(m_dm.config().ForgottenPunchOutHours);
    const QDateTime end = scheduledEndOfOpenPunch();
    if (!end.isValid()) {
        return since + QLatin1Char(' ') +
               TranslateText(QStringLiteral("No scheduled shift tells when it ended. Punch out "
                                            "now all the same?"));
    }
    return since + QLatin1Char(' ') +
           TranslateText(QStringLiteral("Yes closes that punch at the end of its shift,")) +
           QLatin1Char(' ') + PunchTimeText(end) + QStringLiteral("; ") +
           TranslateText(QStringLiteral("No punches out now."));
}

PunchList::PunchList(TDM &dm) : m_dm(dm)
{
    // Two statements: each alone is quick (the count reads the smallest index, the highest ID
    // one step of the primary key), together they would read every row. A punch made between
    // them only moves the list on by one.
    m_count = Query(m_dm.DB, QStringLiteral("SELECT COUNT(*) FROM \"EmployeeTime\""), {})
                  .firstValue()
                  .toInt();
    m_lastId = Query(m_dm.DB, QStringLiteral("SELECT MAX(\"ID\") FROM \"EmployeeTime\""), {})
                   .firstValue()
                   .toLongLong();
}

Punch PunchList::at(int index)
{
    if (index < 0 || index >= m_count)
        return Punch();
    const int page = index / PageRows;
    auto it = m_pages.find(page);
    if (it == m_pages.end()) {
        // Only the pages around what is shown stay in memory.
        if (m_pages.size() >= 32)
            m_pages.clear();
        it = m_pages.insert(page, readPage(page));
    }
    return it->value(index - page * PageRows);
}

QList<Punch> PunchList::readPage(int page)
{
    // From whichever end is nearer, so that the last page (where the grid opens) and the first
    // both cost one short step of the index.
    const int first = page * PageRows;
    const int rows = std::min(PageRows, m_count - first);
    const bool fromEnd = first >= m_count / 2;
    const QString columns = QStringLiteral(
        "SELECT \"ID\", \"EmployeeID\", \"StartTime\", \"EndTime\" FROM \"EmployeeTime\" "
        "WHERE \"ID\" <= ? ORDER BY \"ID\" ");
    Query q(m_dm.DB,
            columns + (fromEnd ? QStringLiteral("DESC") : QStringLiteral("ASC")) +
                QStringLiteral(" LIMIT ? OFFSET ?"),
            {m_lastId, rows, fromEnd ? m_count - first - rows : first});
    QList<Punch> punches;
    punches.reserve(rows);
    q.forEachRow([&punches](const QueryRow &v) {
        punches.append({v(0).toInt(), v(1).toString(), v(2).toDateTime(), v(3).toDateTime()});
    });
    if (fromEnd)
        std::reverse(punches.begin(), punches.end());
    return punches;
}

LoginOutcome runTimeClockLoop(const std::function<LoginResult()> &runLoginDialog,
                              const std::function<void()> &showTimeClock)
{
    // For the results Ok, Ok, Yes the time clock is shown twice and the main window stays; for Ok,
    // Cancel it is shown once and the main window closes.
    LoginResult result;
    do {
        result = runLoginDialog();
        if (result == LoginResult::Ok)
            showTimeClock();
    } while (result == LoginResult::Ok);
    return result == LoginResult::Yes ? LoginOutcome::Unchanged : LoginOutcome::CloseMainWindow;
}
