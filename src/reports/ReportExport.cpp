#include "reports/ReportExport.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QXmlStreamWriter>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

namespace ReportExport {

namespace {

using Kind = RenderedReport::Kind;

// Splits the line kinds in two: these carry their content in cells and become table rows, the rest
// carry it in text. A new kind with cells has to be added here, or the HTML and ODT builders write
// its text and drop its cells.
bool isCells(Kind k)
{
    return k == Kind::ColumnHeader || k == Kind::Detail || k == Kind::GroupTotals ||
           k == Kind::SummaryTotals;
}

// The result goes straight into the CSS text-align property. The switch has no default, so a
// compiler can warn when an alignment is added to the enum; a value outside the enum ends up as
// left.
QString alignName(ColumnAlign a)
{
    switch (a) {
    case ColumnAlign::Right:
        return QStringLiteral("right");
    case ColumnAlign::Center:
        return QStringLiteral("center");
    case ColumnAlign::Left:
        break;
    }
    return QStringLiteral("left");
}

// These names are the classes that the style sheet in toHtml selects on (p.title, tr.captions,
// tr.group-totals and so on), so a name changed here has to change there too. They go into the
// page without escaping and must stay free of quotes and markup characters.
QString kindClass(Kind k)
{
    switch (k) {
    case Kind::Title:
        return QStringLiteral("title");
    case Kind::ColumnHeader:
        return QStringLiteral("captions");
    case Kind::GroupHeader:
        return QStringLiteral("group-header");
    case Kind::Detail:
        return QStringLiteral("detail");
    case Kind::GroupTotals:
        return QStringLiteral("group-totals");
    case Kind::GroupFooter:
        return QStringLiteral("group-footer");
    case Kind::SummaryTotals:
        return QStringLiteral("summary-totals");
    case Kind::Summary:
        return QStringLiteral("summary");
    }
    return QString();
}

// A spreadsheet runs a cell that starts with one of these as a formula; a number with its sign
// is a number and stays one.
bool looksLikeFormula(const QString &text)
{
    if (text.isEmpty())
        return false;
    const QChar c = text.at(0);
    if (c != QLatin1Char('=') && c != QLatin1Char('+') && c != QLatin1Char('-') &&
        c != QLatin1Char('@') && c != QLatin1Char('\t') && c != QLatin1Char('\r'))
        return false;
    bool number = false;
    QLocale().toDouble(text, &number);
    if (!number)
        text.toDouble(&number);
    return !number;
}

QString csvField(const QString &cell)
{
    const QString text = looksLikeFormula(cell) ? QLatin1Char('\'') + cell : cell;
    if (!text.contains(QLatin1Char(';')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    return QLatin1Char('"') + QString(text).replace(QLatin1String("\""), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

} // namespace

QString toHtml(const RenderedReport &whole)
{
    const RenderedReport report = whole.asOnePage();
    QString h;
    const auto esc = [](const QString &s) { return s.toHtmlEscaped(); };
    const auto pageLine = [](const QString &s) {
        return RenderedReport::withPageNumbers(s, 1, 1).toHtmlEscaped();
    };
    h += QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>") +
         esc(report.title) + QStringLiteral("</title>\n<style>\n");
    h += QStringLiteral("body { font-family: Arial, Helvetica, sans-serif; font-size: 10pt; }\n"
                        "p { margin: 2px 0; }\n"
                        "p.title { font-size: 14pt; font-weight: bold; }\n"
                        "p.group-header, p.group-footer { font-weight: bold; margin-top: 6px; }\n"
                        "table { border-collapse: collapse; width: 100%; }\n"
                        "th, td { padding: 2px 6px; }\n"
                        "tr.captions th { border-bottom: 1px solid #000; }\n"
                        "tr.group-totals td, tr.summary-totals td { border-top: 1px solid #000; "
                        "font-weight: bold; }\n"
                        "td.page-break { page-break-before: always; }\n"
                        "</style>\n</head>\n<body>\n");
    for (const QString &line : report.pageHeader)
        h +=
            QStringLiteral("<p class=\"page-header\">") + pageLine(line) + QStringLiteral("</p>\n");
    int widthSum = 0;
    for (const auto &c : report.columns)
        widthSum += qMax(1, c.width);
    bool inTable = false;
    const auto openTable = [&]() {
        if (inTable)
            return;
        h += QStringLiteral("<table>\n<colgroup>");
        for (const auto &c : report.columns)
            h += QStringLiteral("<col style=\"width: %1%\">")
                     .arg(QString::number(100.0 * qMax(1, c.width) / widthSum, 'f', 1));
        h += QStringLiteral("</colgroup>\n");
        inTable = true;
    };
    const auto closeTable = [&]() {
        if (inTable)
            h += QStringLiteral("</table>\n");
        inTable = false;
    };
    for (const RenderedReport::Line &line : report.lines) {
        if (isCells(line.kind)) {
            openTable();
            const bool captions = line.kind == Kind::ColumnHeader;
            h += QStringLiteral("<tr class=\"") + kindClass(line.kind) + QStringLiteral("\">");
            for (int i = 0; i < line.cells.size(); ++i) {
                const QString align =
                    i < report.columns.size() ? alignName(report.columns.at(i).align) : QString();
                h += (captions ? QStringLiteral("<th") : QStringLiteral("<td")) +
                     QStringLiteral(" style=\"text-align: ") + align + QStringLiteral("\">") +
                     esc(line.cells.at(i)) +
                     (captions ? QStringLiteral("</th>") : QStringLiteral("</td>"));
            }
            h += QStringLiteral("</tr>\n");
            continue;
        }
        // Text lines inside the table span it, so the columns stay one table.
        if (inTable && !report.columns.isEmpty()) {
            h += QStringLiteral("<tr class=\"") + kindClass(line.kind) +
                 QStringLiteral("\"><td colspan=\"%1\"").arg(report.columns.size()) +
                 (line.newPage ? QStringLiteral(" class=\"page-break\"") : QString()) +
                 QStringLiteral("><p class=\"") + kindClass(line.kind) + QStringLiteral("\">") +
                 esc(line.text) + QStringLiteral("</p></td></tr>\n");
            continue;
        }
        h += QStringLiteral("<p class=\"") + kindClass(line.kind) + QStringLiteral("\">") +
             esc(line.text) + QStringLiteral("</p>\n");
    }
    closeTable();
    for (const QString &line : report.pageFooter)
        h +=
            QStringLiteral("<p class=\"page-footer\">") + pageLine(line) + QStringLiteral("</p>\n");
    h += QStringLiteral("</body>\n</html>\n");
    return h;
}

QString toCsv(const RenderedReport &whole)
{
    // The captions, group headings and footers (in the first field), the rows and the totals
    // rows: a report of several groups stays readable in a spreadsheet.
    const RenderedReport report = whole.asOnePage();
    QString out;
    for (const RenderedReport::Line &line : report.lines) {
        QStringList fields;
        switch (line.kind) {
        case Kind::ColumnHeader:
        case Kind::Detail:
        case Kind::GroupTotals:
        case Kind::SummaryTotals:
            for (const QString &cell : line.cells)
                fields << csvField(cell);
            break;
        case Kind::GroupHeader:
        case Kind::GroupFooter:
            if (line.text.trimmed().isEmpty())
                continue;
            fields << csvField(line.text);
            break;
        case Kind::Title:
        case Kind::Summary:
            continue;
        }
        out += fields.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    }
    return out;
}

namespace {

// These URIs are fixed by the OpenDocument standard and are what identifies an element; the
// prefixes given in declare are only shorthand for them. They have to match the standard character
// for character.
const char *const OfficeNs = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
const char *const StyleNs = "urn:oasis:names:tc:opendocument:xmlns:style:1.0";
const char *const TextNs = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
const char *const TableNs = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
const char *const FoNs = "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0";
const char *const ManifestNs = "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0";

// Call it right after the root start element and before any child: writeNamespace adds its
// declaration to the start tag that is still open. The children then use these prefixes instead of
// ones that Qt makes up.
void declare(QXmlStreamWriter &x)
{
    x.writeNamespace(QLatin1String(OfficeNs), QStringLiteral("office"));
    x.writeNamespace(QLatin1String(StyleNs), QStringLiteral("style"));
    x.writeNamespace(QLatin1String(TextNs), QStringLiteral("text"));
    x.writeNamespace(QLatin1String(TableNs), QStringLiteral("table"));
    x.writeNamespace(QLatin1String(FoNs), QStringLiteral("fo"));
}

// An empty size or align leaves that property out, so the inherited value applies. The paragraph
// properties are written before the text properties because the OpenDocument schema sets that
// order.
void paragraphStyle(QXmlStreamWriter &x, const QString &name, bool bold, const QString &size,
                    const QString &align)
{
    x.writeStartElement(QLatin1String(StyleNs), QStringLiteral("style"));
    x.writeAttribute(QLatin1String(StyleNs), QStringLiteral("name"), name);
    x.writeAttribute(QLatin1String(StyleNs), QStringLiteral("family"), QStringLiteral("paragraph"));
    if (!align.isEmpty()) {
        x.writeStartElement(QLatin1String(StyleNs), QStringLiteral("paragraph-properties"));
        x.writeAttribute(QLatin1String(FoNs), QStringLiteral("text-align"), align);
        x.writeEndElement();
    }
    x.writeStartElement(QLatin1String(StyleNs), QStringLiteral("text-properties"));
    if (bold)
        x.writeAttribute(QLatin1String(FoNs), QStringLiteral("font-weight"),
                         QStringLiteral("bold"));
    if (!size.isEmpty())
        x.writeAttribute(QLatin1String(FoNs), QStringLiteral("font-size"), size);
    x.writeEndElement();
    x.writeEndElement();
}

// Writes the styles first and then the body, which refers to them by name: a style name used below
// has to be defined in the upper part. writeEndElement takes no name and closes the innermost
// element, so each start needs its own end on every path.
QByteArray contentXml(const RenderedReport &report)
{
    QByteArray bytes;
    QXmlStreamWriter x(&bytes);
    x.setAutoFormatting(true);
    x.writeStartDocument();
    x.writeStartElement(QLatin1String(OfficeNs), QStringLiteral("document-content"));
    declare(x);
    x.writeAttribute(QLatin1String(OfficeNs), QStringLiteral("version"), QStringLiteral("1.2"));
    x.writeStartElement(QLatin1String(OfficeNs), QStringLiteral("automatic-styles"));
    // Three alignments in two weights give P, P-center and P-end for normal text and B, B-center
    // and B-end for bold. The cell loop below builds the same names from a column's alignment, so
    // the suffixes must stay alike in both places.
    for (const QString &align : {QString(), QStringLiteral("center"), QStringLiteral("end")}) {
        const QString suffix = align.isEmpty() ? QString() : QLatin1Char('-') + align;
        paragraphStyle(x, QStringLiteral("P") + suffix, false, QString(), align);
        paragraphStyle(x, QStringLiteral("B") + suffix, true, QString(), align);
    }
    paragraphStyle(x, QStringLiteral("Title"), true, QStringLiteral("14pt"), QString());
    // A group that starts a new page.
    x.writeStartElement(QLatin1String(StyleNs), QStringLiteral("style"));
    x.writeAttribute(QLatin1String(StyleNs), QStringLiteral("name"), QStringLiteral("Break"));
    x.writeAttribute(QLatin1String(StyleNs), QStringLiteral("family"), QStringLiteral("paragraph"));
    x.writeStartElement(QLatin1String(StyleNs), QStringLiteral("paragraph-properties"));
    x.writeAttribute(QLatin1String(FoNs), QStringLiteral("break-before"), QStringLiteral("page"));
    x.writeEndElement();
    // A paragraph names just one style, so Break has to bring the bold type of a group header
    // along itself.
    x.writeStartElement(QLatin1String(StyleNs), QStringLiteral("text-properties"));
    x.writeAttribute(QLatin1String(FoNs), QStringLiteral("font-weight"), QStringLiteral("bold"));
    x.writeEndElement();
    x.writeEndElement();
    x.writeStartElement(QLatin1String(StyleNs), QStringLiteral("style"));
    x.writeAttribute(QLatin1String(StyleNs), QStringLiteral("name"), QStringLiteral("Table"));
    x.writeAttribute(QLatin1String(StyleNs), QStringLiteral("family"), QStringLiteral("table"));
    x.writeStartElement(QLatin1String(StyleNs), QStringLiteral("table-properties"));
    x.writeAttribute(QLatin1String(TableNs), QStringLiteral("align"), QStringLiteral("margins"));
    x.writeEndElement();
    x.writeEndElement();
    // One style per report column, numbered from 1: Col1, Col2 and so on, the names that openTable
    // uses below. The widths are relative, written as "10*": columns of 10 and 30 take a quarter
    // and three quarters of the table. A width below 1 counts as 1, since a share of 0 would leave
    // the column no room.
    for (int i = 0; i < report.columns.size(); ++i) {
        x.writeStartElement(QLatin1String(StyleNs), QStringLiteral("style"));
        x.writeAttribute(QLatin1String(StyleNs), QStringLiteral("name"),
                         QStringLiteral("Col%1").arg(i + 1));
        x.writeAttribute(QLatin1String(StyleNs), QStringLiteral("family"),
                         QStringLiteral("table-column"));
        x.writeStartElement(QLatin1String(StyleNs), QStringLiteral("table-column-properties"));
        x.writeAttribute(QLatin1String(StyleNs), QStringLiteral("rel-column-width"),
                         QStringLiteral("%1*").arg(qMax(1, report.columns.at(i).width)));
        x.writeEndElement();
        x.writeEndElement();
    }
    x.writeEndElement(); // automatic-styles

    x.writeStartElement(QLatin1String(OfficeNs), QStringLiteral("body"));
    x.writeStartElement(QLatin1String(OfficeNs), QStringLiteral("text"));
    // writeCharacters escapes markup characters itself, so the text is passed as it is; escaping
    // it beforehand would show the escapes in the document.
    const auto paragraph = [&x](const QString &style, const QString &text) {
        x.writeStartElement(QLatin1String(TextNs), QStringLiteral("p"));
        x.writeAttribute(QLatin1String(TextNs), QStringLiteral("style-name"), style);
        x.writeCharacters(text);
        x.writeEndElement();
    };
    for (const QString &line : report.pageHeader)
        paragraph(QStringLiteral("P"), RenderedReport::withPageNumbers(line, 1, 1));
    bool inTable = false;
    int tables = 0;
    // A report can need several tables, as text lines end the current one, so the counter gives
    // each its own name: Table1, Table2 and so on. The column elements have to come before the
    // first row.
    const auto openTable = [&]() {
        if (inTable)
            return;
        x.writeStartElement(QLatin1String(TableNs), QStringLiteral("table"));
        x.writeAttribute(QLatin1String(TableNs), QStringLiteral("name"),
                         QStringLiteral("Table%1").arg(++tables));
        x.writeAttribute(QLatin1String(TableNs), QStringLiteral("style-name"),
                         QStringLiteral("Table"));
        for (int i = 0; i < report.columns.size(); ++i) {
            x.writeStartElement(QLatin1String(TableNs), QStringLiteral("table-column"));
            x.writeAttribute(QLatin1String(TableNs), QStringLiteral("style-name"),
                             QStringLiteral("Col%1").arg(i + 1));
            x.writeEndElement();
        }
        inTable = true;
    };
    // The check matters: without an open table, writeEndElement would close the text element
    // around it, and what follows would land outside the document body.
    const auto closeTable = [&]() {
        if (inTable)
            x.writeEndElement();
        inTable = false;
    };
    for (const RenderedReport::Line &line : report.lines) {
        if (isCells(line.kind)) {
            openTable();
            const bool bold = line.kind != Kind::Detail;
            x.writeStartElement(QLatin1String(TableNs), QStringLiteral("table-row"));
            // Goes by the columns and not by the cells, so each row has as many table cells as the
            // table has columns. value(i) gives an empty text where the line has too few cells;
            // cells beyond the last column are not written.
            for (int i = 0; i < report.columns.size(); ++i) {
                x.writeStartElement(QLatin1String(TableNs), QStringLiteral("table-cell"));
                x.writeAttribute(QLatin1String(OfficeNs), QStringLiteral("value-type"),
                                 QStringLiteral("string"));
                const ColumnAlign a = report.columns.at(i).align;
                const QString suffix = a == ColumnAlign::Right    ? QStringLiteral("-end")
                                       : a == ColumnAlign::Center ? QStringLiteral("-center")
                                                                  : QString();
                paragraph((bold ? QStringLiteral("B") : QStringLiteral("P")) + suffix,
                          line.cells.value(i));
                x.writeEndElement();
            }
            x.writeEndElement();
            continue;
        }
        // A paragraph cannot stand between table rows here, so a text line ends the table and the
        // next cell line opens a new one. Two groups, each of a header and some details, become
        // paragraph, Table1, paragraph, Table2. The HTML output keeps one table instead and lets
        // the text span it.
        closeTable();
        const bool bold = line.kind == Kind::GroupHeader || line.kind == Kind::GroupFooter;
        // The order of the tests decides, as only one style can be named: a line that starts a new
        // page gets Break whatever its kind, even a title.
        paragraph(line.newPage               ? QStringLiteral("Break")
                  : line.kind == Kind::Title ? QStringLiteral("Title")
                  : bold                     ? QStringLiteral("B")
                                             : QStringLiteral("P"),
                  line.text);
    }
    closeTable();
    for (const QString &line : report.pageFooter)
        paragraph(QStringLiteral("P"), RenderedReport::withPageNumbers(line, 1, 1));
    x.writeEndElement(); // text
    x.writeEndElement(); // body
    x.writeEndElement(); // document-content
    x.writeEndDocument();
    return bytes;
}

// Holds the page size, orientation and margins, which content.xml does not contain. The master
// page Standard finds its layout by the name Page, so the two places that write this name have to
// agree.
QByteArray stylesXml(const RenderedReport &report)
{
    QByteArray bytes;
    QXmlStreamWriter x(&bytes);
    x.setAutoFormatting(true);
    x.writeStartDocument();
    x.writeStartElement(QLatin1String(OfficeNs), QStringLiteral("document-styles"));
    declare(x);
    x.writeAttribute(QLatin1String(OfficeNs), QStringLiteral("version"), QStringLiteral("1.2"));
    x.writeStartElement(QLatin1String(OfficeNs), QStringLiteral("automatic-styles"));
    x.writeStartElement(QLatin1String(StyleNs), QStringLiteral("page-layout"));
    x.writeAttribute(QLatin1String(StyleNs), QStringLiteral("name"), QStringLiteral("Page"));
    x.writeStartElement(QLatin1String(StyleNs), QStringLiteral("page-layout-properties"));
    // A4 with margins of 10 mm, as the report's own pages.
    x.writeAttribute(QLatin1String(FoNs), QStringLiteral("page-width"),
                     report.landscape ? QStringLiteral("29.7cm") : QStringLiteral("21cm"));
    // Landscape is set by swapping width and height and by the orientation attribute; the three
    // have to change together.
    x.writeAttribute(QLatin1String(FoNs), QStringLiteral("page-height"),
                     report.landscape ? QStringLiteral("21cm") : QStringLiteral("29.7cm"));
    x.writeAttribute(QLatin1String(StyleNs), QStringLiteral("print-orientation"),
                     report.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    for (const char *side : {"margin-top", "margin-bottom", "margin-left", "margin-right"})
        x.writeAttribute(QLatin1String(FoNs), QLatin1String(side), QStringLiteral("1cm"));
    x.writeEndElement();
    x.writeEndElement();
    x.writeEndElement(); // automatic-styles
    x.writeStartElement(QLatin1String(OfficeNs), QStringLiteral("master-styles"));
    x.writeStartElement(QLatin1String(StyleNs), QStringLiteral("master-page"));
    x.writeAttribute(QLatin1String(StyleNs), QStringLiteral("name"), QStringLiteral("Standard"));
    x.writeAttribute(QLatin1String(StyleNs), QStringLiteral("page-layout-name"),
                     QStringLiteral("Page"));
    x.writeEndElement();
    x.writeEndElement();
    x.writeEndElement();
    x.writeEndDocument();
    return bytes;
}

// Tells a reader what the package contains. The type given for "/" has to equal the text of the
// mimetype entry in writeOdt, and an XML part added to the package there needs an entry here as
// well.
QByteArray manifestXml()
{
    QByteArray bytes;
    QXmlStreamWriter x(&bytes);
    x.setAutoFormatting(true);
    x.writeStartDocument();
    x.writeStartElement(QLatin1String(ManifestNs), QStringLiteral("manifest"));
    x.writeNamespace(QLatin1String(ManifestNs), QStringLiteral("manifest"));
    x.writeAttribute(QLatin1String(ManifestNs), QStringLiteral("version"), QStringLiteral("1.2"));
    const auto entry = [&x](const QString &path, const QString &type) {
        x.writeStartElement(QLatin1String(ManifestNs), QStringLiteral("file-entry"));
        x.writeAttribute(QLatin1String(ManifestNs), QStringLiteral("full-path"), path);
        x.writeAttribute(QLatin1String(ManifestNs), QStringLiteral("media-type"), type);
        x.writeEndElement();
    };
    entry(QStringLiteral("/"), QStringLiteral("application/vnd.oasis.opendocument.text"));
    entry(QStringLiteral("content.xml"), QStringLiteral("text/xml"));
    entry(QStringLiteral("styles.xml"), QStringLiteral("text/xml"));
    x.writeEndElement();
    x.writeEndDocument();
    return bytes;
}

} // namespace

bool writeOdt(const RenderedReport &report, const QString &path, QString *error)
{
    // Written beside the target first, so a failure leaves an earlier file as it was.
    const QString temp = path + QStringLiteral(".part");
    QFile::remove(temp);
    bool ok = true;
    {
        QuaZip zip(temp);
        if (!zip.open(QuaZip::mdCreate)) {
            if (error)
                *error = QStringLiteral("Could not create %1.").arg(path);
            return false;
        }
        // The "mimetype" entry comes first and is stored uncompressed, as readers expect.
        const QList<QPair<QString, QByteArray>> entries{
            {QStringLiteral("mimetype"),
             QByteArrayLiteral("application/vnd.oasis.opendocument.text")},
            {QStringLiteral("content.xml"), contentXml(report.asOnePage())},
            {QStringLiteral("styles.xml"), stylesXml(report)},
            {QStringLiteral("META-INF/manifest.xml"), manifestXml()}};
        bool first = true;
        for (const auto &e : entries) {
            QuaZipFile out(&zip);
            QuaZipNewInfo info(e.first);
            info.dateTime = QDateTime::currentDateTime();
            const int method = first ? 0 : 8; // stored, then deflated
            if (!out.open(QIODevice::WriteOnly, info, nullptr, 0, method) ||
                out.write(e.second) != e.second.size()) {
                ok = false;
            }
            out.close();
            if (out.getZipError() != 0)
                ok = false;
            first = false;
        }
        zip.close();
        if (zip.getZipError() != 0)
            ok = false;
    }
    if (ok) {
        QFile::remove(path);
        ok = QFile::rename(temp, path);
    }
    if (!ok) {
        QFile::remove(temp);
        if (error)
            *error = QStringLiteral("Could not write %1.").arg(path);
    }
    return ok;
}

// The list has to match the extensions writeFile handles, so that true here means writeFile knows
// the format. suffix takes what follows the last dot, and letter case does not count:
// report.2024.CSV is csv.
bool isTextFormat(const QString &path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    return ext == QLatin1String("html") || ext == QLatin1String("htm") ||
           ext == QLatin1String("csv") || ext == QLatin1String("odt");
}

// An unknown or missing extension is refused before any file is touched. error may be null.
bool writeFile(const RenderedReport &report, const QString &path, QString *error)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("odt"))
        return writeOdt(report, path, error);
    QByteArray bytes;
    if (ext == QLatin1String("html") || ext == QLatin1String("htm"))
        bytes = toHtml(report).toUtf8();
    else if (ext == QLatin1String("csv"))
        bytes = toCsv(report).toUtf8();
    else {
        if (error)
            *error = QStringLiteral("Reports are written as PDF, HTML, CSV or ODT files, not as "
                                    "\".%1\".")
                         .arg(ext);
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target on commit. The order of the
    // tests matters: commit runs only after a full write, and without it the target keeps its
    // earlier content.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (error)
            *error = QStringLiteral("Could not write %1: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}

} // namespace ReportExport
