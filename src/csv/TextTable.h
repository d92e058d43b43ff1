#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <QVector>

#include <stdexcept>

// The text table: a delimited text file whose first line names the fields, read whole into memory
// and offered as a read-write table of text fields. The separator is DivChar (tab unless set).
// Meant for small work files such as a report's timesheet.
//
// File form: line 1 the names separated by DivChar (a trailing separator adds a field with an
// empty name), then one record per line, its values in name order. It is read with the one CSV
// reader (Csv::Reader) and written so that it reads back the same: a value that holds the
// separator, a quote, a line break or blanks at either end is written in double quotes. Reading
// splits a record into exactly as many values as there are names (missing ones empty, extra ones
// dropped) and stops at the end of the file or at the first empty line. Lines end at CR LF, CR or
// LF; every line written ends with CR LF. Text is UTF-8.

class TextTableError : public std::runtime_error
{
public:
    explicit TextTableError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// The cell store: cells row by row; the cell in column c of row r is item c + r * ColCount. Each
// row carries an integer tag, its record identity.
class TStrGrid
{
public:
    int RowCount() const { return m_rows; }
    int ColCount() const { return m_cols; }
    QChar DivChar = QLatin1Char('\t');

    QString cell(int c, int r) const;
    void setCell(int c, int r, const QString &text);
    int rowTag(int r) const;
    void setRowTag(int r, int tag);
    // Inserts a row of empty cells before row r (at the end when r = RowCount).
    void insertRow(int r, int tag);
    void deleteRow(int r);
    int findRow(int tag) const; // -1 when none
    void clear();

    // Reads the text table file form; a file that cannot be opened raises TextTableError.
    void loadFromFile(const QString &fileName);
    void loadFromText(const QString &text);
    // Writes every row, cells separated by DivChar, each line ending in CR LF. Raises
    // TextTableError when the file cannot be written.
    void saveToFile(const QString &fileName) const;
    QString saveToText() const;

private:
    QStringList splitLine(const QStringList &values, int pieces) const;

    QStringList m_cells;
    QVector<int> m_tags;
    int m_rows = 0;
    int m_cols = 0;
};

class TTextTable
{
public:
    enum class State { Inactive, Browse, Edit, Insert };

    QChar DivChar() const { return m_store.DivChar; }
    void setDivChar(QChar c) { m_store.DivChar = c; }
    bool KeepData = true;
    QString FileName;

    // Reads FileName (a failure is swallowed: the rows kept in memory are used) and opens on the
    // first record. Without field names the table stays closed, without an error.
    void open();
    // Writes FileName back when records were posted, appended or deleted (a failure to write is
    // swallowed: the changes are lost); forgets the rows unless KeepData.
    void close();
    bool isOpen() const { return m_state != State::Inactive; }
    State state() const { return m_state; }

    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    int recordCount() const;
    // 1-based; 1 when positioned before the first record of a table that has records.
    int recNo() const;
    // Makes record n current for 1 <= n <= recordCount; other values change nothing.
    void setRecNo(int n);
    // The current record's identity; gotoBookmark raises "Bookmark not found" when no record has
    // it any more.
    int bookmark() const;
    void gotoBookmark(int identity);

    // Field names and widths (the longest value of the column, the name included, plus 5).
    QStringList fieldNames() const { return m_names; }
    int fieldCount() const { return int(m_names.size()); }
    int fieldWidth(int field) const { return m_widths.value(field); }
    int fieldIndex(const QString &name) const; // case-insensitive; -1 when absent

    // The current record's value (the edit buffer while editing); empty when there is none.
    QString value(const QString &field) const;
    QString value(int field) const;
    // Needs Edit or Insert state; the text is cut to the field's width.
    void setValue(const QString &field, const QString &text);
    void setValue(int field, const QString &text);

    void insert(); // a new record before the current one
    void append(); // a new record after the last
    void edit();   // raises "No Records" when there is no current record
    void post();
    void cancel();
    void deleteRecord(); // raises "No Records" when there is no current record
    void appendRecord(const QStringList &values);
    void insertRecord(const QStringList &values);

    bool isModified() const { return m_modified; }

private:
    void requireOpen() const;
    bool hasCurrent() const { return m_pos >= 0 && m_pos < m_store.RowCount(); }
    void requireCurrent() const;
    void loadBuffer();
    void writeBuffer(int row);
    void addRecord(const QStringList &values, bool atEnd);
    int field(const QString &name) const;

    TStrGrid m_store;
    QStringList m_names;
    QVector<int> m_widths;
    QStringList m_buffer;
    State m_state = State::Inactive;
    int m_pos = -1; // -1: before the first row; RowCount: after the last
    int m_lastId = 0;
    bool m_modified = false;
    bool m_eof = true;
    bool m_bof = true;
};
