#pragma once

#include <QString>
#include <QStringList>

// The server's part of a backup archive ("Rostavo.pgdump"): the program's tables, and nothing
// else of the database, dumped by pg_dump and put back by pg_restore. Other applications'
// tables, other schemas, roles and grants on the same server are never dumped, dropped or
// changed. The connection goes to the programs as one argument (no shell); a password, if any,
// comes from libpq's own files or the environment, as for the program.
namespace ServerArchive {

// The tables a server archive holds: the program's tables, its version table and the shared
// settings (which an archive made before they were kept on the server lacks).
QStringList programTables();

// A consistent dump of the program's tables (pg_dump, custom format) into `target`. False with
// `error` set on failure.
bool dump(const QString &connection, const QString &target, QString *error);

// What a dump holds, as pg_restore lists it, checked before anything runs: only the program's
// tables with their data, sequences, keys and indexes, all in the schema the connection works in;
// at least the tables a data folder needs. Empty when it may be restored; otherwise why not
// (naming what does not belong).
QString checkDump(const QString &connection, const QString &dumpFile);

// Replaces the program's tables on the server by those of the dump, in one transaction
// (pg_restore --single-transaction over exactly the entries checkDump accepted): a failure
// leaves them as they were. Works on a database that holds none of them yet. Refuses a dump
// checkDump refuses. The tables it held go into `tables`, when given. The grants that other
// roles held on the tables (and their sequences) are given again afterwards; where that fails,
// `grantsLost` says which. False with `error` set.
bool restore(const QString &connection, const QString &dumpFile, QString *error,
             QStringList *tables = nullptr, QString *grantsLost = nullptr);

} // namespace ServerArchive
