#pragma once

#include "reports/ReportTemplate.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// A data set a report runs over: field names and rows of values, read in full before the report
// is laid out.
struct ReportDataSet
{
    QStringList fields;
    QVector<QVector<QVariant>> rows;

    int fieldIndex(const QString &name) const; // without regard to letter case; -1 when absent
    bool isEmpty() const { return rows.isEmpty(); }
};

// Report variables by name: each value is an expression text, as the reports window sets them
// ("'06/05/2024'" for a date, so the report shows the date without the quotes). A value that
// does not read as an expression is taken as plain text.
using ReportVariables = QList<QPair<QString, QString>>;

// The report laid out: what each band printed, line by line, before it is put on pages or into
// a file. Page numbers are left as markers (PageMarker, PagesMarker) for the output to fill in.
struct RenderedReport
{
    enum class Kind {
        Title,        // report title band
        ColumnHeader, // column captions
        GroupHeader,
        Detail,
        GroupTotals, // the totals row of a group
        GroupFooter,
        SummaryTotals,
        Summary,
    };
    struct Line
    {
        Kind kind = Kind::Detail;
        int level = 0;        // group depth of group headers, footers and totals
        QString text;         // text bands
        QStringList cells;    // column captions, details and totals
        bool newPage = false; // starts a new page (a group that asks for it)
    };
    struct Column
    {
        QString caption;
        int width = 10;
        ColumnAlign align = ColumnAlign::Left;
    };

    static const QString PageMarker;
    static const QString PagesMarker;

    QString title;
    bool landscape = false;
    QList<Column> columns;
    QStringList pageHeader; // printed above the column captions on every page
    QStringList pageFooter;
    QList<Line> lines;
    int detailCount = 0;

    // A line or cell of any band with the page numbers filled in.
    static QString withPageNumbers(const QString &line, int page, int pages);
    // The whole report as one page, for the outputs that have no pages (HTML, CSV, ODT).
    RenderedReport asOnePage() const;
};

// Lays a template out over its data. `main` is "frxDBDataset1", `second` "frxDBDataset2" (its
// first row is what expressions read). Throws ReportError for an expression that cannot be read
// or names what is not there.
RenderedReport renderReport(const ReportTemplate &report, const ReportDataSet &main,
                            const ReportDataSet &second, const ReportVariables &variables);

// Every expression of a template parsed, and the fields it names looked up in `main`, without
// laying anything out: the first fault as a message, empty when there is none.
QString checkTemplate(const ReportTemplate &report, const ReportDataSet &main,
                      const ReportDataSet &second, const ReportVariables &variables);
