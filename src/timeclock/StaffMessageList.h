#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

class TDM;

// The staff messages of one recipient, as the Messages window lists and opens them.

struct StaffMessage
{
    QDateTime timeStamp;
    QString text;
    bool read = false; // an empty Read counts as not read (UnreadMessageSql)
};

// The recipient's messages: unread first, newest first within each group. The recipient is bound
// as a value, so any ID (quotes included) is matched exactly.
QList<StaffMessage> ListStaffMessages(TDM &dm, const QString &recipient);

// Marks one message read in the Messages table (found by recipient and time stamp through the
// primary index) and flushes the table. False when the message is no longer there or the table
// could not be opened (the error was shown); a message read already is left untouched.
bool MarkStaffMessageRead(TDM &dm, const QString &recipient, const QDateTime &timeStamp);
