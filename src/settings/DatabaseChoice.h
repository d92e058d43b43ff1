#pragma once

#include <QString>

enum class DatabaseEngine { SQLite, PostgreSQL };

// "sqlite" / "postgresql" (any letter case; empty reads as sqlite). False for anything else.
bool parseDatabaseEngine(const QString &text, DatabaseEngine *engine);
QString databaseEngineName(DatabaseEngine engine);

// Where a data folder keeps its tables: the [Database] section of its shared settings file
// ("Rostavo.Ini"). Engine=sqlite (the default, also when the section is missing) keeps them in
// the folder's Rostavo.db; Engine=postgresql on the server named by Connection, a libpq
// connection string or service ("service=rostavo", "host=... dbname=..."). No password is ever
// stored: libpq's password file, service file or PGPASSWORD supply it.
struct DatabaseChoice
{
    DatabaseEngine engine = DatabaseEngine::SQLite;
    QString connection;

    bool onServer() const { return engine == DatabaseEngine::PostgreSQL; }
};

// Reads the choice of the folder `dataPath` (ending in a separator). False with `error` set when
// the file cannot be read or names an unknown engine, or a server connection that is missing or
// holds a password.
bool readDatabaseChoice(const QString &dataPath, DatabaseChoice *choice, QString *error);
// Writes the section, changing nothing else in the file. Refuses a connection with a password.
bool writeDatabaseChoice(const QString &dataPath, const DatabaseChoice &choice, QString *error);
