#include "data_manager/ui/DBDateTimePicker.h"

#include "data/engine/DataSet.h"
#include "data_manager/TableGridModel.h"

#include <QTimer>

TDBDateTimePicker::TDBDateTimePicker(QWidget *parent) : QDateEdit(parent)
{
    setCalendarPopup(true);
    setMinimumDate(QDate(1899, 12, 30));
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    connect(this, &QDateEdit::dateChanged, this, &TDBDateTimePicker::userChangedDate);
    connect(this, &QDateEdit::editingFinished, this, [this]() {
        if (m_pending && !writePending()) {
            // Refused: the focus stays here until the date is mended or the change cancelled.
            QTimer::singleShot(0, this, [this]() {
                if (isVisible())
                    setFocus();
            });
        }
    });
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
    m_readNew = ds && ds->isOpen() && ds->state() == DataSet::State::Insert;
    m_readRow = ds && ds->isOpen() && !m_readNew ? ds->currentRowRef() : DataSet::RowRef();
    if (ds && ds->isOpen() && ds->fieldIndex(m_field) >= 0) {
        const QVariant v = ds->value(m_field);
        if (v.isValid())
            shown = v.toDate();
        else if (m_defaultToday)
            shown = QDate::currentDate();
    }
    setDate(shown);
    m_pending = false;
    m_reading = false;
}

void TDBDateTimePicker::userChangedDate()
{
    if (!m_reading)
        m_pending = true;
}

bool TDBDateTimePicker::writePending()
{
    if (!m_pending || !m_writable || !m_source)
        return true;
    DataSet *ds = m_source->dataSet();
    if (!ds || !ds->isOpen())
        return true;
    const int field = ds->fieldIndex(m_field);
    if (field < 0 || (m_readNew ? !m_source->hasInsertRow() : m_readRow.isNull()))
        return true;
    bool refused = false;
    if (m_readNew)
        m_source->writeField(m_source->insertRow(), field, date(), &refused);
    else
        m_source->writeField(m_readRow, field, date(), &refused);
    if (refused)
        return false; // the date stays to be mended
    readField();
    return true;
}
