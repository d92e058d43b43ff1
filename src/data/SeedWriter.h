#pragma once

#include "data/SeedData.h"

class Database;

namespace SeedWriter {

// Writes the rows into the connected database in one transaction: all of them or none. Values
// are bound as parameters in their stored forms; an employee's password is stored as its hash.
// Raises EngineError on failure.
void write(Database &db, const QList<SeedRow> &rows);

} // namespace SeedWriter
