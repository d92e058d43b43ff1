/*
 * Gives a test an empty PostgreSQL database on a running server and returns the connection options
 * for it. The server's state file tells how to connect. A failure puts its reason into *why and
 * returns a null string.
 */
#include "PgServer.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace PgServer {

QString freshDatabase(const QString &name, QString *why)
{
    const QString statePath = qEnvironmentVariable("ROSTAVO_PG_STATE");
    if (statePath.isEmpty()) {
        *why = QStringLiteral("ROSTAVO_PG_STATE is not set (run the test through ctest)");
        return QString();
    }
    QFile file(statePath);
    if (!file.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("the server's state file %1 is missing").arg(statePath);
        return QString();
    }
    const QString first = QString::fromUtf8(file.readLine()).trimmed();
    // The line holds either connection options or the reason why there is no server, which is
    // passed on as it stands.
    if (first.isEmpty() || first.startsWith(QLatin1String("unavailable:"))) {
        *why = first.isEmpty() ? QStringLiteral("the server did not start") : first;
        return QString();
    }
    const QString admin = QStringLiteral("pg-server-admin");
    bool ok = false;
    {
        // The handle and the query must be gone before removeDatabase, hence the inner scope.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), admin);
        db.setConnectOptions(first);
        if (!db.open()) {
            *why = db.lastError().text();
        } else {
            QSqlQuery q(db);
            const QString quoted = QLatin1Char('"') + name + QLatin1Char('"');
            // FORCE ends sessions left over from an earlier run, which would otherwise block the
            // drop.
            ok = q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(quoted)) &&
                 q.exec(QStringLiteral("CREATE DATABASE %1").arg(quoted));
            if (!ok)
                *why = q.lastError().text();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(admin);
    if (!ok)
        return QString();
    QString conn = first;
    conn.replace(QStringLiteral("dbname=rostavo"), QStringLiteral("dbname=") + name);
    return conn;
}

} // namespace PgServer
