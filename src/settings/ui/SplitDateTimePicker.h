#pragma once

#include <QDateTimeEdit>

// A date-time picker whose value is read and written in two halves: `Date` is the whole day and
// `Time` the time of day. Writing one half keeps the other as it was. `Kind` says which half the
// picker shows and edits (in the regional short date or long time format); the value holds both.
class TSplitDateTimePicker : public QDateTimeEdit
{
    Q_OBJECT
    Q_PROPERTY(QDate Date READ Date WRITE setDate)
    Q_PROPERTY(QTime Time READ Time WRITE setTime)

public:
    enum class Kind { Date, Time };

    explicit TSplitDateTimePicker(Kind kind = Kind::Time, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }

    QDate Date() const { return dateTime().date(); }
    QTime Time() const { return dateTime().time(); }
    // Replace one half of the value.
    void setDate(const QDate &date);
    void setTime(const QTime &time);

private:
    Kind m_kind;
};
