#include "reports/ReportRun.h"

#include "calendar/WorkingTimeCheck.h"
#include "common/DataFns.h"
#include "common/LocaleFormats.h"
#include "common/TimeUnits.h"
#include "data/engine/Database.h"
#include "data/engine/EngineError.h"
#include "data/engine/Query.h"
#include "data/engine/SqlText.h"
#include "data/fDM.h"
#include "reports/ReportExpression.h"

#include <QLocale>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The result column of that name, as the statement spells it; empty when there is none.
QString resultField(const QStringList &fields, const QString &name)
{
    for (const QString &f : fields)
        if (f.compare(name, Qt::CaseInsensitive) == 0)
            return f;
    return QString();
}

// The statement without what would end it early inside a derived table: a closing ";" and the
// comments after it.
QString bareStatement(const QString &sql)
{
    const QVector<SqlText::Token> tokens = SqlText::tokenize(sql);
    int end = -1;
    for (const SqlText::Token &t : tokens)
        if (!(t.kind == SqlText::Token::Punct && t.text == QLatin1String(";")))
            end = t.pos + t.len;
    return end < 0 ? sql.trimmed() : sql.left(end).trimmed();
}

} // namespace

QString AppendCondition(const QString &a, const QString &b)
{
    return a.isEmpty() ? b : a + QStringLiteral(" AND ") + b;
}

QString FilteredSql(const QString &sql, const QString &condition)
{
    if (condition.isEmpty())
        return sql;
    // Line breaks around the statement: a comment on its last line ends before the ")".
    return QStringLiteral("SELECT * FROM (\n") + bareStatement(sql) +
           QStringLiteral("\n) AS r WHERE ") + condition;
}

QString FilteredSql(const QString &sql, const ReportFilter &filter,
                    const QStringList &resultColumns)
{
    if (filter.condition.isEmpty())
        return sql;
    const auto key = [](const QString &name) { return name.toLower(); };
    QSet<QString> taken, seen;
    for (const QString &c : resultColumns)
        taken.insert(key(c));
    QSet<QString> named;
    for (const QString &c : filter.columns)
        named.insert(key(c));
    QStringList aliases;
    bool renamed = false;
    for (const QString &c : resultColumns) {
        QString alias = c;
        if (named.contains(key(c)) && seen.contains(key(c))) {
            for (int n = 1; taken.contains(key(alias)); ++n)
                alias = c + QLatin1Char(':') + QString::number(n);
            taken.insert(key(alias));
            renamed = true;
        }
        seen.insert(key(c));
        aliases << SqlText::quoteName(alias);
    }
    if (!renamed)
        return FilteredSql(sql, filter.condition);
    return QStringLiteral("SELECT * FROM (\n") + bareStatement(sql) + QStringLiteral("\n) AS r(") +
           aliases.join(QStringLiteral(", ")) + QStringLiteral(") WHERE ") + filter.condition;
}

QStringList ReportResultFields(Database &db, const QString &sql)
{
    // Any dates will do to learn the columns; they must read as dates.
    ReportRequest any;
    any.from = any.to = QDate(2000, 1, 1);
    const ReportFilter values = BuildReportFilter({}, sql, any);
    const auto fieldsOf = [&db, &values](const QString &text) {
        Query q(db);
        q.setSql(text);
        BindFilter(q, values);
        q.openReadOnly();
        const QStringList columns = q.resultColumns();
        q.close();
        return columns;
    };
    try {
        return fieldsOf(FilteredSql(sql, QStringLiteral("1 = 0")));
    } catch (const EngineError &) {
        // A statement that cannot stand inside another (one that writes, or is no query) is run
        // as it stands, read-only, so that its refusal or fault is told in its own words.
        return fieldsOf(sql);
    }
}

