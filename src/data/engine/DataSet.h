#pragma once

#include "data/engine/EngineError.h"
#include "data/engine/TableDef.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class Database;
class EngineLock;

// What Table and Query have in common: a cursor over rows read from the database, fields by name,
// and editing of the current row with the row events.
//
// Values are kept in their stored forms (DESIGN: dates "yyyy-MM-dd", times "hh:mm:ss", date-times
// "yyyy-MM-dd hh:mm:ss.zzz", booleans 0/1). value() gives them typed: QDate, QTime, QDateTime,
// bool, qlonglong or QString; a NULL is an invalid QVariant. setValue() accepts those types (and
// text in the stored forms), checks the value against its field and stores the canonical form.
//
// Editing. edit() locks the current row against other running copies (EngineCode::RowLocked)
// and checks that it is unchanged since it was read (EngineCode::RowChanged); on such an error the
// edit-error handler decides (retry, abort, fail). post() writes only when the row is still as it
// was read (RowChanged otherwise), then releases the lock. Moving the cursor while editing posts
// first, as closing cancels.
class DataSet : public QObject
{
    Q_OBJECT

public:
    enum class State { Inactive, Browse, Edit, Insert };
    enum class EditAction { Fail, Abort, Retry };

    // Runs before a row is deleted; throwing stops the delete (nothing is deleted).
    using BeforeDeleteHandler = std::function<void(DataSet &)>;
    // Runs when setValue() changes a field of an existing row being edited, after the new value
    // is in place and before post (oldValue() still gives the value as read). Never while
    // inserting, and not when the value set equals the one there. Throwing refuses the change:
    // the field keeps the value it had, and setValue() passes the error on.
    using FieldChangedHandler = std::function<void(DataSet &, const QString &field)>;
    // Runs inside the delete's transaction, just before the row's own DELETE: linked changes that
    // stand or fall with the delete. Throwing stops the delete and takes back what it did.
    using DeleteLinkedHandler = std::function<void(DataSet &)>;
    // Answers an error of edit(): Retry repeats the edit, Abort abandons it quietly (edit()
    // returns false), Fail rethrows the error. Without a handler the error is thrown.
    using EditErrorHandler = std::function<EditAction(DataSet &, const EngineError &)>;

    ~DataSet() override;
    DataSet(const DataSet &) = delete;
    DataSet &operator=(const DataSet &) = delete;

    Database &database() const;
    State state() const { return m_state; }
    bool isOpen() const { return m_state != State::Inactive; }
    virtual void close();

    // Navigation. After first() on rows bof() is true; next() on the last row sets eof() and
    // stays on it. A table re-reads its rows when the database changed since they were read.
    void first();
    void next();
    void prior();
    void last();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    int recordCount();
    int recNo();          // 0-based position of the current row; -1 without rows
    void moveTo(int row); // clamped to the rows there are

    // Rows by identity: a row's id is its row id in the table posts go to (the rows of a result
    // that cannot be written are numbered), with the values of a table's primary key beside it.
    // Positions change whenever another running copy adds or removes rows; ids do not, so
    // whatever outlives one step (a marked row, where a search started, a row being written) is
    // held by a RowRef. SQLite gives a deleted last row's id to the next row added: the key tells
    // that newcomer from the row the reference was taken of.
    struct RowRef
    {
        qint64 id = -1;
        QVariantList key; // stored values of the primary key (empty: none, or not a table)
        bool isNull() const { return id < 0; }
        bool operator==(const RowRef &o) const;
        bool operator!=(const RowRef &o) const { return !(*this == o); }
    };
    qint64 rowIdAt(int row) const; // -1 outside the rows
    RowRef rowRefAt(int row) const;
    RowRef currentRowRef() const; // null without a current row
    // The position of that row now, the rows read again first when the database changed; -1 when
    // it is gone (or its id now names another row).
    int positionOf(const RowRef &ref);
    // Makes that row current; false, without moving, when it is gone. Already on it while
    // browsing, the rows are not read again (an edit then finds out whether it changed).
    bool moveToRow(const RowRef &ref);

    // Fields.
    const QList<FieldDef> &fields() const { return m_fields; }
    int fieldCount() const { return int(m_fields.size()); }
    int fieldIndex(const QString &field) const; // case-insensitive; -1 when absent
    // The current row (the edit buffer while editing or inserting). An unknown field name raises
    // EngineCode::General.
    QVariant value(const QString &field) const;
    QVariant value(int field) const;
    QString asString(const QString &field) const;     // stored text form; "" for NULL
    int asInteger(const QString &field) const;        // 0 for NULL
    bool asBoolean(const QString &field) const;       // false for NULL
    QDateTime asDateTime(const QString &field) const; // a time lies on 30 Dec 1899
    QDate asDate(const QString &field) const;
    QTime asTime(const QString &field) const;
    bool isNull(const QString &field) const;
    bool isNull(int field) const;
    // The value before the current edit (as read); NULL while inserting.
    QVariant oldValue(const QString &field) const;
    // Needs Edit or Insert state (EngineCode::WrongState otherwise). A value that does not fit the
    // field raises EngineCode::InvalidValue naming table and field; the buffer is left as it was.
    void setValue(const QString &field, const QVariant &value);
    void setValue(int field, const QVariant &value);
    void clear(const QString &field) { setValue(field, QVariant()); }
    // A row by position without moving the cursor, as last read (for grids).
    QVariant valueAt(int row, int field) const;
    // Reads one field of every row now, before a search walks it with valueAt().
    virtual void readField(int field);
    // Reads every row whole, as it is now (an export, inside a ReadSnapshot): a read that fails
    // throws. A record being edited is posted first.
    void readAllRows();
    // As valueAt, but a value that cannot be read throws instead of reading as none (an export
    // must not write it as empty).
    QVariant readValueAt(int row, int field) const;

