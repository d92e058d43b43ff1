#include "data/Upgrade.h"

#include "common/DataFns.h"
#include "common/Passwords.h"
#include "common/Prompter.h"
#include "common/Translate.h"
#include "data/Backup.h"
#include "data/Schema.h"
#include "data/engine/Database.h"
#include "data/engine/EngineError.h"
#include "data/engine/Query.h"
#include "data/engine/Table.h"
#include "data/fDM.h"

#include <QTime>

#include <functional>

namespace {

FieldDef text(const QString &name, int size, const QString &dflt = QString())
{
    return FieldDef{name, FieldType::Text, size, false, dflt};
}

FieldDef typed(const QString &name, FieldType type, bool required = false,
               const QString &dflt = QString())
{
    return FieldDef{name, type, 0, required, dflt};
}

// Steps only add what is missing, so a table whose recorded version lags behind its layout (a
// file whose versions were guessed at a format upgrade) still comes through unharmed.
void addField(TableDef &def, const FieldDef &field, int position = -1)
{
    if (def.fieldIndex(field.name) >= 0)
        return;
    if (position < 0 || position > def.fields.size())
        def.fields.append(field);
    else
        def.fields.insert(position, field);
}

void addIndex(TableDef &def, const QString &name, const QStringList &fields)
{
    if (def.index(name))
        return;
    def.indexes.append(IndexDef{name, fields, false, false});
}

// Drops fields together with every index that covers one of them (an index cannot outlive its
// fields).
void dropFields(TableDef &def, const QStringList &names)
{
    for (const QString &name : names) {
        const int i = def.fieldIndex(name);
        if (i >= 0)
            def.fields.removeAt(i);
    }
    for (int i = def.indexes.size() - 1; i >= 0; --i) {
        const IndexDef &ix = def.indexes.at(i);
        if (ix.primary)
            continue;
        for (const QString &f : ix.fields) {
            if (names.contains(f, Qt::CaseInsensitive)) {
                def.indexes.removeAt(i);
                break;
            }
        }
    }
}

// Employees.Password holds an argon2id hash here, so it is added as wide as the schema has it
// rather than as the ten characters a typed password may have.
FieldDef passwordField()
{
    return *Schema::table(QStringLiteral("Employees"))->field(QStringLiteral("Password"));
}

// A Password field written at its old width of ten characters gets the room of a hash; its clear
// values are replaced by their hashes at each user's next log-in.
void widenPassword(TableDef &def)
{
    const int i = def.fieldIndex(QStringLiteral("Password"));
    if (i >= 0 && def.fields.at(i).size < passwordField().size)
        def.fields[i].size = passwordField().size;
}

const QStringList OldAvailabilityFields = {QStringLiteral("DaysUnAvailable"),
                                           QStringLiteral("AvailableFrom"),
                                           QStringLiteral("AvailableTo")};

struct Step
{
    int from; // minor version, major 1
    int to;
    QString description;
    std::function<void(TableDef &)> change;
    bool movesAvailability = false;
};

struct TablePlan
{
    QString table;
    Table TDM::*object;
    QList<Step> steps;
};

// The older layouts and the steps between them. The earlier program also set encryption on
// Employees from 1.2 on; this engine has no table encryption, and the one secret in that table
// (passwords) is kept only as a hash instead.
const QList<TablePlan> &plans()
{
    static const QList<TablePlan> all = {
        {QStringLiteral("Categories"),
         &TDM::tblCategories,
         {{0, 1, QStringLiteral("Categories"),
           [](TableDef &d) {
               addField(
                   d, typed(QStringLiteral("Color"), FieldType::Integer, true, QStringLiteral("0")),
                   2);
           }}}},
        {QStringLiteral("Employees"),
         &TDM::tblEmployees,
         {{0, 1, QStringLiteral("Employees"), [](TableDef &d) { addField(d, passwordField()); }},
          {1, 2, QStringLiteral("Employees"),
           [](TableDef &d) {
               widenPassword(d);
               addField(d, text(QStringLiteral("Level"), 1, QStringLiteral("U")));
               addField(d, typed(QStringLiteral("PasswordLastChanged"), FieldType::Date, false,
                                 QStringLiteral("CURRENT_DATE")));
               addField(d, text(QStringLiteral("Manager"), 25), 5);
               addIndex(d, QStringLiteral("Level"), {QStringLiteral("Level")});
           }},
          {2, 3, QStringLiteral("Employees"),
           [](TableDef &d) {
               widenPassword(d);
               dropFields(d, OldAvailabilityFields);
           },
           true}}},
        {QStringLiteral("Exceptions"),
         &TDM::tblExceptions,
         {{0, 1, QStringLiteral("Exceptions"),
           [](TableDef &d) {
               addField(d, typed(QStringLiteral("TimeFrom"), FieldType::Time), 5);
               addField(d, typed(QStringLiteral("TimeTo"), FieldType::Time), 6);
               addField(d, text(QStringLiteral("Reason"), 100));
               addField(d, text(QStringLiteral("Comments"), 250));
               addField(d, typed(QStringLiteral("Approved"), FieldType::Boolean, false,
                                 QStringLiteral("True")));
           }}}},
        {QStringLiteral("ScheduledEmployees"),
         &TDM::tblScheduledEmployees,
         {{0, 1, QStringLiteral("Scheduled Employees"),
           [](TableDef &d) {
               const int i = d.fieldIndex(QStringLiteral("ScheduleID"));
               if (i >= 0) {
                   d.fields[i].type = FieldType::Integer;
                   d.fields[i].size = 0;
               }
           }},
          {1, 2, QStringLiteral("Scheduled Employees"),
           [](TableDef &d) {
               addField(d, text(QStringLiteral("Comment"), 100));
               addIndex(d, QStringLiteral("EmployeeIDDay"),
                        {QStringLiteral("EmployeeID"), QStringLiteral("Day")});
               addIndex(d, QStringLiteral("ScheduleIDDay"),
                        {QStringLiteral("ScheduleID"), QStringLiteral("Day")});
           }}}},
        {QStringLiteral("Schedules"),
         &TDM::tblSchedules,
         {{0, 1, QStringLiteral("Schedules"),
           [](TableDef &d) { addField(d, text(QStringLiteral("Manager"), 25)); }}}},
        {QStringLiteral("Shifts"),
         &TDM::tblShifts,
         {{0, 1, QStringLiteral("Shifts"),
           [](TableDef &d) { addField(d, text(QStringLiteral("Manager"), 25)); }},
          {1, 2, QStringLiteral("Shifts"),
           [](TableDef &d) {
               addField(d, typed(QStringLiteral("Sequence"), FieldType::Word, true,
                                 QStringLiteral("0")));
               addIndex(d, QStringLiteral("Sequence"), {QStringLiteral("Sequence")});
           }},
          {2, 3, QStringLiteral("Shifts"),
           [](TableDef &d) {
               addField(d, typed(QStringLiteral("Color"), FieldType::Integer, true,
                                 QStringLiteral("0")));
           }}}},
    };
    return all;
}

// Opens a table as OpenTableSafely would (repairing damage, upgrading an older file format) but
// lets the error through, so that the upgrade can tell a blocked table from a failed one.
void openForUpgrade(Table &table)
{
    if (table.isOpen())
        return;
    try {
        table.open();
    } catch (const EngineError &e) {
        if (e.isDamaged()) {
            table.repair();
            table.optimise();
            table.open();
        } else if (e.code() == EngineCode::OlderFormat) {
            table.database().upgradeFileFormat();
            table.open();
        } else {
            throw;
        }
    }
}

// Employees 1.2 to 1.3: each employee's old availability fields become EmployeesAvailable rows,
// then the fields go. Both happen in one transaction, so a folder never ends with the rows moved
// but the old fields still there (which would move them a second time at the next start).
void moveAvailability(TDM &dm, const TableDef &newDef)
{
    Table &employees = dm.tblEmployees;
    Table &available = dm.tblEmployeesAvailable;
    struct CloseBoth
    {
        Table &a, &b;
        ~CloseBoth()
        {
            a.close();
            b.close();
        }
    } closeBoth{employees, available};

    openForUpgrade(employees);
    openForUpgrade(available);
    Transaction tx(dm.DB);
    employees.setIndexName(QString());
    available.setIndexName(QString());

    // A key already present is not added again: the earlier program's own duplicate test for
    // the all-week rows, applied to the day rows too, since a second row with the same key
    // would stop the move at every start.
    const auto add = [&](const QVariant &id, const QVariant &day, const QVariant &from,
                         const QVariant &to) {
        if (available.findKey({id, day, from}))
            return;
        available.appendRecord({id, day, from, to});
    };

    for (employees.first(); !employees.eof(); employees.next()) {
        const QVariant id = employees.value(QStringLiteral("EmployeeID"));
        const QString days = employees.asString(QStringLiteral("DaysUnAvailable"));
        const QVariant from = employees.value(QStringLiteral("AvailableFrom"));
        const QVariant to = employees.value(QStringLiteral("AvailableTo"));
        if (days.isEmpty()) {
            // No days named and no start time (empty or midnight): nothing was ever recorded.
            if (!from.isNull() && from.toTime() != QTime(0, 0))
                add(id, QVariant(), from, to);
            continue;
        }
        for (int day = 1; day <= 7; ++day) {
            if (!days.contains(DayAbbrev(day, 2)))
                add(id, day, from, to);
        }
    }
    employees.close();
    available.close();
    employees.restructure(newDef);
    tx.commit();
}

TableUpgrade upgradeTable(TDM &dm, const TablePlan &plan)
{
    TableUpgrade r;
    r.table = plan.table;
    Table &object = dm.*plan.object;
    try {
        if (!dm.DB.tableExists(plan.table)) {
            r.status = TableUpgrade::Status::Missing;
            return r;
        }
        r.before = r.after = object.version();
    } catch (const EngineError &e) {
        r.status = e.code() == EngineCode::AccessDenied ? TableUpgrade::Status::Blocked
                                                        : TableUpgrade::Status::Failed;
        r.reason = e.message();
        if (r.status == TableUpgrade::Status::Failed)
            dm.prompter().error(e.message(), TranslateText(QStringLiteral("Error")));
        return r;
    }

    const int last = plan.steps.last().to;
    if (r.before.major != 1 || r.before.minor > last) {
        r.status = TableUpgrade::Status::Unknown;
        return r;
    }
    if (r.before.minor == last)
        return r;

    try {
        // The rewrite needs the table to itself; this copy's own table object lets go first.
        object.close();
        for (const Step &step : plan.steps) {
            if (step.from != r.after.minor)
                continue;
            TableDef def = dm.DB.tableDef(plan.table);
            step.change(def);
            def.version = TableVersion{1, step.to};
            def.description = step.description;
            if (step.movesAvailability)
                moveAvailability(dm, def);
            else
                object.restructure(def);
            r.after = def.version;
            r.status = TableUpgrade::Status::Upgraded;
        }
    } catch (const EngineError &e) {
        r.reason = e.message();
        if (e.code() == EngineCode::AccessDenied) {
            r.status = TableUpgrade::Status::Blocked;
        } else {
            r.status = TableUpgrade::Status::Failed;
            dm.prompter().error(e.message(), TranslateText(QStringLiteral("Error")));
        }
    }
    return r;
}

} // namespace

