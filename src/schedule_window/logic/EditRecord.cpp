#include "schedule_window/logic/EditRecord.h"

#include "common/DataFns.h"
#include "data/OpenTableSafely.h"
#include "data/engine/Database.h"
#include "data/engine/Query.h"
#include "data/engine/Table.h"
#include "data/fDM.h"
#include "scheduling/AutoSchedule.h"

#include <QMap>

namespace EditRecords {

namespace {

// Ends a replay that must leave the database as it was.
struct Stop
{
    Applied why;
};

Table &openedTable(TDM &dm, const QString &name)
{
    Table *table = tableFor(dm, name);
    if (!table)
        throw EngineError(EngineCode::General,
                          QStringLiteral("Table \"%1\" is not one the schedule edits.").arg(name));
    OpenTableSafely(*table, dm.prompter());
    if (!table->isOpen())
        throw Stop{Applied::Abandoned}; // the failure has been shown
    return *table;
}

void onPrimaryIndex(Table &table)
{
    if (table.state() != DataSet::State::Browse)
        table.cancel();
    if (table.hasRange())
        table.cancelRange();
    if (!table.indexName().isEmpty() || !table.orderFields().isEmpty())
        table.setIndexName(QString());
}

void setAll(Table &table, const QVariantList &values, bool withId)
{
    const QList<FieldDef> &fields = table.fields();
    for (int i = 0; i < fields.size(); ++i) {
        if (!withId && fields.at(i).type == FieldType::AutoInc)
            continue;
        table.setValue(i, values.value(i));
    }
}

// Brings one row to `target`, the current row being `current`.
void writeRow(Table &table, qint64 id, const std::optional<QVariantList> &current,
              const std::optional<QVariantList> &target)
{
    onPrimaryIndex(table);
    if (!target) {
        if (current && table.findKey({id}))
            table.deleteRecord();
        return;
    }
    if (current) {
        if (!table.findKey({id}) || !table.edit())
            throw Stop{Applied::Abandoned};
        setAll(table, *target, false);
    } else {
        table.append();
        setAll(table, *target, true);
    }
    table.post();
}

// Whether writing `values` would give a second row for what another row already holds: the same
// schedule, person and day in the weekly template, or days of the same person and schedule in the
// exceptions. The rows of the edit itself (`own`) are left out: the replay writes them.
bool clashes(TDM &dm, Table &table, const QString &tableName, const QVariantList &values,
             const QList<qint64> &own)
{
    auto field = [&](const char *name) {
        return values.value(table.fieldIndex(QLatin1String(name)));
    };
    QString sql;
    QVariantList bound;
    if (tableName.compare(QStringLiteral("ScheduledEmployees"), Qt::CaseInsensitive) == 0) {
        sql = QStringLiteral(
            "SELECT COUNT(*) FROM \"ScheduledEmployees\" WHERE \"ScheduleID\" = ? AND "
            "\"EmployeeID\" = ? AND \"Day\" = ?");
        bound << field("ScheduleID") << field("EmployeeID") << field("Day");
    } else {
        sql = QStringLiteral("SELECT COUNT(*) FROM \"Exceptions\" WHERE \"EmployeeID\" = ? AND "
                             "\"ScheduleID\" = ? AND \"DateTo\" >= ? AND \"DateFrom\" <= ?");
        bound << field("EmployeeID") << field("ScheduleID")
              << SqlDateText(field("DateFrom").toDate()) << SqlDateText(field("DateTo").toDate());
    }
    QStringList marks;
    for (qint64 id : own) {
        marks << QStringLiteral("?");
        bound << id;
    }
    sql += QStringLiteral(" AND \"ID\" NOT IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    return Query(dm.DB, sql, bound).firstValue().toLongLong() > 0;
}

Applied replay(TDM &dm, const EditRecord &record, bool backwards)
{
    try {
        // Every table first, outside the transaction: a repair on opening needs the file alone.
        for (const RowChange &c : record.changes)
            openedTable(dm, c.table);

        Transaction tx(dm.DB);
        // Check every row before writing any, so a refusal leaves nothing half done. Besides its
        // own rows being as the edit left them, no other row may hold what a row written back
        // would hold: a placement deleted by the edit and made again since by someone else must
        // not come back as a second one.
        QMap<QString, QList<qint64>> own;
        for (const RowChange &c : record.changes)
            own[c.table.toLower()] << c.id;
        for (const RowChange &c : record.changes) {
            Table &table = openedTable(dm, c.table);
            const auto &expected = backwards ? c.after : c.before;
            const auto &target = backwards ? c.before : c.after;
            if (readRow(table, c.id) != expected)
                return Applied::Changed;
            if (target && clashes(dm, table, c.table, *target, own.value(c.table.toLower())))
                return Applied::Changed;
        }
        const int n = int(record.changes.size());
        for (int k = 0; k < n; ++k) {
            const RowChange &c = record.changes.at(backwards ? n - 1 - k : k);
            writeRow(openedTable(dm, c.table), c.id, backwards ? c.after : c.before,
                     backwards ? c.before : c.after);
        }
        tx.commit();
        return Applied::Done;
    } catch (const Stop &stop) {
        return stop.why;
    }
}

} // namespace

Table *tableFor(TDM &dm, const QString &table)
{
    if (table.compare(QStringLiteral("ScheduledEmployees"), Qt::CaseInsensitive) == 0)
        return &dm.tblScheduledEmployees;
    if (table.compare(QStringLiteral("Exceptions"), Qt::CaseInsensitive) == 0)
        return &dm.tblExceptions;
    return nullptr;
}

std::optional<QVariantList> readRow(Table &table, qint64 id)
{
    table.open();
    onPrimaryIndex(table);
    if (!table.findKey({id}))
        return std::nullopt;
    QVariantList values;
    for (int i = 0; i < table.fieldCount(); ++i)
        values << table.value(i);
    return values;
}

EditRecord fillVacancies(TDM &dm)
{
    // Automatic scheduling only appends, and the caller's transaction keeps other copies from
    // writing meanwhile: the rows above the highest ID before it are the ones it added.
    const qint64 highest =
        Query(dm.DB, QStringLiteral("SELECT MAX(\"ID\") FROM \"ScheduledEmployees\""), {})
            .firstValue()
            .toLongLong();

    AutoSchedule(dm, false, false);

    QList<qint64> added;
    Query(dm.DB,
          QStringLiteral(
              "SELECT \"ID\" FROM \"ScheduledEmployees\" WHERE \"ID\" > ? ORDER BY \"ID\""),
          {highest})
        .forEachRow([&added](const QueryRow &v) { added << v(0).toLongLong(); });

    EditRecord record;
    Table &table = dm.tblScheduledEmployees;
    for (qint64 id : added)
        record.changes.append(
            {QStringLiteral("ScheduledEmployees"), id, std::nullopt, readRow(table, id)});
    return record;
}

Applied undo(TDM &dm, const EditRecord &record)
{
    return replay(dm, record, true);
}

Applied redo(TDM &dm, const EditRecord &record)
{
    return replay(dm, record, false);
}

QString conflictMessage()
{
    return QStringLiteral("The schedule has been changed since this edit was made, so it cannot "
                          "be taken back or made again.");
}

} // namespace EditRecords
