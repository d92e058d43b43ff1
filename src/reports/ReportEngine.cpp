#include "reports/ReportEngine.h"

#include "reports/ReportExpression.h"

// The control characters on both sides keep the two markers apart: PageMarker does not match
// inside PagesMarker, because an "s" follows "page" there, so the order of replacement does not
// matter.
const QString RenderedReport::PageMarker = QStringLiteral("\x01page\x01");
const QString RenderedReport::PagesMarker = QStringLiteral("\x01pages\x01");

// Works on a copy, since replace() changes the string in place. The same laid-out line can
// therefore be filled in again for another page.
QString RenderedReport::withPageNumbers(const QString &line, int page, int pages)
{
    return QString(line)
        .replace(PageMarker, QString::number(page))
        .replace(PagesMarker, QString::number(pages));
}

RenderedReport RenderedReport::asOnePage() const
{
    RenderedReport r = *this;
    for (QString &l : r.pageHeader)
        l = withPageNumbers(l, 1, 1);
    for (QString &l : r.pageFooter)
        l = withPageNumbers(l, 1, 1);
    for (Line &line : r.lines) {
        line.text = withPageNumbers(line.text, 1, 1);
        for (QString &c : line.cells)
            c = withPageNumbers(c, 1, 1);
    }
    return r;
}

// Ignores case. With duplicate names the first one wins; -1 means there is no such field.
int ReportDataSet::fieldIndex(const QString &name) const
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

namespace {

// An expression that names no data set reads the main one.
bool isMainName(const QString &dataSet)
{
    return dataSet.isEmpty() ||
           dataSet.compare(QLatin1String("frxDBDataset1"), Qt::CaseInsensitive) == 0;
}

bool isSecondName(const QString &dataSet)
{
    return dataSet.compare(QLatin1String("frxDBDataset2"), Qt::CaseInsensitive) == 0;
}

// Values of the variables, worked out once: an expression when it reads as one ('text', a
// number), else the text as written.
QHash<QString, QVariant> variableValues(const ReportVariables &variables)
{
    // A context that knows no names and has no rows, so a variable's text cannot refer to fields
    // or to other variables.
    class Empty : public ReportExpr::Context
    {
    public:
        bool field(const QString &, const QString &, QVariant &) const override { return false; }
        bool variable(const QString &, QVariant &) const override { return false; }
        int scopeRowCount() const override { return 0; }
        const Context &scopeRow(int) const override { return *this; }
    } empty;
    QHash<QString, QVariant> values;
    for (const auto &v : variables) {
        // The text as written is the starting value and stays when parsing or evaluating throws a
        // ReportError.
        QVariant value = v.second;
        try {
            value = ReportExpr::evaluate(ReportExpr::parse(v.second), empty);
        } catch (const ReportError &) {
        }
        // Keys are stored in lower case to match the lookup in RowContext::variable(). If names
        // differ only in case, the later one replaces the earlier.
        values.insert(v.first.toLower(), value);
    }
    return values;
}

// Where an expression is worked out: the current row of the main data set and the rows its
// totals run over.
class RowContext : public ReportExpr::Context
{
public:
    RowContext(const ReportDataSet &main, const ReportDataSet &second,
               const QHash<QString, QVariant> &variables)
        : m_main(main), m_second(second), m_variables(variables)
    {
    }

    void setRow(int row) { m_row = row; }
    // The scope is half-open: first is included, end is not. The cached row contexts belong to the
    // old scope and must go; references handed out by scopeRow() end here too.
    void setScope(int first, int end)
    {
        m_first = first;
        m_end = end;
        m_rows.clear();
    }