bool UpgradeReport::ok() const
{
    if (passwordsLeft)
        return false;
    for (const TableUpgrade &t : tables) {
        if (t.status == TableUpgrade::Status::Blocked || t.status == TableUpgrade::Status::Failed)
            return false;
    }
    return true;
}

TableVersion CurrentTableVersion(const QString &table)
{
    const TableDef *def = Schema::table(table);
    return def ? def->version : TableVersion{};
}

QString UpgradeBlockedText()
{
    return TranslateText(QStringLiteral("Database Update Failed. This new version requires "
                                        "database updates. Make sure no one else is using the "
                                        "software and restart."));
}

namespace {

// Whether the first step would change the folder: an older file format, a table behind the
// layout of today, or a password still in the clear.
bool changesAhead(TDM &dm, int format)
{
    if (format < Database::FileFormat)
        return true;
    for (const TablePlan &plan : plans()) {
        if (!dm.DB.tableExists(plan.table))
            continue;
        const TableVersion v = dm.DB.tableVersion(plan.table);
        if (v.major == 1 && v.minor < plan.steps.last().to)
            return true;
    }
    return !clearPasswords(dm).isEmpty();
}

UpgradeReport refused(const QString &why)
{
    UpgradeReport report;
    for (const TablePlan &plan : plans()) {
        TableUpgrade t;
        t.table = plan.table;
        t.status = TableUpgrade::Status::Failed;
        t.reason = why;
        report.tables << t;
    }
    return report;
}

} // namespace

