// The report engine over real data folders: template files, expressions and the five script
// functions, the golden reports (template + fixture -> HTML and CSV text), the condition rules,
// the filter's bound values and the weekly timesheet.
#include "common/LocaleFormats.h"
#include "data/Schema.h"
#include "data/engine/Database.h"
#include "data/engine/Query.h"
#include "reports/ReportEngine.h"
#include "reports/ReportExport.h"
#include "reports/ReportExpression.h"
#include "reports/ReportRun.h"
#include "reports/ReportTemplate.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QSettings>
#include <QtTest>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

namespace {

// A data folder holding the golden fixture's business.
struct FixtureFolder
{
    TestFolder folder;
    QString data;
    std::unique_ptr<Database> db;

    FixtureFolder()
    {
        data = folder.makeDir(QStringLiteral("data"));
        Schema::createDatabase(data);
        db = std::make_unique<Database>(data);
        db->connect();
        Query q(*db);
        q.executeScript(QString::fromUtf8(
            TestFolder::readFile(testDataPath(QStringLiteral("reports/fixture.sql")))));
    }
};

// Fields and variables for expression tests: one data set of three rows.
class TableContext : public ReportExpr::Context
{
public:
    ReportDataSet set;
    int row = 0;
    QHash<QString, QVariant> variables;
    QList<std::shared_ptr<TableContext>> rows;

    bool field(const QString &dataSet, const QString &name, QVariant &value) const override
    {
        if (!dataSet.isEmpty() &&
            dataSet.compare(QLatin1String("frxDBDataset1"), Qt::CaseInsensitive) != 0)
            return false;
        const int i = set.fieldIndex(name);
        if (i < 0)
            return false;
        value = set.rows.at(row).at(i);
        return true;
    }
    bool variable(const QString &name, QVariant &value) const override
    {
        if (!variables.contains(name.toLower()))
            return false;
        value = variables.value(name.toLower());
        return true;
    }
    int scopeRowCount() const override { return int(set.rows.size()); }
    const Context &scopeRow(int index) const override { return *rows.at(index); }
};

std::unique_ptr<TableContext> sampleContext()
{
    auto c = std::make_unique<TableContext>();
    c->set.fields = {QStringLiteral("Name"), QStringLiteral("Hours"), QStringLiteral("Start")};
    c->set.rows = {{QStringLiteral("Ann"), 7.5, QDateTime(QDate(2024, 5, 12), QTime(9, 5))},
                   {QStringLiteral("Bob"), 2.25, QStringLiteral("2024-05-13 16:00:00.000")},
                   {QStringLiteral("Cid"), QVariant(), QVariant()}};
    c->variables.insert(QStringLiteral("vardatefrom"), QStringLiteral("06/05/2024"));
    for (int r = 0; r < 3; ++r) {
        auto row = std::make_shared<TableContext>();
        row->set = c->set;
        row->row = r;
        c->rows << row;
    }
    return c;
}

QString readText(const QString &path)
{
    return QString::fromUtf8(TestFolder::readFile(path));
}

} // namespace

class TestReports : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void templateRoundTrip();
    void templateFaults_data();
    void templateFaults();
    void expressions_data();
    void expressions();
    void expressionFaults_data();
    void expressionFaults();

    void goldenReports_data();
    void goldenReports();
    void odtHoldsTheReport();

    void insertCondition_data();
    void insertCondition();
    void reportFilter_data();
    void reportFilter();
    void employeeBox_data();
    void employeeBox();
    void quotedValuesKeepTheirCase();
    void templateFiltersItself();
    void templateSqlOnlyReads();

    void sundayTimesheet();
    void runVariables();

private:
    QLocale m_locale;
};

void TestReports::initTestCase()
{
    m_locale = QLocale();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    LocaleFormats::setShortDateFormat(QStringLiteral("dd/MM/yyyy"));
    LocaleFormats::setLongTimeFormat(QStringLiteral("HH:mm:ss"));
}

