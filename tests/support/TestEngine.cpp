#include "TestEngine.h"

#include "PgServer.h"
#include "data/Schema.h"
#include "data/ServerCopy.h"
#include "data/engine/Database.h"
#include "data/fDM.h"
#include "settings/DatabaseChoice.h"

#include <QUuid>
#include <QtGlobal>

namespace TestEngine {

bool onServer()
{
    // Compared letter by letter: unset or spelt otherwise means the folder's own database file.
    return qEnvironmentVariable("ROSTAVO_TEST_ENGINE") == QLatin1String("postgresql");
}

void createTables(const QString &path)
{
    if (!onServer()) {
        Schema::createDatabase(path);
        return;
    }
    // Every folder gets a database of its own, so tests never see each other's rows.
    const QString name = QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128).left(20);
    QString why;
    const QString connection = PgServer::freshDatabase(name, &why);
    if (connection.isEmpty())
        qFatal("ROSTAVO_TEST_ENGINE=postgresql, but there is no server: %s", qPrintable(why));
    ServerCopy::createServerTables(connection);
    DatabaseChoice choice;
    choice.engine = DatabaseEngine::PostgreSQL;
    choice.connection = connection;
    if (!writeDatabaseChoice(path, choice, &why))
        qFatal("cannot point %s at the server: %s", qPrintable(path), qPrintable(why));
}

void attach(Database &db, const QString &path)
{
    TDM::attachDatabase(db, path);
}

} // namespace TestEngine
