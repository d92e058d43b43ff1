#include "csv/CsvExport.h"

#include "common/LocaleFormats.h"
#include "data/engine/DataSet.h"
#include "data/engine/EngineError.h"

#include <QDir>
#include <QLocale>
#include <QSaveFile>

namespace {

QString quoted(const QString &text)
{
    QString s = text;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QString number(double d, QChar decimal)
{
    QString s = QLocale::c().toString(d, 'g', 15);
    s.remove(QLatin1Char(','));
    s.replace(QLatin1Char('.'), decimal);
    return s;
}

// The time pattern, widened where a value holds more than the pattern writes (seconds after the
// minutes, milliseconds after the seconds), so that an exported value reads back the same.
QString timePatternFor(const QString &pattern, const QTime &t)
{
    QString p = pattern;
    if ((t.second() != 0 || t.msec() != 0) && !p.contains(QLatin1Char('s'))) {
        const qsizetype at = p.lastIndexOf(QLatin1Char('m'));
        if (at >= 0)
            p.insert(at + 1, QLatin1String(":ss"));
    }
    if (t.msec() != 0 && !p.contains(QLatin1Char('z'))) {
        const qsizetype at = p.lastIndexOf(QLatin1Char('s'));
        if (at >= 0)
            p.insert(at + 1, QLatin1String(".zzz"));
    }
    return p;
}

QString cell(const FieldDef &field, const QVariant &v, const CsvExportFormat &f)
{
    if (!v.isValid() || v.isNull())
        return QString();
    // What a user typed as a password never leaves the program, hashed or not.
    if (field.name.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0)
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
    case QMetaType::QDate:
        return locale.toString(v.toDate(), f.dateFormat);
    case QMetaType::QTime:
        return locale.toString(v.toTime(), timePatternFor(f.timeFormat, v.toTime()));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return locale.toString(dt.date(), f.dateFormat) + QLatin1Char(' ') +
               locale.toString(dt.time(), timePatternFor(f.timeFormat, dt.time()));
    }
    default: {
        const QString s = v.toString();
        return s.isEmpty() ? QString() : quoted(s);
    }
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

QByteArray CsvExportBytes(DataSet &dataSet, const CsvExportFormat &format)
{
    QString text;
    const int rows = dataSet.recordCount();
    const QList<FieldDef> &fields = dataSet.fields();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < fields.size(); ++c) {
            if (c > 0)
                text += format.delimiter;
            text += cell(fields.at(c), dataSet.valueAt(r, c), format);
        }
        text += QLatin1String("\r\n");
    }
    return text.toUtf8();
}

int ExportDataSetToCsv(DataSet &dataSet, const QString &fileName, const CsvExportFormat &format)
{
    const QByteArray bytes = CsvExportBytes(dataSet, format);
    // Written beside the target and renamed over it at the end: a failed export leaves an
    // earlier file of that name whole.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw EngineError(EngineCode::WriteFailure,
                          QStringLiteral("Cannot write the file \"%1\": %2")
                              .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    }
    return dataSet.recordCount();
}
