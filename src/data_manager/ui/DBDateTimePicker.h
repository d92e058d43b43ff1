#pragma once

#include "data_manager/TableGridModel.h"

#include <QDateEdit>
#include <QPointer>

// The data-aware date picker: shows the date of `DataField` in the current row of the data set
// behind `DataSource` (a field without a value shows the zero date, 30 December 1899) and writes
// a date the user picks to the field at once; a value the field refuses is shown and the picker
// goes back to the stored date. `DefaultToday` shows today for a field without a value instead.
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

    // Shows the field's value of the current row again.
    void readField();

private:
    void userChangedDate(const QDate &date);

    QPointer<TableGridModel> m_source;
    QString m_field;
    bool m_defaultToday = false;
    bool m_reading = false;
};
