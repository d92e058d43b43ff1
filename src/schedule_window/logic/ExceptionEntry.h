#pragma once

#include "schedule_window/logic/EditRecord.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

class TDM;

// The work behind the OK button of the "Add Schedule Exception" dialog: check what was entered,
// store one Exceptions row and tell the person's manager when the user may not approve it.
namespace ExceptionEntry {

struct Input
{
    QString person;   // as typed
    QString schedule; // as typed
    QDate from;
    QDate to;
    QString reason;
    QString comments;
    bool working = false;
};

struct Result
{
    bool stored = false; // false: a message was shown and the dialog stays open
    qint64 id = 0;       // the new row's ID
    EditRecord edit;     // the row added, with whatever `alsoInTransaction` recorded
};

// The staff message a manager receives for an exception entered below administrator level.
QString requestMessage(const QString &loginId, bool working, const QString &person,
                       const QDate &from, const QDate &to);

// storeException's steps in order; the first that fails shows its message and ends it, writing
// nothing. `people` and `schedules` are the items of the two combo boxes. The person is stored as
// the list spells it: the item typed exactly, else one that differs only in letter case. The row
// and the manager's message are written in one transaction together with `alsoInTransaction` (the
// vacancy fill of the caller), so a failure of any of them stores nothing; its message is shown.
Result storeException(TDM &dm, const Input &input, const QStringList &people,
                      const QStringList &schedules,
                      const std::function<EditRecord()> &alsoInTransaction = {});

} // namespace ExceptionEntry
