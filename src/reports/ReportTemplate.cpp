/*
 * Converts a report template between its in-memory form and the sectioned text described below,
 * and reads and writes that text as a file. Reading runs from load() through parse() to
 * readSections(), which splits the text into sections and entries without knowing what they mean;
 * parse() then gives them meaning and rejects unknown names. Writing runs from save() through
 * toText(), whose helpers pick a form for each value that readSections() can undo. Sections and
 * entries carry their line number so that an error can name the place. Reading fails with
 * ReportError, while save() returns false.
 */
#include "reports/ReportTemplate.h"

#include <QFile>
#include <QSaveFile>
#include <QTextStream>

// The file is plain UTF-8 text in sections, one "Key = value" a line, so that a template reads
// well and its changes show in a diff:
//
//   [Report]            Title, Orientation (Portrait or Landscape)
//   [Variables]         one line per variable: SQL = ..., Timesheet = true
//   [ReportTitle] [PageHeader] [Summary] [PageFooter]
//                       Line = text with [expressions], one key per line; Summary also Totals
//   [Group]             Expression, NewPage, Totals, Header = ..., Footer = ... (one per line)
//   [Column]            Caption, Expression, Width, Align (Left, Center, Right), Format, Total
//
// [Group] and [Column] sections repeat, each one the next group or column. A value that runs
// over several lines (an SQL statement) starts on the line after "Key =" and has each of its
// lines indented by four blanks. Lines starting with "#" or ";" are comments.

const QString ReportTemplate::Extension = QStringLiteral(".rtpl");
const QString ReportTemplate::FileFilter = QStringLiteral("Custom Report (*.rtpl);;Any File (*)");

namespace {

// Marks the lines that continue a value. writeValue() puts it in front and readSections() takes
// exactly this much off again, so deeper indentation inside an SQL statement survives.
const QString Indent = QStringLiteral("    ");

// Every other word counts as false without an error, an empty value too: " Yes " gives true, "on"
// gives false.
bool yes(const QString &value)
{
    const QString v = value.trimmed().toLower();
    return v == QLatin1String("true") || v == QLatin1String("yes") || v == QLatin1String("1");
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The words must stay those parse() compares with. The switch has no default, so a compiler can
// warn when an alignment is added and not handled here.
QString alignText(ColumnAlign a)
{
    switch (a) {
    case ColumnAlign::Center:
        return QStringLiteral("Center");
    case ColumnAlign::Right:
        return QStringLiteral("Right");
    case ColumnAlign::Left:
        break;
    }
    return QStringLiteral("Left");
}

// The short form is used only for a single line without blanks at its ends, because the reader
// trims what follows "=". A value of two blanks and "a" therefore goes below the key as six blanks
// and "a", and comes back with its two blanks.
void writeValue(QTextStream &out, const QString &key, const QString &value)
{
    if (!value.contains(QLatin1Char('\n')) && value == value.trimmed()) {
        out << key << " = " << value << '\n';
        return;
    }
    out << key << " =\n";
    // Empty lines get no indent, so the file holds no trailing blanks for them; readSections()
    // puts them back when another indented line follows.
    for (const QString &line : value.split(QLatin1Char('\n')))
        out << (line.isEmpty() ? QString() : Indent + line) << '\n';
}

// The key is repeated for each line and the order in the file is the order in print. An empty list
// writes nothing.
void writeLines(QTextStream &out, const QString &key, const QStringList &lines)
{
    for (const QString &line : lines)
        writeValue(out, key, line);
}

// One key with its value. The line is that of the key, even when the value runs over the lines
// below it.
struct Entry
{
    QString key;
    QString value;
    int line;
};

// The name keeps the letter case of the file for use in messages; parse() lowers its own copy.
// Entries stay in file order with repeated keys kept, since "Line", "Header" and "Footer" rely on
// repetition.
struct Section
{
    QString name;
    int line;
    QList<Entry> entries;
};

// Scans line by line with one piece of state: multi points to the entry whose value is still open,
// or is null. Blank lines inside an open value are held back until it is clear whether the value
// goes on.
QList<Section> readSections(const QString &text)
{
    QList<Section> sections;
    // Windows line ends are turned into plain ones first, because the lines of an open value are
    // not trimmed and would keep the carriage return. The replacement works on a copy, as
    // replace() changes its string in place.
    const QStringList lines =
        QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));
    Entry *multi = nullptr; // the entry whose indented lines follow
    QStringList pendingBlank;
    for (int i = 0; i < lines.size(); ++i) {
        const QString &raw = lines.at(i);
        const int lineNo = i + 1;
        // This test comes before those for comments and sections, so an indented "# x" or "[a]"
        // within an open value is part of the value.
        if (multi && raw.startsWith(Indent)) {
            for (const QString &b : pendingBlank)
                multi->value += b + QLatin1Char('\n');
            pendingBlank.clear();
            // Only the first four blanks go; a line indented by six keeps two. Each line adds a
            // line end, and the surplus one after the last line is chopped when the value closes.
            multi->value += raw.mid(Indent.size()) + QLatin1Char('\n');
            continue;
        }
        if (multi && raw.trimmed().isEmpty()) {
            pendingBlank << QString(); // kept only when the value goes on after it
            continue;
        }
        // The first line that is neither indented nor blank closes the value. The pointer is
        // cleared before anything is appended below, since an append may move the entries and
        // leave it dangling. Blank lines held back are dropped: they only separated the value from
        // what follows.
        if (multi) {
            if (multi->value.endsWith(QLatin1Char('\n')))
                multi->value.chop(1);
            multi = nullptr;
            pendingBlank.clear();
        }
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) ||
            line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            sections.append({line.mid(1, line.size() - 2).trimmed(), lineNo, {}});
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        // Refuses a line without "=", one that starts with it and so has no key, and a key before
        // the first section. Only the first "=" divides, so "SQL = a = b" has the value "a = b".
        if (eq <= 0 || sections.isEmpty()) {
            throw ReportError(
                QStringLiteral("Line %1 of the report template cannot be read: \"%2\".")
                    .arg(lineNo)
                    .arg(line));
        }
        Entry e{line.left(eq).trimmed(), line.mid(eq + 1).trimmed(), lineNo};
        sections.last().entries.append(e);
        // An empty value may be truly empty or begin on the next line; the lines that follow
        // decide. The pointer must go to the entry in the list, not to the local copy.
        if (e.value.isEmpty())
            multi = &sections.last().entries.last();
    }
    // The text may end while a value is open, so its last line end has to come off here as well.
    if (multi && multi->value.endsWith(QLatin1Char('\n')))
        multi->value.chop(1);
    return sections;
}

