/*
 * Shows one half of a date-time but writes it whole: each setter joins the new half with the
 * present other half, read through Time() or Date().
 */
#include "settings/ui/SplitDateTimePicker.h"

#include "common/LocaleFormats.h"

TSplitDateTimePicker::TSplitDateTimePicker(Kind kind, QWidget *parent)
    : QDateTimeEdit(parent), m_kind(kind)
{
    if (kind == Kind::Time) {
        setDisplayFormat(LocaleFormats::longTimeFormat());
    } else {
        setDisplayFormat(LocaleFormats::shortDateFormat());
        setCalendarPopup(true);
    }
}

void TSplitDateTimePicker::setDate(const QDate &date)
{
    setDateTime(QDateTime(date, Time()));
}

void TSplitDateTimePicker::setTime(const QTime &time)
{
    setDateTime(QDateTime(Date(), time));
}
