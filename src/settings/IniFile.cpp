#include "settings/IniFile.h"

#include "common/LocaleFormats.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QByteArray Utf8Bom("\xEF\xBB\xBF");

QByteArray nativeEol()
{
#ifdef Q_OS_WIN
    return QByteArrayLiteral("\r\n");
#else
    return QByteArrayLiteral("\n");
#endif
}

bool sameName(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// A value written with quotes around it reads without them, as the profile functions do; that is
// how a hand-edited value keeps leading or trailing blanks.
QString unquote(const QString &v)
{
    // The size test keeps a lone quote from counting as both opening and closing one. Only one
    // pair goes: ""a"" becomes "a", and quotes that do not match stay.
    if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) &&
        v.back() == v.front())
        return v.mid(1, v.size() - 2);
    return v;
}

// A line break inside a value would split the line and could start a section of its own.
QString singleLine(QString v)
{
    // Each character is replaced singly, so a "\r\n" pair becomes two blanks.
    v.replace(QLatin1Char('\r'), QLatin1Char(' '));
    v.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return v;
}

} // namespace

IniFile::IniFile(const QString &path) : m_path(path), m_eol(nativeEol()) {}

bool IniFile::load()
{
    m_error.clear();
    // Emptied before anything can fail, so no lines of an earlier load survive an error.
    setBytes(QByteArray());
    const QFileInfo info(m_path);
    // exists() follows links, so a link whose target is gone looks missing. It is not taken for an
    // empty file but goes on to open(), which reports the error.
    if (!info.exists() && !info.isSymLink())
        return true;
    if (info.isDir()) {
        m_error = QStringLiteral("Cannot read \"%1\": it is a folder.")
                      .arg(QDir::toNativeSeparators(m_path));
        return false;
    }
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("Cannot read \"%1\": %2")
                      .arg(QDir::toNativeSeparators(m_path), file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    // readAll() returns what it got even when reading broke off. Without this test a partial text
    // would pass as the whole file, and a later save() would write it back shortened.
    if (file.error() != QFileDevice::NoError) {
        m_error = QStringLiteral("Cannot read \"%1\": %2")
                      .arg(QDir::toNativeSeparators(m_path), file.errorString());
        return false;
    }
    setBytes(bytes);
    return true;
}

bool IniFile::save()
{
    m_error.clear();
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("Cannot write \"%1\": %2")
                      .arg(QDir::toNativeSeparators(m_path), file.errorString());
        return false;
    }
    const QByteArray bytes = toBytes();
    // A short write skips commit(), and only commit() replaces the old file, so the old content
    // stays in place on failure.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        m_error = QStringLiteral("Cannot write \"%1\": %2")
                      .arg(QDir::toNativeSeparators(m_path), file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}

void IniFile::setBytes(const QByteArray &input)
{
    m_lines.clear();
    QByteArray bytes = input;
    // The mark is taken off before the lines are split, so it is not part of the first line's raw
    // bytes; toBytes() puts it back.
    m_bom = bytes.startsWith(Utf8Bom);
    if (m_bom)
        bytes.remove(0, Utf8Bom.size());
    // Every line keeps its own line break; new lines get the file's first one, or the platform's.
    m_eol = nativeEol();
    // For "a=1\r\nb=2\n" new lines get "\r\n", while the second line still keeps its "\n". A break
    // at position 0 has no byte before it to look at.
    const qsizetype firstBreak = bytes.indexOf('\n');
    if (firstBreak >= 0)
        m_eol = firstBreak > 0 && bytes[firstBreak - 1] == '\r' ? QByteArrayLiteral("\r\n")
                                                                : QByteArrayLiteral("\n");

    qsizetype start = 0;
    // A break at the very end adds no empty line: with "a=1\n" start becomes 4, the size, and the
    // loop ends.
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        QByteArray eol = "\n";
        if (end < 0) {
            end = bytes.size();
            eol.clear();
        }
        QByteArray raw = bytes.mid(start, end - start);
        // Only a carriage return right before the line feed belongs to the break. One at the end
        // of an unended last line stays in raw and is written back with it.
        if (!eol.isEmpty() && raw.endsWith('\r')) {
            raw.chop(1);
            eol = "\r\n";
        }
        Line line = parseLine(raw);
        line.eol = eol;
        m_lines.append(line);
        start = end + 1;
    }
}

QByteArray IniFile::toBytes() const
{
    QByteArray out;
    if (m_bom)
        out += Utf8Bom;
    // A line without a break of its own gets m_eol. This also ends a formerly unended last line,
    // so that a line added after it does not run into it.
    for (const Line &line : m_lines)
        out += line.raw + (line.eol.isEmpty() ? m_eol : line.eol);
    return out;
}