// toInt() accepts whole numbers only, so "12.5" and an empty value are refused just like 0 or
// 1001. The designer clamps to the same range, and the two limits must change together.
int widthOf(const Entry &e)
{
    bool ok = false;
    const int w = e.value.toInt(&ok);
    if (!ok || w < 1 || w > 1000) {
        throw ReportError(QStringLiteral("Line %1 of the report template: the width \"%2\" is no "
                                         "number from 1 to 1000.")
                              .arg(e.line)
                              .arg(e.value));
    }
    return w;
}

// The last branch for sections with a fixed set of keys. A misspelt key stops the reading; if it
// were skipped, the next save would drop it from the file.
[[noreturn]] void unknownKey(const Section &s, const Entry &e)
{
    throw ReportError(QStringLiteral("Line %1 of the report template: [%2] has no \"%3\".")
                          .arg(e.line)
                          .arg(s.name, e.key));
}

bool keyIs(const Entry &e, const char *name)
{
    return e.key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

} // namespace

bool ReportColumn::operator==(const ReportColumn &o) const
{
    return caption == o.caption && expression == o.expression && width == o.width &&
           align == o.align && format == o.format && total == o.total;
}

bool ReportGroup::operator==(const ReportGroup &o) const
{
    return expression == o.expression && header == o.header && footer == o.footer &&
           totals == o.totals && newPage == o.newPage;
}

// Text compares with regard to letter case, and order counts: the same variables in another order
// make a different template.
bool ReportTemplate::operator==(const ReportTemplate &o) const
{
    return title == o.title && landscape == o.landscape && variables == o.variables &&
           reportTitle == o.reportTitle && pageHeader == o.pageHeader && groups == o.groups &&
           columns == o.columns && summary == o.summary && summaryTotals == o.summaryTotals &&
           pageFooter == o.pageFooter;
}

