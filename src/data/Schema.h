#pragma once

#include "data/engine/TableDef.h"

#include <QList>
#include <QStringList>

// The program's ten tables in their current layouts (names, fields in stored order, types,
// required flags, defaults, indexes, versions), from which new databases are made.
//
// Widths the layouts leave open: an employee ID outside Employees is text(25) like
// Employees.EmployeeID; Messages.Message is text(255). Employees.Password is text(128): it holds
// an argon2id hash string, while what a user types stays limited to 10 characters by the
// password dialogs. Secondary indexes are non-unique and ascending ("Priority" too, so automatic
// scheduling serves low numbers first). EmployeeTime is keyed by ID. Primary keys over fields that
// may be NULL (EmployeesAvailable, Messages) treat NULL as equal to NULL for uniqueness.
namespace Schema {

const QList<TableDef> &tables();
// The layout of one table; nullptr for a name that is not one of the ten.
const TableDef *table(const QString &name);
QStringList tableNames();
// The six tables whose presence makes a data folder complete.
QStringList requiredTables();
// The tables the program makes on a server: the ten, and the business's shared settings
// (SharedStore::serverTable()), which a folder of its own keeps in its Rostavo.Ini.
QList<TableDef> serverTables();

// Creates `folder`/Rostavo.db (making the folder with its parents) holding the ten tables, empty.
// Raises EngineError (AccessDenied) and touches nothing when the folder already holds one, or
// when its shared settings keep its tables elsewhere (on a server) or cannot say where: a file
// made there would be a stale copy beside the business's real tables.
void createDatabase(const QString &folder);
// Why nothing may be made in `folder` for its own file (its settings name a server, or an engine
// or connection this program cannot use); empty when the folder keeps its tables in its file.
QString folderFileRefusal(const QString &folder);

} // namespace Schema
