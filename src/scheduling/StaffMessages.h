#pragma once

#include <QString>
#include <QVariantList>

class TDM;

// Staff messages in the Messages table and the understaffing check that posts most of them.

// Adds a message unless the same text went to the same recipient since the start of yesterday
// (a stamp after now counts too). Returns whether a row was added. Two messages to one recipient
// within one millisecond get distinct time stamps (the recipient and time stamp are the row's key):
// the later one takes the next free millisecond.
bool PostStaffMessage(TDM &dm, const QString &recipient, const QString &text);

// Compares every schedule's weekly assignments with its head count and posts a message to its
// manager for each short day. Returns the number of messages posted.
int CheckUnderstaffedSchedules(TDM &dm);

// The understaffing message for one schedule and day, exactly as posted.
QString UnderstaffedMessage(const QString &description, int needed, int day, int working);

// The one rule of "unread" that the Messages window and the check after log-in share: a message
// whose Read is not true, an empty Read included. As SQL, 1 for an unread message and 0 for a
// read one, the same on the file and on the server.
QString UnreadMessageSql();
// The messages of one recipient, as SQL for a WHERE clause with the values to bind: nobody logged
// in (an empty ID) means the messages addressed to nobody, however the empty ID was stored.
QString RecipientCondition(const QString &recipient, QVariantList *values);
// The recipient's unread messages (UnreadMessageSql).
int CountUnreadMessages(TDM &dm, const QString &recipient);
// Whether the logged-in user has an unread message.
bool HasUnreadMessages(TDM &dm);
