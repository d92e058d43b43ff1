#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <stdexcept>

// The one reader of delimited text. The CSV import, the import wizard's preview and guesses, and
// the text table all read through it, so a file reads alike wherever it goes.
//
// Rules:
// - A record ends at CR LF, CR or LF outside quotes; a line break inside quotes belongs to the
//   field. A blank line is a record without fields. Lines are counted as the text has them, blank
//   lines and quoted line breaks included, so messages name the lines of the user's file.
// - Fields are separated by the delimiter. Blanks and control characters around a field are
//   dropped, and no-break spaces before it.
// - A field that begins (after blanks) with the quote character is quoted: up to the next quote
//   that is not doubled, the delimiter and line breaks are ordinary characters and two quotes
//   stand for one. The quotes are removed when the delimiter or the line's end follows the
//   closing one at once; any other text there, a blank included, keeps both quotes as part of the
//   field's text. A quote that opens and is never closed is refused, naming its line.
// - A quote inside an unquoted field is an ordinary character of it.
// - A quoted field, empty or not, is text; an unquoted empty field is no value. The export writes
//   them that way, so what it writes reads back the same.
namespace Csv {

struct Field
{
    QString text;
    bool quoted = false;
    bool operator==(const Field &o) const { return text == o.text && quoted == o.quoted; }
};

struct Record
{
    QVector<Field> fields;
    int line = 0;         // the line it starts on, 1-based
    int lines = 1;        // the lines it covers
    bool isBlank() const; // an empty line, or one of blanks alone (no delimiter, no quotes)
    QStringList texts() const;
};

class ReadError : public std::runtime_error
{
public:
    ReadError(int line, const QString &message);
    int line() const { return m_line; }
    const QString &message() const { return m_message; }

private:
    int m_line;
    QString m_message;
};

class Reader
{
public:
    // `quote` null: no field is quoted.
    Reader(const QString &text, QChar delimiter, QChar quote = QLatin1Char('"'));
    // The next record; false after the last. Throws ReadError for an unclosed quote.
    bool next(Record &record);

private:
    bool atLineEnd(int i) const;
    int skipLineEnd(int i) const;

    QString m_text;
    QChar m_delimiter;
    QChar m_quote;
    int m_pos = 0;
    int m_line = 1;
};

// Every record of the text (at most `limit` when it is positive).
QList<Record> readAll(const QString &text, QChar delimiter, QChar quote = QLatin1Char('"'),
                      int limit = -1);

// A field as the reader gives it back: `text` in quotes (inner quotes doubled) when it must be,
// because it holds the delimiter, a quote, a line break or blanks at either end, or is empty and
// must stay text rather than no value (`emptyIsText`).
QString writeField(const QString &text, QChar delimiter, bool emptyIsText = false);
// `text` in quotes, inner quotes doubled.
QString quoted(const QString &text);

} // namespace Csv
