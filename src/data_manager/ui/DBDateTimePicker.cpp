/*
 * Keeps a date editor in step with one field of the current row: readField loads the stored value
 * into the control, and a date the user changes goes back through the grid model's writeField.
 * m_reading separates the two directions, so a date set while loading is not written back.
 */
#include "data_manager/ui/DBDateTimePicker.h"

#include "data/engine/DataSet.h"
#include "data_manager/TableGridModel.h"

TDBDateTimePicker::TDBDateTimePicker(QWidget *parent) : QDateEdit(parent)
{
    setCalendarPopup(true);
    setMinimumDate(QDate(1899, 12, 30));
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    connect(this, &QDateEdit::dateChanged, this, &TDBDateTimePicker::userChangedDate);
}

void TDBDateTimePicker::setDataSource(TableGridModel *source)
{
    m_source = source;
    readField();
}

void TDBDateTimePicker::setDataField(const QString &field)
{
    m_field = field;
    readField();
}

void TDBDateTimePicker::readField()
{
    m_reading = true;
    QDate shown(1899, 12, 30);
    DataSet *ds = m_source ? m_source->dataSet() : nullptr;
    if (ds && ds->isOpen() && ds->fieldIndex(m_field) >= 0) {
        const QVariant v = ds->value(m_field);
        if (v.isValid())
            shown = v.toDate();
        else if (m_defaultToday)
            shown = QDate::currentDate();
    }
    setDate(shown);
    m_reading = false;
}

void TDBDateTimePicker::userChangedDate(const QDate &date)
{
    if (m_reading || !m_source)
        return;
    DataSet *ds = m_source->dataSet();
    if (!ds || !ds->isOpen())
        return;
    const int field = ds->fieldIndex(m_field);
    const int row = m_source->hasInsertRow() ? m_source->insertRow() : ds->recNo();
    if (field < 0 || row < 0)
        return;
    // When nothing was written the field keeps its stored value, so the control is loaded again to
    // stop showing the rejected date.
    if (!m_source->writeField(row, field, date))
        readField();
}