void TestReports::cleanupTestCase()
{
    QLocale::setDefault(m_locale);
    LocaleFormats::setShortDateFormat(QString());
    LocaleFormats::setLongTimeFormat(QString());
}

void TestReports::templateRoundTrip()
{
    // Every golden template reads, writes and reads back the same, multi-line SQL included.
    for (const QString &name : QDir(testDataPath(QStringLiteral("reports")))
                                   .entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const ReportTemplate t = ReportTemplate::load(
            testDataPath(QStringLiteral("reports/%1/template.rtpl").arg(name)));
        QVERIFY2(!t.columns.isEmpty(), qPrintable(name));
        const ReportTemplate again = ReportTemplate::parse(t.toText());
        QVERIFY2(again == t, qPrintable(t.toText()));
        QCOMPARE(again.toText(), t.toText());
    }
    const ReportTemplate hours = ReportTemplate::load(
        testDataPath(QStringLiteral("reports/hours_by_employee/template.rtpl")));
    QCOMPARE(hours.variable(QStringLiteral("sql")),
             QStringLiteral("SELECT EmployeeID, StartTime,\n"
                            "       (julianday(EndTime) - julianday(StartTime)) * 24 AS Hours\n"
                            "FROM EmployeeTime\nORDER BY EmployeeID, StartTime"));
    QCOMPARE(hours.groups.size(), 1);
    QCOMPARE(hours.columns.at(3).total, QStringLiteral("sum"));
    QCOMPARE(hours.columns.at(3).align, ColumnAlign::Right);

    // Blank lines inside a value stay; trailing blanks of a value stay.
    ReportTemplate t;
    t.title = QStringLiteral("T");
    t.setVariable(QStringLiteral("SQL"), QStringLiteral("SELECT 1\n\nFROM X"));
    t.setVariable(QStringLiteral("Note"), QStringLiteral("ends in a blank "));
    t.reportTitle << QStringLiteral("[Title]") << QString();
    t.landscape = true;
    QVERIFY(ReportTemplate::parse(t.toText()) == t);
}

void TestReports::templateFaults_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("no report section") << "[Column]\nCaption = A\n"
                                       << "This is no report template: it has no [Report] section.";
    QTest::newRow("unknown section") << "[Report]\n[Chart]\n"
                                     << "Line 2 of the report template: unknown section [Chart].";
    QTest::newRow("unknown key") << "[Report]\nTitle = A\n[Column]\nColour = red\n"
                                 << "Line 4 of the report template: [Column] has no \"Colour\".";
    QTest::newRow("bad width")
        << "[Report]\n[Column]\nWidth = wide\n"
        << "Line 3 of the report template: the width \"wide\" is no number from 1 to 1000.";
    QTest::newRow("not a key") << "[Report]\njust text\n"
                               << "Line 2 of the report template cannot be read: \"just text\".";
    QTest::newRow("group without expression")
        << "[Report]\n[Group]\nHeader = x\n"
        << "Line 2 of the report template: the group has no expression.";
}

void TestReports::templateFaults()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    try {
        ReportTemplate::parse(text);
        QFAIL("no error");
    } catch (const ReportError &e) {
        QCOMPARE(e.message(), message);
    }
}

