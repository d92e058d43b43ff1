#include "reports/ReportRun.h"

#include "common/DataFns.h"
#include "common/LocaleFormats.h"
#include "common/Prompter.h"
#include "common/Translate.h"
#include "csv/TextTable.h"
#include "data/engine/Database.h"
#include "data/engine/Query.h"
#include "data/engine/SqlText.h"
#include "reports/ReportExpression.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryFile>

namespace {

const QStringList FilterParameters{QStringLiteral("EmployeeID"), QStringLiteral("DateFrom"),
                                   QStringLiteral("DateTo"), QStringLiteral("DateToEnd")};

// Hours as the timesheet writes them: two decimals in the regional format, no grouping, so that
// the first number of a field reads back whole.
QLocale hoursLocale()
{
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l;
}

QString hoursText(double hours)
{
    return hoursLocale().toString(hours, 'f', 2);
}

// The first number written in a field, with the regional decimal separator; 0 when none is.
double firstNumber(const QString &field)
{
    const QLocale l = hoursLocale();
    const QString point = l.decimalPoint();
    const QString minus = l.negativeSign();
    int i = 0;
    while (i < field.size() && !field.at(i).isDigit() && !field.mid(i).startsWith(minus))
        ++i;
    int j = i;
    if (field.mid(j).startsWith(minus))
        j += int(minus.size());
    while (j < field.size() && field.at(j).isDigit())
        ++j;
    if (field.mid(j).startsWith(point)) {
        j += int(point.size());
        while (j < field.size() && field.at(j).isDigit())
            ++j;
    }
    bool ok = false;
    const double v = l.toDouble(field.mid(i, j - i), &ok);
    return ok ? v : 0;
}

int indexOfNoCase(const QString &text, const QString &sought)
{
    return int(text.indexOf(sought, 0, Qt::CaseInsensitive));
}

} // namespace

QString AppendCondition(const QString &a, const QString &b)
{
    return a.isEmpty() ? b : a + QStringLiteral(" AND ") + b;
}

