#include "timeclock/StaffMessageList.h"

#include "data/OpenTableSafely.h"
#include "data/fDM.h"
#include "scheduling/StaffMessages.h"

QList<StaffMessage> ListStaffMessages(TDM &dm, const QString &recipient)
{
    QList<StaffMessage> messages;
    // Unread first by the rule the check after log-in uses, so an empty Read is unread here too
    // (and sorts alike on the server, which would put NULL last); a time stamp that is NULL
    // comes last, below every value, on both engines.
    QVariantList values;
    const QString where = RecipientCondition(recipient, &values);
    Query q(dm.DB,
            QStringLiteral("SELECT \"MessageTimeStamp\", \"Message\", ") + UnreadMessageSql() +
                QStringLiteral(" AS \"Unread\" FROM \"Messages\" WHERE ") + where +
                QStringLiteral(" ORDER BY \"Unread\" DESC, \"MessageTimeStamp\" DESC NULLS LAST"),
            values);
    q.open();
    const int n = q.recordCount();
    messages.reserve(n);
    for (int i = 0; i < n; ++i)
        messages.append({q.valueAt(i, 0).toDateTime(), q.valueAt(i, 1).toString(),
                         q.valueAt(i, 2).toInt() == 0});
    q.close();
    return messages;
}

bool MarkStaffMessageRead(TDM &dm, const QString &recipient, const QDateTime &timeStamp)
{
    Table &t = dm.tblMessages;
    OpenTableSafely(t, dm.prompter());
    if (!t.isOpen())
        return false;
    // A range or a secondary index left on the shared table would hide rows from findKey or change
    // the key it expects.
    t.cancelRange();
    t.setIndexName(QString());
    // NULL and the empty string are different keys, so nobody's message needs two searches.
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
