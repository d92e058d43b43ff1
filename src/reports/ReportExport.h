#pragma once

#include "reports/ReportEngine.h"

#include <QString>

// A laid-out report written out as text: an HTML page, CSV with ";" between fields, or an
// OpenDocument text file (.odt). PDF, preview and printing paint it (reports/ui).
namespace ReportExport {

// A whole HTML page: the title bands as headings and paragraphs, the columns as one table with
// group and total rows. The page header is shown once, page numbers as 1 of 1.
QString toHtml(const RenderedReport &report);

// The column captions, the group headings and footers (one field), the detail rows and the
// totals rows, ";" between fields, a field holding ";", a quote or a line break in double quotes
// (inner quotes doubled); lines end in "\r\n". A cell a spreadsheet would run as a formula (text
// starting with "=", "+", "-", "@", a tab or a carriage return that is no number) gets a leading
// apostrophe.
QString toCsv(const RenderedReport &report);

// Writes an OpenDocument text file; false with the reason when it cannot be written.
bool writeOdt(const RenderedReport &report, const QString &path, QString *error);

// The formats above by the file's extension (.html/.htm, .csv, .odt); false with a reason for
// any other extension or a file that cannot be written.
bool writeFile(const RenderedReport &report, const QString &path, QString *error);
bool isTextFormat(const QString &path);

} // namespace ReportExport