QList<QPair<QVariant, QString>> clearPasswords(TDM &dm)
{
    QList<QPair<QVariant, QString>> found;
    if (!dm.DB.tableExists(QStringLiteral("Employees")))
        return found;
    const TableDef def = dm.DB.tableDef(QStringLiteral("Employees"));
    const FieldDef *password = def.field(QStringLiteral("Password"));
    // Before the layout that holds hashes there is no room for one; the upgrade makes it.
    if (!password || (password->size > 0 && password->size < passwordField().size))
        return found;
    // Only values that do not look like a hash are read; the rest is checked here.
    Query(dm.DB,
          QStringLiteral("SELECT \"EmployeeID\", \"Password\" FROM \"Employees\" WHERE "
                         "\"Password\" IS NOT NULL AND \"Password\" <> '' AND NOT "
                         "(\"Password\" LIKE '$argon2id$%' OR \"Password\" LIKE '$argon2i$%')"),
          {})
        .forEachRow([&](const QueryRow &row) {
            const QString value = row(1).toString();
            if (!isPasswordHash(value))
                found.append({row(0), value});
        });
    return found;
}

int HashClearPasswords(TDM &dm)
{
    const QList<QPair<QVariant, QString>> clear = clearPasswords(dm);
    if (clear.isEmpty())
        return 0;
    // All or none: a folder never holds some passwords hashed and the rest half-written.
    Transaction tx(dm.DB);
    for (const auto &c : clear) {
        // The value as stored: a log-in compares the typed password with it exactly, so its hash
        // lets in the same password as before.
        Query(dm.DB,
              QStringLiteral("UPDATE \"Employees\" SET \"Password\" = ? WHERE \"EmployeeID\" = "
                             "? AND \"Password\" = ?"),
              {hashPassword(c.second), c.first, c.second})
            .execute();
    }
    tx.commit();
    return int(clear.size());
}

