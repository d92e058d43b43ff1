#include "schedule_window/logic/ViewLogic.h"

#include "common/DataFns.h"

// What the items and positions of a grid are called: the forms of people's and schedules'
// names from longest to shortest, and the spoken names for a screen reader.
namespace ViewLogic {

// --- Names on items ---

QStringList positionNames(const GridLayout &layout, const QHash<QString, QString> &spoken,
                          const QLocale &locale)
{
    const auto day = [&locale](const QDate &d) { return locale.dayName(d.dayOfWeek()); };
    const auto person = [&spoken](const QString &id) { return spoken.value(id, id); };
    const QDate sunday = WeekStart(1, layout.selectedDate);
    QStringList names;
    switch (layout.state) {
    case GridState::Week:
        for (int p = 0; p < layout.positions; ++p)
            names << day(sunday.addDays(p));
        break;
    case GridState::WorkWeek:
        for (int p = 0; p < layout.positions; ++p)
            names << day(WeekStart(2, layout.selectedDate).addDays(p));
        break;
    case GridState::People:
        for (int p = 0; p < layout.positions; ++p)
            names << person(layout.captions.value(p + layout.leading)) + QStringLiteral(", ") +
                         day(layout.selectedDate);
        break;
    case GridState::PeopleWeek:
        for (int p = 0; p < layout.positions; ++p)
            names << person(layout.groupCaptions.value(p / 7)) + QStringLiteral(", ") +
                         day(sunday.addDays(p % 7));
        break;
    default:
        for (int p = 0; p < layout.positions; ++p)
            names << day(layout.selectedDate);
        break;
    }
    return names;
}

namespace {

// The words of an ID without stored names: a capital after a small letter, or anything after a
// mark, starts a word ("AnnaKowalski", "anna.kowalski"); a code such as "E001" is one word.
QStringList idWords(const QString &id)
{
    QStringList words;
    QString word;
    for (int i = 0; i < id.size(); ++i) {
        const QChar c = id.at(i);
        if (!c.isLetterOrNumber()) {
            if (!word.isEmpty())
                words << word;
            word.clear();
            continue;
        }
        const bool startsWord = !word.isEmpty() && c.isUpper() && word.back().isLower();
        if (startsWord) {
            words << word;
            word.clear();
        }
        word += c;
    }
    if (!word.isEmpty())
        words << word;
    return words;
}

void appendShorter(QStringList &forms, const QString &form)
{
    const QString f = form.trimmed();
    if (f.isEmpty())
        return;
    if (!forms.isEmpty() && f.size() >= forms.last().size())
        return;
    forms << f;
}

} // namespace

QHash<QString, QStringList> personForms(const QList<PersonName> &people)
{
    struct Words
    {
        QString first;
        QString last;
    };
    QHash<QString, Words> words;
    QHash<QString, int> firstCount;
    for (const PersonName &p : people) {
        Words w{p.firstName.trimmed(), p.lastName.trimmed()};
        if (w.first.isEmpty() && w.last.isEmpty()) {
            const QStringList parts = idWords(p.employeeId);
            w.first = parts.value(0);
            w.last = parts.size() > 1 ? parts.last() : QString();
        }
        words.insert(p.employeeId, w);
        if (!w.first.isEmpty())
            ++firstCount[w.first.toCaseFolded()];
    }
    QHash<QString, QStringList> forms;
    for (const PersonName &p : people) {
        const Words w = words.value(p.employeeId);
        QStringList list{p.employeeId};
        if (!w.first.isEmpty()) {
            const bool shared = firstCount.value(w.first.toCaseFolded()) > 1;
            if (shared && !w.last.isEmpty())
                appendShorter(list, w.first + QLatin1Char(' ') + w.last.left(1) + QLatin1Char('.'));
            appendShorter(list, w.first);
        }
        QString initials;
        if (!w.first.isEmpty())
            initials += w.first.at(0).toUpper();
        if (!w.last.isEmpty())
            initials += w.last.at(0).toUpper();
        if (initials.size() > 1) {
            appendShorter(list, initials);
            appendShorter(list, initials.left(1));
        }
        forms.insert(p.employeeId, list);
    }
    return forms;
}

QString spokenName(const PersonName &person)
{
    const QString name =
        QStringList{person.firstName.trimmed(), person.lastName.trimmed()}.join(QLatin1Char(' '));
    return name.trimmed().isEmpty() ? person.employeeId : name.trimmed();
}

QHash<QString, QStringList> scheduleForms(const QStringList &descriptions)
{
    // How many descriptions begin with each run of first words, letter case aside: counted once,
    // so that thousands of schedules cost no more than their words.
    QHash<QString, int> beginWith;
    for (const QString &d : descriptions) {
        const QStringList words = d.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QString head;
        for (int n = 0; n < words.size(); ++n) {
            head += (n > 0 ? QStringLiteral(" ") : QString()) + words.at(n).toCaseFolded();
            ++beginWith[head];
        }
    }
    QHash<QString, QStringList> forms;
    for (const QString &description : descriptions) {
        const QStringList words =
            description.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QStringList list;
        appendShorter(list, description);
        // As few first words as no other description begins with.
        for (int n = 1; n < words.size(); ++n) {
            const QString head = words.mid(0, n).join(QLatin1Char(' '));
            const int same = beginWith.value(head.toCaseFolded());
            if (same <= 1) {
                appendShorter(list, head);
                break;
            }
        }
        forms.insert(description, list);
    }
    return forms;
}

QString itemSpokenName(const QString &person, const QString &schedule, const QDate &first,
                       const QDate &last, const QTime &start, const QTime &end, SpokenDay day,
                       bool use24HourClock, const QLocale &locale)
{
    const QString timeFormat = use24HourClock ? QStringLiteral("HH:mm") : QStringLiteral("h:mm AP");
    QStringList parts;
    if (!person.isEmpty())
        parts << person;
    if (!schedule.isEmpty())
        parts << schedule;
    if (start.isValid() && end.isValid()) {
        const QString times =
            QStringLiteral("%1 to %2").arg(start.toString(timeFormat), end.toString(timeFormat));
        if (!first.isValid())
            parts << times;
        else if (day == SpokenDay::Date)
            parts << locale.toString(first, QLocale::LongFormat) << times;
        else
            parts << locale.dayName(first.dayOfWeek()) + QLatin1Char(' ') + times;
    } else if (first.isValid()) {
        const QDate to = last.isValid() && last > first ? last : first;
        parts << (to == first ? locale.toString(first, QLocale::LongFormat)
                              : QStringLiteral("%1 to %2")
                                    .arg(locale.toString(first, QLocale::LongFormat),
                                         locale.toString(to, QLocale::LongFormat)));
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace ViewLogic
