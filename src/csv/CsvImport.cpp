#include "csv/CsvImport.h"

#include "common/DataFns.h"
#include "common/LocaleFormats.h"
#include "common/Passwords.h"
#include "csv/CsvEncoding.h"
#include "data/engine/Database.h"
#include "data/engine/EngineError.h"
#include "data/engine/FieldValue.h"
#include "data/engine/Query.h"
#include "data/engine/SqlText.h"

#include <QDir>
#include <QFile>
#include <QLocale>

namespace {

// Native digits (Arabic-Indic, Persian, ...) as ASCII ones, for whole numbers.
QString asciiDigits(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c.isDigit() && c.unicode() > 127 && c.digitValue() >= 0)
            c = QChar(u'0' + c.digitValue());
    }
    return out;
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

// ---- the import ----------------------------------------------------------------------------

int ImportCsvFile(Database &db, const QString &table, const QString &fileName,
                  const CsvImportOptions &options)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        throw EngineError(EngineCode::ReadFailure,
                          QStringLiteral("Cannot read the file \"%1\": %2")
                              .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    }
    return ImportCsvText(db, table, DecodeCsvBytes(file.readAll(), options.encoding), options);
}

int ImportCsvText(Database &db, const QString &table, const QString &text,
                  const CsvImportOptions &o)
{
    QList<Csv::Record> records;
    try {
        records = Csv::readAll(text, o.delimiter, o.quote);
    } catch (const Csv::ReadError &e) {
        throw EngineError(EngineCode::InvalidValue,
                          QStringLiteral("Import into %1 stopped at line %2: %3 Nothing was "
                                         "imported.")
                              .arg(table)
                              .arg(e.line())
                              .arg(e.message()));
    }
    return ImportCsvRecords(db, table, records, o);
}

int ImportCsvRecords(Database &db, const QString &table, const QList<Csv::Record> &records,
                     const CsvImportOptions &o)
{
    if (!db.tableExists(table)) {
        throw EngineError(EngineCode::TableNotFound,
                          QStringLiteral("Table \"%1\" not found.").arg(table));
    }
    const TableDef def = db.tableDef(table);

    const auto stop = [&table](int line, const QString &why) {
        return EngineError(EngineCode::InvalidValue,
                           QStringLiteral("Import into %1 stopped at line %2: %3 Nothing was "
                                          "imported.")
                               .arg(table)
                               .arg(line)
                               .arg(why));
    };

    int first = 0;
    QVector<int> columns; // table field per file column; -1: skipped
    if (o.useHeaders && !records.isEmpty()) {
        const Csv::Record &header = records.first();
        for (const Csv::Field &f : header.fields) {
            const QString name = TrimBlanks(f.text);
            int field = -1;
            if (!name.isEmpty()) {
                field = def.fieldIndex(name);
                if (field < 0) {
                    throw stop(header.line,
                               QStringLiteral("the table has no field \"%1\".").arg(shown(name)));
                }
                if (columns.contains(field)) {
                    throw stop(header.line, QStringLiteral("the field \"%1\" is named twice.")
                                                .arg(def.fields.at(field).name));
                }
            }
            columns << field;
        }
        first = 1;
    } else {
        for (int i = 0; i < def.fields.size(); ++i)
            columns << i;
    }

    int added = 0;
    Transaction transaction(db);
    for (int r = first; r < records.size(); ++r) {
        const Csv::Record &record = records.at(r);
        if (record.isBlank())
            continue; // an empty line holds no record
        const int recordLine = record.line;

        QStringList names;
        QVariantList values;
        QStringList shownValues;
        QVector<bool> given(def.fields.size(), false);
        for (int i = 0; i < record.fields.size(); ++i) {
            const Csv::Field &cell = record.fields.at(i);
            const QString value = cell.quoted ? cell.text : TrimBlanks(cell.text);
            const int field = i < columns.size() ? columns.at(i) : -1;
            if (field < 0) {
                if (i >= columns.size() && (!value.isEmpty() || cell.quoted)) {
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
            // A quoted text is text, also when empty; an empty value otherwise is none.
            const bool emptyText = value.isEmpty() && cell.quoted && f.type == FieldType::Text;
            if (value.isEmpty() && !emptyText) {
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
                case FieldType::DateTime:
                    typed = ParseCsvDateTime(value, o.dateFormat, o.timeFormat);
                    if (!typed.toDateTime().isValid()) {
                        throw misfit(QStringLiteral("not a date and time in the format \"%1 %2\".")
                                         .arg(o.dateFormat, o.timeFormat));
                    }
                    break;
                case FieldType::Word:
                case FieldType::Integer:
                case FieldType::AutoInc: {
                    QString number = asciiDigits(value);
                    if (o.decimalChar != QLatin1Char('.')) {
                        if (number.contains(QLatin1Char('.')))
                            throw misfit(QStringLiteral("not a whole number."));
                        number.replace(o.decimalChar, QLatin1Char('.'));
                    }
                    typed = number;
                    break;
                }
                case FieldType::Text:
                    if (f.name.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0 &&
                        def.name.compare(QLatin1String("Employees"), Qt::CaseInsensitive) == 0 &&
                        !value.isEmpty() && !isPasswordHash(value)) {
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
                throw misfit(e.message());
            }
            if (emptyText)
                stored = QString(QLatin1String(""));
            names << f.name;
            values << stored;
            shownValues << value;
        }
        // A required field the line does not reach: its default, or a refusal.
        for (int i = 0; i < def.fields.size(); ++i) {
            const FieldDef &f = def.fields.at(i);
            if (!given[i] && f.required && f.type != FieldType::AutoInc &&
                f.defaultValue.isEmpty()) {
                throw stop(
                    recordLine,
                    QStringLiteral("field \"%1\" needs a value; the line has none.").arg(f.name));
            }
        }
        if (names.isEmpty())
            continue;
        QStringList marks;
        QStringList quotedNames;
        for (const QString &name : names) {
            quotedNames << SqlText::quoteName(name);
            marks << QStringLiteral("?");
        }
        Query insert(db);
        insert.setSql(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(SqlText::quoteName(def.name), quotedNames.join(QLatin1Char(',')),
                               marks.join(QLatin1Char(','))));
        for (int i = 0; i < values.size(); ++i)
            insert.bindValue(i, values.at(i));
        try {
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
