#pragma once

#include <QString>

class Database;

// The engine a test run works on. A test executable registered twice (rostavo_add_pg_run) runs
// once on data folders with their own Rostavo.db and once, under the label pg, with
// ROSTAVO_TEST_ENGINE=postgresql, on folders whose tables are on the private test server: the
// same checks on both engines.
namespace TestEngine {

// Whether this run keeps the tables on the PostgreSQL server.
bool onServer();

// Makes the program's empty tables for the data folder `path` (ending in a separator): its
// Rostavo.db, or on the server a fresh database of its own, named in the folder's shared
// settings. Aborts the run, saying why, when the server cannot be had.
void createTables(const QString &path);

// Points `db` at the tables of the data folder `path`, as the program does.
void attach(Database &db, const QString &path);

} // namespace TestEngine
