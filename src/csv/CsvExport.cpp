#include "csv/CsvExport.h"

#include "common/LocaleFormats.h"
#include "common/Passwords.h"
#include "csv/CsvDates.h"
#include "csv/CsvEncoding.h"
#include "csv/CsvReader.h"
#include "data/engine/DataSet.h"
#include "data/engine/Database.h"
#include "data/engine/EngineError.h"

#include <QDir>
#include <QLocale>
#include <QSaveFile>

namespace {

QString number(double d, QChar decimal)
{
    QString s = QLocale::c().toString(d, 'g', 15);
    s.remove(QLatin1Char(','));
    s.replace(QLatin1Char('.'), decimal);
    return s;
}

// A column that holds passwords, by its name, where it comes from, or what it holds.
bool isPasswordColumn(const DataSet &ds, int field)
{
    return ds.fields().at(field).name.compare(QLatin1String("Password"), Qt::CaseInsensitive) ==
               0 ||
           ds.originOf(field).compare(QLatin1String("Employees.Password"), Qt::CaseInsensitive) ==
               0;
}

QString cell(const QVariant &v, bool password, const CsvExportFormat &f)
{
    if (!v.isValid() || v.isNull())
        return QString();
    // What a user typed as a password never leaves the program, hashed or not, under whatever
    // name a query gives it.
    if (password || (v.typeId() == QMetaType::QString && isPasswordHash(v.toString())))
        return QString();
    const QLocale locale = QLocale::system();
    switch (v.typeId()) {
    case QMetaType::QByteArray:
        return QString(); // a large object has no text form in the file
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return v.toString();
    case QMetaType::Double:
    case QMetaType::Float:
        return number(v.toDouble(), f.decimalChar);
    // With the seconds and milliseconds a value holds, so that it reads back the same.
    case QMetaType::QDate:
        return FormatCsvDate(v.toDate(), f.dateFormat, locale);
    case QMetaType::QTime:
        return FormatCsvTime(v.toTime(), f.timeFormat, locale);
    case QMetaType::QDateTime:
        return FormatCsvDateTime(v.toDateTime(), f.dateFormat, f.timeFormat, locale);
    default:
        // An empty text in quotes: it reads back as text, not as no value.
        return Csv::quoted(v.toString());
    }
}

} // namespace

CsvExportFormat CsvExportFormat::system()
{
    CsvExportFormat f;
    f.dateFormat = LocaleFormats::shortDateFormat();
    f.timeFormat = LocaleFormats::longTimeFormat();
    const QString point = QLocale::system().decimalPoint();
    f.decimalChar = point.isEmpty() ? QLatin1Char('.') : point.at(0);
    return f;
}

QByteArray CsvExportBytes(DataSet &dataSet, const CsvExportFormat &format, int *rowCount)
{
    const QString encoding = format.encoding.trimmed();
    CanEncodeCsvText(QString(), encoding); // an unknown name is refused before anything is read
    // What is being typed belongs to the file; it is written before the rows are read.
    if (dataSet.state() == DataSet::State::Edit || dataSet.state() == DataSet::State::Insert)
        dataSet.post();
    QString text;
    {
        // Every row as of one moment, read whole: a failed read fails the export.
        ReadSnapshot snapshot(dataSet.database());
        dataSet.readAllRows();
        const int rows = dataSet.recordCount();
        if (rowCount)
            *rowCount = rows;
        const QList<FieldDef> &fields = dataSet.fields();
        QVector<bool> password(fields.size());
        for (int c = 0; c < fields.size(); ++c)
            password[c] = isPasswordColumn(dataSet, c);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < fields.size(); ++c) {
                if (c > 0)
                    text += format.delimiter;
                QString written = cell(dataSet.readValueAt(r, c), password.at(c), format);
                // A number or date whose locale form holds the delimiter ("1,5" beside commas)
                // is quoted, so that the columns stay apart.
                if (!written.startsWith(QLatin1Char('"')) &&
                    (written.contains(format.delimiter) || written.contains(QLatin1Char('"'))))
                    written = Csv::quoted(written);
                if (!CanEncodeCsvText(written, encoding)) {
                    throw EngineError(EngineCode::InvalidValue,
                                      QStringLiteral("Line %1, field \"%2\": the value %3 cannot "
                                                     "be written in %4; nothing was exported.")
                                          .arg(r + 1)
                                          .arg(fields.at(c).name, written, encoding));
                }
                text += written;
            }
            text += QLatin1String("\r\n");
        }
    }
    return EncodeCsvText(text, encoding);
}

int ExportDataSetToCsv(DataSet &dataSet, const QString &fileName, const CsvExportFormat &format)
{
    int rows = 0;
    const QByteArray bytes = CsvExportBytes(dataSet, format, &rows);
    // Written beside the target and renamed over it at the end: a failed export leaves an
    // earlier file of that name whole.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw EngineError(EngineCode::WriteFailure,
                          QStringLiteral("Cannot write the file \"%1\": %2")
                              .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    }
    return rows;
}
