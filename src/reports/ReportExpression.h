#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

// The expressions of report templates. A band's line of text holds expressions in square
// brackets: "Hours of [EmployeeID]: [FormatDec(Sum(Hours))]".
//
// An expression is made of numbers, texts in single or double quotes, names and calls, joined by
// + - * / and & (text joining) with parentheses. A name is a field of the main data set, a report
// variable, or a field written with its data set: frxDBDataset1.Hours, frxDBDataset2."Last Name"
// or <frxDBDataset1."Hours">. Names and functions are matched without regard to letter case.
//
// Functions: WeekDayName, FormatTime, FormatDate, FormatCurr and FormatDec (the templates'
// script functions), FormatTimeRange, and the totals Sum, Count, Avg, Min and Max over the rows of
// the band's scope (a group's rows, or all rows in the title and summary).
namespace ReportExpr {

struct Node;
using NodePtr = std::shared_ptr<const Node>;

// What an expression reads: fields of the current row, variables, and the rows a total runs over.
class Context
{
public:
    virtual ~Context() = default;
    // False when there is no such field or variable.
    virtual bool field(const QString &dataSet, const QString &name, QVariant &value) const = 0;
    virtual bool variable(const QString &name, QVariant &value) const = 0;
    // The rows of the current scope, as contexts each; used by the totals.
    virtual int scopeRowCount() const = 0;
    virtual const Context &scopeRow(int index) const = 0;
};

// Parses one expression; throws ReportError with the position of what it cannot read.
NodePtr parse(const QString &expression);
// Throws ReportError for an unknown name.
QVariant evaluate(const NodePtr &node, const Context &context);

// A line of text with its bracketed expressions worked out. "[[" stands for a literal "[".
QString expandLine(const QString &line, const Context &context);
// The expressions in a line, for checking a template before it runs.
QStringList expressionsOf(const QString &line);

// Values as text and numbers, the way reports show and read them.
QString displayText(const QVariant &value);
double toNumber(const QVariant &value, bool *ok = nullptr);
bool isNumber(const QVariant &value);
QDateTime toDateTime(const QVariant &value);

// The five script functions, and FormatTimeRange: "from-to" in the short time format, empty when
// neither time is given.
QString WeekDayName(const QVariant &date);
QString FormatTime(const QVariant &time);
QString FormatDate(const QVariant &date);
QString FormatCurr(const QVariant &amount);
QString FormatDec(const QVariant &number);
QString FormatTimeRange(const QVariant &from, const QVariant &to);

// The totals of a report: a column's total in a group or the summary, and the functions Sum,
// Count, Avg, Min and Max of an expression. One rule for both: null values are left out, numbers
// are added in full precision (a compensated sum, so 7.3333... three times is 22 and not a hair
// below) and rounded only where a format shows them; Min and Max compare numbers as numbers and
// anything else as text.
enum class TotalKind { Sum, Count, Avg, Min, Max };
// The kind a total's or function's name stands for, without regard to letter case.
bool totalKindOf(const QString &name, TotalKind &kind);
QVariant total(TotalKind kind, const QList<QVariant> &values);

// A value in a column's format ("date", "time", "datetime", "weekday", "decimal", "currency";
// anything else shows the value as it reads).
QString formatValue(const QVariant &value, const QString &format);

} // namespace ReportExpr
