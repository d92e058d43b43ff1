#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <stdexcept>

// A failure of the report engine: a template that cannot be read, an expression it cannot work
// out, data it cannot fetch. The message is meant for the user.
class ReportError : public std::runtime_error
{
public:
    explicit ReportError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

enum class ColumnAlign { Left, Center, Right };

// One column of the detail band: what it shows, how wide (relative, in characters), aligned and
// formatted, and which total the group footers and the summary show for it.
struct ReportColumn
{
    QString caption;
    QString expression;
    int width = 10;
    ColumnAlign align = ColumnAlign::Left;
    // "" (as the value reads), "date", "time", "datetime", "weekday", "decimal", "currency".
    QString format;
    // "" (none), "sum", "count", "avg", "min", "max".
    QString total;

    bool operator==(const ReportColumn &o) const;
};

// A group on an expression (usually a field): rows with the same value in a row form one group,
// so the SQL orders the rows by it. Header and footer are lines of text.
struct ReportGroup
{
    QString expression;
    QStringList header;
    QStringList footer;
    bool totals = true;   // a totals row above the footer lines, when a column has a total
    bool newPage = false; // each group after the first starts a new page

    bool operator==(const ReportGroup &o) const;
};

// A report template, as a readable text file of our own (ReportTemplate::toText). Lines of text
// in the bands may hold expressions in square brackets: "Hours of [EmployeeID]".
//
// Bands, in the order they print: the report title (once), the page header (on every page), the
// column captions (on every page), group headers, the detail row of each record, group footers,
// the summary (once, at the end) and the page footer (on every page).
//
// Report variables: "SQL" feeds the main data set "frxDBDataset1"; "Timesheet" set to "true"
// feeds it with the weekly timesheet built from the SQL instead; "SubSQL" feeds the second data
// set "frxDBDataset2". Other variables are the template's own, usable in expressions.
struct ReportTemplate
{
    static const QString Extension; // ".rtpl"
    static const QString FileFilter;

    QString title;
    bool landscape = false;
    QList<QPair<QString, QString>> variables;
    QStringList reportTitle;
    QStringList pageHeader;
    QList<ReportGroup> groups;
    QList<ReportColumn> columns;
    QStringList summary;
    bool summaryTotals = true;
    QStringList pageFooter;

    // Variables by name, without regard to letter case; empty when missing.
    QString variable(const QString &name) const;
    bool hasVariable(const QString &name) const;
    void setVariable(const QString &name, const QString &value);
    void removeVariable(const QString &name);

    // The file's text and back. parse() throws ReportError naming the line it cannot read.
    QString toText() const;
    static ReportTemplate parse(const QString &text);
    // Throws ReportError when the file cannot be read or parsed; saving gives false and the
    // reason.
    static ReportTemplate load(const QString &path);
    bool save(const QString &path, QString *error) const;

    bool operator==(const ReportTemplate &o) const;
};
