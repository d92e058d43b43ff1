#pragma once

#include "data/engine/TableDef.h"

#include <QList>
#include <QString>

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
    bool blocked = false; // at least one table was blocked; the single message was shown
    bool ok() const;      // nothing blocked or failed
};

// Runs the upgrades in the order above through the data module's database and table objects,
// then, when any table was blocked, shows once "Database Update Failed. ...". Any other failure
// ends that table's remaining steps and is shown at once with its message; the next table is
// upgraded regardless. A blocked or failed step leaves its table at the version before it, and the
// next run tries again.
UpgradeReport UpgradeDatabase(TDM &dm);

// The versions the program works with today (those of the schema).
TableVersion CurrentTableVersion(const QString &table);

// The text shown when a table was blocked.
QString UpgradeBlockedText();
