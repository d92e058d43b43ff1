#include "reports/ui/ReportPainter.h"

#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>
#include <QTextOption>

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

// A line of the report broken into the lines it prints as: text wraps at blanks and, where a
// word is longer than the room, within the word, so nothing is clipped.
QStringList wrapped(const QString &text, const QFont &font, QPaintDevice *device, int width)
{
    // Line breaks in the text stay breaks.
    if (text.contains(QLatin1Char('\n'))) {
        QStringList lines;
        for (const QString &part : text.split(QLatin1Char('\n')))
            lines << wrapped(QString(part).remove(QLatin1Char('\r')), font, device, width);
        return lines;
    }
    QStringList lines;
    if (text.isEmpty())
        return {QString()};
    QTextLayout layout(text, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(qMax(1, width));
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines.isEmpty() ? QStringList{QString()} : lines;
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

    int run(QPainter *painter, int totalPages)
    {
        m_painter = painter;
        m_total = totalPages;
        m_pageNo = 0;
        startPage();
        for (const RenderedReport::Line &line : m_report.lines) {
            if (line.kind == Kind::ColumnHeader)
                continue; // drawn on every page, below the report title
            Block block = layOut(line);
            const bool captionsFirst = m_captionsPending && line.kind != Kind::Title;
            const int captions = captionsFirst ? layOut(m_captions).height(m_gap) : 0;
            if ((line.newPage && m_anyOnPage) ||
                (m_anyOnPage && m_y + captions + block.height(m_gap) > bottom())) {
                nextPage();
                block = layOut(line); // its [Page] is the new page's
            }
            place(block);
        }
        finishPage();
        return m_pageNo;
    }

private:
    // A band's line as it prints: the lines of each cell (one "cell" for a text line), the
    // line height, and the gap above it.
    struct Block
    {
        RenderedReport::Line line;
        QList<QStringList> cells;
        int rows = 1;
        int lineHeight = 0;
        int above = 0;
        int height(int gap) const { return above + rows * lineHeight + gap; }
    };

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
    int lineHeight(const QFont &font) const { return QFontMetrics(font, &m_device).height(); }
    QString numbered(const QString &text) const
    {
        return RenderedReport::withPageNumbers(text, m_pageNo, m_total);
    }
    Block layOut(const RenderedReport::Line &line) const
    {
        Block b;
        b.line = line;
        const QFont &font = fontOf(line);
        b.lineHeight = lineHeight(font);
        if (line.kind == Kind::GroupHeader || line.kind == Kind::Title)
            b.above = m_gap;
        if (isCells(line.kind)) {
            const QList<QRect> cells = cellRects(QFontMetrics(font, &m_device), 0);
            for (int i = 0; i < cells.size(); ++i) {
                b.cells << wrapped(numbered(line.cells.value(i)), font, &m_device,
                                   cells.at(i).width());
                b.rows = qMax(b.rows, int(b.cells.last().size()));
            }
        } else {
            b.cells << wrapped(numbered(line.text), font, &m_device, m_page.width());
            b.rows = int(b.cells.last().size());
        }
        return b;
    }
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
            const int w = i + 1 == m_report.columns.size()
                              ? m_page.right() - x
                              : int(qint64(m_page.width()) * qMax(1, col.width) / widthSum);
            rects << QRect(x + pad, y, qMax(1, w - 2 * pad), fm.height());
            x += w;
        }
        return rects;
    }
    QList<QStringList> textLines(const QStringList &band) const
    {
        QList<QStringList> lines;
        for (const QString &line : band)
            lines << wrapped(numbered(line), m_fonts.plain, &m_device, m_page.width());
        return lines;
    }
    int bandHeight(const QList<QStringList> &lines) const
    {
        int rows = 0;
        for (const QStringList &l : lines)
            rows += int(l.size());
        return rows * lineHeight(m_fonts.plain);
    }
    int footerHeight() const
    {
        return m_report.pageFooter.isEmpty() ? 0
                                             : bandHeight(textLines(m_report.pageFooter)) + m_gap;
    }
    int bottom() const { return m_page.bottom() - footerHeight(); }

    void nextPage()
    {
        finishPage();
        if (m_painter)
            m_device.newPage();
        startPage();
    }
    void startPage()
    {
        ++m_pageNo;
        m_anyOnPage = false;
        m_y = m_page.top();
        for (const QStringList &line : textLines(m_report.pageHeader)) {
            for (const QString &l : line) {
                drawText(l, m_fonts.plain, m_y);
                m_y += lineHeight(m_fonts.plain);
            }
        }
        if (!m_report.pageHeader.isEmpty())
            m_y += m_gap;
        m_captionsPending = m_hasCaptions;
    }
    void finishPage()
    {
        if (!m_painter || m_report.pageFooter.isEmpty())
            return;
        const QList<QStringList> lines = textLines(m_report.pageFooter);
        int y = m_page.bottom() - bandHeight(lines);
        for (const QStringList &line : lines) {
            for (const QString &l : line) {
                drawText(l, m_fonts.plain, y);
                y += lineHeight(m_fonts.plain);
            }
        }
    }
    void drawText(const QString &text, const QFont &font, int y)
    {
        if (!m_painter)
            return;
        m_painter->setFont(font);
        const QRect r(m_page.left(), y, m_page.width(), lineHeight(font));
        m_painter->drawText(r, int(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextSingleLine, text);
    }
    // Puts a block at m_y, carrying the rest of a block taller than the room over to the next
    // pages, the captions repeated above it.
    void place(Block block)
    {
        int from = 0;
        bool first = true;
        while (from < block.rows) {
            if (m_captionsPending && block.line.kind != Kind::Title) {
                m_captionsPending = false;
                place(layOut(m_captions));
            }
            const int above = first ? block.above : 0;
            int room = (bottom() - m_y - above - m_gap) / qMax(1, block.lineHeight);
            if (room < 1 && m_anyOnPage) {
                nextPage();
                if (first)
                    block = layOut(block.line);
                continue;
            }
            room = qMax(1, room);
            const int to = qMin(block.rows, from + room);
            draw(block, from, to, m_y + above, first, to == block.rows);
            m_y += above + (to - from) * block.lineHeight + m_gap;
            m_anyOnPage = true;
            from = to;
            first = false;
            if (from < block.rows)
                nextPage();
        }
    }
    void draw(const Block &block, int from, int to, int y, bool first, bool last)
    {
        if (!m_painter)
            return;
        const QFont &font = fontOf(block.line);
        m_painter->setFont(font);
        m_painter->setPen(Qt::black);
        if (!isCells(block.line.kind)) {
            for (int r = from; r < to; ++r)
                drawText(block.cells.first().value(r), font, y + (r - from) * block.lineHeight);
            return;
        }
        const QList<QRect> cells = cellRects(QFontMetrics(font, &m_device), y);
        for (int i = 0; i < cells.size() && i < block.cells.size(); ++i) {
            const auto &col = m_report.columns.at(i);
            const Qt::Alignment align = col.align == ColumnAlign::Right    ? Qt::AlignRight
                                        : col.align == ColumnAlign::Center ? Qt::AlignHCenter
                                                                           : Qt::AlignLeft;
            for (int r = from; r < to && r < block.cells.at(i).size(); ++r) {
                QRect cell = cells.at(i);
                cell.moveTop(y + (r - from) * block.lineHeight);
                cell.setHeight(block.lineHeight);
                m_painter->drawText(cell, int(align | Qt::AlignVCenter) | Qt::TextSingleLine,
                                    block.cells.at(i).at(r));
            }
        }
        QPen pen(Qt::black);
        pen.setWidthF(qMax(1.0, m_device.logicalDpiY() / 150.0));
        m_painter->setPen(pen);
        if (block.line.kind == Kind::ColumnHeader && last) {
            const int ly = y + (to - from) * block.lineHeight + m_gap / 2;
            m_painter->drawLine(m_page.left(), ly, m_page.right(), ly);
        } else if ((block.line.kind == Kind::GroupTotals ||
                    block.line.kind == Kind::SummaryTotals) &&
                   first) {
            m_painter->drawLine(m_page.left(), y - m_gap / 2, m_page.right(), y - m_gap / 2);
        }
        m_painter->setPen(Qt::black);
    }

    const RenderedReport &m_report;
    QPagedPaintDevice &m_device;
    Fonts m_fonts;
    QRect m_page;
    int m_gap = 0;
    RenderedReport::Line m_captions;
    bool m_hasCaptions = false;
    bool m_captionsPending = false;
    bool m_anyOnPage = false;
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
    return Pager(report, device).run(nullptr, 0);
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
