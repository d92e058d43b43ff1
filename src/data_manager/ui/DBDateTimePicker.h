#pragma once

#include "data_manager/TableGridModel.h"

#include <QDateEdit>
#include <QPointer>

// The data-aware date picker: shows the date of `DataField` in the current row of the data set
// behind `DataSource` (a field without a value shows the zero date, 30 December 1899). A date the
// user picks or types is written to the field when the picker is left (or Enter is pressed), not
// on every key; a value the field refuses is shown, and the picker keeps the date and the focus
// so that it can be mended (the navigator's Cancel shows the stored date again). The date goes to
// the row it was read from, held by its identity: when another copy has deleted that row, the
// write is refused rather than given to the row that took its place.
// `DefaultToday` shows today for a field without a value instead.
class TDBDateTimePicker : public QDateEdit
{
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE setDataField)
    Q_PROPERTY(bool DefaultToday READ DefaultToday WRITE setDefaultToday)

public:
    explicit TDBDateTimePicker(QWidget *parent = nullptr);

    TableGridModel *DataSource() const { return m_source; }
    void setDataSource(TableGridModel *source);
    QString DataField() const { return m_field; }
    void setDataField(const QString &field);
    bool DefaultToday() const { return m_defaultToday; }
    void setDefaultToday(bool on) { m_defaultToday = on; }

    // Shows the field's value of the current row again (what was picked and not written goes).
    void readField();
    // A date picked or typed and not written yet.
    bool isPending() const { return m_pending; }
    // Writes a pending date now (the picker may be left for good: the window closes, the page
    // changes); false when the field refused it (shown, the date kept).
    bool writePending();
    // Whether picks are written (the page the picker is on is the one shown).
    void setWritable(bool on) { m_writable = on; }

private:
    void userChangedDate();

    QPointer<TableGridModel> m_source;
    DataSet::RowRef m_readRow; // the row shown, unless m_readNew (the new row)
    bool m_readNew = false;
    QString m_field;
    bool m_defaultToday = false;
    bool m_reading = false;
    bool m_pending = false;
    bool m_writable = true;
};