    // Where posts go: the table ("" for a result that cannot be written) and, per field, its
    // column there ("" for a field that is not written back).
    QString sourceTable() const { return m_sourceTable; }
    QString sourceColumn(int field) const;
    int fieldOfSourceColumn(const QString &column) const; // -1 when no field shows it
    // The current row's value of a column of the source table, as read: from the row when a
    // field shows the column, otherwise from the table by the row's id.
    QVariant sourceValue(const QString &column) const;
    // Where a field's values come from, "Table.Column", as far as the engine says (a table's own
    // field, an editable result's column, a plain column of a result the file engine describes);
    // empty when it does not.
    QString originOf(int field) const;

    // Editing.
    bool canModify() const; // false for read-only query results
    // True when editing; false when the handler abandoned it. Without rows, edit() appends.
    bool edit();
    void append(); // new row; unset fields get their defaults when posted
    void post();
    void cancel();
    void deleteRecord();
    virtual void refresh(); // re-read the rows, keeping the current one where it still is

    void setBeforeDeleteHandler(BeforeDeleteHandler handler);
    void setDeleteLinkedHandler(DeleteLinkedHandler handler);
    void setFieldChangedHandler(FieldChangedHandler handler);
    void setEditErrorHandler(EditErrorHandler handler);

Q_SIGNALS:
    void reloaded();       // the rows were read again: count and positions may have changed
    void currentChanged(); // another row became current, or the current row changed
    void stateChanged();

protected:
    struct Row
    {
        qint64 rowid = 0;
        QVector<QVariant> values;
        // False while only the fields of the order are read; completeRows() reads the rest.
        bool complete = true;
    };
    // Result of bringing the rows up to date around the current row.
    struct Sync
    {
        bool vanished = false;     // the current row is gone; the cursor is on the row after it
        bool nothingAfter = false; // ... and no row follows it
    };

    explicit DataSet(Database &db, QObject *parent);

    // Subclass duties.
    virtual QString describe() const = 0; // "table \"Employees\"" for messages
    virtual Sync sync(bool force);        // re-read rows if stale
    // The identity key of a row (a table's primary key values); none by default.
    virtual QVariantList identityKey(const Row &row) const;
    virtual void afterWrite(qint64 rowid, bool inserted) = 0;
    virtual void afterDelete() = 0;

    // A large table's rows are read with their order fields only; the other values of a row are
    // read, with its neighbours, when first needed (the default reads everything at once).
    virtual void completeRows(int row) const;
    const Row &rowAt(int row) const;
    QVariant storedAt(int row, int field) const; // the stored form; reads the row when needed
    QSet<int> m_fieldsRead;                      // fields that rows not complete hold all the same
    // Further fields read for every row at once (readField), by row position; dropped whenever
    // rows are read again, inserted or removed.
    QHash<int, QVector<QVariant>> m_readColumns;

    void requireOpen() const;
    void requireDatabase() const;
    void setState(State s);
    void setCurrentFromPosition();
    void postIfEditing();
    void detachDatabase() { m_db = nullptr; }

    // The row as stored right now, read by rowid from the source table (false when gone).
    bool readSourceRow(qint64 rowid, QVector<QVariant> &values) const;
    void lockRow(qint64 rowid);
    void unlockRow();

    Database *m_db;
    QList<FieldDef> m_fields;
    QHash<QString, int> m_fieldByName; // lower-case name -> index

    // Where posts go: the source table and, per field, its column there (empty: not writable).
    QString m_sourceTable;
    QStringList m_sourceColumns;
    QStringList m_origins; // per field, "Table.Column" where the engine said (see originOf)
    bool m_writable = false;
    std::unique_ptr<EngineLock> m_lock; // the source table's lock while open

    mutable std::vector<Row> m_rows;
    int m_pos = -1;
    bool m_eof = true;
    bool m_bof = true;
    bool m_hasCurrent = false;
    Row m_current;

    State m_state = State::Inactive;
    QVector<QVariant> m_buffer;
    QVector<bool> m_assigned;
    qint64 m_lockedRow = -1;
    int m_idHint = 0; // where positionOf looks first: the next lookup is usually close by

private:
    friend class Database;
    int requireField(const QString &field) const;
    QVariant storedValue(int field) const;
    bool tryEdit();
    void checkRequired() const;
    void postEdit();
    void postInsert();

    BeforeDeleteHandler m_beforeDelete;
    DeleteLinkedHandler m_deleteLinked;
    FieldChangedHandler m_fieldChanged;
    EditErrorHandler m_editError;
};
