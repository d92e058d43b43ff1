/*
 * Turns delimited text into rows of a table, one INSERT per record inside a single transaction.
 * The text is first split into records; a header record, if asked for, or else the table's own
 * field order then gives the map from file column to field that the row loop follows. A value
 * passes from trimmed text through a reader chosen by field type to FieldValue::toStored and is
 * bound to the INSERT. A running line counter lets a refusal name the place in the file, and the
 * commit comes only after the last record, so an exception on the way leaves the transaction
 * uncommitted.
 */
#include "csv/CsvImport.h"

#include "common/DataFns.h"
#include "common/LocaleFormats.h"
#include "common/Passwords.h"
#include "csv/ImportGuess.h"
#include "data/engine/Database.h"
#include "data/engine/EngineError.h"
#include "data/engine/FieldValue.h"
#include "data/engine/Query.h"
#include "data/engine/SqlText.h"

#include <QDir>
#include <QFile>
#include <QLocale>

namespace {

// ASCII digits only, so a run accepted here can be converted by toInt.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The order in which a date format names day, month and year ("dmy"); empty when it lacks one.
QString dateOrder(const QString &format)
{
    // Letters other than d, m and y are passed over and a repeated letter counts once:
    // "dd/MM/yyyy" gives "dmy". Lowering the format first lets Qt's "M" and the wizard's "m" read
    // alike.
    QString order;
    for (const QChar c : format.toLower()) {
        if ((c == QLatin1Char('d') || c == QLatin1Char('m') || c == QLatin1Char('y')) &&
            !order.contains(c))
            order += c;
    }
    return order.size() == 3 ? order : QString();
}

// Years of one or two digits fall into 1950 to 2049: "49" gives 2049, "50" gives 1950. The digit
// count decides, not the value, so "0049" stays the year 49.
int fullYear(const QString &digits)
{
    const int y = digits.toInt();
    if (digits.size() > 2)
        return y;
    return y < 50 ? 2000 + y : 1900 + y;
}

// A line, field and value for the messages; long values are shortened.
QString shown(const QString &value)
{
    return value.size() > 40 ? value.left(37) + QStringLiteral("...") : value;
}

struct Column
{
    int field = -1; // index in the table's fields; -1: skipped
};

// The number of line breaks inside a record (CR LF counts once).
int lineBreaks(const QString &record)
{
    // Callers add one more for the break that ended the record, which SplitRecords has removed. A
    // CR with an LF behind it is left for the LF to count.
    int n = 0;
    for (int i = 0; i < record.size(); ++i) {
        const QChar c = record.at(i);
        if (c == QLatin1Char('\n'))
            ++n;
        else if (c == QLatin1Char('\r') && (i + 1 >= record.size() || record.at(i + 1) != '\n'))
            ++n;
    }
    return n;
}

} // namespace

CsvImportOptions CsvImportOptions::system()
{
    CsvImportOptions o;
    o.dateFormat = LocaleFormats::shortDateFormat();
    o.timeFormat = LocaleFormats::longTimeFormat();
    // The system may report the decimal point as a string; only its first character is used, and
    // an empty one falls back to a point.
    const QString point = QLocale::system().decimalPoint();
    o.decimalChar = point.isEmpty() ? QLatin1Char('.') : point.at(0);
    return o;
}

QDate ParseCsvDate(const QString &text, const QString &format)
{
    // The format gives only the order of the parts. Separators are not compared with it, so
    // "14.3.2024" is read under "dd/MM/yyyy" too.
    const QString order = dateOrder(format);
    if (order.isEmpty())
        return QDate();
    const QString value = text.trimmed();
    QStringList parts;
    int i = 0;
    while (i < value.size()) {
        if (isDigit(value.at(i))) {
            const int from = i;
            while (i < value.size() && isDigit(value.at(i)))
                ++i;
            // More than four digits cannot be one part, so a date without separators such as
            // "20240314" is refused, not cut up.
            if (i - from > 4)
                return QDate();
            parts << value.mid(from, i - from);
        } else if (value.at(i).isLetterOrNumber()) {
            return QDate(); // month names and other words are not read
        } else {
            ++i;
        }
    }
    if (parts.size() != 3)
        return QDate();
    // A letter's place in the order is the index of its number: with "mdy", "3/14/24" splits into
    // 3, 14, 24, so d is parts[1] = 14, m is parts[0] = 3 and y becomes 2024.
    const int d = parts.at(int(order.indexOf(QLatin1Char('d')))).toInt();
    const int m = parts.at(int(order.indexOf(QLatin1Char('m')))).toInt();
    const int y = fullYear(parts.at(int(order.indexOf(QLatin1Char('y')))));
    // QDate itself rejects days that do not exist, such as 31 February, so callers have to test
    // isValid().
    return QDate(y, m, d);
}

