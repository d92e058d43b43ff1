#pragma once

#include "reports/ReportEngine.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>

class Database;
class Prompter;
class Query;

// Feeding a report template with data, the same for the reports window and rostavo-cli: the
// filter made of the chosen employee and dates, the weekly timesheet, the report variables.
//
// The template's SQL runs as its author wrote it (that is its job); the employee and the dates
// never become SQL text. The filter names them as parameters, and the template's SQL may name
// them too: ":EmployeeID", ":DateFrom", ":DateTo" (dates "yyyy-MM-dd") and ":DateToEnd" (the To
// date's last moment, for date-time columns). A template whose SQL names any of them filters
// itself, and no condition is inserted into it.

// The filter condition for a template's SQL, with the values of its parameters.
struct ReportFilter
{
    QString condition;
    QHash<QString, QVariant> values; // parameter name (without ":") -> value
};

// What the user chose.
struct ReportRequest
{
    QDate from;
    QDate to;
    QString employee; // empty: everybody
    QDateTime now;    // for varSystemDate and varDateTime
};

// b when a is empty, else a + " AND " + b.
QString AppendCondition(const QString &a, const QString &b);

// The condition put into the SQL without regard to letter case: before "GROUP BY ", else
// "HAVING ", else "ORDER BY ", else at the end; after " AND " when the SQL has "WHERE ", after
// " WHERE " otherwise, followed by a blank. An empty condition leaves the SQL as it is.
QString InsertCondition(const QString &sql, const QString &condition);

// Whether the employee box applies to a template whose SQL (lower-cased) reads these tables.
bool EmployeeFilterApplies(const QString &lowerSql);

// Whether the SQL names one of the filter's parameters itself (and so filters itself).
bool SqlFiltersItself(const QString &sql);

// The condition for `lowerSql` (the template's SQL lower-cased, used only to see which tables it
// reads): the employee for SQL on "employeetime", "employees" or "exceptions"; "DateFrom" within
// the dates for "exceptions"; "StartTime" (qualified "ET." when "shifts" is read too) within the
// dates for "employeetime". The parameters' values are always given.
ReportFilter BuildReportFilter(const QString &lowerSql, const ReportRequest &request);

// The named parameters of the filter, for a query whose text names them.
void BindFilter(Query &query, const ReportFilter &filter);

// Writes the weekly timesheet of the SQL's rows (column 0 the row key, column 1 a date-time,
// column 2 hours, further columns carried as empty fields) as a tab-separated file in the
// temporary folder and gives its path. A query failure is thrown (EngineError); a file that cannot
// be written is shown with the caption "Write error" and gives an empty path.
QString BuildTimesheetFile(Database &db, const QString &sql, const ReportFilter &filter,
                           Prompter &prompter);

// The five variables of every run.
ReportVariables ReportRunVariables(const ReportRequest &request);

// The main and second data sets of a template, ready to lay out. Throws ReportError or
// EngineError when its SQL fails. The timesheet file, when one was made, is deleted before this
// returns.
struct PreparedReport
{
    ReportDataSet main;
    ReportDataSet second;
    ReportVariables variables;
    bool timesheet = false;
    QString sqlRun; // the main SQL as run (the condition inserted)
};
PreparedReport PrepareReportData(Database &db, const ReportTemplate &report,
                                 const ReportRequest &request, Prompter &prompter);

// A whole run: prepared and laid out.
RenderedReport RunReportTemplate(Database &db, const ReportTemplate &report,
                                 const ReportRequest &request, Prompter &prompter);

// Every row of an open query.
ReportDataSet DataSetFromQuery(Query &query);

// Reads a delimited text file whose first line holds the field names: the work file of the
// timesheet. Values are texts. Throws ReportError when the file cannot be read.
ReportDataSet ReadDelimitedFile(const QString &path, QChar delimiter);
