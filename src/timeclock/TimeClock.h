#pragma once

#include "accounts/LoginCommand.h"

#include <QDateTime>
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
        OutsideWindow, // refused: not within the punch-in window of a shift today
        AlreadyIn,     // refused: the employee has an open punch (perhaps made elsewhere)
        NotIn,         // refused: no open punch to close (perhaps closed elsewhere)
        Unavailable,   // the EmployeeTime table could not be opened (the error was shown)
    };

    // "Sorry you are outside the punch in window."
    static QString outsideWindowText();

    // For the employee logged in (CurrentLoginID): opens EmployeeTime with OpenTableSafely and
    // looks up the open punch with the index "EmployeeIDEndTime".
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

    // Every employee's punches, oldest first (by ID).
    QList<Punch> allPunches() const;

private:
    // Finds the employee's open punch afresh; leaves the table on its primary index, on that row.
    void lookUpOpenPunch();

    TDM &m_dm;
    QString m_employee;
    bool m_available = false;
    int m_openId = -1;
    QDateTime m_openStart;
};

// The log-in command in time-clock mode: the log-in dialog, and after each log-in of an account
// other than "Administrator" (result Ok) the time clock, one person after another, until the
// dialog ends otherwise. Cancel and a cancelled forced password change (Abort) close the main
// window; "Administrator" (Yes) leaves it as it is.
LoginOutcome runTimeClockLoop(const std::function<LoginResult()> &runLoginDialog,
                              const std::function<void()> &showTimeClock);