// The text alone decides how it is read. "9:05:07.25 pm" gives the numbers 9, 05 and 07, the
// fraction "25" and the marker "pm", and so 21:05:07.250.
QTime ParseCsvTime(const QString &text, const QString &)
{
    const QString value = text.trimmed();
    const int n = int(value.size());
    int pos = 0;
    QList<QString> numbers;
    QString fraction;
    // Hours, minutes and seconds, each 1 or 2 digits after a separator; then an optional fraction.
    while (pos < n && numbers.size() < 3) {
        const int from = pos;
        while (pos < n && isDigit(value.at(pos)))
            ++pos;
        // No digit where a number is due, as between two separators in a row, or more than two
        // digits, refuses the text.
        if (pos == from || pos - from > 2)
            return QTime();
        numbers << value.mid(from, pos - from);
        // A blank or letter ends the numbers, so the marker may follow directly, as in "9:05pm".
        if (pos >= n || value.at(pos).isSpace() || value.at(pos).isLetter())
            break;
        // pos stays on the character after the seconds, because the fraction test below looks at
        // it.
        if (numbers.size() == 3)
            break;
        ++pos; // separator
    }
    // Hours alone are not a time; missing seconds are, and count as 0.
    if (numbers.size() < 2)
        return QTime();
    if (numbers.size() == 3 && pos < n && !value.at(pos).isSpace() && !value.at(pos).isLetter()) {
        ++pos; // separator before the fraction
        const int from = pos;
        while (pos < n && isDigit(value.at(pos)))
            ++pos;
        // Up to nine digits are accepted, but only the first three reach the milliseconds; the
        // others are cut off, not rounded.
        if (pos == from || pos - from > 9)
            return QTime();
        fraction = value.mid(from, pos - from);
    }
    while (pos < n && value.at(pos).isSpace())
        ++pos;
    const QString marker = value.mid(pos).trimmed().toLower();
    int h = numbers.at(0).toInt();
    const int m = numbers.at(1).toInt();
    const int s = numbers.size() > 2 ? numbers.at(2).toInt() : 0;
    // Padding on the right keeps the place value: "5" becomes "500" and so 500 ms, "25" becomes
    // 250 ms.
    const int ms =
        fraction.isEmpty() ? 0 : QString(fraction + QStringLiteral("00")).left(3).toInt();
    if (!marker.isEmpty()) {
        const QLocale locale = QLocale::system();
        const bool am = marker == QLatin1String("am") || marker == QLatin1String("a") ||
                        marker == locale.amText().toLower();
        const bool pm = marker == QLatin1String("pm") || marker == QLatin1String("p") ||
                        marker == locale.pmText().toLower();
        // Text left over must be a known marker, and a marker requires a 12-hour clock: "13:00 pm"
        // and "0:30 am" are refused.
        if ((!am && !pm) || h < 1 || h > 12)
            return QTime();
        // Twelve is the special case: 12 pm stays 12 and 12 am becomes 0, while 1 to 11 pm gain 12
        // hours.
        if (pm && h < 12)
            h += 12;
        else if (am && h == 12)
            h = 0;
    }
    // Out-of-range numbers, such as hour 24 or minute 60, give an invalid QTime here.
    return QTime(h, m, s, ms);
}

int ImportCsvFile(Database &db, const QString &table, const QString &fileName,
                  const CsvImportOptions &options)
{
    // Opened without text translation, so line ends arrive as they are in the file; SplitRecords
    // handles CR LF, CR and LF. The whole file is held in memory.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        throw EngineError(EngineCode::ReadFailure,
                          QStringLiteral("Cannot read the file \"%1\": %2")
                              .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    }
    return ImportCsvText(db, table, QString::fromUtf8(file.readAll()), options);
}

