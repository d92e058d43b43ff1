// The commands that put a data folder's tables on a PostgreSQL server: init --server and
// copy-to-server.

#include "app/tools/CliRun.h"
#include "app/tools/CliSupport.h"

#include "data/Schema.h"
#include "data/SeedData.h"
#include "data/ServerCopy.h"
#include "data/engine/Database.h"
#include "data/engine/ServerConnection.h"
#include "settings/DatabaseChoice.h"
#include "settings/SharedStore.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace CliSupport;

namespace {

QString countsText(const ServerCopy::Counts &counts)
{
    qint64 total = 0;
    for (const auto &c : counts)
        total += c.second;
    return QStringLiteral("%1 rows in %2 tables").arg(total).arg(counts.size());
}

// Points the folder's settings at the server; false after a message.
bool switchToServer(const QString &dir, const QString &connection, QTextStream &err)
{
    DatabaseChoice choice;
    choice.engine = DatabaseEngine::PostgreSQL;
    choice.connection = connection;
    QString why;
    if (!writeDatabaseChoice(folderPath(dir), choice, &why)) {
        err << "rostavo-cli: the tables are on the server, but the settings of "
            << nativeFolder(dir) << " could not be written: " << why << '\n';
        return false;
    }
    return true;
}

// Checks the target of init --server and copy-to-server: a connection without a password, and a
// folder that does not use a server yet. False after a message.
bool serverTargetAcceptable(const QString &dir, const QString &connection, QTextStream &err)
{
    const QString problem = ServerConnection::problem(connection);
    if (!problem.isEmpty()) {
        err << "rostavo-cli: " << problem << " Nothing was changed.\n";
        return false;
    }
    const QString path = folderPath(dir);
    DatabaseChoice choice;
    QString why;
    if (!readDatabaseChoice(path, &choice, &why)) {
        err << "rostavo-cli: " << why << '\n';
        return false;
    }
    if (choice.onServer()) {
        err << "rostavo-cli: " << nativeFolder(dir) << " uses a server already ("
            << ServerConnection::masked(choice.connection) << "); nothing was changed.\n";
        return false;
    }
    return true;
}

int initServerTables(const QString &dir, const QString &connection, bool demo, QTextStream &out,
                     QTextStream &err)
{
    ServerCopy::Counts counts;
    if (demo) {
        // The demo is made as a folder of its own, planned by the assign command, then copied.
        QTemporaryDir scratch;
        if (!scratch.isValid()) {
            err << "rostavo-cli: cannot create a temporary folder: " << scratch.errorString()
                << '\n';
            return 1;
        }
        const QString tmp = scratch.path() + QStringLiteral("/demo");
        const int rc = createFolder(tmp, SeedData::demoBusiness(QDate::currentDate()), err);
        if (rc != 0)
            return rc;
        if (assignDemo(tmp, err) < 0)
            return 1;
        const int copied = guarded(err, [&]() {
            Database db(tmp);
            db.setExpectedTables(Schema::tables());
            db.connect();
            counts = ServerCopy::copyTables(db, connection, true);
            db.disconnect();
            return 0;
        });
        if (copied != 0)
            return copied;
    } else {
        const int created = guarded(err, [&]() {
            ServerCopy::createServerTables(connection);
            return 0;
        });
        if (created != 0)
            return created;
    }
    // The folder's own shared settings, if it had any, are the business's from now on; its
    // Rostavo.Ini keeps only where the tables are.
    const int settings = guarded(err, [&]() {
        SharedStore::copyFolderSettings(connection, folderPath(dir));
        return 0;
    });
    if (settings != 0)
        return settings;
    if (!switchToServer(dir, connection, err))
        return 1;
    QString why;
    if (!SharedStore::stripFolderSettings(folderPath(dir), &why))
        err << "rostavo-cli: the shared settings of " << nativeFolder(dir)
            << " are on the server, but its Rostavo.Ini still lists them (no longer read): " << why
            << '\n';
    if (demo)
        out << "Created the demo data folder " << nativeFolder(dir) << " on the server "
            << ServerConnection::masked(connection) << " (" << countsText(counts) << ").\n";
    else
        out << "Created the empty tables " << Schema::tableNames().join(QStringLiteral(", "))
            << " on the server " << ServerConnection::masked(connection) << " for "
            << nativeFolder(dir) << ".\n";
    return 0;
}

} // namespace

namespace CliRun {

// init DIR --server CONNECTION [--demo]: the tables (or the demo café) on a server, the folder's
// settings pointing at it.
int initOnServer(const QString &dir, const QString &connection, bool demo, QTextStream &out,
                 QTextStream &err)
{
    if (!serverTargetAcceptable(dir, connection, err))
        return 1;
    if (QFileInfo::exists(QDir(dir).filePath(Database::FileName))) {
        err << "rostavo-cli: " << QDir::toNativeSeparators(dir) << " already holds a database ("
            << Database::FileName << "); nothing was changed.\n";
        return 1;
    }
    const bool made = !QFileInfo::exists(dir);
    if (!QDir().mkpath(dir)) {
        err << "rostavo-cli: cannot create the folder " << QDir::toNativeSeparators(dir) << ".\n";
        return 1;
    }
    const int rc = initServerTables(dir, connection, demo, out, err);
    if (rc != 0 && made)
        QDir().rmdir(dir); // a refusal leaves no new folder behind
    return rc;
}

// copy-to-server DIR CONNECTION: every row of the folder's database into empty server tables, in
// one transaction, with the folder in this command's use alone; the folder's settings switch to
// the server, and its old database takes a name that says so, only when the counts match.
int copyToServer(const CliCall &call, QTextStream &out, QTextStream &err)
{
    if (call.positional.size() != 2)
        return call.usageError(err);
    const QStringList &args = call.positional;
    const QString connection = args.at(1);
    if (!serverTargetAcceptable(args.at(0), connection, err))
        return 1;
    int rc = 0;
    auto s = openFolder(args.at(0), err, &rc);
    if (!s)
        return rc;
    ServerCopy::Moved moved;
    rc = guarded(err, [&]() {
        moved = ServerCopy::moveToServer(s->dm->DB, s->config.DataPath, connection,
                                         s->clock.now().date());
        return 0;
    });
    s->dm->DB.disconnect();
    if (rc != 0) {
        err << "rostavo-cli: nothing was copied; " << nativeFolder(args.at(0))
            << " still uses its own " << Database::FileName << ".\n";
        return rc;
    }
    out << "Copied " << countsText(moved.counts) << " to the server "
        << ServerConnection::masked(connection) << "; " << nativeFolder(args.at(0))
        << " now uses it (its old database is kept as " << QFileInfo(moved.keptFile).fileName()
        << ").\n";
    return 0;
}

} // namespace CliRun