void TestReports::expressions_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    // The five script functions, their names in any letter case.
    QTest::newRow("weekday") << "[WeekDayName(Start)]" << 0 << "Sunday";
    QTest::newRow("weekday, text date") << "[weekdayname(Start)]" << 1 << "Monday";
    QTest::newRow("time") << "[FORMATTIME(Start)]" << 0 << "09:05";
    QTest::newRow("date") << "[FormatDate(Start)]" << 1 << "13/05/2024";
    QTest::newRow("dec") << "[FormatDec(Hours)]" << 1 << "2.25";
    QTest::newRow("dec thousands") << "[FormatDec(1234567.891)]" << 0 << "1,234,567.89";
    QTest::newRow("dec of no number") << "[FormatDec(Name)]" << 0 << "0.00";
    QTest::newRow("curr") << "[FormatCurr(Hours * 10)]" << 0 << QStringLiteral("£75.00");
    // Rounded to four places first, then shown with two.
    QTest::newRow("curr rounding") << "[FormatCurr(0.00495)]" << 0 << QStringLiteral("£0.01");
    QTest::newRow("curr text") << "[FormatCurr('12.5')]" << 0 << QStringLiteral("£12.50");
    // Fields, variables, data-set names, text joining and arithmetic.
    QTest::newRow("plain text") << "Hours of [Name]: [Hours]" << 0 << "Hours of Ann: 7.50";
    QTest::newRow("data set") << "[frxDBDataset1.Name]/[<frxDBDataset1.\"Name\">]" << 1
                              << "Bob/Bob";
    QTest::newRow("variable") << "From [VARDATEFROM]" << 0 << "From 06/05/2024";
    QTest::newRow("join") << "[Name & ' (' & Hours & ')']" << 1 << "Bob (2.25)";
    QTest::newRow("plus text") << "[Name + '!']" << 0 << "Ann!";
    QTest::newRow("arithmetic") << "[(Hours + 0.5) * 2 - -1]" << 0 << "17";
    QTest::newRow("division by zero") << "[Hours / 0]" << 0 << "";
    QTest::newRow("null field") << "<[Hours]>" << 2 << "<>";
    QTest::newRow("literal bracket") << "[[x] [Name]" << 0 << "[x] Ann";
    QTest::newRow("bracket in text") << "[Name & ']']" << 0 << "Ann]";
    // Totals over the scope skip empty values.
    QTest::newRow("sum") << "[Sum(Hours)]" << 0 << "9.75";
    QTest::newRow("count") << "[Count()] [count(Hours)]" << 0 << "3 2";
    QTest::newRow("avg") << "[FormatDec(Avg(Hours))]" << 0 << "4.88";
    QTest::newRow("min max") << "[Min(Hours)]-[Max(Name)]" << 0 << "2.25-Cid";
}

void TestReports::expressions()
{
    QFETCH(QString, line);
    QFETCH(int, row);
    QFETCH(QString, text);
    auto c = sampleContext();
    c->row = row;
    QCOMPARE(ReportExpr::expandLine(line, *c), text);
}

void TestReports::expressionFaults_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown name") << "[Nmae]"
                                  << "Unknown field or variable \"Nmae\".";
    QTest::newRow("unknown function") << "[FormatMoney(Hours)]"
                                      << "Unknown function \"FormatMoney\".";
    QTest::newRow("other data set") << "[frxDBDataset2.Name]"
                                    << "Unknown field \"Name\" of the data set \"frxDBDataset2\".";
    QTest::newRow("unclosed bracket") << "Total [Sum(Hours)"
                                      << "\"]\" is missing in \"Total "
                                         "[Sum(Hours)\".";
    QTest::newRow("unclosed text") << "['abc]"
                                   << "\"]\" is missing in \"['abc]\".";
    QTest::newRow("syntax") << "[Hours *]"
                            << "The expression \"Hours *\" cannot be read at position 8: the "
                               "expression ends too early.";
    QTest::newRow("missing argument") << "[FormatDate()]"
                                      << "The function \"FormatDate\" needs 1 argument(s).";
}

void TestReports::expressionFaults()
{
    QFETCH(QString, line);
    QFETCH(QString, message);
    auto c = sampleContext();
    try {
        ReportExpr::expandLine(line, *c);
        QFAIL("no error");
    } catch (const ReportError &e) {
        QCOMPARE(e.message(), message);
    }
}

