#include "timeclock/StaffMessageList.h"

#include "data/OpenTableSafely.h"
#include "data/fDM.h"

QList<StaffMessage> ListStaffMessages(TDM &dm, const QString &recipient)
{
    QList<StaffMessage> messages;
    Query q(dm.DB);
    // NULL below every value on both engines, as everywhere our SQL orders.
    const QString order =
        QStringLiteral(" ORDER BY \"Read\" NULLS FIRST, \"MessageTimeStamp\" DESC NULLS LAST");
    if (recipient.isEmpty()) {
        // Nobody logged in: the messages addressed to nobody, however the empty ID was stored.
        q.setSql(QStringLiteral(
                     "SELECT \"MessageTimeStamp\", \"Message\", \"Read\" FROM \"Messages\" WHERE "
                     "\"EmployeeID\" IS NULL OR \"EmployeeID\" = ''") +
                 order);
    } else {
        q.setSql(QStringLiteral("SELECT \"MessageTimeStamp\", \"Message\", \"Read\" FROM "
                                "\"Messages\" WHERE \"EmployeeID\" = ?") +
                 order);
        q.bindValue(0, recipient);
    }
    q.open();
    const int n = q.recordCount();
    messages.reserve(n);
    for (int i = 0; i < n; ++i)
        messages.append(
            {q.valueAt(i, 0).toDateTime(), q.valueAt(i, 1).toString(), q.valueAt(i, 2).toBool()});
    q.close();
    return messages;
}

bool MarkStaffMessageRead(TDM &dm, const QString &recipient, const QDateTime &timeStamp)
{
    Table &t = dm.tblMessages;
    OpenTableSafely(t, dm.prompter());
    if (!t.isOpen())
        return false;
    t.cancelRange();
    t.setIndexName(QString());
    const bool found = recipient.isEmpty() ? t.findKey({QVariant(), timeStamp}) ||
                                                 t.findKey({QStringLiteral(""), timeStamp})
                                           : t.findKey({recipient, timeStamp});
    if (!found)
        return false;
    if (t.asBoolean(QStringLiteral("Read")))
        return true;
    if (!t.edit())
        return false;
    t.setValue(QStringLiteral("Read"), true);
    t.post();
    t.flush();
    return true;
}