    bool field(const QString &dataSet, const QString &name, QVariant &value) const override
    {
        const ReportDataSet *set = isMainName(dataSet)     ? &m_main
                                   : isSecondName(dataSet) ? &m_second
                                                           : nullptr;
        // False means the name is unknown. A known field without a current row still returns true,
        // with an invalid value, which is how a report over an empty data set can be laid out.
        if (!set)
            return false;
        const int i = set->fieldIndex(name);
        if (i < 0)
            return false;
        // The second data set does not follow the current row; its first row is read throughout.
        const int row = set == &m_main ? m_row : 0;
        value = row >= 0 && row < set->rows.size() ? set->rows.at(row).value(i) : QVariant();
        return true;
    }
    bool variable(const QString &name, QVariant &value) const override
    {
        const QString key = name.toLower();
        // The two page names are tested before the template's variables, so a variable called
        // "page" or "totalpages" is hidden by them.
        if (key == QLatin1String("page")) {
            value = RenderedReport::PageMarker;
            return true;
        }
        if (key == QLatin1String("totalpages")) {
            value = RenderedReport::PagesMarker;
            return true;
        }
        const auto it = m_variables.constFind(key);
        if (it == m_variables.constEnd())
            return false;
        value = it.value();
        return true;
    }
    int scopeRowCount() const override { return qMax(0, m_end - m_first); }
    const Context &scopeRow(int index) const override
    {
        // The contexts for the whole scope are built at the first request and reused until
        // setScope(), so several totals over the same rows share them. With scope 3 to 6, index 0
        // is row 3 and index 2 is row 5. Each one carries the full scope as well as its own row.
        if (m_rows.isEmpty()) {
            for (int r = m_first; r < m_end; ++r) {
                auto c = std::make_shared<RowContext>(m_main, m_second, m_variables);
                c->m_row = r;
                c->m_first = m_first;
                c->m_end = m_end;
                m_rows << c;
            }
        }
        return *m_rows.at(index);
    }

private:
    const ReportDataSet &m_main;
    const ReportDataSet &m_second;
    // Refers to the map owned by the Layout, which must outlive this context.
    const QHash<QString, QVariant> &m_variables;
    int m_row = -1;
    int m_first = 0;
    int m_end = 0;
    mutable QList<std::shared_ptr<RowContext>> m_rows;
};

class Layout
{
public:
    Layout(const ReportTemplate &report, const ReportDataSet &main, const ReportDataSet &second,
           const ReportVariables &variables)
        : m_report(report), m_main(main), m_variables(variableValues(variables)),
          m_context(main, second, m_variables)
    {
        // A blank expression becomes an empty text literal rather than being skipped, because
        // m_columns and the template's columns are read with the same index.
        for (const ReportColumn &c : report.columns)
            m_columns << parsed(c.expression.trimmed().isEmpty() ? QStringLiteral("''")
                                                                 : c.expression);
        for (const ReportGroup &g : report.groups)
            m_groups << parsed(g.expression);
    }