// Sorts one line, without its break, into section, key or other. The raw bytes are kept whatever
// the result, and lines that fit no form stay Other, which lookups pass over. The caller sets eol.
IniFile::Line IniFile::parseLine(const QByteArray &raw)
{
    Line line;
    line.raw = raw;
    const QString text = QString::fromUtf8(raw).trimmed();
    if (text.startsWith(QLatin1Char('['))) {
        // Text after the closing bracket is ignored. Without a bracket the name runs to the end:
        // "[Data" has size 5, so mid(1, 4) gives "Data".
        int close = text.indexOf(QLatin1Char(']'));
        if (close < 0)
            close = text.size();
        line.kind = Line::Section;
        line.name = text.mid(1, close - 1).trimmed();
        return line;
    }
    if (text.startsWith(QLatin1Char(';')) || text.startsWith(QLatin1Char('#')))
        return line;
    // The first "=" divides name and value, so "Connection=host=a dbname=b" has the value "host=a
    // dbname=b". No sign (-1) or nothing before it (0) makes the line no key.
    const int eq = text.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return line;
    const QString name = text.left(eq).trimmed();
    if (name.isEmpty())
        return line;
    line.kind = Line::Key;
    line.name = name;
    line.value = unquote(text.mid(eq + 1).trimmed());
    return line;
}

// Returns the index of the first matching line, or -1. A later section of the same name is
// therefore not reached by the readers or by writeString().
int IniFile::findSection(const QString &section) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind == Line::Section && sameName(m_lines[i].name, section))
            return i;
    }
    return -1;
}

// Expects the index of a section line and stops at the next section, so a key of the same name
// elsewhere is not found.
int IniFile::findKey(int sectionLine, const QString &key) const
{
    for (int i = sectionLine + 1; i < m_lines.size(); ++i) {
        const Line &line = m_lines[i];
        if (line.kind == Line::Section)
            break;
        if (line.kind == Line::Key && sameName(line.name, key))
            return i;
    }
    return -1;
}

// The pointer leads into m_lines and holds only until the list is changed.
const IniFile::Line *IniFile::findEntry(const QString &section, const QString &key) const
{
    const int s = findSection(section);
    if (s < 0)
        return nullptr;
    const int k = findKey(s, key);
    return k < 0 ? nullptr : &m_lines[k];
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    return findEntry(section, key) != nullptr;
}

bool IniFile::containsSection(const QString &section) const
{
    return findSection(section) >= 0;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList names;
    const int s = findSection(section);
    if (s < 0)
        return names;
    for (int i = s + 1; i < m_lines.size() && m_lines[i].kind != Line::Section; ++i) {
        const Line &line = m_lines[i];
        // Compared without case, so "Size" followed by "SIZE" gives "Size" alone, the entry
        // readString() would find.
        if (line.kind == Line::Key && !names.contains(line.name, Qt::CaseInsensitive))
            names.append(line.name);
    }
    return names;
}

QString IniFile::readString(const QString &section, const QString &key,
                            const QString &defaultValue) const
{
    const Line *line = findEntry(section, key);
    return line ? line->value : defaultValue;
}

