#pragma once

#include "data/engine/TableDef.h"

#include <QString>
#include <QStringList>

#include <memory>

class QSqlDatabase;

// One connection to the program's database: the file `Rostavo.db` in a data folder, opened with
// Qt SQL (QSQLITE) under a connection name of its own, in WAL mode with a busy timeout so that
// several running copies can share the folder; or the folder's tables on a PostgreSQL server
// (setServer). What differs between the two is behind one interface (Engine: FileEngine and
// ServerEngine); callers never ask which engine they run on.
//
// Beside the file, the folder `Rostavo.db-locks/` holds one lock file per table plus
// `Database.lck`. Open tables, exclusive opens and rows being edited are advisory byte-range locks
// on those files (open-file-description locks), which the system drops when a process ends, so a
// copy that dies leaves nothing behind. The lock files hold no data and are never backed up.
//
// Every Table and Query names its Database; the Database must outlive them. Disconnecting closes
// them (edits not yet posted are cancelled). Everything runs on one thread.
class Database
{
public:
    static const QString FileName;       // "Rostavo.db"
    static const QString LockFolderName; // "Rostavo.db-locks"
    static const QString VersionTable;   // "TableVersions": user version and description per table
    // "SharedSettings": on a server, the shared settings of every folder naming it (kept by
    // settings/SharedStore); like TableVersions, not one of the tables tableNames() lists.
    static const QString SharedSettingsTable;
    // The database file format (PRAGMA user_version). A file with a lower number raises
    // EngineCode::OlderFormat when a table is opened, until upgradeFileFormat() has run.
    static constexpr int FileFormat = 1;

    Database();
    explicit Database(const QString &folder);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // The tables on a PostgreSQL server (a libpq connection string) instead of the folder's file;
    // empty (the default) for the file. Changing it while connected raises WrongState. On the
    // server, the table and row locks are the server's (they go with a copy's connection), and
    // restructure, repair and the file format's upgrade are refused.
    void setServer(const QString &connection);
    QString server() const;

    // The data folder. Changing it while connected raises EngineCode::WrongState.
    void setFolder(const QString &folder);
    QString folder() const;   // as set
    QString filePath() const; // folder + "Rostavo.db"

    // The table layouts the program expects, from the caller (the data module passes the
    // schema's): they give the lock file of a table that a damaged file no longer lists its
    // usual name, set the versions at the upgrade of the file format, and bring back, empty, the
    // tables a repaired file had lost. Without them those steps go by the file alone.
    void setExpectedTables(const QList<TableDef> &tables);
    const QList<TableDef> &expectedTables() const;

    // Folder for the engine's temporary files (large sorts, rebuilds); empty for the system's
    // default. SQLite keeps this setting for the whole process.
    void setTempFolder(const QString &folder);
    QString tempFolder() const;

    // Opens the file, which must exist (TableNotFound otherwise; createDatabase makes one).
    // Opening a table or query connects on its own when needed. A damaged file still connects;
    // the damage is reported by the first read.
    void connect();
    void disconnect();
    bool isConnected() const;

    // This copy's use of the database alone: no other running copy is connected, and none can
    // connect until it is released. False, changing nothing, while another copy is connected.
    // For the file it outlives disconnect(), so that the file can be moved while no copy can open
    // it (this object cannot connect again until it is released either); on the server it goes
    // with the connection.
    bool takeExclusiveUse();
    void releaseExclusiveUse();

    // One transaction at a time: starting a second one raises EngineCode::WrongState. Starting
    // takes the write lock at once (BEGIN IMMEDIATE), waiting up to the busy timeout for another
    // copy's write to finish.
    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const; // a transaction of ours is open
    // Whether the engine itself holds the connection inside a transaction, ours or one that SQL
    // someone wrote left open (asked of the engine, not of our own book-keeping).
    bool connectionInTransaction();
    // After SQL someone wrote has run outside a transaction of ours: when the connection was
    // left inside one, it is rolled back (every later write would otherwise be lost with the
    // connection) and true is returned.
    bool rollBackStrayTransaction();

    // Tables and their layouts.
    QStringList tableNames(); // the user tables, "TableVersions" and "SharedSettings" excepted
    bool tableExists(const QString &table);
    TableDef tableDef(const QString &table);         // fields, indexes, version, description
    TableVersion tableVersion(const QString &table); // 1.0 when none was ever recorded
    // Creates a table with its indexes and records its version and description. Raises
    // EngineCode::KeyViolation when a table of that name exists.
    void createTable(const TableDef &def);

    // The file format of the connected file, and its upgrade to FileFormat. The upgrade needs
    // every other running copy disconnected (EngineCode::AccessDenied otherwise).
    int fileFormat();
    void upgradeFileFormat();

    // Makes the database at this object's place (the folder's file, or the server's tables)
    // holding the given tables, empty, with their versions, all or nothing; for the file in the
    // current file format. Raises EngineCode::AccessDenied, making nothing, when the file exists
    // or the server holds any of the tables. Called while not connected.
    void createTables(const QList<TableDef> &tables);
    // The same for `folder`/Rostavo.db.
    static void create(const QString &folder, const QList<TableDef> &tables);

    // The Qt connection, for what this class does not cover. Valid while connected.
    QSqlDatabase sqlDatabase() const;
    QString connectionName() const;

    struct Impl;
    Impl *impl() const { return d.get(); }

private:
    std::unique_ptr<Impl> d;
};

// A read of several statements that sees the database as it was when it began (the file's read
// transaction, the server's repeatable-read one), so that rows another copy writes meanwhile never
// come out half-read. Nothing can be written meanwhile (startTransaction throws WrongState).
// Inside a transaction of ours, or another snapshot, it adds nothing (that one sees our own rows
// already).
class ReadSnapshot
{
public:
    explicit ReadSnapshot(Database &db);
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot &) = delete;
    ReadSnapshot &operator=(const ReadSnapshot &) = delete;

private:
    Database &m_db;
    bool m_own = false;
};

// Rolls back on destruction unless committed. Throws WrongState, like startTransaction, when a
// transaction is already active.
class Transaction
{
public:
    explicit Transaction(Database &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    Database &m_db;
    bool m_done = false;
};
