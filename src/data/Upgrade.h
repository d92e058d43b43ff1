#pragma once

#include "data/engine/TableDef.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class TDM;

// The schema upgrade of older data folders: six tables (Categories, Employees, Exceptions,
// ScheduledEmployees, Schedules, Shifts) carry a user version, and each is rewritten step by step,
// keeping its rows, up to the layout the program uses today. Tables already current are left
// alone, so a run on an upgraded folder only reads six version numbers.
struct TableUpgrade
{
    enum class Status {
        Current,  // already at the current version; nothing done
        Upgraded, // one or more steps applied
        Unknown,  // a version this program has no step for (major not 1, or a newer minor): left
                  // alone without a message
        Missing,  // the folder has no such table
        Blocked,  // another running copy has the table open (EngineCode::AccessDenied)
        Failed,   // another error; its message was shown
    };
    QString table;
    TableVersion before;
    TableVersion after; // the version reached (before, when no step succeeded)
    Status status = Status::Current;
    QString reason; // Blocked or Failed: the engine's message
};

struct UpgradeReport
{
    QList<TableUpgrade> tables;
    bool blocked = false;       // at least one table was blocked; the single message was shown
    QString safetyCopy;         // the archive taken before the first change (empty: none needed)
    int passwordsHashed = 0;    // clear-text passwords replaced by their hashes
    bool passwordsLeft = false; // hashing them failed (the message was shown)
    bool ok() const;            // nothing blocked or failed
};

// Runs the upgrades in the order above through the data module's database and table objects,
// then, when any table was blocked, shows once "Database Update Failed. ...". Any other failure
// ends that table's remaining steps and is shown at once with its message; the next table is
// upgraded regardless. A blocked or failed step leaves its table at the version before it, and the
// next run tries again.
//
// Before the first change (an older file format, a table behind, a password in the clear) the
// whole folder is archived as the program's safety copy "... before upgrade.zip"
// (TDM::safetyBackup); when that cannot be written nothing is changed and every table is reported
// failed. After the tables, every password still stored in the clear (an older version's) is
// replaced by its hash, all in one transaction; this runs at every opening, so none stays.
UpgradeReport UpgradeDatabase(TDM &dm);

// The employees whose stored password is not a hash (their ID and the value); none while the
// Employees table is too old to hold hashes.
QList<QPair<QVariant, QString>> clearPasswords(TDM &dm);
// Replaces each of them by its hash in one transaction; the number replaced. Raises EngineError.
int HashClearPasswords(TDM &dm);

// The versions the program works with today (those of the schema).
TableVersion CurrentTableVersion(const QString &table);

// The text shown when a table was blocked.
QString UpgradeBlockedText();