bool EmployeeFilterApplies(const QStringList &resultFields, const QString &sql)
{
    if (!resultField(resultFields, QStringLiteral("EmployeeID")).isEmpty())
        return true;
    for (const QString &name : SqlText::params(sql).named)
        if (name.compare(QLatin1String("EmployeeID"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Whether the SQL names the parameter itself.
static bool namesParameter(const QString &sql, const QStringList &names)
{
    for (const QString &name : SqlText::params(sql).named)
        for (const QString &p : names)
            if (name.compare(p, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

ReportFilter BuildReportFilter(const QStringList &resultFields, const QString &sql,
                               const ReportRequest &request)
{
    ReportFilter f;
    const QString lowerSql = sql.toLower();
    const bool ownEmployee = namesParameter(sql, {QStringLiteral("EmployeeID")});
    const bool ownDates = namesParameter(
        sql, {QStringLiteral("DateFrom"), QStringLiteral("DateTo"), QStringLiteral("DateToEnd")});
    // The condition on the result column of that name, when `wanted` and the result has it.
    const auto filterOn = [&resultFields, &f](const char *name, bool wanted, const char *test) {
        const QString field = resultField(resultFields, QLatin1String(name));
        if (!wanted || field.isEmpty())
            return;
        f.columns << field;
        f.condition = AppendCondition(
            f.condition, QStringLiteral("r.") + SqlText::quoteName(field) + QLatin1String(test));
    };
    filterOn("EmployeeID", !request.employee.isEmpty() && !ownEmployee, " = :EmployeeID");
    filterOn("DateFrom", lowerSql.contains(QLatin1String("exceptions")) && !ownDates,
             " BETWEEN :DateFrom AND :DateTo");
    // StartTime holds a date and a time: the To date counts to its last moment, so that the
    // shifts of the last day are in the report.
    filterOn("StartTime", lowerSql.contains(QLatin1String("employeetime")) && !ownDates,
             " BETWEEN :DateFrom AND :DateToEnd");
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
    // Binding goes by name, so the hash's unspecified order does not matter.
    for (auto it = filter.values.cbegin(); it != filter.values.cend(); ++it)
        query.bindValue(it.key(), it.value());
}

ReportDataSet BuildTimesheet(Database &db, const QString &sql, const ReportFilter &filter)
{
    Query q(db);
    q.setSql(sql);
    BindFilter(q, filter);
    q.openReadOnly();
    const int n = q.fieldCount();
    if (n < 3) {
        throw ReportError(QStringLiteral("A timesheet's SQL gives at least three columns: the row "
                                         "key, a date and time, and the hours."));
    }
    ReportDataSet set;
    set.fields << QStringLiteral("WeekStart") << q.fields().at(0).name;
    for (int c = 3; c < n; ++c)
        set.fields << q.fields().at(c).name;
    for (int d = 0; d < 7; ++d)
        set.fields << QStringLiteral("DayField%1").arg(d);
    set.fields << QStringLiteral("Total");
    const int firstDay = 2 + (n - 3);

    // One pass over the rows: each (week, key) finds its sums by hash; the sums are whole
    // milliseconds, so no rounding is ever added up.
    struct Sheet
    {
        QDate week;
        QString key;
        qint64 ms[7] = {0, 0, 0, 0, 0, 0, 0};
    };
    std::vector<Sheet> sheets;
    QHash<QPair<qint64, QString>, int> index;
    const int rows = q.recordCount();
    for (int r = 0; r < rows; ++r) {
        const QDateTime when = ReportExpr::toDateTime(q.valueAt(r, 1));
        if (!when.isValid())
            continue; // no date to put the hours on
        const QDate week = WeekStart(2, when.date());
        const QString key = ReportExpr::displayText(q.valueAt(r, 0));
        const QPair<qint64, QString> id{week.toJulianDay(), key};
        auto it = index.constFind(id);
        if (it == index.constEnd()) {
            it = index.insert(id, int(sheets.size()));
            sheets.push_back(Sheet{week, key, {}});
        }
        const double hours = ReportExpr::toNumber(q.valueAt(r, 2));
        sheets[size_t(it.value())].ms[DayOfWeek(when.date()) - 1] +=
            std::llround(hours * double(TimeUnits::MsPerHour));
    }
    q.close();
    std::sort(sheets.begin(), sheets.end(), [](const Sheet &a, const Sheet &b) {
        return a.week != b.week ? a.week < b.week : a.key < b.key;
    });
    set.rows.reserve(qsizetype(sheets.size()));
    const auto hoursOf = [](qint64 ms) { return double(ms) / double(TimeUnits::MsPerHour); };
    for (const Sheet &sheet : sheets) {
        QVector<QVariant> row(set.fields.size());
        row[0] = SqlDateText(sheet.week);
        row[1] = sheet.key;
        for (int c = 2; c < firstDay; ++c)
            row[c] = QString();
        qint64 total = 0;
        for (int d = 0; d < 7; ++d) {
            row[firstDay + d] = hoursOf(sheet.ms[d]);
            total += sheet.ms[d];
        }
        row[firstDay + 7] = hoursOf(total);
        set.rows << row;
    }
    return set;
}

ReportDataSet BuildWorkingTimeSheet(TDM &dm, const ReportRequest &request)
{
    ReportDataSet set;
    set.fields = {QStringLiteral("WeekStart"), QStringLiteral("EmployeeID"),
                  QStringLiteral("Shifts"),    QStringLiteral("Hours"),
                  QStringLiteral("DaysInRow"), QStringLiteral("ShortestRest"),
                  QStringLiteral("Breaches"),  QStringLiteral("BreachText")};
    const auto hoursOf = [](qint64 ms) { return double(ms) / double(TimeUnits::MsPerHour); };
    for (const WorkingTimeCheck::Week &w : WorkingTimeCheck::weeks(
             dm, WorkingTime::Rules::of(dm.config()), request.employee, request.from, request.to)) {
        QStringList texts;
        for (const WorkingTimeCheck::Breach &b : w.breaches)
            texts << WorkingTimeCheck::datedText(b);
        set.rows << QVector<QVariant>{SqlDateText(w.monday),
                                      w.employeeId,
                                      w.shifts,
                                      hoursOf(w.workedMs),
                                      w.daysInRow,
                                      w.shortestRestMs < 0 ? QVariant(QString())
                                                           : QVariant(hoursOf(w.shortestRestMs)),
                                      int(w.breaches.size()),
                                      texts.join(QLatin1Char('\n'))};
    }
    return set;
}

ReportVariables ReportRunVariables(const ReportRequest &request)
{
    // Makes a quoted text and doubles any apostrophe inside, so that it does not end the text
    // early: o'clock becomes 'o''clock'.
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
    // Rows are fetched by index, and each keeps its values in the order of set.fields, so a
    // field's position there is also its position in a row.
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

QString EngineSqlName(const Database &db, const ReportTemplate &report, const QString &name)
{
    if (!db.server().isEmpty()) {
        const QString variant = name + QStringLiteral(".postgresql");
        if (!report.variable(variant).trimmed().isEmpty())
            return variant;
    }
    return name;
}

QString EngineSql(const Database &db, const ReportTemplate &report, const QString &name)
{
    return report.variable(EngineSqlName(db, report, name)).trimmed();
}

bool TemplateTakesEmployee(Database &db, const ReportTemplate &report)
{
    if (report.variable(QStringLiteral("WorkingTime")) == QLatin1String("true"))
        return true; // its rows are each an employee's
    const QString sql = EngineSql(db, report, QStringLiteral("SQL"));
    if (sql.isEmpty())
        return false;
    try {
        return EmployeeFilterApplies(ReportResultFields(db, sql), sql);
    } catch (const std::exception &) {
        return false; // the run says what is wrong with it
    }
}

PreparedReport PrepareReportData(Database &db, const ReportTemplate &report,
                                 const ReportRequest &request)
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
    const QString sql = EngineSql(db, report, QStringLiteral("SQL"));
    p.timesheet = report.variable(QStringLiteral("Timesheet")) == QLatin1String("true");
    p.workingTime = report.variable(QStringLiteral("WorkingTime")) == QLatin1String("true");
    ReportFilter filter = BuildReportFilter({}, sql, request);
    if (p.workingTime) {
        // The rules are asked of the roster itself, as the check of the schedule does it.
        if (!request.dm)
            throw ReportError(
                QStringLiteral("This report reads the roster of the data folder: "
                               "run it from the reports window or rostavo-cli report."));
        p.main = BuildWorkingTimeSheet(*request.dm, request);
    } else if (!sql.isEmpty()) {
        const QStringList fields = ReportResultFields(db, sql);
        if (!request.employee.isEmpty() && !EmployeeFilterApplies(fields, sql)) {
            throw ReportError(QStringLiteral("This report cannot be run for one employee: its SQL "
                                             "gives no EmployeeID column."));
        }
        filter = BuildReportFilter(fields, sql, request);
        p.sqlRun = FilteredSql(sql, filter, fields);
        if (p.timesheet) {
            p.main = BuildTimesheet(db, p.sqlRun, filter);
        } else {
            Query q(db);
            q.setSql(p.sqlRun);
            BindFilter(q, filter);
            q.openReadOnly();
            p.main = DataSetFromQuery(q);
        }
    }
    const QString second = EngineSql(db, report, QStringLiteral("SubSQL"));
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
                                 const ReportRequest &request)
{
    const PreparedReport p = PrepareReportData(db, report, request);
    return renderReport(report, p.main, p.second, p.variables);
}
