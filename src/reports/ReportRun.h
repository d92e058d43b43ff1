#pragma once

#include "reports/ReportEngine.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

class Database;
class Query;
class TDM;

// Feeding a report template with data, the same for the reports window, its designer and
// rostavo-cli: the filter made of the chosen employee and dates, the weekly timesheet, the report
// variables.
//
// The template's SQL runs as its author wrote it (that is its job), through the engine adapter's
// read-only run: a statement that could change data is refused and changes nothing. The employee
// and the dates never become SQL text. A template whose SQL names one of the parameters
// ":EmployeeID", ":DateFrom", ":DateTo" (dates "yyyy-MM-dd") or ":DateToEnd" (the To date's last
// moment, for date-time columns) filters itself and gets their values. Any other is filtered from
// outside, its text untouched: "SELECT * FROM (template) AS r WHERE r.EmployeeID = :EmployeeID".

// The filter condition on the template's result (columns of "r"), with the values of its
// parameters.
struct ReportFilter
{
    QString condition;
    QHash<QString, QVariant> values; // parameter name (without ":") -> value
    QStringList columns;             // the result columns the condition names
};

// What the user chose.
struct ReportRequest
{
    QDate from;
    QDate to;
    QString employee;  // empty: everybody
    QDateTime now;     // for varSystemDate and varDateTime
    TDM *dm = nullptr; // the data module, for a template that reads the roster (WorkingTime)
};

// b when a is empty, else a + " AND " + b.
QString AppendCondition(const QString &a, const QString &b);

// The template's statement with a condition on its result: wrapped as a derived table "r", so
// joins, aliases, clauses at a line's end and comments stay as written. An empty condition gives
// the statement as it is.
QString FilteredSql(const QString &sql, const QString &condition);
// The same with the filter's condition on a result whose columns are `resultColumns`. Where the
// result names a column of the condition twice (a join of two tables' every column on the
// server), the derived table names the repeats apart, as SQLite names them ("EmployeeID:1"), and
// the condition reads the first.
QString FilteredSql(const QString &sql, const ReportFilter &filter,
                    const QStringList &resultColumns);

// The statement's result columns, worked out by the server without reading a row (on a server
// the hidden row identity columns among them). Throws EngineError when the statement fails or
// could change data.
QStringList ReportResultFields(Database &db, const QString &sql);

// Whether the employee box applies to a template: its result has an EmployeeID column, or its
// SQL names :EmployeeID itself.
bool EmployeeFilterApplies(const QStringList &resultFields, const QString &sql);

// The condition for a template's `sql` whose result has `resultFields`: the chosen employee on
// the EmployeeID column, unless the SQL names :EmployeeID itself; unless it names one of the
// dates itself, for SQL that reads "exceptions" a DateFrom column within the dates and for SQL
// that reads "employeetime" a StartTime column within the dates (to the To date's last moment).
// The parameters' values are always given.
ReportFilter BuildReportFilter(const QStringList &resultFields, const QString &sql,
                               const ReportRequest &request);

// The named parameters of the filter, for a query whose text names them.
void BindFilter(Query &query, const ReportFilter &filter);

// The weekly timesheet of the SQL's rows (column 0 the row key, column 1 a date-time, column 2
// hours, further columns carried as empty fields): built in memory in one pass over the rows,
// one row per week and key, ordered by week and then key. Hours are added as whole milliseconds
// and given as numbers, so a week of three 7 h 20 min punches is 22 hours exactly. A row counts
// in the week of the day it starts on (a night shift from Sunday into Monday belongs to the week
// of its Sunday). `sql` is run as given (already filtered). Throws EngineError or ReportError.
ReportDataSet BuildTimesheet(Database &db, const QString &sql, const ReportFilter &filter);

// The working-time sheet of the roster on real dates (a template's variable "WorkingTime" set to
// "true"): one row per employee and week, Monday to Sunday, for the weeks of the dates, with the
// figures and breaches of the business's working-time rules as `rostavo-cli check` finds them:
// WeekStart, EmployeeID, Shifts, Hours, DaysInRow, ShortestRest (hours; empty without a rest
// before a shift of the week), Breaches (their number) and BreachText (each "<dates>: <text>",
// one a line). A week without work or breach has no row.
ReportDataSet BuildWorkingTimeSheet(TDM &dm, const ReportRequest &request);

// The five variables of every run.
ReportVariables ReportRunVariables(const ReportRequest &request);

// The template's statement `name` ("SQL", "SubSQL") for the engine of `db`: on a server its
// "<name>.postgresql" variant when it has one (the engines' date functions differ), else the
// one for both.
QString EngineSqlName(const Database &db, const ReportTemplate &report, const QString &name);
QString EngineSql(const Database &db, const ReportTemplate &report, const QString &name);

// Whether the employee box applies to the template on this engine; false when its SQL cannot be
// worked out.
bool TemplateTakesEmployee(Database &db, const ReportTemplate &report);

// The main and second data sets of a template, ready to lay out. Throws ReportError or
// EngineError when its SQL fails, and ReportError for an employee chosen for a template that
// cannot be filtered by employee.
struct PreparedReport
{
    ReportDataSet main;
    ReportDataSet second;
    ReportVariables variables;
    bool timesheet = false;
    bool workingTime = false;
    QString sqlRun; // the main SQL as run (the filter around it)
};
PreparedReport PrepareReportData(Database &db, const ReportTemplate &report,
                                 const ReportRequest &request);

// A whole run: prepared and laid out.
RenderedReport RunReportTemplate(Database &db, const ReportTemplate &report,
                                 const ReportRequest &request);

// Every row of an open query.
ReportDataSet DataSetFromQuery(Query &query);
