/*
 * Checks an exception to the schedule that a user has entered and stores it as a row of the
 * Exceptions table. storeException() runs its checks in order, and the first that fails shows a
 * message and returns a Result not marked as stored. The row, the message to the manager and the
 * caller's extra work share one transaction. The Result then carries the new ID and an EditRecord
 * from which the edit can be undone.
 */
#include "schedule_window/logic/ExceptionEntry.h"

#include "common/DataFns.h"
#include "common/LocaleFormats.h"
#include "common/Prompter.h"
#include "data/OpenTableSafely.h"
#include "data/engine/Database.h"
#include "data/engine/Query.h"
#include "data/engine/Table.h"
#include "data/fDM.h"
#include "scheduling/PlacementRules.h"
#include "scheduling/StaffMessages.h"
#include "settings/Config.h"

namespace ExceptionEntry {

namespace {

// Empty text is passed on as an invalid QVariant, the same value the two times are given below.
QVariant textOrNull(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// Two ranges share a day when neither ends before the other begins. A stored exception from the
// 10th to the 14th meets a new one from the 14th to the 16th, but not one from the 15th. The
// replay in EditRecord.cpp uses the same condition, so change both together.
bool overlapsAnother(TDM &dm, const QString &person, int schedule, const QDate &from,
                     const QDate &to)
{
    // Unapproved requests count too: a second request over the same days would only pile up.
    return Query(
               dm.DB,
               QStringLiteral("SELECT \"Working\" FROM \"Exceptions\" WHERE \"EmployeeID\" = ? AND "
                              "\"ScheduleID\" = ? AND \"DateTo\" >= ? AND \"DateFrom\" <= ?"),
               {person, schedule, SqlDateText(from), SqlDateText(to)})
        .hasRows();
}

} // namespace

// Both dates are written out even when they are the same day.
QString requestMessage(const QString &loginId, bool working, const QString &person,
                       const QDate &from, const QDate &to)
{
    return loginId + QStringLiteral(" has requested ") +
           (working ? QStringLiteral("work time") : QStringLiteral("time off")) +
           QStringLiteral(" for ") + person + QStringLiteral(" from  ") +
           LocaleFormats::formatShortDate(from) + QStringLiteral(" to ") +
           LocaleFormats::formatShortDate(to);
}

// The rows alsoInTransaction returns join the same EditRecord, so a single undo covers them and
// the exception.
Result storeException(TDM &dm, const Input &input, const QStringList &people,
                      const QStringList &schedules,
                      const std::function<EditRecord()> &alsoInTransaction)
{
    Prompter &prompter = dm.prompter();
    Result result;

    // 1. A known person: the one typed exactly, else one typed in other letter case.
    const int index = IndexOfEmployeeId(people, input.person);
    // From here on the list's spelling is used, not the typed one, so the stored row matches the
    // known ID in letter case too.
    const QString person = index >= 0 ? people.at(index) : QString();
    if (person.isEmpty()) {
        prompter.information(input.person + QStringLiteral(" is not a valid employee."));
        return result;
    }

    // 2. A known schedule.
    if (!schedules.contains(input.schedule)) {
        prompter.information(input.schedule + QStringLiteral(" is not a valid schedule."));
        return result;
    }
    // Converted only after the text has matched a known schedule; toInt() would turn text that is
    // no number into 0.
    const int schedule = input.schedule.toInt();

    // 3. Dates in order.
    const QDate from = input.from;
    const QDate to = input.to;
    // Equal dates pass and make an exception of one day.
    if (from > to) {
        prompter.information(
            QStringLiteral("The exception From date cannot be later than the End date."));
        return result;
    }

    // 4. A working exception only where the person does not work, a day off only where he does.
    for (QDate d = from; d <= to; d = d.addDays(1)) {
        // Each day is tested, and one unsuitable day refuses the whole range: time off from Friday
        // to Monday is refused at Saturday for someone who works weekdays only.
        const bool works = IsAlreadyScheduled(dm, person, schedule, DayOfWeek(d), d);
        if (works && input.working) {
            prompter.information(QStringLiteral(
                "You cannot create a working exception when the person is already working."));
            return result;
        }
        if (!works && !input.working) {
            prompter.information(QStringLiteral(
                "You cannot create a non-working exception when the person is not working."));
            return result;
        }
    }

    // 5. No other exception of the person and schedule on those days, approved or not.
    if (overlapsAnother(dm, person, schedule, from, to)) {
        prompter.information(
            QStringLiteral("An exception already exists for this person at this time."));
        return result;
    }

    // 6 and 7, with the caller's vacancy fill: all or nothing.
    Table &exceptions = dm.tblExceptions;
    // Opened before the transaction begins, as the replay in EditRecord.cpp does, because a repair
    // on opening needs the file alone.
    OpenTableSafely(exceptions, prompter);
    if (!exceptions.isOpen())
        return result; // the failure has been shown
    const TConfig &config = dm.config();
    // Level A approves its own entry at once; any other level stores a request and notifies the
    // manager below.
    const bool approved = config.CurrentLevel == QLatin1Char('A');
    try {
        EditRecord edit;
        {
            // The inner block ends the transaction before the result is filled in or, after an
            // exception, before the handler touches the table.
            Transaction tx(dm.DB);
            if (exceptions.hasRange())
                exceptions.cancelRange();
            exceptions.setIndexName(QString());
            exceptions.append();
            exceptions.setValue(QStringLiteral("EmployeeID"), person);
            exceptions.setValue(QStringLiteral("ScheduleID"), schedule);
            exceptions.setValue(QStringLiteral("DateFrom"), from);
            exceptions.setValue(QStringLiteral("DateTo"), to);
            exceptions.setValue(QStringLiteral("TimeFrom"), QVariant());
            exceptions.setValue(QStringLiteral("TimeTo"), QVariant());
            exceptions.setValue(QStringLiteral("Working"), input.working);
            exceptions.setValue(QStringLiteral("Reason"), textOrNull(input.reason));
            exceptions.setValue(QStringLiteral("Comments"), textOrNull(input.comments));
            exceptions.setValue(QStringLiteral("Approved"), approved);
            exceptions.post();
            result.id = exceptions.value(QStringLiteral("ID")).toLongLong();
            // No values before marks a new row, which undo deletes. The values after are read back
            // from the table because undo compares them with the stored row and refuses if they
            // differ.
            edit.changes.append({QStringLiteral("Exceptions"), result.id, std::nullopt,
                                 EditRecords::readRow(exceptions, result.id)});

            if (!approved) {
                // Without a manager the request is still stored, but nobody is told. The message
                // is not part of the EditRecord, so undo does not withdraw it.
                const QString manager = GetEmployeeManager(dm, person);
                if (!manager.isEmpty())
                    PostStaffMessage(
                        dm, manager,
                        requestMessage(config.CurrentLoginID, input.working, person, from, to));
            }
            // Runs after the exception is posted, so it can take the new row into account. The
            // test is needed because calling an empty std::function throws.
            if (alsoInTransaction)
                edit.append(alsoInTransaction());
            tx.commit();
        }
        result.edit = edit;
        // Set only once the commit has succeeded.
        result.stored = true;
    } catch (const EngineError &e) {
        // A failed post can leave the appended row pending, so it is dropped to return the table
        // to browsing. The ID is cleared as well, since it may have been set before a later step
        // failed.
        if (exceptions.state() != DataSet::State::Browse)
            exceptions.cancel();
        result.id = 0;
        prompter.error(e.message());
    }
    return result;
}

} // namespace ExceptionEntry
