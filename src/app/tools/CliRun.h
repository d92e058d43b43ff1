#pragma once

#include "app/tools/CliCommands.h"

// The functions of the commands in the table of CliCommands.cpp, by area. Each gets its command
// line as the table read it (its options known, the rest in order) and checks what only it knows:
// how many other arguments it takes and what they must be.
namespace CliRun {

// The program and its data folders (CliFolderCommands.cpp).
int version(const CliCall &call, QTextStream &out, QTextStream &err);
int init(const CliCall &call, QTextStream &out, QTextStream &err);
int generate(const CliCall &call, QTextStream &out, QTextStream &err);
int backup(const CliCall &call, QTextStream &out, QTextStream &err);
int restore(const CliCall &call, QTextStream &out, QTextStream &err);
int upgrade(const CliCall &call, QTextStream &out, QTextStream &err);

// A folder's tables on a PostgreSQL server (CliServerCommands.cpp): copy-to-server, and init's
// --server, which init hands on.
int copyToServer(const CliCall &call, QTextStream &out, QTextStream &err);
int initOnServer(const QString &dir, const QString &connection, bool demo, QTextStream &out,
                 QTextStream &err);

// Scheduling, the time clock and calendars (CliSchedulingCommands.cpp).
int autoschedule(const CliCall &call, QTextStream &out, QTextStream &err);
int understaffed(const CliCall &call, QTextStream &out, QTextStream &err);
int rotate(const CliCall &call, QTextStream &out, QTextStream &err);
int punch(const CliCall &call, QTextStream &out, QTextStream &err);
int ics(const CliCall &call, QTextStream &out, QTextStream &err);
int explain(const CliCall &call, QTextStream &out, QTextStream &err);
int check(const CliCall &call, QTextStream &out, QTextStream &err);

// CSV files of the tables (CliDataCommands.cpp).
int exportTable(const CliCall &call, QTextStream &out, QTextStream &err);
int importTable(const CliCall &call, QTextStream &out, QTextStream &err);

// Reports (CliReportCommands.cpp).
int report(const CliCall &call, QTextStream &out, QTextStream &err);

} // namespace CliRun
