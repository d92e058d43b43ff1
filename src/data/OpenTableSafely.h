#pragma once

class Table;
class Prompter;

// Opens a table and returns whether it was closed before (an open table is left as it is).
// Damaged data (EngineCode::isDamaged): repair, optimise, open again. An older file format
// (EngineCode::OlderFormat): upgrade the file, open again. Any other engine error, also one of the
// repair or the upgrade, is shown in a message box captioned "Error" with the engine's message and
// the table stays closed.
bool OpenTableSafely(Table &table, Prompter &prompter);
