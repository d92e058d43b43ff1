#pragma once

#include "data/engine/DataSet.h"

#include <QVariantList>

#include <functional>

class Query;

// One row of a result read by Query::forEachRow: its values by position, typed as the field is.
class QueryRow
{
public:
    QueryRow(const Query &query, int row) : m_query(query), m_row(row) {}
    QVariant operator()(int column) const;
    int index() const { return m_row; }

private:
    const Query &m_query;
    int m_row;
};

// SQL text run on the database: a SELECT opens a result to navigate; any other statement, or a
// script of statements each ending in ";", is executed. Values are bound as parameters, never
// written into the text: positional "?" (bindValue(int), 0-based) or named ":name".
//
// A SELECT that reads plain columns of ONE table (no join, grouping, DISTINCT or compound) gives
// an editable result: its rows carry their source row id (hidden) and edits, appends and deletes
// go to that table with the same checks and row locks as a Table. Other results are read-only.
class Query : public DataSet
{
    Q_OBJECT

public:
    explicit Query(Database &db, QObject *parent = nullptr);
    // A query with its text and its positional values, ready to run: Query(db, sql, {a, b})
    // .forEachRow(...), .execute(), .firstValue() ...
    Query(Database &db, const QString &sql, const QVariantList &values, QObject *parent = nullptr);
    ~Query() override;

    // Setting the text closes the result and clears the bound values.
    void setSql(const QString &sql);
    QString sql() const { return m_sql; }
    void bindValue(int position, const QVariant &value);
    void bindValue(const QString &name, const QVariant &value); // ":name" or "name"
    void clearBindings();
    // Replaces every bound value: values[i] goes to the (i+1)-th "?".
    void bindAll(const QVariantList &values);

    // Opens the SELECT, calls `fn` with each row in order and closes the result again.
    void forEachRow(const std::function<void(const QueryRow &row)> &fn);
    // Opens the SELECT, reads the first column of its first row (null when there is no row) and
    // closes the result again.
    QVariant firstValue();
    // Opens the SELECT and tells whether it gives any row; the result is closed again.
    bool hasRows();

    // Runs the SELECT and opens its result on the first row. A statement that returns no rows
    // raises EngineCode::General.
    void open();
    // As open(), for a statement someone wrote where reading is the job (an SQL file opened, a
    // report template): one that could change data (an UPDATE, DELETE ... RETURNING, a
    // data-changing WITH, a PRAGMA that writes) raises EngineCode::ReadOnly and changes nothing.
    // The file asks SQLite whether the prepared statement only reads; the server runs it in a
    // read-only transaction. refresh() runs it the same way.
    void openReadOnly();
    static QString readOnlyRefusal(); // the message of that refusal
    // Runs the text as one or more statements (split at ";" outside quotes and comments), in
    // order, stopping at the first error; returns the rows changed by them all.
    int execute();
    // As execute(), for statements someone wrote where writing is the job (an SQL file): on the
    // server each is first parsed by the server, and one it reads as several statements (a
    // COMMIT hidden from our split in an escape string) is refused before it runs. The read-only
    // run of openReadOnly() checks its statement alike.
    int executeWritten();
    int executeScript(const QString &script); // setSql(script) + execute()
    // Runs the text, one statement with positional "?" parameters, once for each list of values
    // (each as long as the statement has parameters), in order, stopping at the first error: it
    // is prepared once, so a thousand rows cost one parse. Returns the rows changed by them all.
    int executeForEach(const QList<QVariantList> &valueLists);
    int rowsAffected() const { return m_rowsAffected; }

    bool isEditable() const { return m_writable; }
    // The open result's columns as the engine names them, in order: fields() and, on the server,
    // the hidden row identity columns that fields() leaves out.
    QStringList resultColumns() const { return m_resultColumns; }

    void close() override;
    void refresh() override; // runs the SELECT again

protected:
    QString describe() const override;
    // An editable result's rows are told apart by the source table's key when the result shows
    // it, by every value it shows of the table otherwise.
    QVariantList identityKey(const Row &row) const override;
    void afterWrite(qint64 rowid, bool inserted) override;
    void afterDelete() override;

private:
    // Opening a SELECT, step by step: its one statement, whether its rows can be written back and
    // the fields of its result, its rows, the lock for edits, and the result taken in.
    struct SelectPlan;
    void openResult(bool readOnly, bool readAlone);
    // For forEachRow, firstValue and hasRows, whose rows are read and never written back: no
    // editable plan, so no table layout or lock is read for it.
    void openToRead();
    void runSelect(qint64 keepRowid, int keepPos);
    QString singleStatement() const;
    SelectPlan planSelect(const QString &stmt) const;
    void planFields(SelectPlan &plan) const;
    std::vector<Row> readRows(SelectPlan &plan) const;
    std::unique_ptr<EngineLock> lockForEdits(SelectPlan &plan) const;
    void takeResult(SelectPlan &plan, std::vector<Row> rows, std::unique_ptr<EngineLock> lock,
                    qint64 keepRowid, int keepPos);

    QString m_sql;
    QVariantList m_positional;
    QHash<QString, QVariant> m_named; // without the colon
    int m_rowsAffected = 0;
    QStringList m_resultColumns;
    bool m_readOnly = false;               // the open result was run by openReadOnly()
    bool m_readAlone = false;              // ... by openToRead()
    bool m_written = false;                // executeWritten() is running
    mutable QVector<int> m_identityFields; // see identityKey; worked out when first needed
    mutable bool m_identityKnown = false;
};
