#pragma once

#include "accounts/LoginCommand.h"
#include "data/engine/Table.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>

class TDM;

// The punch clock over the EmployeeTime table, without a window: the Time Clock window and
// `rostavo-cli punch` both work through it. An employee is clocked in while a row of theirs has a
// start time and no end time.

// One row of EmployeeTime.
struct Punch
{
    int id = 0;
    QString employeeId;
    QDateTime startTime; // invalid when empty
    QDateTime endTime;   // invalid while clocked in
};

// A date-time in the regional short date and long time formats; empty for an invalid value.
QString PunchTimeText(const QDateTime &value);

class TimeClock
{
public:
    enum class Result {
        PunchedIn,
        PunchedOut,
        OutsideWindow, // refused: not within the punch-in window of a shift
        AlreadyIn,     // refused: the employee has an open punch (perhaps made elsewhere)
        NotIn,         // refused: no open punch to close (perhaps closed elsewhere)
        Unavailable,   // the EmployeeTime table could not be opened (the error was shown)
        BadEndTime,    // refused: the end given is not after the start, or lies ahead
    };

    // "Sorry you are outside the punch in window."
    static QString outsideWindowText();

    // For the employee logged in (CurrentLoginID): opens EmployeeTime with OpenTableSafely on the
    // employee's open punches alone ("EmployeeIDEndTime"), so that a terminal with years of
    // punches opens at once. The table object is this clock's own; the data module's stays as
    // it is.
    explicit TimeClock(TDM &dm);

    QString employeeId() const { return m_employee; }
    bool available() const { return m_available; }
    bool clockedIn() const { return m_openId >= 0; }
    int openPunchId() const { return m_openId; } // -1 when clocked out
    QDateTime clockedInSince() const { return m_openStart; }

    // "&In": a new row with the employee and now as its start time. Refused when the employee is
    // clocked in already, and, when clocked out, outside the punch-in window (MayClockInNow);
    // a refusal writes nothing. `at` receives the time written.
    Result punchIn(QDateTime *at = nullptr);
    // "&Out": now as the end time of the open punch. No window applies. `at` receives the time.
    Result punchOut(QDateTime *at = nullptr);
    // The open punch closed at `end` instead of now (its scheduled end, when the punch-out was
    // forgotten): refused with BadEndTime unless it lies after the start and not ahead of now.
    Result punchOutAt(const QDateTime &end, QDateTime *at = nullptr);

    // Whether an "Out" now comes so long after the open "In" (more than ForgottenPunchOutHours;
    // never with the setting 0) that the person probably forgot to punch out last time.
    bool punchOutLooksForgotten() const;
    // Where the open punch should have ended: the end of the scheduled shift whose start lies
    // nearest to its "In" (the shifts starting the day before, on the day and the day after),
    // when that end lies after the "In" and not ahead of now; invalid otherwise.
    QDateTime scheduledEndOfOpenPunch() const;
    // The question an "Out" of a forgotten punch asks: with a scheduled end, Yes closes the punch
    // there and No punches out now; without one, Yes punches out now.
    QString forgottenPunchOutQuestion() const;

private:
    // Finds the employee's open punch afresh.
    void lookUpOpenPunch();
    Result close(const QDateTime &end, QDateTime *at);

    TDM &m_dm;
    QString m_employee;
    Table m_table; // the employee's open punches
    bool m_available = false;
    int m_openId = -1;
    QDateTime m_openStart;
};

// Every employee's punches, oldest first, as a grid shows them: counted once and read a page at a
// time around the rows asked for, so that a table of a million punches costs a count and one
// page. The rows are those there when the list was made (the highest ID then bounds them).
class PunchList
{
public:
    static constexpr int PageRows = 200;

    explicit PunchList(TDM &dm);

    int count() const { return m_count; }
    // The row at `index` (0 = the oldest); an empty Punch outside 0..count()-1.
    Punch at(int index);

private:
    QList<Punch> readPage(int page);

    TDM &m_dm;
    int m_count = 0;
    qint64 m_lastId = 0;
    QHash<int, QList<Punch>> m_pages;
};

// The log-in command in time-clock mode: the log-in dialog, and after each log-in of an account
// other than "Administrator" (result Ok) the time clock, one person after another, until the
// dialog ends otherwise. Cancel and a cancelled forced password change (Abort) close the main
// window; "Administrator" (Yes) leaves it as it is.
LoginOutcome runTimeClockLoop(const std::function<LoginResult()> &runLoginDialog,
                              const std::function<void()> &showTimeClock);
