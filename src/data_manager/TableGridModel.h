#pragma once

#include "data/engine/DataSet.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QSet>

class TDM;

// The Data Manager's grid over one of the data module's data sets (a table object, or the result
// of an SQL file). Reads come from the data set's rows; every write goes through the data set, so
// the data module's cascades, row locks and edit-error answers apply as they do everywhere.
//
// Column 0 is the row mark of the multi-selection; the fields follow in stored order. Rows are
// handed to the view as it scrolls (canFetchMore / fetchMore), a batch at a time, so a table of
// many thousand rows opens without laying out all of them.
//
// An edit of an existing row is written at once: edit (locking the row), set the field, post
// (with the rename cascade its key change asked for, in one transaction). A new row
// (insertRecord) collects its values until the grid leaves it (leaveInsertRow): posted then, or
// cancelled when nothing was typed. Errors are shown through the data module's prompter and
// leave the row as stored. Booleans are check boxes; the Password column shows a mask, and a
// password typed there is stored hashed.
class TableGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int MarkColumn = 0;
    static constexpr int FetchBatch = 256;
    static const QString PasswordMask;

    explicit TableGridModel(TDM &dm, QObject *parent = nullptr);
    ~TableGridModel() override;

    // nullptr unbinds.
    void setDataSet(DataSet *dataSet);
    DataSet *dataSet() const { return m_ds; }

    int fieldOfColumn(int column) const { return column - 1; }
    int columnOfField(int field) const { return field + 1; }
    QString fieldName(int column) const;
    bool isPasswordColumn(int column) const;
    bool isBooleanColumn(int column) const;
    bool isMemoColumn(int column) const;

    // The text a row shows in a column (the mask for passwords), as Find reads it.
    QString displayText(int row, int column) const;
    // Every row of the data set, fetched or not.
    int totalRows() const { return m_total; }
    int fetchedRows() const { return m_fetched; }
    // Hands the view every row up to `row` (for Find and for moving to a row).
    void fetchUpTo(int row);

    // Row marks of the multi-selection (cleared when the rows are read again).
    bool isMarked(int row) const { return m_marks.contains(row); }
    void setMarked(int row, bool marked);
    QList<int> markedRows() const; // ascending
    void clearMarks();

    // New rows.
    bool insertRecord();
    bool hasInsertRow() const { return m_insertRow >= 0; }
    int insertRow() const { return m_insertRow; }
    // The grid left the new row: post it, or cancel it when nothing was typed. False when the
    // post failed (the row stays, its message shown).
    bool leaveInsertRow();
    void cancelInsert();

    // Deletes these rows (ascending positions) through the data set, each with the data module's
    // delete rules. Stops at the first failure (shown). Returns how many were deleted.
    int deleteRows(const QList<int> &rows);

    // Reads the data set's rows again (after writes that bypass it).
    void reload();

    // QAbstractItemModel
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    // Writes one field of a row as the grid and the record pages do. False when nothing was
    // written (abandoned, refused; the message was shown).
    bool writeField(int row, int field, const QVariant &value);

Q_SIGNALS:
    // A write reached the database (post or delete).
    void written();

private:
    void resetFromDataSet();
    void onReloaded();
    bool showError(const std::exception &e);

    TDM &m_dm;
    QPointer<DataSet> m_ds;
    QList<QMetaObject::Connection> m_connections;
    int m_total = 0;
    int m_fetched = 0;
    int m_insertRow = -1;
    bool m_inWrite = false;
    QSet<int> m_marks;
};
