/*
 * Breaks a laid-out report into pages and draws them on a paged device or into a PDF file. One
 * Pager class does both the measuring and the drawing: paint() first runs it without a painter to
 * learn the page total, then again with one, so that "TotalPages" is known from the first page on.
 * Both runs must therefore take the same page breaks, which is why the vertical position moves on
 * in the same way whether or not anything is drawn. setUpPage() has to come before either run,
 * since the Pager takes its page size from the device.
 */
#include "reports/ui/ReportPainter.h"

#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

namespace ReportPainter {

namespace {

using Kind = RenderedReport::Kind;

struct Fonts
{
    QFont plain;
    QFont bold;
    QFont title;
};

// Sizes are in points, so they come out the same on paper at any resolution. Each font starts as a
// copy of the one before, which makes the title bold too.
Fonts fontsFor()
{
    Fonts f;
    f.plain = QFont(QStringLiteral("Arial"));
    f.plain.setStyleHint(QFont::SansSerif);
    f.plain.setPointSizeF(10);
    f.bold = f.plain;
    f.bold.setBold(true);
    f.title = f.bold;
    f.title.setPointSizeF(14);
    return f;
}

// These kinds fill the columns from the line's cells; the others print the line's text across the
// page. height() and draw() both ask here, so measuring and drawing agree.
bool isCells(Kind k)
{
    return k == Kind::ColumnHeader || k == Kind::Detail || k == Kind::GroupTotals ||
           k == Kind::SummaryTotals;
}

// Works out the pages and, when a painter is given, paints them.
class Pager
{
public:
    // Report and device are kept by reference and must outlive the pager.
    Pager(const RenderedReport &report, QPagedPaintDevice &device)
        : m_report(report), m_device(device), m_fonts(fontsFor())
    {
        const QPageLayout layout = device.pageLayout();
        const QRect paint = layout.paintRectPixels(device.logicalDpiX());
        // Only the size of the printable area is used: the painter's origin is already at the
        // corner inside the margins.
        m_page = QRect(QPoint(0, 0), paint.size());
        // A third of the text height separates rows, in device pixels: text 42 pixels high gives a
        // gap of 14.
        m_gap = QFontMetrics(m_fonts.plain, &device).height() / 3;
        // The column captions repeat under the page header on every page.
        for (const RenderedReport::Line &l : report.lines) {
            if (l.kind == Kind::ColumnHeader) {
                m_captions = l;
                m_hasCaptions = true;
                break;
            }
        }
    }

