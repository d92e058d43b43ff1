#pragma once

#include "data/engine/DataSet.h"

#include <QVariantList>

// A table of the database through a cursor, as the program's table objects use it: an order
// (an index chosen by name, or a field list), an optional key range, key search, locate, row
// editing and the table's maintenance.
//
// Order. An index's fields, then the primary key's, then the row id: rows with equal keys always
// come in the same order, so every scan is deterministic. NULL sorts before every value, and NULL
// in a key search or range bound matches NULL.
//
// Rows are read when the table opens and read again whenever the database has changed since
// (by any copy) and the cursor moves, the range or order changes, or the row count is asked for.
// Field values of the current row stay as read until then. A large table is read with the fields
// of its order only; the other values come in pages of rows as they are first needed, so opening
// and scrolling stay quick however many rows there are.
class Table : public DataSet
{
    Q_OBJECT

public:
    explicit Table(Database &db, const QString &tableName = QString(), QObject *parent = nullptr);
    ~Table() override;

    QString tableName() const { return m_tableName; }
    void setTableName(const QString &name); // the table must be closed

    // Opens the table (connecting the database when needed) on its first row. Raises
    // TableNotFound, OlderFormat, a damage code, or AccessDenied when another copy has the table
    // open exclusively. open() on an open table does nothing.
    void open();
    // Opens the table for this object alone: AccessDenied while any other table object, in this
    // or another running copy, has it open.
    void openExclusive();
    bool isExclusive() const { return m_exclusive && isOpen(); }
    void close() override;

    // The layout as read at open (fields, indexes, version).
    const TableDef &definition() const { return m_def; }

    // Order by an index of the layout ("" = the primary index), or by a list of fields (an empty
    // list returns to the index). Allowed open or closed; when open, the cursor stays on its row.
    // An unknown index or field raises EngineCode::General.
    void setIndexName(const QString &indexName);
    QString indexName() const { return m_indexName; }
    void setOrderFields(const QStringList &fields);
    QStringList orderFields() const { return m_orderFields; }
    QStringList keyFields() const; // the fields of the current order (no tie-breakers)

    // Exact search over the leading fields of the current order; moves to the first matching row
    // and returns true, or returns false and stays.
    bool findKey(const QVariantList &key);
    // Limits the rows to keys between low and high inclusive, each a list of values for the
    // leading fields of the current order; moves to the first row (eof() when none). Cancelled by
    // cancelRange() or close(). Allowed on a closed table too: it then opens on the range and
    // reads no other row, which keeps opening quick on a large table.
    void setRange(const QVariantList &low, const QVariantList &high);
    void cancelRange();
    bool hasRange() const { return m_hasRange; }
    // Moves to the first row (in order) whose field equals value; false and stays when none.
    bool locate(const QString &field, const QVariant &value);

    // Appends a row from values given in field order (fewer values leave the last fields unset)
    // and posts it.
    void appendRecord(const QVariantList &values);
    // Writes the log into the database file so that a copy of the file alone is current.
    void flush();

    // Maintenance. Each works on a closed table, or on one this object holds exclusively; any
    // other open of the table, here or in another copy, makes it fail with AccessDenied.
    TableVersion version(); // open or closed
    // Rebuilds the indexes; when the file itself is damaged, salvages every readable row into a
    // fresh file (needs every other copy disconnected), keeping the damaged one beside it as
    // "Rostavo.db.damaged-<date-time>".
    void repair();
    // Rewrites the table compactly and refreshes the query planner's statistics.
    void optimise();
    // Rewrites the table with a new layout, keeping its rows (matched by field name) and row ids:
    // fields added, inserted, retyped or deleted; indexes added or deleted; new version and
    // description. A row that does not fit the new layout stops it with InvalidValue and leaves
    // the table as it was.
    void restructure(const TableDef &newDef);

protected:
    QString describe() const override;
    Sync sync(bool force) override;
    QVariantList identityKey(const Row &row) const override;
    void completeRows(int row) const override;

public:
    void readField(int field) override;

protected:
    void afterWrite(qint64 rowid, bool inserted) override;
    void afterDelete() override;

private:
    void openTable(bool exclusive);
    void resolveOrder();
    QString selectSql(QVariantList &binds, const QStringList &columns) const;
    QString orderBySql() const;
    std::vector<Row> loadRows();

    int compareOrder(const Row &a, const Row &b) const;
    QVariant keyValue(int field, const QVariant &v) const;
    template <typename Fn> void maintain(Fn fn);

    QString m_tableName;
    TableDef m_def;
    bool m_exclusive = false;
    QString m_indexName;
    QStringList m_orderFields;
    QVector<int> m_keyColumns;   // the order's own fields
    QVector<int> m_orderColumns; // with the tie-breakers (row id last, as -1)
    bool m_hasRange = false;
    QVariantList m_rangeLow, m_rangeHigh;
    mutable bool m_stale = false;
    struct Token
    {
        quint64 generation = 0;
        qint64 changes = -1;
        qint64 dataVersion = -1;
        bool operator==(const Token &o) const
        {
            return generation == o.generation && changes == o.changes &&
                   dataVersion == o.dataVersion;
        }
    } m_token;
};