int ImportCsvText(Database &db, const QString &table, const QString &text,
                  const CsvImportOptions &o)
{
    if (!db.tableExists(table)) {
        throw EngineError(EngineCode::TableNotFound,
                          QStringLiteral("Table \"%1\" not found.").arg(table));
    }
    const TableDef def = db.tableDef(table);
    const QStringList records = ImportGuess::SplitRecords(text, o.delimiter);

    // Builds the error and leaves the throw to the caller. Its closing words hold only for errors
    // raised before the commit, so it must not be used after it.
    const auto stop = [&table](int line, const QString &why) {
        return EngineError(EngineCode::InvalidValue,
                           QStringLiteral("Import into %1 stopped at line %2: %3 Nothing was "
                                          "imported.")
                               .arg(table)
                               .arg(line)
                               .arg(why));
    };

    // line is the 1-based line of the file, first the index of the first data record. They drift
    // apart once a quoted field contains a line break.
    int line = 1;
    int first = 0;
    QVector<int> columns; // table field per file column; -1: skipped
    if (o.useHeaders && !records.isEmpty()) {
        const QString header = records.first();
        const int n = CsvFieldCount(header, o.delimiter);
        for (int i = 0; i < n; ++i) {
            const QString name = TrimBlanks(CsvField(header, o.delimiter, i));
            int field = -1;
            // A nameless column keeps -1 and skips the duplicate check, so several of them may
            // stand in one header.
            if (!name.isEmpty()) {
                field = def.fieldIndex(name);
                if (field < 0) {
                    throw stop(line,
                               QStringLiteral("the table has no field \"%1\".").arg(shown(name)));
                }
                // A repeated field would appear twice in the INSERT's column list.
                if (columns.contains(field)) {
                    throw stop(line, QStringLiteral("the field \"%1\" is named twice.")
                                         .arg(def.fields.at(field).name));
                }
            }
            columns << field;
        }
        line += 1 + lineBreaks(header);
        first = 1;
    } else {
        for (int i = 0; i < def.fields.size(); ++i)
            columns << i;
    }

    int added = 0;
    Transaction transaction(db);
    for (int r = first; r < records.size(); ++r) {
        const QString &record = records.at(r);
        // The record's own first line is kept for messages, while line moves on to the next
        // record. This comes before the blank test so that empty lines are counted too.
        const int recordLine = line;
        line += 1 + lineBreaks(record);
        if (IsBlank(record))
            continue; // an empty line holds no record

        // names and values grow together: a name's index is also the index of its placeholder and
        // of the value bound to it.
        QStringList names;
        QVariantList values;
        QStringList shownValues;
        // Marks the fields for which the record has a column, even an empty one. Those are judged
        // in the column loop; the check after it looks at the rest.
        QVector<bool> given(def.fields.size(), false);
        const int n = CsvFieldCount(record, o.delimiter);
        for (int i = 0; i < n; ++i) {
            const QString value = TrimBlanks(CsvField(record, o.delimiter, i));
            const int field = i < columns.size() ? columns.at(i) : -1;
            if (field < 0) {
                // Surplus columns are tolerated while empty, as with trailing delimiters; one with
                // text refuses the import. Text in a column skipped by the header is dropped
                // without an error.
                if (i >= columns.size() && !value.isEmpty()) {
                    throw stop(recordLine,
                               QStringLiteral("the line has more values than the table has "
                                              "fields (%1); the value \"%2\" has no field.")
                                   .arg(columns.size())
                                   .arg(shown(value)));
                }
                continue;
            }
            const FieldDef &f = def.fields.at(field);
            given[field] = true;
            const auto misfit = [&](const QString &why) {
                return stop(recordLine, QStringLiteral("field \"%1\", value \"%2\": %3")
                                            .arg(f.name, shown(value), why));
            };
            QVariant typed;
            if (value.isEmpty()) {
                // AutoInc is exempt, so an empty value there goes on to toStored as an empty
                // QVariant, as it does for an optional field. Leaving the name out of the INSERT
                // is what lets a default apply, so an optional field's default is not used for an
                // empty value.
                if (f.required && f.type != FieldType::AutoInc) {
                    if (!f.defaultValue.isEmpty())
                        continue; // the field's default fills it
                    throw misfit(QStringLiteral("the field needs a value."));
                }
            } else {
                switch (f.type) {
                case FieldType::Date:
                    typed = ParseCsvDate(value, o.dateFormat);
                    if (!typed.toDate().isValid()) {
                        throw misfit(
                            QStringLiteral("not a date in the format \"%1\".").arg(o.dateFormat));
                    }
                    break;
                case FieldType::Time:
                    typed = ParseCsvTime(value, o.timeFormat);
                    if (!typed.toTime().isValid()) {
                        throw misfit(
                            QStringLiteral("not a time in the format \"%1\".").arg(o.timeFormat));
                    }
                    break;
                case FieldType::DateTime: {
                    // As many words belong to the date as its format has.
                    const int dateWords = int(o.dateFormat.trimmed().count(QLatin1Char(' '))) + 1;
                    const QStringList words = value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
                    const QDate d =
                        ParseCsvDate(words.mid(0, dateWords).join(QLatin1Char(' ')), o.dateFormat);
                    const QString timePart = words.mid(dateWords).join(QLatin1Char(' '));
                    const QTime t =
                        timePart.isEmpty() ? QTime(0, 0) : ParseCsvTime(timePart, o.timeFormat);
                    if (!d.isValid() || !t.isValid()) {
                        throw misfit(QStringLiteral("not a date and time in the format \"%1 %2\".")
                                         .arg(o.dateFormat, o.timeFormat));
                    }
                    typed = QDateTime(d, t);
                    break;
                }
                case FieldType::Word:
                case FieldType::Integer:
                case FieldType::AutoInc: {
                    QString number = value;
                    if (o.decimalChar != QLatin1Char('.')) {
                        // With another decimal character, a point is refused before the
                        // replacement; afterwards "1.234" could not be told from "1,234". The
                        // number stays text, and toStored makes the final judgement.
                        if (number.contains(QLatin1Char('.')))
                            throw misfit(QStringLiteral("not a whole number."));
                        number.replace(o.decimalChar, QLatin1Char('.'));
                    }
                    typed = number;
                    break;
                }
                case FieldType::Text:
                    // Applies only to this field of this table, names compared without regard to
                    // case. A value that is already a hash skips the branch and is stored as text,
                    // so it is not hashed a second time.
                    if (f.name.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0 &&
                        def.name.compare(QLatin1String("Employees"), Qt::CaseInsensitive) == 0 &&
                        !isPasswordHash(value)) {
                        // Stored as a typed password is: never in the clear.
                        if (trimPassword(value).size() > kMaxPasswordLength) {
                            throw misfit(QStringLiteral("a password has at most %1 characters.")
                                             .arg(kMaxPasswordLength));
                        }
                        typed = storedPasswordFor(value);
                        break;
                    }
                    typed = value;
                    break;
                default:
                    typed = value;
                    break;
                }
            }
            QVariant stored;
            try {
                stored = FieldValue::toStored(f, def.name, typed);
            } catch (const EngineError &e) {
                // The engine's error knows nothing of the file, so it is raised again with line,
                // field and value added.
                throw misfit(e.message());
            }
            names << f.name;
            values << stored;
            shownValues << value;
        }
        // A required field the line does not reach: its default, or a refusal.
        for (int i = 0; i < def.fields.size(); ++i) {
            // Reached for fields the header does not name and for records shorter than the column
            // list.
            const FieldDef &f = def.fields.at(i);
            if (!given[i] && f.required && f.type != FieldType::AutoInc &&
                f.defaultValue.isEmpty()) {
                throw stop(
                    recordLine,
                    QStringLiteral("field \"%1\" needs a value; the line has none.").arg(f.name));
            }
        }
        // Happens when the record's columns were skipped or left to defaults; such a record adds
        // no row and is not counted.
        if (names.isEmpty())
            continue;
        QStringList marks;
        QStringList quotedNames;
        for (const QString &name : names) {
            quotedNames << SqlText::quoteName(name);
            marks << QStringLiteral("?");
        }
        // Built anew per record, since the column list varies with the values left to defaults.
        // Names cannot be bound as parameters, so they are quoted into the text.
        Query insert(db);
        insert.setSql(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(SqlText::quoteName(def.name), quotedNames.join(QLatin1Char(',')),
                               marks.join(QLatin1Char(','))));
        for (int i = 0; i < values.size(); ++i)
            insert.bindValue(i, values.at(i));
        try {
            // Refusals that only the engine can detect, such as a duplicate key, surface here and
            // end the import like any other misfit.
            insert.execute();
        } catch (const EngineError &e) {
            QStringList pairs;
            for (int i = 0; i < names.size(); ++i)
                pairs << QStringLiteral("%1 \"%2\"").arg(names.at(i), shown(shownValues.at(i)));
            throw stop(recordLine, QStringLiteral("the row (%1) was refused: %2")
                                       .arg(pairs.join(QStringLiteral(", ")), e.message()));
        }
        ++added;
    }
    transaction.commit();
    return added;
}
