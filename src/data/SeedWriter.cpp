/*
 * Inserts seed rows of any table into an open database. Each row becomes a parameterised INSERT
 * built from its own field names, with its values converted to their stored form and passwords
 * hashed on the way. All rows share one transaction that is committed after the last, so an error
 * part way keeps none.
 */
#include "data/SeedWriter.h"

#include "common/DateTimeConv.h"
#include "common/Passwords.h"
#include "data/engine/Database.h"
#include "data/engine/Query.h"
#include "data/engine/SqlText.h"

#include <QTime>

namespace {

// Only dates, times and booleans need converting. An invalid QVariant falls to the default branch
// and stays null.
QVariant stored(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QDate:
        return StorageText::date(v.toDate());
    case QMetaType::QTime:
        return StorageText::time(v.toTime());
    case QMetaType::QDateTime:
        return StorageText::dateTime(v.toDateTime());
    case QMetaType::Bool:
        return v.toBool(); // bound as each engine keeps yes/no values
    default:
        return v;
    }
}

} // namespace

namespace SeedWriter {

void write(Database &db, const QList<SeedRow> &rows)
{
    Transaction tx(db);
    Query q(db);
    QString lastSql;
    for (const SeedRow &r : rows) {
        const QStringList fields = r.values.keys();
        QStringList marks;
        QStringList quoted;
        for (const QString &f : fields) {
            marks << QStringLiteral("?");
            quoted << SqlText::quoteName(f);
        }
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(SqlText::quoteName(r.table), quoted.join(QLatin1Char(',')),
                                     marks.join(QLatin1Char(',')));
        // QVariantMap keeps its keys sorted, so rows with the same fields yield the same text and
        // the statement is set once per run of such rows. Among the demo employees it changes
        // once, after the three with passwords.
        if (sql != lastSql) {
            q.setSql(sql);
            lastSql = sql;
        }
        QVariantList values;
        for (const QString &f : fields) {
            QVariant v = stored(r.values.value(f));
            // Passwords are only ever stored as hashes.
            if (r.table == QLatin1String("Employees") && f == QLatin1String("Password") &&
                !v.isNull())
                v = storedPasswordFor(v.toString());
            values << v;
        }
        q.bindAll(values);
        q.execute();
    }
    tx.commit();
}

} // namespace SeedWriter