// The first match wins. A missing variable and one set to nothing both give an empty string;
// hasVariable() tells them apart.
QString ReportTemplate::variable(const QString &name) const
{
    for (const auto &v : variables)
        if (v.first.compare(name, Qt::CaseInsensitive) == 0)
            return v.second;
    return QString();
}

bool ReportTemplate::hasVariable(const QString &name) const
{
    for (const auto &v : variables)
        if (v.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// An existing variable keeps its place and the spelling of its name, and only the value changes.
// Setting "sql" after "SQL" thus leaves one entry, named "SQL".
void ReportTemplate::setVariable(const QString &name, const QString &value)
{
    for (auto &v : variables) {
        if (v.first.compare(name, Qt::CaseInsensitive) == 0) {
            v.second = value;
            return;
        }
    }
    variables.append({name, value});
}

void ReportTemplate::removeVariable(const QString &name)
{
    // Runs backwards so that a removal does not shift the entries still to be looked at.
    for (int i = int(variables.size()) - 1; i >= 0; --i)
        if (variables.at(i).first.compare(name, Qt::CaseInsensitive) == 0)
            variables.removeAt(i);
}

// Sections and keys come in a fixed order, so equal templates give equal text and a diff shows
// real changes only. Comments from a file that was read are not kept, because readSections() drops
// them.
QString ReportTemplate::toText() const
{
    QString text;
    QTextStream out(&text);
    out << "# Rostavo report template\n\n[Report]\n";
    writeValue(out, QStringLiteral("Title"), title);
    out << "Orientation = " << (landscape ? "Landscape" : "Portrait") << '\n';
    if (!variables.isEmpty()) {
        out << "\n[Variables]\n";
        for (const auto &v : variables)
            writeValue(out, v.first, v.second);
    }
    // An empty band leaves out its whole section, which reads back as an empty list.
    const auto band = [&out](const char *name, const QStringList &lines) {
        if (lines.isEmpty())
            return;
        out << "\n[" << name << "]\n";
        writeLines(out, QStringLiteral("Line"), lines);
    };
    band("ReportTitle", reportTitle);
    band("PageHeader", pageHeader);
    for (const ReportGroup &g : groups) {
        out << "\n[Group]\n";
        writeValue(out, QStringLiteral("Expression"), g.expression);
        out << "NewPage = " << boolText(g.newPage) << '\n';
        out << "Totals = " << boolText(g.totals) << '\n';
        writeLines(out, QStringLiteral("Header"), g.header);
        writeLines(out, QStringLiteral("Footer"), g.footer);
    }
    for (const ReportColumn &c : columns) {
        out << "\n[Column]\n";
        writeValue(out, QStringLiteral("Caption"), c.caption);
        writeValue(out, QStringLiteral("Expression"), c.expression);
        out << "Width = " << c.width << '\n';
        out << "Align = " << alignText(c.align) << '\n';
        // Format and Total are left out when blank, as blank is what a new ReportColumn starts
        // with.
        if (!c.format.isEmpty())
            out << "Format = " << c.format << '\n';
        if (!c.total.isEmpty())
            out << "Total = " << c.total << '\n';
    }
    // With the totals switched off the section is needed even without lines: summaryTotals starts
    // as true, so leaving it out would switch them on again at the next reading.
    if (!summary.isEmpty() || !summaryTotals) {
        out << "\n[Summary]\n";
        out << "Totals = " << boolText(summaryTotals) << '\n';
        writeLines(out, QStringLiteral("Line"), summary);
    }
    band("PageFooter", pageFooter);
    out.flush();
    return text;
}

// Starts from the defaults and lets each section change them, so a key that is left out keeps its
// default. A band section that appears twice adds its lines to the first, while a repeated Title
// or Orientation replaces the earlier one.
ReportTemplate ReportTemplate::parse(const QString &text)
{
    ReportTemplate t;
    bool sawReport = false;
    for (const Section &s : readSections(text)) {
        const QString name = s.name.toLower();
        if (name == QLatin1String("report")) {
            sawReport = true;
            for (const Entry &e : s.entries) {
                if (keyIs(e, "Title"))
                    t.title = e.value;
                else if (keyIs(e, "Orientation"))
                    t.landscape =
                        e.value.compare(QLatin1String("Landscape"), Qt::CaseInsensitive) == 0;
                else
                    unknownKey(s, e);
            }
        } else if (name == QLatin1String("variables")) {
            // Variable names are free, so no key is unknown here. When a name is repeated, the
            // last value stays.
            for (const Entry &e : s.entries)
                t.setVariable(e.key, e.value);
        } else if (name == QLatin1String("reporttitle") || name == QLatin1String("pageheader") ||
                   name == QLatin1String("summary") || name == QLatin1String("pagefooter")) {
            // The four bands share one loop through this reference. "Totals" is accepted only in
            // [Summary]; in the others it is an unknown key.
            QStringList &lines = name == QLatin1String("reporttitle")  ? t.reportTitle
                                 : name == QLatin1String("pageheader") ? t.pageHeader
                                 : name == QLatin1String("summary")    ? t.summary
                                                                       : t.pageFooter;
            for (const Entry &e : s.entries) {
                if (keyIs(e, "Line"))
                    lines << e.value;
                else if (name == QLatin1String("summary") && keyIs(e, "Totals"))
                    t.summaryTotals = yes(e.value);
                else
                    unknownKey(s, e);
            }
        } else if (name == QLatin1String("group")) {
            ReportGroup g;
            for (const Entry &e : s.entries) {
                // "Field" is read as another word for "Expression"; toText() writes "Expression",
                // so a save turns one into the other.
                if (keyIs(e, "Expression") || keyIs(e, "Field"))
                    g.expression = e.value;
                else if (keyIs(e, "NewPage"))
                    g.newPage = yes(e.value);
                else if (keyIs(e, "Totals"))
                    g.totals = yes(e.value);
                else if (keyIs(e, "Header"))
                    g.header << e.value;
                else if (keyIs(e, "Footer"))
                    g.footer << e.value;
                else
                    unknownKey(s, e);
            }
            // Checked after all entries, as the keys may come in any order. The message names the
            // line of the section heading, because a missing key has no line of its own.
            if (g.expression.trimmed().isEmpty()) {
                throw ReportError(
                    QStringLiteral("Line %1 of the report template: the group has no expression.")
                        .arg(s.line));
            }
            t.groups << g;
        } else if (name == QLatin1String("column")) {
            ReportColumn c;
            for (const Entry &e : s.entries) {
                if (keyIs(e, "Caption"))
                    c.caption = e.value;
                else if (keyIs(e, "Expression"))
                    c.expression = e.value;
                else if (keyIs(e, "Width"))
                    c.width = widthOf(e);
                else if (keyIs(e, "Align")) {
                    const QString a = e.value.toLower();
                    // Unlike a bad width, an unknown word raises no error and gives Left.
                    c.align = a == QLatin1String("right")    ? ColumnAlign::Right
                              : a == QLatin1String("center") ? ColumnAlign::Center
                                                             : ColumnAlign::Left;
                } else if (keyIs(e, "Format"))
                    c.format = e.value.toLower();
                else if (keyIs(e, "Total"))
                    c.total = e.value.toLower();
                else
                    unknownKey(s, e);
            }
            t.columns << c;
        } else {
            throw ReportError(
                QStringLiteral("Line %1 of the report template: unknown section [%2].")
                    .arg(s.line)
                    .arg(s.name));
        }
    }
    // Even an empty [Report] section is enough to pass. Empty text has no sections at all and ends
    // here.
    if (!sawReport)
        throw ReportError(
            QStringLiteral("This is no report template: it has no [Report] section."));
    return t;
}

ReportTemplate ReportTemplate::load(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("Could not read %1: %2").arg(path, f.errorString()));
    try {
        return parse(QString::fromUtf8(f.readAll()));
    } catch (const ReportError &e) {
        throw ReportError(path + QStringLiteral(": ") + e.message());
    }
}

bool ReportTemplate::save(const QString &path, QString *error) const
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // write leaves the former file as it was. The chain stops at the first step that fails, and
    // errorString() then tells about that step.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(toText().toUtf8()) < 0 || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}