void TestReports::goldenReports_data()
{
    QTest::addColumn<QString>("folder");
    for (const QString &name :
         QDir(testDataPath(QStringLiteral("reports"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        QTest::newRow(qPrintable(name)) << testDataPath(QStringLiteral("reports/") + name);
}

void TestReports::goldenReports()
{
    QFETCH(QString, folder);
    FixtureFolder fixture;
    QSettings ini(folder + QStringLiteral("/request.ini"), QSettings::IniFormat);
    ReportRequest request;
    request.from =
        QDate::fromString(ini.value(QStringLiteral("Request/From")).toString(), Qt::ISODate);
    request.to = QDate::fromString(ini.value(QStringLiteral("Request/To")).toString(), Qt::ISODate);
    request.employee = ini.value(QStringLiteral("Request/Employee")).toString();
    request.now = QDateTime::fromString(
        ini.value(QStringLiteral("Request/Now"), QStringLiteral("2024-05-13T08:00:00")).toString(),
        Qt::ISODate);
    ScriptedPrompter prompter;
    const QStringList workFiles = QDir::temp().entryList({QStringLiteral("_TC*")});
    const ReportTemplate t = ReportTemplate::load(folder + QStringLiteral("/template.rtpl"));
    const RenderedReport report = RunReportTemplate(*fixture.db, t, request, prompter);
    const QString html = ReportExport::toHtml(report);
    const QString csv = ReportExport::toCsv(report);
    if (qEnvironmentVariableIsSet("ROSTAVO_UPDATE_GOLDEN")) {
        TestFolder::writeFile(folder + QStringLiteral("/expected.html"), html.toUtf8());
        TestFolder::writeFile(folder + QStringLiteral("/expected.csv"), csv.toUtf8());
    }
    QCOMPARE(html, readText(folder + QStringLiteral("/expected.html")));
    QCOMPARE(csv, readText(folder + QStringLiteral("/expected.csv")));
    // The temporary timesheet file is gone again.
    QCOMPARE(QDir::temp().entryList({QStringLiteral("_TC*")}), workFiles);
}

void TestReports::odtHoldsTheReport()
{
    FixtureFolder fixture;
    ScriptedPrompter prompter;
    const ReportTemplate t = ReportTemplate::load(
        testDataPath(QStringLiteral("reports/hours_by_employee/template.rtpl")));
    const RenderedReport report = RunReportTemplate(
        *fixture.db, t, {QDate(2024, 5, 6), QDate(2024, 5, 12), QString(), QDateTime()}, prompter);
    const QString path = fixture.folder.file(QStringLiteral("hours.odt"));
    QString error;
    QVERIFY2(ReportExport::writeFile(report, path, &error), qPrintable(error));
    QuaZip zip(path);
    QVERIFY(zip.open(QuaZip::mdUnzip));
    const QStringList names = zip.getFileNameList();
    QCOMPARE(names.first(), QStringLiteral("mimetype")); // first, as readers expect
    QVERIFY(names.contains(QStringLiteral("META-INF/manifest.xml")));
    QVERIFY(zip.setCurrentFile(QStringLiteral("content.xml")));
    QuaZipFile content(&zip);
    QVERIFY(content.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(content.readAll());
    QVERIFY(xml.contains(QStringLiteral("Employee: Ann")));
    QVERIFY(xml.contains(QStringLiteral(">16.50<"))); // Ann's total: 8 + 4.5 + 4
    QVERIFY(xml.contains(QStringLiteral("Pay at 12.50: £281.25")));
    // An unknown extension writes nothing.
    QVERIFY(!ReportExport::writeFile(report, fixture.folder.file(QStringLiteral("x.doc")), &error));
    QCOMPARE(error, QStringLiteral("Reports are written as PDF, HTML, CSV or ODT files, not as "
                                   "\".doc\"."));
}

void TestReports::insertCondition_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QString>("result");
    const QString ann =
        QStringLiteral("EmployeeID = 'Ann' AND StartTime Between '2024-05-06' And '2024-05-12'");
    // The blank before ORDER BY stays, so two blanks stand before WHERE.
    QTest::newRow("order by") << "Select * From EmployeeTime ORDER BY StartTime" << ann
                              << "Select * From EmployeeTime  WHERE " + ann + " ORDER BY StartTime";
    QTest::newRow("nothing to find")
        << "Select * From EmployeeTime" << ann << "Select * From EmployeeTime WHERE " + ann;
    QTest::newRow("where and group by, any case")
        << "select EmployeeID from EmployeeTime where EndTime is not null group by EmployeeID"
        << "X = 1"
        << "select EmployeeID from EmployeeTime where EndTime is not null  AND X = 1 group by "
           "EmployeeID";
    QTest::newRow("having before order by")
        << "SELECT a FROM t HAVING a > 1 ORDER BY a"
        << "b = 2"
        << "SELECT a FROM t  WHERE b = 2 HAVING a > 1 ORDER BY a";
    QTest::newRow("where only") << "SELECT a FROM t WHERE a = 1"
                                << "b = 2"
                                << "SELECT a FROM t WHERE a = 1 AND b = 2 ";
    QTest::newRow("empty condition") << "SELECT a FROM t ORDER BY a"
                                     << ""
                                     << "SELECT a FROM t ORDER BY a";
}

void TestReports::insertCondition()
{
    QFETCH(QString, sql);
    QFETCH(QString, condition);
    QFETCH(QString, result);
    QCOMPARE(InsertCondition(sql, condition), result);
    QCOMPARE(AppendCondition(QString(), QStringLiteral("b")), QStringLiteral("b"));
    QCOMPARE(AppendCondition(QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("a AND b"));
}

void TestReports::reportFilter_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("employee");
    QTest::addColumn<QString>("condition");
    QTest::newRow("employee time")
        << "select * from employeetime order by starttime"
        << "Ann"
        << "\"EmployeeID\" = :EmployeeID AND \"StartTime\" Between :DateFrom "
           "And :DateToEnd";
    QTest::newRow("with shifts") << "select * from employeetime et, shifts"
                                 << ""
                                 << "ET.\"StartTime\" Between :DateFrom And :DateToEnd";
    QTest::newRow("exceptions")
        << "select * from exceptions"
        << "O'Neil"
        << "\"EmployeeID\" = :EmployeeID AND \"DateFrom\" Between :DateFrom And "
           ":DateTo";
    QTest::newRow("employees, nobody chosen") << "select * from employees"
                                              << ""
                                              << "";
    QTest::newRow("employees") << "select * from employees"
                               << "Ann"
                               << "\"EmployeeID\" = :EmployeeID";
    QTest::newRow("shifts only") << "select * from shifts"
                                 << "Ann"
                                 << "";
}

void TestReports::reportFilter()
{
    QFETCH(QString, sql);
    QFETCH(QString, employee);
    QFETCH(QString, condition);
    const ReportFilter f =
        BuildReportFilter(sql, {QDate(2024, 5, 6), QDate(2024, 5, 12), employee, QDateTime()});
    QCOMPARE(f.condition, condition);
    // The values are bound, never written into the statement: a quote in a name is harmless.
    QVERIFY(!f.condition.contains(QLatin1Char('\'')));
    QCOMPARE(f.values.value(QStringLiteral("EmployeeID")).toString(), employee);
    QCOMPARE(f.values.value(QStringLiteral("DateFrom")).toString(), QStringLiteral("2024-05-06"));
    QCOMPARE(f.values.value(QStringLiteral("DateTo")).toString(), QStringLiteral("2024-05-12"));
    QCOMPARE(f.values.value(QStringLiteral("DateToEnd")).toString(),
             QStringLiteral("2024-05-12 23:59:59.999"));
}

void TestReports::employeeBox_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("applies");
    QTest::newRow("employees") << "select * from employees" << true;
    QTest::newRow("scheduled") << "select * from scheduledemployees" << true;
    QTest::newRow("messages") << "select * from messages" << true;
    QTest::newRow("available") << "select * from employeesavailable" << true;
    QTest::newRow("shifts") << "select * from shifts" << false;
    QTest::newRow("nothing") << "" << false;
}

void TestReports::employeeBox()
{
    QFETCH(QString, sql);
    QFETCH(bool, applies);
    QCOMPARE(EmployeeFilterApplies(sql), applies);
}

void TestReports::quotedValuesKeepTheirCase()
{
    // A quoted value in the template's SQL keeps its letters: 'Kitchen' finds the kitchen staff
    // and not the employee whose category is written "kitchen"; the employee filter still
    // applies, bound.
    FixtureFolder fixture;
    ScriptedPrompter prompter;
    const ReportTemplate t = ReportTemplate::load(
        testDataPath(QStringLiteral("reports/kitchen_phone_list/template.rtpl")));
    ReportRequest request{QDate(2024, 5, 6), QDate(2024, 5, 12), QString(), QDateTime()};
    PreparedReport p = PrepareReportData(*fixture.db, t, request, prompter);
    QCOMPARE(p.main.rows.size(), 2);
    request.employee = QStringLiteral("Cid");
    p = PrepareReportData(*fixture.db, t, request, prompter);
    QCOMPARE(p.main.rows.size(), 1);
    QCOMPARE(p.main.rows.at(0).at(0).toString(), QStringLiteral("Cid"));
    QVERIFY2(p.sqlRun.endsWith(QStringLiteral("WHERE Category = 'Kitchen'\n AND \"EmployeeID\" = "
                                              ":EmployeeID ORDER BY LastName")),
             qPrintable(p.sqlRun));
    request.employee = QStringLiteral("x' OR '1'='1");
    QCOMPARE(PrepareReportData(*fixture.db, t, request, prompter).main.rows.size(), 0);
}

void TestReports::templateSqlOnlyReads()
{
    // A template's statement runs read-only: one that would change data is refused, and the rows
    // stay.
    FixtureFolder fixture;
    ScriptedPrompter prompter;
    const auto employees = [&fixture]() {
        return Query(*fixture.db, QStringLiteral("SELECT COUNT(*) FROM Employees"), {})
            .firstValue()
            .toInt();
    };
    const int before = employees();
    QVERIFY2(before > 0, qPrintable(QString::number(before)));
    ReportRequest request{QDate(2024, 5, 6), QDate(2024, 5, 12), QString(), QDateTime()};
    for (const char *variable : {"SQL", "SubSQL"}) {
        ReportTemplate t;
        if (QLatin1String(variable) == QLatin1String("SubSQL"))
            t.setVariable(QStringLiteral("SQL"), QStringLiteral("SELECT 1"));
        t.setVariable(QLatin1String(variable),
                      QStringLiteral("DELETE FROM Employees RETURNING EmployeeID"));
        try {
            PrepareReportData(*fixture.db, t, request, prompter);
            QFAIL("a template that deletes was run");
        } catch (const EngineError &e) {
            QCOMPARE(e.code(), EngineCode::ReadOnly);
        }
    }
    QCOMPARE(employees(), before);
}

void TestReports::templateFiltersItself()
{
    // SQL that names the parameters itself gets no condition inserted, only the values.
    FixtureFolder fixture;
    ScriptedPrompter prompter;
    ReportTemplate t;
    t.setVariable(QStringLiteral("SQL"),
                  QStringLiteral("SELECT EmployeeID FROM EmployeeTime WHERE StartTime >= :DateFrom "
                                 "AND StartTime <= :DateToEnd AND (:EmployeeID IS NULL OR "
                                 "EmployeeID = :EmployeeID) ORDER BY StartTime"));
    ReportRequest request{QDate(2024, 5, 6), QDate(2024, 5, 12), QString(), QDateTime()};
    PreparedReport p = PrepareReportData(*fixture.db, t, request, prompter);
    QCOMPARE(p.sqlRun, t.variable(QStringLiteral("SQL")));
    QCOMPARE(p.main.rows.size(), 4); // the Sunday of the To date included
    request.employee = QStringLiteral("Bob");
    QCOMPARE(PrepareReportData(*fixture.db, t, request, prompter).main.rows.size(), 1);
    // A failing statement reaches the caller with the engine's message.
    t.setVariable(QStringLiteral("SQL"), QStringLiteral("SELECT Nothing FROM Nowhere"));
    QVERIFY_THROWS_EXCEPTION(std::exception, PrepareReportData(*fixture.db, t, request, prompter));
}

void TestReports::sundayTimesheet()
{
    // Sunday 12 May 2024 belongs to the week starting Monday 6 May, in the column of digit 0;
    // Sunday 5 May to the week before. An extra SQL column is carried as an empty field.
    FixtureFolder fixture;
    ScriptedPrompter prompter;
    const QString sql = QStringLiteral(
        "SELECT EmployeeID, StartTime, (julianday(EndTime) - julianday(StartTime)) * 24 AS Hours, "
        "EndTime FROM EmployeeTime WHERE EmployeeID = 'Ann' ORDER BY StartTime");
    const QString path = BuildTimesheetFile(*fixture.db, sql, ReportFilter(), prompter);
    QVERIFY(!path.isEmpty());
    QVERIFY(QFileInfo(path).fileName().startsWith(QStringLiteral("_TC")));
    const QString text = readText(path);
    QFile::remove(path);
    QCOMPARE(text,
             QStringLiteral(
                 "WeekStart\tEmployeeID\tEndTime\tDayField0\tDayField1\tDayField2\tDayField3\t"
                 "DayField4\tDayField5\tDayField6\tTotal\r\n"
                 "2024-04-29\tAnn\t\t1.00\t0.00\t0.00\t0.00\t0.00\t0.00\t0.00\t1.00\r\n"
                 "2024-05-06\tAnn\t\t4.00\t8.00\t4.50\t0.00\t0.00\t0.00\t0.00\t16.50\r\n"));

    // Read back through the report engine's reader, the day fields in place.
    const QString again = BuildTimesheetFile(*fixture.db, sql, ReportFilter(), prompter);
    const ReportDataSet set = ReadDelimitedFile(again, QLatin1Char('\t'));
    QFile::remove(again);
    QCOMPARE(set.fields.size(), 11);
    QCOMPARE(set.rows.size(), 2);
    QCOMPARE(set.rows.at(1).at(set.fieldIndex(QStringLiteral("DayField0"))).toString(),
             QStringLiteral("4.00"));

    // Hours in the regional format: a decimal comma reads back and adds up.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString german = BuildTimesheetFile(*fixture.db, sql, ReportFilter(), prompter);
    const QString germanText = readText(german);
    QFile::remove(german);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    QVERIFY2(germanText.contains(QStringLiteral("2024-05-06\tAnn\t\t4,00\t8,00\t4,50\t0,00\t0,00\t"
                                                "0,00\t0,00\t16,50")),
             qPrintable(germanText));

    // Fewer than three columns cannot make a timesheet.
    QVERIFY_THROWS_EXCEPTION(ReportError,
                             BuildTimesheetFile(*fixture.db,
                                                QStringLiteral("SELECT EmployeeID, StartTime FROM "
                                                               "EmployeeTime"),
                                                ReportFilter(), prompter));
}

void TestReports::runVariables()
{
    const ReportVariables v = ReportRunVariables({QDate(2024, 5, 6), QDate(2024, 5, 12), QString(),
                                                  QDateTime(QDate(2024, 5, 13), QTime(9, 30))});
    QCOMPARE(v.size(), 5);
    QCOMPARE(v.at(0), qMakePair(QStringLiteral("varCurrencyStr"), QStringLiteral("£")));
    QCOMPARE(v.at(1), qMakePair(QStringLiteral("varSystemDate"), QStringLiteral("'13/05/2024'")));
    QCOMPARE(v.at(2),
             qMakePair(QStringLiteral("varDateTime"), QStringLiteral("'13/05/2024 09:30:00'")));
    QCOMPARE(v.at(3), qMakePair(QStringLiteral("varDateFrom"), QStringLiteral("'06/05/2024'")));
    QCOMPARE(v.at(4), qMakePair(QStringLiteral("varDateTo"), QStringLiteral("'12/05/2024'")));
}

QTEST_GUILESS_MAIN(TestReports)
#include "tst_reports.moc"
