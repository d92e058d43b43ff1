#include "scheduling/StaffMessages.h"

#include "common/Clock.h"
#include "common/DataFns.h"
#include "common/DateTimeConv.h"
#include "data/fDM.h"
#include "settings/Config.h"

#include <QHash>
#include <QSet>

namespace {

struct Poster
{
    TDM &dm;
    QDateTime now;
    QSet<QPair<QString, QString>> recent; // (recipient, text) posted inside the window
    QSet<QPair<QString, QString>> stamps; // (recipient, time stamp) taken

    explicit Poster(TDM &d) : dm(d), now(d.clock().now())
    {
        Query &q = dm.qry1;
        q.close();
        // The window runs from midnight at the start of yesterday on. It has no upper end: a
        // message posted in the same millisecond as another to its recipient is stamped a
        // millisecond or more after now (below), and must still stop the same text at once.
        q.setSql(QStringLiteral("SELECT EmployeeID, Message, MessageTimeStamp FROM Messages WHERE "
                                "MessageTimeStamp >= ?"));
        q.bindValue(0, StorageText::dateTime(QDateTime(now.date().addDays(-1), QTime(0, 0))));
        q.open();
        const int n = q.recordCount();
        for (int i = 0; i < n; ++i)
            recent.insert({q.valueAt(i, 0).toString(), q.valueAt(i, 1).toString()});
        q.close();
    }

    bool post(const QString &recipient, const QString &text)
    {
        if (recent.contains({recipient, text}))
            return false;
        // A free time stamp for this recipient: the key must not collide with a message posted
        // in the same millisecond, by this copy or another.
        QDateTime stamp = now;
        Query &q = dm.qry1;
        for (;;) {
            const QString s = StorageText::dateTime(stamp);
            if (!stamps.contains({recipient, s})) {
                q.close();
                q.setSql(QStringLiteral("SELECT EmployeeID FROM Messages WHERE EmployeeID = ? "
                                        "AND MessageTimeStamp = ?"));
                q.bindValue(0, recipient);
                q.bindValue(1, s);
                q.open();
                const bool taken = q.recordCount() > 0;
                q.close();
                if (!taken)
                    break;
            }
            stamp = stamp.addMSecs(1);
        }
        const QString s = StorageText::dateTime(stamp);
        q.setSql(QStringLiteral("INSERT INTO Messages (EmployeeID, MessageTimeStamp, Message) "
                                "VALUES (?, ?, ?)"));
        q.bindValue(0, recipient);
        q.bindValue(1, s);
        q.bindValue(2, text);
        q.execute();
        q.close();
        stamps.insert({recipient, s});
        recent.insert({recipient, text});
        return true;
    }
};

} // namespace

bool PostStaffMessage(TDM &dm, const QString &recipient, const QString &text)
{
    Poster poster(dm);
    return poster.post(recipient, text);
}

QString UnderstaffedMessage(const QString &description, int needed, int day, int working)
{
    return QStringLiteral("The ") + description + QStringLiteral(" schedule ") +
           QStringLiteral(" requires ") + QString::number(needed) + QStringLiteral(" people on ") +
           DayName(day) + QStringLiteral(" but only ") + QString::number(working) +
           QStringLiteral(" are working.");
}

int CheckUnderstaffedSchedules(TDM &dm)
{
    // The head count per schedule and weekday, counted once.
    QHash<QPair<int, int>, int> count;
    Query &q = dm.qry1;
    q.close();
    q.setSql(QStringLiteral("SELECT ScheduleID, Day, COUNT(*) FROM ScheduledEmployees WHERE "
                            "ScheduleID IS NOT NULL AND Day IS NOT NULL GROUP BY ScheduleID, Day"));
    q.open();
    for (int i = 0; i < q.recordCount(); ++i)
        count.insert({q.valueAt(i, 0).toInt(), q.valueAt(i, 1).toInt()}, q.valueAt(i, 2).toInt());
    q.close();

    struct Shortage
    {
        QString manager, text;
    };
    QList<Shortage> shortages;
    q.setSql(QStringLiteral("SELECT ScheduleID, PeopleNeeded, Days, Manager, Description FROM "
                            "Schedules ORDER BY ScheduleID"));
    q.open();
    const int n = q.recordCount();
    for (int i = 0; i < n; ++i) {
        const int schedule = q.valueAt(i, 0).toInt();
        const int needed = q.valueAt(i, 1).toInt();
        const QString days = q.valueAt(i, 2).toString();
        const QString manager = q.valueAt(i, 3).toString();
        const QString description = q.valueAt(i, 4).toString();
        for (int pos = 0; pos + 1 < days.size(); pos += 2) {
            const int d = DayNumber(days.mid(pos, 2));
            const int k = count.value({schedule, d});
            if (k < needed && !manager.isEmpty())
                shortages.append({manager, UnderstaffedMessage(description, needed, d, k)});
        }
    }
    q.close();
    if (shortages.isEmpty())
        return 0;

    int posted = 0;
    Transaction tx(dm.DB);
    Poster poster(dm);
    for (const Shortage &s : shortages)
        posted += poster.post(s.manager, s.text) ? 1 : 0;
    tx.commit();
    return posted;
}

bool HasUnreadMessages(TDM &dm)
{
    Query &q = dm.qry1;
    q.close();
    q.setSql(QStringLiteral("SELECT COUNT(*) FROM Messages WHERE EmployeeID = ? AND Read = 0"));
    q.bindValue(0, dm.config().CurrentLoginID);
    q.open();
    const bool any = q.recordCount() > 0 && q.valueAt(0, 0).toInt() > 0;
    q.close();
    return any;
}
