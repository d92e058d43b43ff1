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
    // Within a transaction of ours on the folder's file no other copy writes (it holds the
    // write lock from its start), so the messages read at the start show every time stamp
    // taken, and the new rows go in together at the end. A server lets other copies write
    // meanwhile: there each stamp is asked of the table.
    bool batch = false;
    QSet<QPair<QString, QString>> recent; // (recipient, text) posted inside the window
    QSet<QPair<QString, QString>> stamps; // (recipient, time stamp) taken
    QList<QVariantList> pending;          // rows of a batch not yet written

    explicit Poster(TDM &d, bool inTransaction = false)
        : dm(d), now(d.clock().now()), batch(inTransaction && d.DB.server().isEmpty())
    {
        // The window runs from midnight at the start of yesterday on. It has no upper end: a
        // message posted in the same millisecond as another to its recipient is stamped a
        // millisecond or more after now (below), and must still stop the same text at once.
        Query(
            d.DB,
            QStringLiteral(
                "SELECT \"EmployeeID\", \"Message\", \"MessageTimeStamp\" FROM \"Messages\" WHERE "
                "\"MessageTimeStamp\" >= ?"),
            {StorageText::dateTime(QDateTime(now.date().addDays(-1), QTime(0, 0)))})
            .forEachRow([this](const QueryRow &v) {
                recent.insert({v(0).toString(), v(1).toString()});
                if (batch)
                    stamps.insert({v(0).toString(), stampText(v(2))});
            });
    }

    static QString stampText(const QVariant &v)
    {
        return v.typeId() == QMetaType::QDateTime ? StorageText::dateTime(v.toDateTime())
                                                  : v.toString();
    }

    bool taken(const QString &recipient, const QString &stamp) const
    {
        if (stamps.contains({recipient, stamp}))
            return true;
        return !batch && Query(dm.DB,
                               QStringLiteral("SELECT \"EmployeeID\" FROM \"Messages\" WHERE "
                                              "\"EmployeeID\" = ? AND \"MessageTimeStamp\" = ?"),
                               {recipient, stamp})
                             .hasRows();
    }

    bool post(const QString &recipient, const QString &text)
    {
        if (recent.contains({recipient, text}))
            return false;
        // A free time stamp for this recipient: the key must not collide with a message posted
        // in the same millisecond, by this copy or another.
        QDateTime stamp = now;
        while (taken(recipient, StorageText::dateTime(stamp)))
            stamp = stamp.addMSecs(1);
        const QString s = StorageText::dateTime(stamp);
        if (batch) {
            pending << QVariantList{recipient, s, text};
        } else {
            Query(dm.DB, insertSql(), {recipient, s, text}).execute();
        }
        stamps.insert({recipient, s});
        recent.insert({recipient, text});
        return true;
    }

    // The rows of a batch, in the order posted.
    void write()
    {
        if (!pending.isEmpty())
            Query(dm.DB, insertSql(), {}).executeForEach(pending);
        pending.clear();
    }

    static QString insertSql()
    {
        return QStringLiteral("INSERT INTO \"Messages\" (\"EmployeeID\", \"MessageTimeStamp\", "
                              "\"Message\") VALUES (?, ?, ?)");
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
    // The text is also what duplicates are recognised by: when the number working drops from 2 to
    // 1, the text differs and a new message goes out.
    return QStringLiteral("The ") + description + QStringLiteral(" schedule ") +
           QStringLiteral(" requires ") + QString::number(needed) + QStringLiteral(" people on ") +
           DayName(day) + QStringLiteral(" but only ") + QString::number(working) +
           QStringLiteral(" are working.");
}

int CheckUnderstaffedSchedules(TDM &dm)
{
    // The head count per schedule and weekday, counted once.
    QHash<QPair<int, int>, int> count;
    Query(
        dm.DB,
        QStringLiteral(
            "SELECT \"ScheduleID\", \"Day\", COUNT(*) FROM \"ScheduledEmployees\" WHERE "
            "\"ScheduleID\" IS NOT NULL AND \"Day\" IS NOT NULL GROUP BY \"ScheduleID\", \"Day\""),
        {})
        .forEachRow([&count](const QueryRow &v) {
            count.insert({v(0).toInt(), v(1).toInt()}, v(2).toInt());
        });

    struct Shortage
    {
        QString manager, text;
    };
    QList<Shortage> shortages;
    Query(
        dm.DB,
        QStringLiteral(
            "SELECT \"ScheduleID\", \"PeopleNeeded\", \"Days\", \"Manager\", \"Description\" FROM "
            "\"Schedules\" ORDER BY \"ScheduleID\""),
        {})
        .forEachRow([&count, &shortages](const QueryRow &v) {
            const int schedule = v(0).toInt();
            const int needed = v(1).toInt();
            const QString days = v(2).toString();
            const QString manager = v(3).toString();
            const QString description = v(4).toString();
            for (int pos = 0; pos + 1 < days.size(); pos += 2) {
                const int d = DayNumber(days.mid(pos, 2));
                const int k = count.value({schedule, d});
                if (k < needed && !manager.isEmpty())
                    shortages.append({manager, UnderstaffedMessage(description, needed, d, k)});
            }
        });
    if (shortages.isEmpty())
        return 0;

    int posted = 0;
    Transaction tx(dm.DB);
    Poster poster(dm, true);
    for (const Shortage &s : shortages)
        posted += poster.post(s.manager, s.text) ? 1 : 0;
    poster.write();
    tx.commit();
    return posted;
}

QString UnreadMessageSql()
{
    return QStringLiteral("(CASE WHEN \"Read\" = TRUE THEN 0 ELSE 1 END)");
}

QString RecipientCondition(const QString &recipient, QVariantList *values)
{
    if (recipient.isEmpty())
        return QStringLiteral("(\"EmployeeID\" IS NULL OR \"EmployeeID\" = '')");
    values->append(recipient);
    return QStringLiteral("\"EmployeeID\" = ?");
}

int CountUnreadMessages(TDM &dm, const QString &recipient)
{
    QVariantList values;
    const QString where = RecipientCondition(recipient, &values);
    return Query(dm.DB,
                 QStringLiteral("SELECT COUNT(*) FROM \"Messages\" WHERE ") + where +
                     QStringLiteral(" AND ") + UnreadMessageSql() + QStringLiteral(" = 1"),
                 values)
        .firstValue()
        .toInt();
}

bool HasUnreadMessages(TDM &dm)
{
    return CountUnreadMessages(dm, dm.config().CurrentLoginID) > 0;
}
