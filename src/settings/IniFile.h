#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

// A settings file in the classic INI form, read and written the way the Windows profile functions
// do it, so that files written by earlier versions and files edited by hand behave the same:
// section and key names compare without regard to case, values are trimmed (and lose one pair of
// enclosing quotes), the first of two equal sections or keys wins, and writing a key changes only
// its own line, or adds the key at the end of its section, or adds the section at the end of the
// file. Every other line - comments, blank lines, unknown keys, their order and their bytes - is
// written back as it was read. New text is UTF-8.
class IniFile
{
public:
    explicit IniFile(const QString &path);

    const QString &path() const { return m_path; }

    // Reads the file. A missing file reads as an empty one. False when the file exists but cannot
    // be read; errorString() then says why and the content is left empty.
    bool load();
    // Writes the whole text through a temporary file that replaces the old one only when complete,
    // so a failed write never leaves half a file. Creates the file when missing (not its folder).
    bool save();
    QString errorString() const { return m_error; }

    // Takes the text of a file as if it had been read from disk.
    void setBytes(const QByteArray &bytes);
    // The text save() writes.
    QByteArray toBytes() const;

    bool contains(const QString &section, const QString &key) const;
    bool containsSection(const QString &section) const;
    // The keys of a section in file order, each once, as the file spells it.
    QStringList keys(const QString &section) const;
    // The value as written, or defaultValue when the key is missing. A key that is present with an
    // empty value gives the empty text, not the default.
    QString readString(const QString &section, const QString &key,
                       const QString &defaultValue = QString()) const;
    void writeString(const QString &section, const QString &key, const QString &value);
    // Takes out every line of the key in the section (a key the file repeats, too); a section
    // left without keys goes with its header. Nothing else changes.
    void removeKey(const QString &section, const QString &key);

    // The typed forms. A missing key or a value that does not parse gives the default.
    qint32 readInteger(const QString &section, const QString &key, qint32 defaultValue) const;
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;
    QTime readTime(const QString &section, const QString &key, const QTime &defaultValue) const;
    QDate readDate(const QString &section, const QString &key, const QDate &defaultValue) const;

    void writeInteger(const QString &section, const QString &key, qint64 value);
    void writeBool(const QString &section, const QString &key, bool value);
    void writeTime(const QString &section, const QString &key, const QTime &value);
    void writeDate(const QString &section, const QString &key, const QDate &value);

    // An integer as the files hold it: decimal, or hexadecimal after "0x", with an optional sign.
    // Anything else, and any number outside the signed 32-bit range, is no integer.
    static std::optional<qint32> parseInteger(const QString &text);
    // Times and dates are stored as HH:mm:ss and yyyy-MM-dd whatever the region, since copies in
    // other regions share a folder's file; the regional forms of earlier builds still read.
    // Invalid: not a time (date).
    static QTime parseTime(const QString &text);
    static QDate parseDate(const QString &text);
    static QString formatTime(const QTime &time); // empty for an invalid time
    static QString formatDate(const QDate &date); // empty for an invalid date

private:
    struct Line
    {
        enum Kind { Other, Section, Key };
        QByteArray raw; // the line's bytes without its line break
        QByteArray eol; // its line break as read; empty for a new line or an unended last one
        Kind kind = Other;
        QString name;  // section or key name, trimmed
        QString value; // key value, trimmed and unquoted
    };

    static Line parseLine(const QByteArray &raw);
    int findSection(const QString &section) const;
    int findKey(int sectionLine, const QString &key) const;
    const Line *findEntry(const QString &section, const QString &key) const;

    QString m_path;
    QString m_error;
    QList<Line> m_lines;
    QByteArray m_eol;
    bool m_bom = false;
};