UpgradeReport UpgradeDatabase(TDM &dm)
{
    UpgradeReport report;
    int format = Database::FileFormat;
    try {
        // Versions are recorded from the current file format on; an older file gets them first.
        format = dm.DB.fileFormat();
        if (format > Database::FileFormat)
            return report; // a newer program's file: opening its tables says so
        // Whatever the upgrade is about to change is archived first, the whole folder as it is.
        if (changesAhead(dm, format)) {
            const Backup::Result safety = dm.safetyBackup(Backup::Kind::BeforeUpgrade);
            if (!safety.ok) {
                const QString why =
                    TranslateText(QStringLiteral("The data folder could not be saved before its "
                                                 "upgrade, so it was not upgraded.")) +
                    QStringLiteral("\n\n") + safety.error;
                dm.prompter().error(why, TranslateText(QStringLiteral("Error")));
                return refused(why);
            }
            report.safetyCopy = safety.archivePath;
        }
    } catch (const EngineError &e) {
        dm.prompter().error(e.message(), TranslateText(QStringLiteral("Error")));
        return refused(e.message());
    }
    bool formatReady = true;
    try {
        if (format < Database::FileFormat)
            dm.DB.upgradeFileFormat();
    } catch (const EngineError &e) {
        formatReady = false;
        if (e.code() == EngineCode::AccessDenied)
            report.blocked = true;
        else
            dm.prompter().error(e.message(), TranslateText(QStringLiteral("Error")));
        for (const TablePlan &plan : plans()) {
            TableUpgrade t;
            t.table = plan.table;
            t.status =
                report.blocked ? TableUpgrade::Status::Blocked : TableUpgrade::Status::Failed;
            t.reason = e.message();
            report.tables << t;
        }
    }
    if (formatReady) {
        for (const TablePlan &plan : plans()) {
            report.tables << upgradeTable(dm, plan);
            if (report.tables.last().status == TableUpgrade::Status::Blocked)
                report.blocked = true;
        }
        // Passwords an older version kept in the clear become hashes, here and in every backup
        // from now on.
        try {
            report.passwordsHashed = HashClearPasswords(dm);
        } catch (const EngineError &e) {
            if (e.code() == EngineCode::AccessDenied || e.code() == EngineCode::RowLocked)
                report.blocked = true;
            else
                dm.prompter().error(e.message(), TranslateText(QStringLiteral("Error")));
            report.passwordsLeft = true;
        }
    }
    if (report.blocked)
        dm.prompter().warning(UpgradeBlockedText());
    return report;
}