    RenderedReport run()
    {
        RenderedReport out;
        out.title = m_report.title;
        out.landscape = m_report.landscape;
        for (const ReportColumn &c : m_report.columns)
            out.columns << RenderedReport::Column{c.caption, c.width, c.align};
        const int n = int(m_main.rows.size());
        out.detailCount = n;

        // Title, page header and footer see the first row and total over all rows.
        m_context.setScope(0, n);
        // Row -1 stands for no current row, so main fields come out empty when there is no data.
        m_context.setRow(n > 0 ? 0 : -1);
        for (const QString &line : m_report.reportTitle)
            out.lines << textLine(RenderedReport::Kind::Title, 0, line);
        // Page header and footer are expanded once and kept apart from the lines; only their page
        // markers can still differ from page to page.
        for (const QString &line : m_report.pageHeader)
            out.pageHeader << expand(line);
        for (const QString &line : m_report.pageFooter)
            out.pageFooter << expand(line);
        if (!m_report.columns.isEmpty()) {
            RenderedReport::Line captions;
            captions.kind = RenderedReport::Kind::ColumnHeader;
            for (const ReportColumn &c : m_report.columns)
                captions.cells << c.caption;
            out.lines << captions;
        }

        group(out, 0, 0, n);

        // group() leaves the context on the last range it handled, so the scope is widened to all
        // rows again. The summary sees the last row, where the title saw the first.
        m_context.setScope(0, n);
        m_context.setRow(n > 0 ? n - 1 : -1);
        if (m_report.summaryTotals)
            totals(out, RenderedReport::Kind::SummaryTotals, 0);
        for (const QString &line : m_report.summary)
            out.lines << textLine(RenderedReport::Kind::Summary, 0, line);
        return out;
    }

private:
    ReportExpr::NodePtr parsed(const QString &expression) { return ReportExpr::parse(expression); }
    QString expand(const QString &line) { return ReportExpr::expandLine(line, m_context); }
    RenderedReport::Line textLine(RenderedReport::Kind kind, int level, const QString &line)
    {
        RenderedReport::Line l;
        l.kind = kind;
        l.level = level;
        l.text = expand(line);
        return l;
    }
    QString groupKey(int level, int row)
    {
        m_context.setRow(row);
        return ReportExpr::displayText(ReportExpr::evaluate(m_groups.at(level), m_context));
    }
    void totals(RenderedReport &out, RenderedReport::Kind kind, int level)
    {
        bool any = false;
        RenderedReport::Line l;
        l.kind = kind;
        l.level = level;
        for (int c = 0; c < m_report.columns.size(); ++c) {
            const ReportColumn &col = m_report.columns.at(c);
            if (col.total.isEmpty()) {
                l.cells << QString();
                continue;
            }
            any = true;
            ReportExpr::TotalKind kind = ReportExpr::TotalKind::Sum;
            ReportExpr::totalKindOf(col.total, kind);
            const int rows = m_context.scopeRowCount();
            QList<QVariant> values;
            values.reserve(rows);
            for (int r = 0; r < rows; ++r)
                values << ReportExpr::evaluate(m_columns.at(c), m_context.scopeRow(r));
            const QVariant value = ReportExpr::total(kind, values);
            const QString text = kind == ReportExpr::TotalKind::Count
                                     ? ReportExpr::displayText(value)
                                     : ReportExpr::formatValue(value, col.format);
            l.cells << text;
        }
        if (any)
            out.lines << l;
    }
    void group(RenderedReport &out, int level, int first, int end)
    {
        if (level >= m_groups.size()) {
            for (int r = first; r < end; ++r) {
                m_context.setScope(r, r + 1);
                m_context.setRow(r);
                RenderedReport::Line l;
                l.kind = RenderedReport::Kind::Detail;
                for (int c = 0; c < m_columns.size(); ++c) {
                    l.cells << ReportExpr::formatValue(
                        ReportExpr::evaluate(m_columns.at(c), m_context),
                        m_report.columns.at(c).format);
                }
                out.lines << l;
            }
            return;
        }
        const ReportGroup &g = m_report.groups.at(level);
        int start = first;
        bool firstGroup = true;
        while (start < end) {
            const QString key = groupKey(level, start);
            int stop = start + 1;
            while (stop < end && groupKey(level, stop) == key)
                ++stop;
            m_context.setScope(start, stop);
            m_context.setRow(start);
            const int before = int(out.lines.size());
            for (const QString &line : g.header)
                out.lines << textLine(RenderedReport::Kind::GroupHeader, level, line);
            group(out, level + 1, start, stop);
            m_context.setScope(start, stop);
            m_context.setRow(stop - 1);
            if (g.totals)
                totals(out, RenderedReport::Kind::GroupTotals, level);
            for (const QString &line : g.footer)
                out.lines << textLine(RenderedReport::Kind::GroupFooter, level, line);
            if (g.newPage && !firstGroup && before < out.lines.size())
                out.lines[before].newPage = true;
            firstGroup = false;
            start = stop;
        }
    }

    const ReportTemplate &m_report;
    const ReportDataSet &m_main;
    // Declared before m_context, which is constructed with a reference to it.
    QHash<QString, QVariant> m_variables;
    RowContext m_context;
    QList<ReportExpr::NodePtr> m_columns;
    QList<ReportExpr::NodePtr> m_groups;
};

} // namespace

// The layout lives only for this call and refers to the arguments without copying the data sets. A
// ReportError from parsing or evaluating passes through to the caller.
RenderedReport renderReport(const ReportTemplate &report, const ReportDataSet &main,
                            const ReportDataSet &second, const ReportVariables &variables)
{
    return Layout(report, main, second, variables).run();
}

QString checkTemplate(const ReportTemplate &report, const ReportDataSet &main,
                      const ReportDataSet &second, const ReportVariables &variables)
{
    // A laid-out copy over the first row alone finds every unknown name a row can reach.
    ReportDataSet sample = main;
    if (sample.rows.size() > 1)
        sample.rows.resize(1);
    // The rendered result is dropped; only the first error's message matters, and an empty string
    // means none was thrown.
    try {
        renderReport(report, sample, second, variables);
    } catch (const ReportError &e) {
        return e.message();
    }
    return QString();
}
