#include "csv/CsvReader.h"

#include "common/DataFns.h"

namespace Csv {

namespace {

// Blanks and control characters, as TrimBlanks drops them.
bool isBlank(QChar c)
{
    return c.unicode() < 33;
}

} // namespace

bool Record::isBlank() const
{
    return fields.isEmpty() ||
           (fields.size() == 1 && !fields.first().quoted && fields.first().text.isEmpty());
}

QStringList Record::texts() const
{
    QStringList out;
    out.reserve(fields.size());
    for (const Field &f : fields)
        out << f.text;
    return out;
}

ReadError::ReadError(int line, const QString &message)
    : std::runtime_error(message.toStdString()), m_line(line), m_message(message)
{
}

Reader::Reader(const QString &text, QChar delimiter, QChar quote)
    : m_text(text), m_delimiter(delimiter), m_quote(quote)
{
    // A byte order mark read as text is no part of the first field.
    if (m_text.startsWith(QChar(0xFEFF)))
        m_text.remove(0, 1);
    // A quote that is the delimiter as well separates; it cannot also enclose.
    if (m_quote == m_delimiter)
        m_quote = QChar();
}

bool Reader::atLineEnd(int i) const
{
    const QChar c = m_text.at(i);
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

int Reader::skipLineEnd(int i) const
{
    if (m_text.at(i) == QLatin1Char('\r') && i + 1 < m_text.size() &&
        m_text.at(i + 1) == QLatin1Char('\n'))
        return i + 2;
    return i + 1;
}

bool Reader::next(Record &record)
{
    const int n = int(m_text.size());
    record = Record();
    if (m_pos >= n)
        return false;
    record.line = m_line;
    int i = m_pos;
    // A line with nothing on it: a record without fields.
    if (atLineEnd(i)) {
        m_pos = skipLineEnd(i);
        ++m_line;
        return true;
    }
    bool more = true;
    while (more) {
        Field field;
        // Blanks before the field (a tab is the delimiter when it is one).
        int start = i;
        while (i < n && !atLineEnd(i) && m_text.at(i) != m_delimiter &&
               (isBlank(m_text.at(i)) || m_text.at(i).unicode() == 160))
            ++i;
        if (i < n && !m_quote.isNull() && m_text.at(i) == m_quote) {
            field.quoted = true;
            const int openedOn = m_line;
            ++i;
            for (;;) {
                if (i >= n) {
                    throw ReadError(openedOn,
                                    QStringLiteral("The quote that opens on line %1 is never "
                                                   "closed.")
                                        .arg(openedOn));
                }
                const QChar c = m_text.at(i);
                if (c == m_quote) {
                    if (i + 1 < n && m_text.at(i + 1) == m_quote) {
                        field.text += m_quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                if (atLineEnd(i)) {
                    const int after = skipLineEnd(i);
                    field.text += m_text.mid(i, after - i);
                    i = after;
                    ++m_line;
                    ++record.lines;
                    continue;
                }
                field.text += c;
                ++i;
            }
            // The quotes enclose the field only when the delimiter (or the line's end) follows
            // at once; any other text there, a blank included, keeps them as part of the text.
            start = i;
            while (i < n && !atLineEnd(i) && m_text.at(i) != m_delimiter)
                ++i;
            if (i > start) {
                field.text =
                    TrimBlanks(m_quote + field.text + m_quote + m_text.mid(start, i - start));
                field.quoted = false;
            }
        } else {
            start = i;
            while (i < n && !atLineEnd(i) && m_text.at(i) != m_delimiter)
                ++i;
            field.text = TrimBlanks(m_text.mid(start, i - start));
            // A field of blanks alone is empty.
            if (IsBlank(field.text))
                field.text.clear();
        }
        record.fields << field;
        if (i < n && m_text.at(i) == m_delimiter && !m_delimiter.isNull()) {
            ++i;
            // A delimiter at the end of the line still opens one more (empty) field.
            more = true;
            if (i >= n || atLineEnd(i)) {
                record.fields << Field();
                more = false;
            }
        } else {
            more = false;
        }
    }
    if (i < n && atLineEnd(i)) {
        i = skipLineEnd(i);
        ++m_line;
    }
    m_pos = i;
    return true;
}

QList<Record> readAll(const QString &text, QChar delimiter, QChar quote, int limit)
{
    QList<Record> out;
    Reader reader(text, delimiter, quote);
    Record r;
    while ((limit <= 0 || out.size() < limit) && reader.next(r))
        out << r;
    return out;
}

QString quoted(const QString &text)
{
    QString s = text;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QString writeField(const QString &text, QChar delimiter, bool emptyIsText)
{
    if (text.isEmpty())
        return emptyIsText ? QStringLiteral("\"\"") : QString();
    bool must = text.contains(delimiter) || text.contains(QLatin1Char('"')) ||
                text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) ||
                isBlank(text.front()) || isBlank(text.back()) || text.front().unicode() == 160;
    return must ? quoted(text) : text;
}

} // namespace Csv