void IniFile::removeKey(const QString &section, const QString &key)
{
    for (int s = findSection(section); s >= 0;) {
        int end = s + 1;
        while (end < m_lines.size() && m_lines[end].kind != Line::Section)
            ++end;
        bool keys = false;
        for (int i = end - 1; i > s; --i) {
            if (m_lines[i].kind == Line::Key && sameName(m_lines[i].name, key)) {
                m_lines.removeAt(i);
                --end;
            } else if (m_lines[i].kind == Line::Key) {
                keys = true;
            }
        }
        if (!keys) {
            // Its header and the blank lines it held go too.
            while (end > s + 1 && m_lines[end - 1].raw.trimmed().isEmpty())
                m_lines.removeAt(--end);
            if (end == s + 1) {
                m_lines.removeAt(s);
                --end;
            }
        }
        // A section the file repeats further down.
        int next = -1;
        for (int i = end; i < m_lines.size() && next < 0; ++i) {
            if (m_lines[i].kind == Line::Section && sameName(m_lines[i].name, section))
                next = i;
        }
        s = next;
    }
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    const QString v = singleLine(value);
    const int s = findSection(section);
    if (s < 0) {
        // A blank line sets the new section apart, unless the file is empty or already ends in
        // one.
        if (!m_lines.isEmpty() && !m_lines.back().raw.trimmed().isEmpty())
            m_lines.append(parseLine(QByteArray()));
        // New lines go through parseLine() so that they carry kind and name, and the next lookup
        // finds them. The section is last in the file, so the key appended after it belongs to it.
        m_lines.append(parseLine('[' + section.toUtf8() + ']'));
        m_lines.append(parseLine(key.toUtf8() + '=' + v.toUtf8()));
        return;
    }
    const int k = findKey(s, key);
    if (k >= 0) {
        // Keep the key as the file spells it, and the blanks around "=".
        Line &line = m_lines[k];
        // For "Engine = sqlite" the sign is at 7, cut starts at 8 and moves past the blank to 9,
        // so "Engine = " stays and only the value is replaced.
        int cut = line.raw.indexOf('=') + 1;
        while (cut < line.raw.size() && (line.raw[cut] == ' ' || line.raw[cut] == '\t'))
            ++cut;
        // parseLine() returns a line without a break. If the old one were not carried over, a file
        // with mixed breaks would change here.
        const QByteArray eol = line.eol;
        line = parseLine(line.raw.left(cut) + v.toUtf8());
        line.eol = eol;
        return;
    }
    // After the section's last key, so that blank lines and comments that lead into the next
    // section stay with it.
    int after = s;
    // In a section without keys after stays at the header, and the new key goes directly below it.
    for (int i = s + 1; i < m_lines.size() && m_lines[i].kind != Line::Section; ++i) {
        if (m_lines[i].kind == Line::Key)
            after = i;
    }
    m_lines.insert(after + 1, parseLine(key.toUtf8() + '=' + v.toUtf8()));
}

std::optional<qint32> IniFile::parseInteger(const QString &input)
{
    const QString text = input.trimmed();
    int i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    if (text.mid(i, 2).compare(QLatin1String("0x"), Qt::CaseInsensitive) == 0) {
        base = 16;
        i += 2;
    }
    // Nothing is left after the sign or the prefix, as with an empty text, "-" or "0x".
    if (i >= text.size())
        return std::nullopt;
    // The largest magnitude a signed 32-bit integer holds; checked after every digit, so the
    // sum never comes near the 64-bit limit.
    const qint64 limit = negative ? qint64(1) << 31 : (qint64(1) << 31) - 1;
    // Kept positive until the end, with a limit one higher for negatives: "-2147483648" is
    // accepted and "2147483648" is not. At most 2^31 * 16 + 15 is reached before the test.
    qint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].toLower().unicode();
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        if (digit < 0)
            return std::nullopt;
        magnitude = magnitude * base + digit;
        if (magnitude > limit)
            return std::nullopt;
    }
    return qint32(negative ? -magnitude : magnitude);
}

qint32 IniFile::readInteger(const QString &section, const QString &key, qint32 defaultValue) const
{
    const Line *line = findEntry(section, key);
    if (!line)
        return defaultValue;
    return parseInteger(line->value).value_or(defaultValue);
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    // Any integer other than 0 is true. Words such as "true" are no integers and give the default.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

QTime IniFile::readTime(const QString &section, const QString &key, const QTime &defaultValue) const
{
    const Line *line = findEntry(section, key);
    if (!line)
        return defaultValue;
    const QTime t = parseTime(line->value);
    return t.isValid() ? t : defaultValue;
}

QDate IniFile::readDate(const QString &section, const QString &key, const QDate &defaultValue) const
{
    const Line *line = findEntry(section, key);
    if (!line)
        return defaultValue;
    const QDate d = parseDate(line->value);
    return d.isValid() ? d : defaultValue;
}

QTime IniFile::parseTime(const QString &text)
{
    const QTime t = QTime::fromString(text.trimmed(), QStringLiteral("HH:mm:ss"));
    return t.isValid() ? t : LocaleFormats::parseLongTime(text);
}

QDate IniFile::parseDate(const QString &text)
{
    const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d : LocaleFormats::parseShortDate(text);
}

QString IniFile::formatTime(const QTime &time)
{
    return time.isValid() ? time.toString(QStringLiteral("HH:mm:ss")) : QString();
}

QString IniFile::formatDate(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

void IniFile::writeInteger(const QString &section, const QString &key, qint64 value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::writeTime(const QString &section, const QString &key, const QTime &value)
{
    writeString(section, key, formatTime(value));
}

void IniFile::writeDate(const QString &section, const QString &key, const QDate &value)
{
    writeString(section, key, formatDate(value));
}
