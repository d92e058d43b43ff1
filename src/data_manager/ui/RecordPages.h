#pragma once

#include "data/engine/DataSet.h"
#include "data_manager/DataManagerLayout.h"

#include <QObject>
#include <QString>

#include <memory>

class Prompter;
class QWidget;
class TDM;
class TableGridModel;

// The Data Manager's single-record pages: one editor per field, laid out as DataManagerLayout
// lists them, reading the current row of the window's editing state (TableGridModel) and writing
// through it. An editor writes its field when it is left (or on Enter), not on every key; a list,
// a check box or a "..." button writes the choice at once. A write the field refuses is shown
// and the editor keeps what was typed and the focus, until it is mended or the navigator's Cancel
// shows the stored value again (read()).
//
// Only the page whose table the editing state holds (the bound page) writes: an editor of
// another page that is left while the pages change writes nothing, since the window posts what
// is typed (writePending) before it changes page.
class RecordPages : public QObject
{
    Q_OBJECT

public:
    RecordPages(TDM &dm, TableGridModel &model, Prompter &prompter, QWidget *window);
    ~RecordPages() override;

    // Builds the page's editors (pages 1..9) and returns the page.
    QWidget *createPage(int page);

    void setBoundPage(int page); // DataManagerLayout::DetailPage: none
    int boundPage() const { return m_boundPage; }
    // Fills the page's look-up lists from their tables.
    void fillLookups(int page);
    // The bound page's editors show the current row (or what the new row holds). What was typed
    // and not written yet stays while the row is the same one, unless `dropTyped` (the
    // navigator's Cancel).
    void read(bool dropTyped = false);

    // The row the bound page's editors show, which is the one the navigator acts on: the data
    // set's current row, unless what was typed stays with a row another copy deleted meanwhile.
    // Null when none is shown; showsNewRow() for the new row.
    DataSet::RowRef shownRow() const { return showsNewRow() ? DataSet::RowRef() : m_readRow; }
    bool showsNewRow() const { return m_readRow.id == NewRow; }

    QWidget *editorFor(int page, const QString &field) const;
    // The field of the bound page's editor last focused (its first editor's before any).
    QString focusedField() const;

    // Something typed into the bound page's editors and not written yet.
    bool hasPending() const;
    // Writes it now, without showing a refusal: an EngineError naming the field at fault is
    // thrown and the editor keeps what was typed.
    void writePending();
    // Puts the focus on the bound page's editor of `field`; false when it has none.
    bool focusField(const QString &field);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Editor;
    Editor *editorOf(const QObject *widget) const;
    // A write made in the page (an editor left, a choice made); a refusal is shown.
    void write(Editor &editor, const QVariant &value);
    void writeLater(Editor &editor);
    void chooseColor(Editor &editor);
    void chooseDays(Editor &editor);

    TDM &m_dm;
    TableGridModel &m_model;
    Prompter &m_prompter;
    QWidget *m_window;
    int m_boundPage = DataManagerLayout::DetailPage;
    static constexpr qint64 NewRow = -2; // m_readRow's id while the new row is shown
    DataSet::RowRef m_readRow;           // the row the editors show
    QString m_focusedField;
    QList<std::shared_ptr<Editor>> m_editors;
};
