#pragma once

#include "reports/ReportEngine.h"

#include <QString>

class QPagedPaintDevice;

// A laid-out report on pages: A4 with margins of 10 mm in the report's orientation, the page
// header and the column captions on every page, rows that do not fit carried to the next page,
// groups that ask for it on a page of their own, the page footer with "Page" and "TotalPages"
// filled in. Needs Qt Gui (fonts), not widgets: the program and rostavo-cli share it.
namespace ReportPainter {

// Paper, orientation and margins for the report.
void setUpPage(QPagedPaintDevice &device, const RenderedReport &report);
// Paints every page on a device whose page is set up; the number of pages.
int paint(const RenderedReport &report, QPagedPaintDevice &device);
// How many pages the report takes on such a device, without painting.
int pageCount(const RenderedReport &report, QPagedPaintDevice &device);
// Writes a PDF file; false with the reason when it cannot be written.
bool writePdf(const RenderedReport &report, const QString &path, QString *error);

} // namespace ReportPainter
