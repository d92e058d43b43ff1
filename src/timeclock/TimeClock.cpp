/*
 * Keeps the punch clock of one employee over the shared EmployeeTime table. The constructor opens
 * the table and looks up the open punch; m_openId and m_openStart remember it, and punchIn and
 * punchOut check the table again before they write, since other terminals use it too. If the table
 * did not open, both return Unavailable. runTimeClockLoop stands apart and alternates the log-in
 * dialog with the time clock.
 */
#include "timeclock/TimeClock.h"

#include "common/Clock.h"
#include "common/LocaleFormats.h"
#include "common/Translate.h"
#include "data/OpenTableSafely.h"
#include "data/fDM.h"
#include "scheduling/PlacementRules.h"
#include "settings/Config.h"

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

TimeClock::TimeClock(TDM &dm) : m_dm(dm), m_employee(dm.config().CurrentLoginID)
{
    OpenTableSafely(m_dm.tblEmployeeTime, m_dm.prompter());
    m_available = m_dm.tblEmployeeTime.isOpen();
    if (m_available)
        lookUpOpenPunch();
}

void TimeClock::lookUpOpenPunch()
{
    Table &t = m_dm.tblEmployeeTime;
    // Cleared first, so that finding no row leaves the employee clocked out.
    m_openId = -1;
    m_openStart = QDateTime();
    t.cancelRange();
    t.setIndexName(QStringLiteral("EmployeeIDEndTime"));
    // An open row without a start time (typed in by hand, say) is passed over: taking it for the
    // open punch would offer "In" for ever and leave the real open punch unclosable.
    t.setRange({m_employee, QVariant()}, {m_employee, QVariant()});
    for (t.first(); !t.eof(); t.next()) {
        if (!t.isNull(QStringLiteral("StartTime"))) {
            m_openId = t.asInteger(QStringLiteral("ID"));
            m_openStart = t.asDateTime(QStringLiteral("StartTime"));
            break;
        }
    }
    // The range must go before the search by ID: findKey below works on the primary index over the
    // whole table.
    t.cancelRange();
    t.setIndexName(QString());
    if (m_openId >= 0)
        t.findKey({m_openId});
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
    Table &t = m_dm.tblEmployeeTime;
    t.append();
    t.setValue(QStringLiteral("EmployeeID"), m_employee);
    t.setValue(QStringLiteral("StartTime"), now);
    t.post();
    t.flush();
    // The ID is not set by this code; it is read back from the row once that is posted.
    m_openId = t.asInteger(QStringLiteral("ID"));
    m_openStart = now;
    if (at)
        *at = now;
    return Result::PunchedIn;
}

TimeClock::Result TimeClock::punchOut(QDateTime *at)
{
    if (!m_available)
        return Result::Unavailable;
    // The punch remembered since the last lookup is the one closed, not whichever is open now.
    const int id = m_openId;
    Table &t = m_dm.tblEmployeeTime;
    t.cancelRange();
    t.setIndexName(QString());
    // The row is read afresh: another terminal may have closed it meanwhile, and its end time
    // must not be written over.
    if (id < 0 || !t.findKey({id}) || !t.isNull(QStringLiteral("EndTime"))) {
        // Looked up again so that clockedIn() and clockedInSince() match the table when the window
        // redraws after the refusal.
        lookUpOpenPunch();
        return Result::NotIn;
    }
    const QDateTime now = m_dm.clock().now();
    if (!t.edit())
        return Result::NotIn;
    t.setValue(QStringLiteral("EndTime"), now);
    t.post();
    t.flush();
    m_openId = -1;
    m_openStart = QDateTime();
    if (at)
        *at = now;
    return Result::PunchedOut;
}

QList<Punch> TimeClock::allPunches() const
{
    QList<Punch> punches;
    Query q(m_dm.DB);
    // A query of its own leaves the position, index and range of tblEmployeeTime alone.
    q.setSql(QStringLiteral("SELECT \"ID\", \"EmployeeID\", \"StartTime\", \"EndTime\" FROM "
                            "\"EmployeeTime\" ORDER BY \"ID\""));
    q.open();
    const int n = q.recordCount();
    punches.reserve(n);
    for (int i = 0; i < n; ++i)
        punches.append({q.valueAt(i, 0).toInt(), q.valueAt(i, 1).toString(),
                        q.valueAt(i, 2).toDateTime(), q.valueAt(i, 3).toDateTime()});
    q.close();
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