QString InsertCondition(const QString &sql, const QString &condition)
{
    if (condition.isEmpty())
        return sql;
    const int where = indexOfNoCase(sql, QStringLiteral("WHERE "));
    const int groupBy = indexOfNoCase(sql, QStringLiteral("GROUP BY "));
    const int having = indexOfNoCase(sql, QStringLiteral("HAVING "));
    const int orderBy = indexOfNoCase(sql, QStringLiteral("ORDER BY "));
    if (where < 0 && groupBy < 0 && having < 0 && orderBy < 0)
        return sql + QStringLiteral(" WHERE ") + condition;
    const int at = groupBy >= 0   ? groupBy
                   : having >= 0  ? having
                   : orderBy >= 0 ? orderBy
                                  : sql.size();
    return sql.left(at) + (where >= 0 ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ")) +
           condition + QLatin1Char(' ') + sql.mid(at);
}

bool EmployeeFilterApplies(const QString &lowerSql)
{
    for (const char *table : {"employees", "employeetime", "employeesavailable", "exceptions",
                              "messages", "scheduledemployees"})
        if (lowerSql.contains(QLatin1String(table)))
            return true;
    return false;
}

bool SqlFiltersItself(const QString &sql)
{
    for (const QString &name : SqlText::params(sql).named)
        for (const QString &p : FilterParameters)
            if (name.compare(p, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

ReportFilter BuildReportFilter(const QString &lowerSql, const ReportRequest &request)
{
    ReportFilter f;
    const bool employeeTime = lowerSql.contains(QLatin1String("employeetime"));
    const bool exceptions = lowerSql.contains(QLatin1String("exceptions"));
    if (!request.employee.isEmpty() &&
        (employeeTime || lowerSql.contains(QLatin1String("employees")) || exceptions))
        f.condition = AppendCondition(f.condition, QStringLiteral("\"EmployeeID\" = :EmployeeID"));
    if (exceptions) {
        f.condition = AppendCondition(f.condition,
                                      QStringLiteral("\"DateFrom\" Between :DateFrom And :DateTo"));
    }
    // StartTime holds a date and a time: the To date counts to its last moment, so that the
    // shifts of the last day are in the report.
    if (employeeTime && lowerSql.contains(QLatin1String("shifts"))) {
        f.condition = AppendCondition(
            f.condition, QStringLiteral("ET.\"StartTime\" Between :DateFrom And :DateToEnd"));
    } else if (employeeTime) {
        f.condition = AppendCondition(
            f.condition, QStringLiteral("\"StartTime\" Between :DateFrom And :DateToEnd"));
    }
    f.values.insert(QStringLiteral("EmployeeID"),
                    request.employee.isEmpty() ? QVariant() : QVariant(request.employee));
    f.values.insert(QStringLiteral("DateFrom"), SqlDateText(request.from));
    f.values.insert(QStringLiteral("DateTo"), SqlDateText(request.to));
    f.values.insert(QStringLiteral("DateToEnd"),
                    QString(SqlDateText(request.to) + QStringLiteral(" 23:59:59.999")));
    return f;
}

void BindFilter(Query &query, const ReportFilter &filter)
{
    for (auto it = filter.values.cbegin(); it != filter.values.cend(); ++it)
        query.bindValue(it.key(), it.value());
}

QString BuildTimesheetFile(Database &db, const QString &sql, const ReportFilter &filter,
                           Prompter &prompter)
{
    Query q(db);
    q.setSql(InsertCondition(sql, filter.condition));
    BindFilter(q, filter);
    // A template's SQL is someone's text: it may read, never change the data.
    q.openReadOnly();
    const int n = q.fieldCount();
    if (n < 3) {
        throw ReportError(QStringLiteral("A timesheet's SQL gives at least three columns: the row "
                                         "key, a date and time, and the hours."));
    }
    const QChar tab(QLatin1Char('\t'));
    QString header = QStringLiteral("WeekStart");
    header = JoinNonEmpty(header, QString(tab), q.fields().at(0).name);
    for (int c = 3; c < n; ++c)
        header = JoinNonEmpty(header, QString(tab), q.fields().at(c).name);
    for (int d = 0; d < 7; ++d)
        header = JoinNonEmpty(header, QString(tab), QStringLiteral("DayField%1").arg(d));
    header = JoinNonEmpty(header, QString(tab), QStringLiteral("Total"));
    QStringList lines{header};

    const int firstDay = 2 + (n - 3);
    const int totalField = firstDay + 7;
    for (q.first(); !q.eof(); q.next()) {
        const QDateTime when = ReportExpr::toDateTime(q.value(1));
        if (!when.isValid())
            continue; // no date to put the hours on
        const QString week = SqlDateText(WeekStart(2, when.date()));
        const QString key = ReportExpr::displayText(q.value(0));
        int line = -1;
        for (int i = 1; i < lines.size(); ++i) {
            if (CsvField(lines.at(i), tab, 0) == week && CsvField(lines.at(i), tab, 1) == key) {
                line = i;
                break;
            }
        }
        if (line < 0) {
            QStringList fields{week, key};
            for (int c = 3; c < n; ++c)
                fields << QString();
            for (int d = 0; d < 8; ++d)
                fields << hoursText(0);
            lines << fields.join(tab);
            line = int(lines.size()) - 1;
        }
        const double hours = ReportExpr::toNumber(q.value(2));
        const int dayField = firstDay + DayOfWeek(when.date()) - 1; // digit 0 is Sunday
        for (const int field : {dayField, totalField}) {
            const double sum = firstNumber(CsvField(lines.at(line), tab, field)) + hours;
            lines[line] = ReplaceCsvField(lines.at(line), hoursText(sum), tab, field);
        }
    }
    q.close();

    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/_TCXXXXXX.txt"));
    file.setAutoRemove(false);
    const QByteArray bytes = (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.remove();
        prompter.error(reason, TranslateText(QStringLiteral("Write error")));
        return QString();
    }
    file.close();
    return file.fileName();
}

ReportVariables ReportRunVariables(const ReportRequest &request)
{
    const auto quoted = [](const QString &text) -> QString {
        return QLatin1Char('\'') + QString(text).replace(QLatin1String("'"), QLatin1String("''")) +
               QLatin1Char('\'');
    };
    return {
        {QStringLiteral("varCurrencyStr"), QLocale().currencySymbol()},
        {QStringLiteral("varSystemDate"),
         quoted(LocaleFormats::formatShortDate(request.now.date()))},
        {QStringLiteral("varDateTime"),
         quoted(LocaleFormats::formatShortDate(request.now.date()) + QLatin1Char(' ') +
                LocaleFormats::formatLongTime(request.now.time()))},
        {QStringLiteral("varDateFrom"), quoted(LocaleFormats::formatShortDate(request.from))},
        {QStringLiteral("varDateTo"), quoted(LocaleFormats::formatShortDate(request.to))},
    };
}

ReportDataSet DataSetFromQuery(Query &query)
{
    ReportDataSet set;
    for (const FieldDef &f : query.fields())
        set.fields << f.name;
    const int rows = query.recordCount();
    set.rows.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        QVector<QVariant> row(set.fields.size());
        for (int c = 0; c < set.fields.size(); ++c)
            row[c] = query.valueAt(r, c);
        set.rows << row;
    }
    return set;
}

ReportDataSet ReadDelimitedFile(const QString &path, QChar delimiter)
{
    // Read as the text table reads it (a line of field names, then one record per line, the first
    // empty line ending it); the table itself swallows a file it cannot read, a report must not.
    if (!QFileInfo(path).isReadable())
        throw ReportError(QStringLiteral("Could not read %1.").arg(path));
    TTextTable table;
    table.setDivChar(delimiter);
    table.KeepData = false;
    table.FileName = path;
    table.open();
    ReportDataSet set;
    if (!table.isOpen())
        return set;
    set.fields = table.fieldNames();
    const int n = table.fieldCount();
    for (table.first(); !table.eof(); table.next()) {
        QVector<QVariant> row(n);
        for (int c = 0; c < n; ++c)
            row[c] = table.value(c);
        set.rows << row;
    }
    table.close();
    return set;
}

// The template's statement for the engine of `db`: on a server, its "<name>.postgresql" variant
// when it has one (the engines' date functions differ), else the one for both.
static QString engineSql(const Database &db, const ReportTemplate &report, const QString &name)
{
    if (!db.server().isEmpty()) {
        const QString variant = report.variable(name + QStringLiteral(".postgresql")).trimmed();
        if (!variant.isEmpty())
            return variant;
    }
    return report.variable(name).trimmed();
}

PreparedReport PrepareReportData(Database &db, const ReportTemplate &report,
                                 const ReportRequest &request, Prompter &prompter)
{
    PreparedReport p;
    p.variables = ReportRunVariables(request);
    // Our own variables after the run's, which a template cannot override.
    for (const auto &v : report.variables) {
        bool taken = false;
        for (const auto &w : p.variables)
            taken = taken || w.first.compare(v.first, Qt::CaseInsensitive) == 0;
        if (!taken)
            p.variables << v;
    }
    // The lower-cased copy only tells which tables the SQL reads; the SQL runs as written, so a
    // quoted value in it keeps its letters.
    const QString sql = engineSql(db, report, QStringLiteral("SQL"));
    const QString lower = sql.toLower();
    p.timesheet = report.variable(QStringLiteral("Timesheet")) == QLatin1String("true");
    ReportFilter filter = BuildReportFilter(lower, request);
    if (SqlFiltersItself(sql))
        filter.condition.clear();
    if (p.timesheet && !sql.isEmpty()) {
        const QString path = BuildTimesheetFile(db, sql, filter, prompter);
        if (path.isEmpty())
            throw ReportError(QStringLiteral("The timesheet could not be made."));
        p.sqlRun = InsertCondition(sql, filter.condition);
        try {
            p.main = ReadDelimitedFile(path, QLatin1Char('\t'));
        } catch (...) {
            QFile::remove(path);
            throw;
        }
        QFile::remove(path);
    } else if (!sql.isEmpty()) {
        Query q(db);
        p.sqlRun = InsertCondition(sql, filter.condition);
        q.setSql(p.sqlRun);
        BindFilter(q, filter);
        q.openReadOnly();
        p.main = DataSetFromQuery(q);
    }
    const QString second = engineSql(db, report, QStringLiteral("SubSQL"));
    if (!second.isEmpty()) {
        Query q(db);
        q.setSql(second);
        BindFilter(q, filter);
        q.openReadOnly();
        p.second = DataSetFromQuery(q);
    }
    return p;
}

RenderedReport RunReportTemplate(Database &db, const ReportTemplate &report,
                                 const ReportRequest &request, Prompter &prompter)
{
    const PreparedReport p = PrepareReportData(db, report, request, prompter);
    return renderReport(report, p.main, p.second, p.variables);
}
