#pragma once

class Table;
class TDM;

// Re-index Table: the table closed, opened for this window alone, its indexes rebuilt and the
// file optimised, then opened again for normal use whatever happened. Another copy (or another
// window of this one) with the table open refuses it with the "no one else can have it open"
// message; other engine errors are shown with their code and message. `table` nullptr: "Cannot
// re-index this dataset.". True when it succeeded.
bool ReindexTable(TDM &dm, Table *table);
