#pragma once

#include <QString>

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

// Whether the logged-in user has a message whose Read is false (NULL does not count).
bool HasUnreadMessages(TDM &dm);
