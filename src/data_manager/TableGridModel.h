#pragma once

#include "data/engine/DataSet.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QSet>

class TDM;

// The Data Manager's one editing state over the data set it shows (a table object, or the result
// of an SQL file): which rows are marked, which row is new and what is typed into it. The grid
// and the record pages both work through it. Reads come from the data set's rows; every write
// goes through the data set and the data module, so the cascades, row locks and edit-error
// answers apply as they do everywhere, and every write empties the schedule window's undo list
// (TDM::noteScheduleRewritten).
//
// Rows are held by identity (DataSet::RowRef), so marks and writes stay on the rows the user chose
// while another running copy adds or removes rows before them, and never pass to a row that took
// a deleted one's id.
//
// Column 0 is the row mark of the multi-selection; the fields follow in stored order. Rows are
// handed to the view as it scrolls (canFetchMore / fetchMore), a batch at a time, so a table of
// many thousand rows opens without laying out all of them.
//
// An edit of an existing row is written at once: edit (locking the row), set the field, post
// (with the rename cascade its key change asked for, in one transaction). A new row
// (insertRecord) collects its values until the grid leaves it (leaveInsertRow): posted then, or
// dropped when nothing was typed. Booleans are check boxes; the Password column shows a mask, and
// a password typed there is stored hashed.
class TableGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int MarkColumn = 0;
    static constexpr int FetchBatch = 256;
    static const QString PasswordMask;

    explicit TableGridModel(TDM &dm, QObject *parent = nullptr);
    ~TableGridModel() override;

    // nullptr unbinds. A new row not yet posted is dropped (callers post it first, see
    // postInsertRow); the marks go with the data set.
    void setDataSet(DataSet *dataSet);
    DataSet *dataSet() const { return m_ds; }
    TDM &dataModule() const { return m_dm; }

    int fieldOfColumn(int column) const { return column - 1; }
    int columnOfField(int field) const { return field + 1; }
    QString fieldName(int column) const;
    bool isPasswordColumn(int column) const;
    bool isBooleanColumn(int column) const;
    bool isMemoColumn(int column) const;
    // A colour (a field "Color" holding a Windows RGB number): shown with a swatch, chosen in
    // a colour dialog.
    bool isColorColumn(int column) const;

    // The text a row shows in a column (the mask for passwords), as Find reads it and as the
    // grid's editor starts.
    QString displayText(int row, int column) const;
    // A few words naming a row for the user: its key with a name or description beside it in
    // parentheses ("Eve (Eva, Berg)"), or the first field of a result.
    QString rowLabel(int row) const;
    // Every row of the data set, fetched or not.
    int totalRows() const { return m_total; }
    int fetchedRows() const { return m_fetched; }
    // Hands the view every row up to `row` (for Find and for moving to a row).
    void fetchUpTo(int row);

    // The identity of the row shown at `row`, and where a row is shown (-1: not among the rows,
    // or its id now names another row).
    using RowRef = DataSet::RowRef;
    RowRef rowRef(int row) const;
    int rowOf(const RowRef &ref) const;

    // Row marks of the multi-selection, by identity: they stay on their rows when the rows are
    // read again, and go with the data set.
    bool isMarked(int row) const;
    void setMarked(int row, bool marked);
    QList<int> markedRows() const;    // positions of the marked rows shown, ascending
    QList<RowRef> markedRefs() const; // every marked row: those shown in order, then any gone
    void clearMarks();

    // New rows.
    bool insertRecord();
    // While the new row is being dropped it no longer counts: a view that moves off it as it
    // goes must not post it.
    bool hasInsertRow() const { return m_insertRow >= 0 && !m_dropping; }
    int insertRow() const { return m_insertRow; }
    // Whether the new row holds anything typed.
    bool insertRowTyped() const;
    // The grid left the new row: post it, or drop it when nothing was typed. False when the
    // post failed (the row stays, its message shown).
    bool leaveInsertRow();
    // As leaveInsertRow, without showing a failure: it is thrown (an EngineError names the field
    // at fault where it can), and the row stays.
    void postInsertRow();
    void cancelInsert();

    // Writes one field of a row as the grid and the record pages do, the new row's value into
    // its buffer. False when nothing was written (unchanged, abandoned, refused: a refusal is
    // shown and writeRefused says what was typed).
    bool writeField(int row, int field, const QVariant &value, bool *refused = nullptr);
    // The row whose typed value was just refused (-1: none), until the grid has opened it again
    // (clearRefused): moving off it then is no move of the user's.
    int refusedRow() const { return m_refusedRow; }
    void clearRefused() { m_refusedRow = -1; }
    // The same for the row with this identity (a record page's row).
    bool writeField(const RowRef &ref, int field, const QVariant &value, bool *refused = nullptr);
    // As writeField, throwing instead of showing a refusal.
    bool setRowField(int row, int field, const QVariant &value);
    // The same for the row with this id (not the new row); false when the write was abandoned
    // (the row locked and the user let go) or nothing changed. A row that is gone raises
    // EngineCode::RowChanged.
    bool writeRowField(const RowRef &ref, int field, const QVariant &value);

    // Deletes these rows through the data set, each with the data module's delete rules (one
    // cascade question for them all). A row that is gone (another copy deleted it) is skipped.
    // Stops at the first failure, which is shown.
    struct DeleteResult
    {
        int deleted = 0;
        int skipped = 0;
        bool failed = false;
    };
    DeleteResult deleteRowRefs(const QList<RowRef> &refs);
    int deleteRows(const QList<int> &rows); // by position now: the rows' identities, then as above

    // Reads the data set's rows again (after writes that bypass it).
    void reload();
    // Several writes in a row (Replace All): the grid is laid out once, at the end.
    class WriteScope
    {
    public:
        explicit WriteScope(TableGridModel &model);
        ~WriteScope();
        WriteScope(const WriteScope &) = delete;
        WriteScope &operator=(const WriteScope &) = delete;

    private:
        TableGridModel &m_model;
        bool m_outer;
    };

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

Q_SIGNALS:
    // A write reached the database (post or delete).
    void written();
    // A write of `text` into this cell was refused (the message was shown): the grid opens the
    // cell again with it, so that the user can mend it.
    void writeRefused(int row, int column, const QString &text);
    // The new row could not be posted when the grid left it (the message was shown); `field`
    // is the field at fault where known. The grid goes back to it.
    void insertRowRefused(const QString &field);

private:
    void resetFromDataSet();
    void afterWrites();
    void onReloaded();
    void noteWritten();
    void showError(const std::exception &e) const;
    QVariant storedFormOf(int field, const QVariant &value) const;

    TDM &m_dm;
    QPointer<DataSet> m_ds;
    QList<QMetaObject::Connection> m_connections;
    int m_total = 0;
    int m_fetched = 0;
    int m_insertRow = -1;
    bool m_inWrite = false;
    bool m_reloadedInWrite = false;
    bool m_dropping = false;
    int m_refusedRow = -1;
    mutable int m_hint = 0;        // where rowOf looks first
    QHash<qint64, RowRef> m_marks; // by id
};