    // Walks the lines once, breaking before a line that does not fit, and returns the number of
    // pages. A report without lines still gives one page with its header and footer.
    int run(QPainter *painter, int totalPages)
    {
        m_painter = painter;
        m_total = totalPages;
        m_pageNo = 0;
        startPage();
        bool anyOnPage = false;
        for (const RenderedReport::Line &line : m_report.lines) {
            if (line.kind == Kind::ColumnHeader)
                continue; // drawn on every page, below the report title
            // The captions still due on this page count as part of the line's height, so they
            // never stand alone at the foot of a page.
            const bool captionsFirst = m_captionsPending && line.kind != Kind::Title;
            const int h = height(line) + (captionsFirst ? height(m_captions) : 0);
            // Nothing breaks before the very first line, which avoids an empty first page. A line
            // causes one break at most, so a row taller than a page is still placed and the loop
            // goes on.
            if ((line.newPage && anyOnPage) || (m_y + h > bottom() && anyOnPage)) {
                finishPage();
                if (m_painter)
                    m_device.newPage();
                startPage();
            }
            // Captions wait for the first line that is not a title, which puts them below the
            // report title on the first page and right under the page header on later ones.
            if (m_captionsPending && line.kind != Kind::Title) {
                draw(m_captions);
                m_y += height(m_captions);
                m_captionsPending = false;
            }
            draw(line);
            m_y += height(line);
            anyOnPage = true;
        }
        // The loop finishes a page only when it turns to the next, so the last one is finished
        // here.
        finishPage();
        return m_pageNo;
    }

private:
    const QFont &fontOf(const RenderedReport::Line &line) const
    {
        switch (line.kind) {
        case Kind::Title:
            return m_fonts.title;
        case Kind::ColumnHeader:
        case Kind::GroupHeader:
        case Kind::GroupFooter:
        case Kind::GroupTotals:
        case Kind::SummaryTotals:
            return m_fonts.bold;
        default:
            return m_fonts.plain;
        }
    }
    int lineHeight(const QFont &font) const
    {
        return QFontMetrics(font, &m_device).height() + m_gap;
    }
    // Must match what draw() paints, including the extra gap above titles and group headers.
    int height(const RenderedReport::Line &line) const
    {
        int h = lineHeight(fontOf(line));
        if (line.kind == Kind::GroupHeader || line.kind == Kind::Title)
            h += m_gap;
        if (isCells(line.kind)) {
            // A cell too long for its column wraps at blanks; the row grows to the tallest.
            const QFontMetrics fm(fontOf(line), &m_device);
            const QList<QRect> cells = cellRects(fm, 0);
            for (int i = 0; i < cells.size(); ++i) {
                // The rectangle is practically endless downwards, so only the column's width
                // limits the wrapping. value(i) gives an empty text when the row has fewer cells
                // than the report has columns.
                const QRect r = fm.boundingRect(QRect(0, 0, cells.at(i).width(), 1 << 20),
                                                int(Qt::TextWordWrap), line.cells.value(i));
                h = qMax(h, r.height() + m_gap);
            }
        }
        return h;
    }
    // Shares out the page width in proportion to the column widths, counting a width below 1 as 1.
    // Without columns there are no cells.
    QList<QRect> cellRects(const QFontMetrics &fm, int y) const
    {
        QList<QRect> rects;
        int widthSum = 0;
        for (const auto &c : m_report.columns)
            widthSum += qMax(1, c.width);
        if (widthSum == 0)
            return rects;
        const int pad = fm.averageCharWidth() / 2;
        int x = m_page.left();
        for (int i = 0; i < m_report.columns.size(); ++i) {
            const auto &col = m_report.columns.at(i);
            // The last column takes what is left, so rounding never leaves a strip unused. On a
            // page 1000 pixels wide, widths of 10, 20 and 10 give 250, 500 and 249, as right() is
            // the last pixel within the page.
            const int w = i + 1 == m_report.columns.size()
                              ? m_page.right() - x
                              : int(qint64(m_page.width()) * qMax(1, col.width) / widthSum);
            rects << QRect(x + pad, y, qMax(1, w - 2 * pad), fm.height());
            x += w;
        }
        return rects;
    }
    // The room kept free for the footer, with one gap above it: two lines of 16 pixels and a gap
    // of 4 take 36.
    int footerHeight() const
    {
        return m_report.pageFooter.isEmpty()
                   ? 0
                   : int(m_report.pageFooter.size()) * lineHeight(m_fonts.plain) + m_gap;
    }
    int bottom() const { return m_page.bottom() - footerHeight(); }

    // The position moves on in the measuring run too, where drawText() paints nothing. Header
    // lines stay on one line each, so their height does not depend on how many digits the page
    // total has.
    void startPage()
    {
        ++m_pageNo;
        m_y = m_page.top();
        for (const QString &line : m_report.pageHeader) {
            drawText(RenderedReport::withPageNumbers(line, m_pageNo, m_total), m_fonts.plain,
                     Qt::AlignLeft);
            m_y += lineHeight(m_fonts.plain);
        }
        if (!m_report.pageHeader.isEmpty())
            m_y += m_gap;
        m_captionsPending = m_hasCaptions;
    }
    void finishPage()
    {
        // The measuring run can leave here at once, because bottom() has already kept the room
        // free and the footer does not move the position.
        if (!m_painter || m_report.pageFooter.isEmpty())
            return;
        int y = m_page.bottom() - int(m_report.pageFooter.size()) * lineHeight(m_fonts.plain);
        for (const QString &line : m_report.pageFooter) {
            // drawText() prints at m_y, so the footer borrows it and puts it back.
            const int keep = m_y;
            m_y = y;
            drawText(RenderedReport::withPageNumbers(line, m_pageNo, m_total), m_fonts.plain,
                     Qt::AlignLeft);
            m_y = keep;
            y += lineHeight(m_fonts.plain);
        }
    }
    // Prints one line at m_y without moving on; the caller adds the height. Text too wide for the
    // page is cut with an ellipsis, not wrapped.
    void drawText(const QString &text, const QFont &font, Qt::Alignment align)
    {
        if (!m_painter)
            return;
        m_painter->setFont(font);
        const QFontMetrics fm(font, &m_device);
        const QRect r(m_page.left(), m_y, m_page.width(), fm.height());
        m_painter->drawText(r, int(align | Qt::AlignVCenter) | Qt::TextSingleLine,
                            fm.elidedText(text, Qt::ElideRight, r.width()));
    }
    void draw(const RenderedReport::Line &line)
    {
        if (!m_painter)
            return;
        const QFont &font = fontOf(line);
        if (!isCells(line.kind)) {
            // The extra gap goes above the text. The position is put back because run() adds the
            // full height afterwards.
            const int keep = m_y;
            if (line.kind == Kind::GroupHeader || line.kind == Kind::Title)
                m_y += m_gap;
            drawText(line.text, font, Qt::AlignLeft);
            m_y = keep;
            return;
        }
        m_painter->setFont(font);
        const QFontMetrics fm(font, &m_device);
        const QList<QRect> cells = cellRects(fm, m_y);
        // Height of the text without the gap that height() adds below it.
        const int rowHeight = height(line) - m_gap;
        for (int i = 0; i < cells.size(); ++i) {
            const auto &col = m_report.columns.at(i);
            const Qt::Alignment align = col.align == ColumnAlign::Right    ? Qt::AlignRight
                                        : col.align == ColumnAlign::Center ? Qt::AlignHCenter
                                                                           : Qt::AlignLeft;
            QRect cell = cells.at(i);
            // All cells get the height of the tallest, so wrapped text has its full room.
            cell.setHeight(qMax(cell.height(), rowHeight));
            m_painter->drawText(cell, int(align | Qt::AlignTop) | Qt::TextWordWrap,
                                line.cells.value(i));
        }
        QPen pen(Qt::black);
        // The width follows the resolution: 2 pixels at 300 dpi, and never less than 1 on a
        // screen.
        pen.setWidthF(qMax(1.0, m_device.logicalDpiY() / 150.0));
        m_painter->setPen(pen);
        if (line.kind == Kind::ColumnHeader) {
            // The rule runs in the middle of the gap below the captions.
            const int y = m_y + rowHeight + m_gap / 2;
            m_painter->drawLine(m_page.left(), y, m_page.right(), y);
        } else if (line.kind == Kind::GroupTotals || line.kind == Kind::SummaryTotals) {
            // The rule above a totals row lies in the gap that the row before it left.
            m_painter->drawLine(m_page.left(), m_y - m_gap / 2, m_page.right(), m_y - m_gap / 2);
        }
    }

    const RenderedReport &m_report;
    QPagedPaintDevice &m_device;
    Fonts m_fonts;
    QRect m_page;
    int m_gap = 0;
    RenderedReport::Line m_captions;
    bool m_hasCaptions = false;
    // Set by startPage() and cleared once the captions are drawn on that page.
    bool m_captionsPending = false;
    QPainter *m_painter = nullptr;
    int m_total = 1;
    int m_pageNo = 0;
    // Top of the next line to print, in device pixels from the top of the printable area.
    int m_y = 0;
};

} // namespace

void setUpPage(QPagedPaintDevice &device, const RenderedReport &report)
{
    device.setPageLayout(QPageLayout(
        QPageSize(QPageSize::A4), report.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
}

int pageCount(const RenderedReport &report, QPagedPaintDevice &device)
{
    // The same pager, painting nothing and turning no pages.
    return Pager(report, device).run(nullptr, 1);
}

int paint(const RenderedReport &report, QPagedPaintDevice &device)
{
    // The count runs before the painter opens the device, as measuring needs only the device's
    // metrics.
    const int total = pageCount(report, device);
    QPainter painter(&device);
    // A device that cannot be painted on, such as a file that cannot be opened, gives 0 pages,
    // which writePdf() takes as a failure.
    if (!painter.isActive())
        return 0;
    return Pager(report, device).run(&painter, total);
}

bool writePdf(const RenderedReport &report, const QString &path, QString *error)
{
    // The pages go to a file beside the target first, so a failure while painting leaves an
    // existing report untouched.
    const QString temp = path + QStringLiteral(".part");
    int pages = 0;
    {
        // The writer lives in its own block so that it has let go of the file before it is checked
        // and renamed.
        QPdfWriter writer(temp);
        writer.setResolution(300);
        writer.setTitle(report.title);
        writer.setCreator(QStringLiteral("Rostavo"));
        setUpPage(writer, report);
        pages = paint(report, writer);
    }
    if (pages <= 0 || !QFileInfo(temp).exists()) {
        QFile::remove(temp);
        if (error)
            *error = QStringLiteral("Could not write %1.").arg(path);
        return false;
    }
    // QFile::rename() does not overwrite, so the former file has to go first.
    QFile::remove(path);
    if (!QFile::rename(temp, path)) {
        QFile::remove(temp);
        if (error)
            *error = QStringLiteral("Could not write %1.").arg(path);
        return false;
    }
    return true;
}

} // namespace ReportPainter
