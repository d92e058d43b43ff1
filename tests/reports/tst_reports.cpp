// The report engine over real data folders: template files, expressions and the five script
// functions, the golden reports (template + fixture -> HTML and CSV text), the condition rules,
// the filter's bound values and the weekly timesheet.
#include "scheduling/SchedulingFixture.h"

#include "calendar/WorkingTimeCheck.h"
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
#include "support/TestEngine.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QSettings>
#include <QtTest>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

namespace {

// A data folder holding the golden fixture's business, its tables in its own file or on the
// test server (the run's engine).
struct FixtureFolder
{
    // Declared first and so destroyed last: the database object is gone before the folder object
    // that holds its files.
    TestFolder folder;
    QString data;
    // A pointer because the Database is built in the constructor's body, after createDatabase has
    // filled the folder.
    std::unique_ptr<Database> db;

    FixtureFolder()
    {
        data = folder.makeDir(QStringLiteral("data"));
        TestEngine::createTables(data);
        db = std::make_unique<Database>(data);
        TestEngine::attach(*db, data);
        db->connect();
        Query q(*db);
        q.executeScript(QString::fromUtf8(
            TestFolder::readFile(testDataPath(QStringLiteral("reports/fixture.sql")))));
    }
    void punch(const QString &employee, const QString &start, const QString &end) const
    {
        Query(*db,
              QStringLiteral("INSERT INTO \"EmployeeTime\" (\"EmployeeID\", \"StartTime\", "
                             "\"EndTime\") VALUES (?, ?, ?)"),
              {employee, start, end})
            .execute();
    }
    int count(const char *table) const
    {
        return Query(*db, QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(QLatin1String(table)),
                     {})
            .firstValue()
            .toInt();
    }
};

// The golden templates and a few cases use SQLite's functions: the file alone.
#define SQLITE_ONLY()                                                                              \
    if (TestEngine::onServer())                                                                    \
    QSKIP("written in SQLite's dialect")

ReportTemplate shipped(const char *name)
{
    return ReportTemplate::load(QStringLiteral(ROSTAVO_REPORTS_DIR "/") + QLatin1String(name) +
                                ReportTemplate::Extension);
}

// Fields and variables for expression tests: one data set of three rows.
class TableContext : public ReportExpr::Context
{
public:
    ReportDataSet set;
    // The row that field() reads. The totals do not use it; they go through scopeRow().
    int row = 0;
    // The keys must be lower case, because variable() looks up the name in lower case to accept
    // any spelling.
    QHash<QString, QVariant> variables;
    // One context per row, each with its own `row` index. sampleContext fills this for the outer
    // context only, so totals are asked of that one.
    QList<std::shared_ptr<TableContext>> rows;

    bool field(const QString &dataSet, const QString &name, QVariant &value) const override
    {
        // An empty data set name means the field was written without one. Another name than this
        // one is refused, which leads to the "data set" message in the fault tests.
        if (!dataSet.isEmpty() &&
            dataSet.compare(QLatin1String("frxDBDataset1"), Qt::CaseInsensitive) != 0)
            return false;
        const int i = set.fieldIndex(name);
        if (i < 0)
            return false;
        // The value may be null while the answer is still true: an empty field is known, an
        // unknown name is not. Cid's Hours prints nothing, whereas a misspelt name is an error.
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
    // Has to agree with the length of `rows`, since the indexes for scopeRow() come from this
    // count.
    int scopeRowCount() const override { return int(set.rows.size()); }
    const Context &scopeRow(int index) const override { return *rows.at(index); }
};

// The rows differ on purpose: Ann's Start is a date value, Bob's is text, and Cid has neither
// Hours nor Start. So one context covers both forms of a date and the empty field.
std::unique_ptr<TableContext> sampleContext()
{
    auto c = std::make_unique<TableContext>();
    c->set.fields = {QStringLiteral("Name"), QStringLiteral("Hours"), QStringLiteral("Start")};
    c->set.rows = {{QStringLiteral("Ann"), 7.5, QDateTime(QDate(2024, 5, 12), QTime(9, 5))},
                   {QStringLiteral("Bob"), 2.25, QStringLiteral("2024-05-13 16:00:00.000")},
                   {QStringLiteral("Cid"), QVariant(), QVariant()}};
    c->variables.insert(QStringLiteral("vardatefrom"), QStringLiteral("06/05/2024"));
    // Each row context gets the data set and its own index. The 3 must follow the number of rows
    // set above.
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

    void filterWrapsAnySql_data();
    void filterWrapsAnySql();
    void reportFilter_data();
    void reportFilter();
    void employeeBox();
    void quotedValuesKeepTheirCase();
    void templateFiltersItself();
    void templateSqlOnlyReads_data();
    void templateSqlOnlyReads();

    void timesheetByWeekThenEmployee();
    void totalsAddUpExactly();
    void workingTimeByWeekThenEmployee_data();
    void workingTimeByWeekThenEmployee();
    void csvForSpreadsheets();
    void runVariables();

private:
    QLocale m_locale;
};

void TestReports::initTestCase()
{
    // Taken before setDefault changes it, so cleanupTestCase can put it back.
    m_locale = QLocale();
    // The expected texts contain pound signs, decimal points and day-first dates; with the
    // machine's own settings they would differ from place to place.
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
        // Guards the comparison below, which two empty templates would pass as well.
        QVERIFY2(!t.columns.isEmpty(), qPrintable(name));
        const ReportTemplate again = ReportTemplate::parse(t.toText());
        QVERIFY2(again == t, qPrintable(t.toText()));
        // Compares the written form too, so saving a template again does not alter the file.
        QCOMPARE(again.toText(), t.toText());
    }
    const ReportTemplate hours = ReportTemplate::load(
        testDataPath(QStringLiteral("reports/hours_by_employee/template.rtpl")));
    // Fixed values from a known file. A round trip alone would also succeed if reader and writer
    // shared the same mistake.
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
    // The empty second line of the title must survive as a line of its own.
    t.reportTitle << QStringLiteral("[Title]") << QString();
    t.landscape = true;
    QVERIFY(ReportTemplate::parse(t.toText()) == t);
}

void TestReports::templateFaults_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // A whole section is missing here, so the message can name no line; the other rows do.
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
    // The fault is reported at the line of the [Group] heading, 2, and not at the Header line
    // below it, because what is wrong is a key that never came.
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
        // Reached only when parse() did not throw; without it such a row would pass unnoticed.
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
    // Row 1 holds its Start as text, so the function has to read "2024-05-13 16:00:00.000" as a
    // date before it can name the day.
    QTest::newRow("weekday, text date") << "[weekdayname(Start)]" << 1 << "Monday";
    QTest::newRow("time") << "[FORMATTIME(Start)]" << 0 << "09:05";
    QTest::newRow("date") << "[FormatDate(Start)]" << 1 << "13/05/2024";
    QTest::newRow("dec") << "[FormatDec(Hours)]" << 1 << "2.25";
    QTest::newRow("dec thousands") << "[FormatDec(1234567.891)]" << 0 << "1,234,567.89";
    // Text that is no number counts as zero instead of raising an error.
    QTest::newRow("dec of no number") << "[FormatDec(Name)]" << 0 << "0.00";
    QTest::newRow("curr") << "[FormatCurr(Hours * 10)]" << 0 << QStringLiteral("£75.00");
    // Rounded to four places first, then shown with two.
    QTest::newRow("curr rounding") << "[FormatCurr(0.00495)]" << 0 << QStringLiteral("£0.01");
    QTest::newRow("curr text") << "[FormatCurr('12.5')]" << 0 << QStringLiteral("£12.50");
    // Fields, variables, data-set names, text joining and arithmetic.
    QTest::newRow("plain text") << "Hours of [Name]: [Hours]" << 0 << "Hours of Ann: 7.50";
    // Two spellings of the same field: with the data set before the name, and with angle brackets
    // and quotes around it.
    QTest::newRow("data set") << "[frxDBDataset1.Name]/[<frxDBDataset1.\"Name\">]" << 1
                              << "Bob/Bob";
    QTest::newRow("variable") << "From [VARDATEFROM]" << 0 << "From 06/05/2024";
    // "&" joins text and numbers alike, here with round brackets as quoted text.
    QTest::newRow("join") << "[Name & ' (' & Hours & ')']" << 1 << "Bob (2.25)";
    QTest::newRow("plus text") << "[Name + '!']" << 0 << "Ann!";
    // (7.5 + 0.5) * 2 is 16, and taking away -1 gives 17. It checks the brackets, the order of the
    // operators and the minus sign of a number.
    QTest::newRow("arithmetic") << "[(Hours + 0.5) * 2 - -1]" << 0 << "17";
    // Gives an empty text and no error, so one row without hours does not stop a whole report.
    QTest::newRow("division by zero") << "[Hours / 0]" << 0 << "";
    QTest::newRow("null field") << "<[Hours]>" << 2 << "<>";
    // Two opening brackets stand for a literal one; the text up to "[Name]" is then copied as it
    // is.
    QTest::newRow("literal bracket") << "[[x] [Name]" << 0 << "[x] Ann";
    // A closing bracket inside quotes belongs to the text and does not end the expression.
    QTest::newRow("bracket in text") << "[Name & ']']" << 0 << "Ann]";
    // Totals over the scope skip empty values.
    QTest::newRow("sum") << "[Sum(Hours)]" << 0 << "9.75";
    // Count() counts the rows, 3, while count(Hours) leaves out Cid's empty value and gives 2.
    QTest::newRow("count") << "[Count()] [count(Hours)]" << 0 << "3 2";
    // 9.75 divided by the two rows that have hours is 4.875, shown as 4.88. Dividing by all three
    // rows would give 3.25.
    QTest::newRow("avg") << "[FormatDec(Avg(Hours))]" << 0 << "4.88";
    // Max also works on text, where "Cid" is the last of the three names.
    QTest::newRow("min max") << "[Min(Hours)]-[Max(Name)]" << 0 << "2.25-Cid";
}

void TestReports::expressions()
{
    QFETCH(QString, line);
    QFETCH(int, row);
    QFETCH(QString, text);
    auto c = sampleContext();
    // Selects the row for plain fields; Sum and the others still run over all three rows.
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
    // The open quote swallows the bracket, so it is the bracket that is reported missing.
    QTest::newRow("unclosed text") << "['abc]"
                                   << "\"]\" is missing in \"['abc]\".";
    // "Hours *" has seven characters. Position 8, counted from 1, is just behind them, where the
    // second operand should begin.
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
    // Each subfolder becomes a row under its own name, so a new golden report needs only a new
    // folder and no code. Plain files beside them, such as fixture.sql, are not listed.
    for (const QString &name :
         QDir(testDataPath(QStringLiteral("reports"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        QTest::newRow(qPrintable(name)) << testDataPath(QStringLiteral("reports/") + name);
}

void TestReports::goldenReports()
{
    QFETCH(QString, folder);
    SQLITE_ONLY();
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
    const QStringList workFiles = QDir::temp().entryList({QStringLiteral("_TC*")});
    const ReportTemplate t = ReportTemplate::load(folder + QStringLiteral("/template.rtpl"));
    const RenderedReport report = RunReportTemplate(*fixture.db, t, request);
    const QString html = ReportExport::toHtml(report);
    const QString csv = ReportExport::toCsv(report);
    if (qEnvironmentVariableIsSet("ROSTAVO_UPDATE_GOLDEN")) {
        TestFolder::writeFile(folder + QStringLiteral("/expected.html"), html.toUtf8());
        TestFolder::writeFile(folder + QStringLiteral("/expected.csv"), csv.toUtf8());
    }
    QCOMPARE(html, readText(folder + QStringLiteral("/expected.html")));
    QCOMPARE(csv, readText(folder + QStringLiteral("/expected.csv")));
    // The timesheet is made in memory: no work file is left behind, or made.
    QCOMPARE(QDir::temp().entryList({QStringLiteral("_TC*")}), workFiles);
}

void TestReports::odtHoldsTheReport()
{
    SQLITE_ONLY();
    FixtureFolder fixture;
    const ReportTemplate t = ReportTemplate::load(
        testDataPath(QStringLiteral("reports/hours_by_employee/template.rtpl")));
    const RenderedReport report = RunReportTemplate(
        *fixture.db, t, {QDate(2024, 5, 6), QDate(2024, 5, 12), QString(), QDateTime()});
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

void TestReports::filterWrapsAnySql_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("employee");
    QTest::addColumn<int>("rows");
    // Ann has three punches from 6 to 12 May 2024, Bob one; the filter goes around the
    // statement, so its joins, aliases, clauses at a line's end and comments stay as written.
    QTest::newRow("join") << "SELECT t.\"EmployeeID\", e.\"LastName\", t.\"StartTime\"\n"
                             "FROM \"EmployeeTime\" t JOIN \"Employees\" e ON e.\"EmployeeID\" = "
                             "t.\"EmployeeID\""
                          << "Ann" << 3;
    // Both tables' columns: EmployeeID twice (the server names both alike), filtered on the
    // first.
    QTest::newRow("join of every column")
        << "SELECT * FROM \"EmployeeTime\" t\n"
           "JOIN \"Employees\" e ON e.\"EmployeeID\" = t.\"EmployeeID\" ORDER BY t.\"StartTime\""
        << "Ann" << 3;
    QTest::newRow("join, nobody chosen")
        << "SELECT t.\"EmployeeID\", e.\"LastName\", t.\"StartTime\"\n"
           "FROM \"EmployeeTime\" t JOIN \"Employees\" e ON e.\"EmployeeID\" = t.\"EmployeeID\""
        << "" << 4;
    QTest::newRow("where and order by at line ends")
        << "SELECT \"EmployeeID\", \"StartTime\" FROM \"EmployeeTime\" WHERE\n"
           "\"EndTime\" IS NOT NULL ORDER\nBY \"StartTime\""
        << "Bob" << 1;
    QTest::newRow("a column naming shifts")
        << "SELECT \"EmployeeID\", \"StartTime\", 1 AS \"ShiftsWorked\" FROM \"EmployeeTime\" "
           "ORDER BY \"StartTime\""
        << "Ann" << 3;
    QTest::newRow("comment and semicolon at the end")
        << "SELECT * FROM \"EmployeeTime\"; -- every punch"
        << "Ann" << 3;
    QTest::newRow("aliased columns")
        << "SELECT et.\"EmployeeID\" AS \"EmployeeID\", et.\"StartTime\" AS \"StartTime\" FROM "
           "\"EmployeeTime\" et ORDER BY et.\"StartTime\""
        << "Ann" << 3;
    QTest::newRow("messages") << "SELECT * FROM \"Messages\""
                              << "Ann" << 1;
}

void TestReports::filterWrapsAnySql()
{
    QFETCH(QString, sql);
    QFETCH(QString, employee);
    QFETCH(int, rows);
    FixtureFolder fixture;
    for (const char *to : {"Ann", "Bob"})
        Query(*fixture.db,
              QStringLiteral("INSERT INTO \"Messages\" (\"EmployeeID\", \"MessageTimeStamp\", "
                             "\"Message\") VALUES (?, ?, 'Hello')"),
              {QLatin1String(to), QStringLiteral("2024-05-06 09:00:00.000")})
            .execute();
    ReportTemplate t;
    t.setVariable(QStringLiteral("SQL"), sql);
    const ReportRequest request{QDate(2024, 5, 6), QDate(2024, 5, 12), employee, QDateTime()};
    QVERIFY(TemplateTakesEmployee(*fixture.db, t));
    const PreparedReport p = PrepareReportData(*fixture.db, t, request);
    QCOMPARE(p.main.rows.size(), rows);
    const int id = p.main.fieldIndex(QStringLiteral("EmployeeID"));
    for (const auto &row : p.main.rows)
        QVERIFY(employee.isEmpty() || row.at(id).toString() == employee);
    // The template's text runs as written, inside the filter.
    QVERIFY2(p.sqlRun.contains(sql.section(QLatin1Char(';'), 0, 0)), qPrintable(p.sqlRun));
}

void TestReports::reportFilter_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("employee");
    QTest::addColumn<QString>("condition");
    const QStringList punch{"ID", "EmployeeID", "StartTime", "EndTime"};
    QTest::newRow("employee time")
        << punch << "select * from employeetime order by starttime"
        << "Ann"
        << "r.\"EmployeeID\" = :EmployeeID AND r.\"StartTime\" BETWEEN :DateFrom AND :DateToEnd";
    QTest::newRow("the column as the result spells it")
        << QStringList{"employeeid", "Hours"} << "select employeeid, 1 as Hours from EmployeeTime"
        << "Ann"
        << "r.\"employeeid\" = :EmployeeID";
    QTest::newRow("exceptions")
        << QStringList{"EmployeeID", "DateFrom", "DateTo"} << "select * from exceptions"
        << "O'Neil"
        << "r.\"EmployeeID\" = :EmployeeID AND r.\"DateFrom\" BETWEEN :DateFrom AND :DateTo";
    QTest::newRow("employees, nobody chosen")
        << QStringList{"EmployeeID"} << "select * from employees"
        << ""
        << "";
    QTest::newRow("its own dates")
        << punch << "select * from EmployeeTime where StartTime >= :DateFrom"
        << "Ann"
        << "r.\"EmployeeID\" = :EmployeeID";
    QTest::newRow("its own employee")
        << punch << "select * from EmployeeTime where EmployeeID = :EmployeeID"
        << "Ann"
        << "r.\"StartTime\" BETWEEN :DateFrom AND :DateToEnd";
    QTest::newRow("shifts only") << QStringList{"Shift", "StartTime"} << "select * from shifts"
                                 << "Ann"
                                 << "";
}

void TestReports::reportFilter()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, sql);
    QFETCH(QString, employee);
    QFETCH(QString, condition);
    const ReportFilter f = BuildReportFilter(
        fields, sql, {QDate(2024, 5, 6), QDate(2024, 5, 12), employee, QDateTime()});
    QCOMPARE(f.condition, condition);
    // The values are bound, never written into the statement: a quote in a name is harmless.
    QVERIFY(!f.condition.contains(QLatin1Char('\'')));
    QCOMPARE(f.values.value(QStringLiteral("EmployeeID")).toString(), employee);
    QCOMPARE(f.values.value(QStringLiteral("DateFrom")).toString(), QStringLiteral("2024-05-06"));
    QCOMPARE(f.values.value(QStringLiteral("DateTo")).toString(), QStringLiteral("2024-05-12"));
    QCOMPARE(f.values.value(QStringLiteral("DateToEnd")).toString(),
             QStringLiteral("2024-05-12 23:59:59.999"));
}

void TestReports::employeeBox()
{
    // The box serves a template whose result has an EmployeeID column or whose SQL takes
    // :EmployeeID; any other cannot be run for one employee.
    FixtureFolder fixture;
    const auto takes = [&fixture](const QString &sql) {
        ReportTemplate t;
        t.setVariable(QStringLiteral("SQL"), sql);
        return TemplateTakesEmployee(*fixture.db, t);
    };
    QVERIFY(takes(QStringLiteral("SELECT * FROM \"Messages\"")));
    QVERIFY(takes(QStringLiteral("SELECT \"Shift\" FROM \"Shifts\" WHERE CAST(:EmployeeID AS "
                                 "VARCHAR) IS NULL OR \"Shift\" <> ''")));
    QVERIFY(!takes(QStringLiteral("SELECT * FROM \"Shifts\"")));
    QVERIFY(!takes(QStringLiteral("SELECT \"Category\" FROM \"Employees\"")));
    QVERIFY(!takes(QString()));
    QVERIFY(!takes(QStringLiteral("SELECT Nothing FROM Nowhere")));
    for (const char *name : {"Weekly Timesheet", "Hours Worked", "Weekly Roster", "Exceptions",
                             "Staff Phone List", "Working time"})
        QVERIFY2(TemplateTakesEmployee(*fixture.db, shipped(name)), name);

    ReportTemplate shifts;
    shifts.setVariable(QStringLiteral("SQL"), QStringLiteral("SELECT * FROM \"Shifts\""));
    try {
        PrepareReportData(*fixture.db, shifts,
                          {QDate(2024, 5, 6), QDate(2024, 5, 12), QStringLiteral("Ann"), {}});
        QFAIL("a report without employees was run for one");
    } catch (const ReportError &e) {
        QCOMPARE(e.message(), QStringLiteral("This report cannot be run for one employee: its "
                                             "SQL gives no EmployeeID column."));
    }
}

void TestReports::quotedValuesKeepTheirCase()
{
    // A quoted value in the template's SQL keeps its letters: 'Kitchen' finds the kitchen staff
    // and not the employee whose category is written "kitchen"; the employee filter still
    // applies, bound.
    SQLITE_ONLY();
    FixtureFolder fixture;
    const ReportTemplate t = ReportTemplate::load(
        testDataPath(QStringLiteral("reports/kitchen_phone_list/template.rtpl")));
    ReportRequest request{QDate(2024, 5, 6), QDate(2024, 5, 12), QString(), QDateTime()};
    PreparedReport p = PrepareReportData(*fixture.db, t, request);
    QCOMPARE(p.main.rows.size(), 2);
    request.employee = QStringLiteral("Cid");
    p = PrepareReportData(*fixture.db, t, request);
    QCOMPARE(p.main.rows.size(), 1);
    QCOMPARE(p.main.rows.at(0).at(0).toString(), QStringLiteral("Cid"));
    QVERIFY2(p.sqlRun.endsWith(QStringLiteral("ORDER BY LastName\n) AS r WHERE r.\"EmployeeID\" = "
                                              ":EmployeeID")),
             qPrintable(p.sqlRun));
    request.employee = QStringLiteral("x' OR '1'='1");
    QCOMPARE(PrepareReportData(*fixture.db, t, request).main.rows.size(), 0);
}

void TestReports::templateSqlOnlyReads_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("refusedAsWrite"); // else any engine error (the file cannot read it)
    const bool server = TestEngine::onServer();
    QTest::newRow("delete returning")
        << "DELETE FROM \"Employees\" RETURNING \"EmployeeID\"" << true;
    QTest::newRow("update returning")
        << "UPDATE \"Employees\" SET \"Level\" = 'A' RETURNING \"EmployeeID\"" << true;
    QTest::newRow("insert returning")
        << "INSERT INTO \"Shifts\" (\"Shift\") VALUES ('Sneaky') RETURNING \"Shift\"" << true;
    // The server reads a data-changing WITH; SQLite has none and fails to read it.
    QTest::newRow("with delete")
        << "WITH d AS (DELETE FROM \"Employees\" RETURNING *) SELECT * FROM d" << server;
    QTest::newRow("with update")
        << "WITH u AS (UPDATE \"Employees\" SET \"Level\" = 'A' RETURNING \"EmployeeID\") SELECT "
           "\"EmployeeID\" FROM u"
        << server;
}

void TestReports::templateSqlOnlyReads()
{
    // A template's statement runs read-only wherever it runs (main or second data set, the
    // timesheet, the employee box): one that would change data is refused and the rows stay.
    QFETCH(QString, sql);
    QFETCH(bool, refusedAsWrite);
    FixtureFolder fixture;
    const int employees = fixture.count("Employees");
    const int shifts = fixture.count("Shifts");
    QVERIFY(employees > 0);
    ReportRequest request{QDate(2024, 5, 6), QDate(2024, 5, 12), QString(), QDateTime()};
    // The refusal's message, empty when the statement ran.
    const auto refused = [&](const ReportTemplate &t, const ReportRequest &r) -> QString {
        try {
            PrepareReportData(*fixture.db, t, r);
        } catch (const EngineError &e) {
            if (!refusedAsWrite)
                return QStringLiteral("refused");
            return e.code() == EngineCode::ReadOnly ? e.message() : QStringLiteral("wrong code");
        }
        return QString();
    };
    for (const char *variable : {"SQL", "SubSQL"}) {
        for (const bool timesheet : {false, true}) {
            if (timesheet && QLatin1String(variable) == QLatin1String("SubSQL"))
                continue; // the timesheet is made of the main statement
            ReportTemplate t;
            if (QLatin1String(variable) == QLatin1String("SubSQL"))
                t.setVariable(QStringLiteral("SQL"), QStringLiteral("SELECT 1 AS \"One\""));
            t.setVariable(QLatin1String(variable), sql);
            t.setVariable(QStringLiteral("Timesheet"),
                          timesheet ? QStringLiteral("true") : QStringLiteral("false"));
            QCOMPARE(refused(t, request),
                     refusedAsWrite ? Query::readOnlyRefusal() : QStringLiteral("refused"));
            QVERIFY(!TemplateTakesEmployee(*fixture.db, t) ||
                    QLatin1String(variable) == QLatin1String("SubSQL"));
        }
    }
    QCOMPARE(fixture.count("Employees"), employees);
    QCOMPARE(fixture.count("Shifts"), shifts);
    QCOMPARE(Query(*fixture.db,
                   QStringLiteral("SELECT COUNT(*) FROM \"Employees\" WHERE \"Level\" = 'A'"), {})
                 .firstValue()
                 .toInt(),
             0);
}

void TestReports::templateFiltersItself()
{
    // SQL that names the parameters itself gets their values and no filter of those.
    FixtureFolder fixture;
    ReportTemplate t;
    t.setVariable(QStringLiteral("SQL"),
                  QStringLiteral("SELECT \"EmployeeID\" FROM \"EmployeeTime\" WHERE \"StartTime\" "
                                 ">= CAST(:DateFrom AS TIMESTAMP) AND \"StartTime\" <= "
                                 "CAST(:DateToEnd AS TIMESTAMP) ORDER BY \"StartTime\""));
    if (!TestEngine::onServer()) {
        t.setVariable(QStringLiteral("SQL"),
                      QStringLiteral("SELECT EmployeeID FROM EmployeeTime WHERE StartTime >= "
                                     ":DateFrom AND StartTime <= :DateToEnd ORDER BY StartTime"));
    }
    ReportRequest request{QDate(2024, 5, 6), QDate(2024, 5, 12), QString(), QDateTime()};
    PreparedReport p = PrepareReportData(*fixture.db, t, request);
    QCOMPARE(p.sqlRun, t.variable(QStringLiteral("SQL")));
    QCOMPARE(p.main.rows.size(), 4); // the Sunday of the To date included
    // The employee column is filtered from outside.
    request.employee = QStringLiteral("Bob");
    QCOMPARE(PrepareReportData(*fixture.db, t, request).main.rows.size(), 1);
    // A failing statement reaches the caller with the engine's message.
    t.setVariable(QStringLiteral("SQL"), QStringLiteral("SELECT Nothing FROM Nowhere"));
    QVERIFY_THROWS_EXCEPTION(std::exception, PrepareReportData(*fixture.db, t, request));
}

void TestReports::timesheetByWeekThenEmployee()
{
    // Two employees over two weeks with the shipped template, on either engine: each week's
    // heading once, each employee's row and total within it, and the week's total for all
    // staff. Bob's night shift from Sunday 12 May 22:00 to Monday 06:00 counts in the week of
    // its Sunday, in the Sunday column.
    FixtureFolder fixture;
    fixture.punch(QStringLiteral("Bob"), QStringLiteral("2024-05-12 22:00:00.000"),
                  QStringLiteral("2024-05-13 06:00:00.000"));
    fixture.punch(QStringLiteral("Ann"), QStringLiteral("2024-05-14 08:00:00.000"),
                  QStringLiteral("2024-05-14 12:00:00.000"));
    const ReportTemplate t = shipped("Weekly Timesheet");
    const ReportRequest request{QDate(2024, 5, 6), QDate(2024, 5, 19), QString(),
                                QDateTime(QDate(2024, 5, 20), QTime(8, 0))};
    const RenderedReport r = RunReportTemplate(*fixture.db, t, request);
    QStringList seen;
    for (const RenderedReport::Line &l : r.lines) {
        switch (l.kind) {
        case RenderedReport::Kind::GroupHeader:
        case RenderedReport::Kind::GroupFooter:
            seen << l.text;
            break;
        case RenderedReport::Kind::Detail:
        case RenderedReport::Kind::GroupTotals:
            seen << l.cells.join(QLatin1Char('|'));
            break;
        default:
            break;
        }
    }
    QCOMPARE(seen, (QStringList{
                       "Week starting Monday 06/05/2024",
                       "Ann|8.00|4.50|0.00|0.00|0.00|0.00|4.00|16.50",
                       "Bob|6.00|0.00|0.00|0.00|0.00|0.00|8.00|14.00",
                       "|14.00|4.50|0.00|0.00|0.00|0.00|12.00|30.50",
                       "All staff, week starting 06/05/2024: 30.50 hours",
                       "Week starting Monday 13/05/2024",
                       "Ann|0.00|4.00|0.00|0.00|0.00|0.00|0.00|4.00",
                       "Bob|1.00|0.00|0.00|0.00|0.00|0.00|0.00|1.00",
                       "|1.00|4.00|0.00|0.00|0.00|0.00|0.00|5.00",
                       "All staff, week starting 13/05/2024: 5.00 hours",
                   }));
    // One employee: the filter goes around the template's SQL.
    const RenderedReport bob =
        RunReportTemplate(*fixture.db, t, {request.from, request.to, QStringLiteral("Bob"), {}});
    QCOMPARE(bob.detailCount, 2);

    // The CSV keeps the headings and totals, so the weeks stay apart.
    const QString csv = ReportExport::toCsv(r);
    QVERIFY2(csv.contains(QStringLiteral("Week starting Monday 06/05/2024\r\nAnn;8.00;4.50;")),
             qPrintable(csv));
    QVERIFY2(csv.contains(QStringLiteral(";14.00;4.50;0.00;0.00;0.00;0.00;12.00;30.50\r\nAll "
                                         "staff, week starting 06/05/2024: 30.50 hours\r\n")),
             qPrintable(csv));
}

namespace {

// A roster in which each employee breaks one working-time rule once in the week of Monday 6 May
// 2024 (the template repeats every week; "extra" breaks his only by an approved extra day), as
// rostavo-cli check is tested on.
void buildBreakingRoster(DataFolder &f)
{
    f.shift(QStringLiteral("Late"), tv(14), tv(22));
    f.shift(QStringLiteral("Early"), tv(6), tv(14));
    f.shift(QStringLiteral("Day"), tv(9), tv(17));
    f.shift(QStringLiteral("Mid"), tv(12), tv(20));
    f.shift(QStringLiteral("Dawn"), tv(0), tv(2));
    f.shift(QStringLiteral("Long"), tv(8), tv(19));
    const QList<std::tuple<int, const char *, const char *, const char *>> schedules{
        {1, "Late", "Mo", "Late"},         {2, "Early", "Tu", "Early"},
        {3, "Day", "MoTuWeThFrSa", "Day"}, {4, "Mid", "Tu", "Mid"},
        {5, "Dawn", "We", "Dawn"},         {6, "Late", "We", "Evening"},
        {7, "Long", "MoTuWeThFr", "Long"}};
    for (const auto &[id, shift, days, description] : schedules)
        f.schedule(id, QString::fromLatin1(shift), QString::fromLatin1(days), 5, QVariant(),
                   QVariant(), QString::fromLatin1(description));
    for (const char *id : {"clean", "days", "double", "extra", "hours", "overlap", "rest"})
        f.employee(QString::fromLatin1(id), 0, 60);
    f.place(1, QStringLiteral("rest"), 2);
    f.place(2, QStringLiteral("rest"), 3);
    f.place(1, QStringLiteral("extra"), 2);
    f.exception(QStringLiteral("extra"), 2, QDate(2024, 5, 7), QDate(2024, 5, 7), true);
    for (int d = 2; d <= 7; ++d)
        f.place(3, QStringLiteral("days"), d);
    f.place(3, QStringLiteral("overlap"), 3);
    f.place(4, QStringLiteral("overlap"), 3);
    f.place(5, QStringLiteral("double"), 4);
    f.place(6, QStringLiteral("double"), 4);
    for (int d = 2; d <= 6; ++d)
        f.place(7, QStringLiteral("hours"), d);
    f.place(3, QStringLiteral("clean"), 2);
}

const char *const restText = "2024-05-06..2024-05-07: Only 8 h rest after the Late shift of "
                             "2024-05-06 before the Early shift of 2024-05-07 (11 h required).";
const char *const overlapText = "2024-05-07: Works the Day shift of 2024-05-07 and the Mid "
                                "shift of 2024-05-07 at the same time.";

} // namespace

void TestReports::workingTimeByWeekThenEmployee_data()
{
    // The employee's row of the week: shifts, hours, longest run of days, shortest rest in
    // hours (empty: no shift within the week before), breaches and their texts.
    QTest::addColumn<bool>("rulesOn");
    QTest::addColumn<QString>("employee");
    QTest::addColumn<QString>("row");
    const auto row = [](bool on, const char *name, const char *figures, const char *breach) {
        const QString id = QString::fromLatin1(name);
        QTest::newRow(qPrintable(id + (on ? QStringLiteral(" on") : QStringLiteral(" off"))))
            << on << id
            << QStringLiteral("2024-05-06|%1|%2|%3|%4")
                   .arg(id, QLatin1String(figures),
                        breach ? QStringLiteral("1") : QStringLiteral("0"),
                        QString::fromUtf8(breach ? breach : ""));
    };
    row(true, "clean", "1|8|1|", nullptr);
    // Monday to Saturday: 16 h from one evening to the next morning.
    row(true, "days", "6|48|6|16", "2024-05-06..2024-05-11: Works 6 days in a row (at most 5).");
    // 12 h from the end of Dawn to the Evening shift of the same day.
    row(true, "double", "2|10|1|12",
        "2024-05-08: Works the Dawn shift of 2024-05-08 and the Evening shift of 2024-05-08 (at "
        "most one shift a day).");
    // The extra day counts: an approved working exception.
    row(true, "extra", "2|16|2|8", restText);
    row(true, "hours", "5|55|5|13", "2024-04-30..2024-05-18: Works 55 h in 7 days (at most 50 h).");
    // Two shifts at the same time leave no rest, and are a breach with every rule off too.
    row(true, "overlap", "2|16|1|0", overlapText);
    row(false, "overlap", "2|16|1|0", overlapText);
    row(true, "rest", "2|16|2|8", restText);
    row(false, "rest", "2|16|2|8", nullptr);
    row(false, "days", "6|48|6|16", nullptr);
}

void TestReports::workingTimeByWeekThenEmployee()
{
    QFETCH(bool, rulesOn);
    QFETCH(QString, employee);
    QFETCH(QString, row);
    DataFolder f;
    buildBreakingRoster(f);
    if (rulesOn) {
        f.config->MinimumRest = 660;
        f.config->MaximumDaysInRow = 5;
        f.config->MaximumHoursIn7Days = 50;
        f.config->OneShiftPerDay = true;
    }
    const ReportTemplate t = shipped("Working time");
    QVERIFY(TemplateTakesEmployee(f.dm->DB, t));
    ReportRequest request{QDate(2024, 5, 8), QDate(2024, 5, 8), QString(),
                          QDateTime(QDate(2024, 5, 13), QTime(8, 0)), &*f.dm};
    const auto text = [](const QVector<QVariant> &cells) {
        QStringList out;
        for (const QVariant &c : cells)
            out << c.toString();
        return out.join(QLatin1Char('|'));
    };
    // Everybody: one row per employee of the week around the dates, by employee.
    const PreparedReport all = PrepareReportData(f.dm->DB, t, request);
    QCOMPARE(all.main.fields, (QStringList{"WeekStart", "EmployeeID", "Shifts", "Hours",
                                           "DaysInRow", "ShortestRest", "Breaches", "BreachText"}));
    QStringList employees, rows;
    for (const QVector<QVariant> &cells : all.main.rows) {
        employees << cells.at(1).toString();
        rows << text(cells);
    }
    QCOMPARE(employees,
             (QStringList{"clean", "days", "double", "extra", "hours", "overlap", "rest"}));
    QVERIFY2(rows.contains(row), qPrintable(rows.join(QLatin1Char('\n'))));

    // The same breaches as the check of the week lists for him.
    const WorkingTime::Rules rules = WorkingTime::Rules::of(*f.config);
    QStringList checked;
    for (const WorkingTimeCheck::Breach &b : WorkingTimeCheck::breachesOf(
             *f.dm, rules, employee, QDate(2024, 5, 6), QDate(2024, 5, 12)))
        checked << WorkingTimeCheck::datedText(b);
    QCOMPARE(row.section(QLatin1Char('|'), 7), checked.join(QLatin1Char('\n')));

    // One employee: his row alone, laid out with the week's heading and footer.
    request.employee = employee;
    const RenderedReport his = RunReportTemplate(f.dm->DB, t, request);
    QCOMPARE(his.detailCount, 1);
    QStringList seen;
    for (const RenderedReport::Line &l : his.lines)
        if (l.kind == RenderedReport::Kind::GroupHeader ||
            l.kind == RenderedReport::Kind::GroupFooter)
            seen << l.text;
    const int breaches = row.section(QLatin1Char('|'), 6, 6).toInt();
    QCOMPARE(seen,
             (QStringList{QStringLiteral("Week starting Monday 06/05/2024"),
                          QStringLiteral("Week starting 06/05/2024: %1 hours; breaches: %2")
                              .arg(row.section(QLatin1Char('|'), 3, 3) + QStringLiteral(".00"))
                              .arg(breaches)}));

    // Without the data module (the designer's test run) it says where it runs.
    request.dm = nullptr;
    QVERIFY_THROWS_EXCEPTION(ReportError, PrepareReportData(f.dm->DB, t, request));
    QVERIFY_PROMPTS(f.prompter);
}

void TestReports::totalsAddUpExactly()
{
    // Three punches of 7 h 20 min in a week: 22.00 in the row, the week's totals and the
    // summary function, never 21.99.
    FixtureFolder fixture;
    for (const char *day : {"20", "21", "22"})
        fixture.punch(QStringLiteral("Cid"), QStringLiteral("2024-05-%1 08:00:00.000").arg(day),
                      QStringLiteral("2024-05-%1 15:20:00.000").arg(day));
    ReportTemplate t = shipped("Weekly Timesheet");
    t.summary << QStringLiteral("[FormatDec(Sum(Total))] [Sum(DayField1) + Sum(DayField2)]");
    const RenderedReport r = RunReportTemplate(
        *fixture.db, t, {QDate(2024, 5, 20), QDate(2024, 5, 26), QString(), QDateTime()});
    QStringList cells;
    QString summary;
    for (const RenderedReport::Line &l : r.lines) {
        if (l.kind == RenderedReport::Kind::Detail || l.kind == RenderedReport::Kind::GroupTotals)
            cells << l.cells.join(QLatin1Char('|'));
        if (l.kind == RenderedReport::Kind::Summary && l.text.contains(QLatin1Char(' ')) &&
            !l.text.startsWith(QLatin1String("Printed")))
            summary = l.text;
    }
    QCOMPARE(cells, (QStringList{"Cid|7.33|7.33|7.33|0.00|0.00|0.00|0.00|22.00",
                                 "|7.33|7.33|7.33|0.00|0.00|0.00|0.00|22.00"}));
    QCOMPARE(summary, QStringLiteral("22.00 14.67"));

    // The one rule of totals: a compensated sum, nulls left out.
    using ReportExpr::TotalKind;
    const QList<QVariant> thirds{22.0 / 3, 22.0 / 3, QVariant(), 22.0 / 3};
    QCOMPARE(ReportExpr::formatValue(ReportExpr::total(TotalKind::Sum, thirds), "decimal"),
             QStringLiteral("22.00"));
    QCOMPARE(ReportExpr::total(TotalKind::Count, thirds).toInt(), 3);
    QList<QVariant> tenths;
    for (int i = 0; i < 10; ++i)
        tenths << 0.1;
    QCOMPARE(ReportExpr::total(TotalKind::Sum, tenths).toDouble(), 1.0);
    QCOMPARE(ReportExpr::total(TotalKind::Max, {QVariant(2), QVariant(10), QVariant()}).toInt(),
             10);
}

void TestReports::csvForSpreadsheets()
{
    // Cells a spreadsheet would run as formulas get a leading apostrophe; numbers, negative ones
    // too, and times stay as they are.
    RenderedReport r;
    r.columns << RenderedReport::Column{"A", 10, ColumnAlign::Left}
              << RenderedReport::Column{"B", 10, ColumnAlign::Left};
    RenderedReport::Line captions;
    captions.kind = RenderedReport::Kind::ColumnHeader;
    captions.cells << "Name"
                   << "Value";
    RenderedReport::Line group;
    group.kind = RenderedReport::Kind::GroupHeader;
    group.text = QStringLiteral("=HYPERLINK(\"x\") group, page ") + RenderedReport::PageMarker;
    r.lines << captions << group;
    for (const auto &[a, b] :
         {std::pair{"=1+1", "-3.50"}, std::pair{"+SUM(A1)", "07:30"}, std::pair{"@cmd", "-"},
          std::pair{"\tx", "\rY"}, std::pair{"plain", "12"}}) {
        RenderedReport::Line l;
        l.cells << QString::fromLatin1(a) << QString::fromLatin1(b);
        r.lines << l;
    }
    RenderedReport::Line totals;
    totals.kind = RenderedReport::Kind::SummaryTotals;
    totals.cells << QString() << QStringLiteral("20.00");
    r.lines << totals;
    QCOMPARE(ReportExport::toCsv(r), QStringLiteral("Name;Value\r\n"
                                                    "\"'=HYPERLINK(\"\"x\"\") group, page 1\"\r\n"
                                                    "'=1+1;-3.50\r\n"
                                                    "'+SUM(A1);07:30\r\n"
                                                    "'@cmd;'-\r\n"
                                                    "'\tx;\"'\rY\"\r\n"
                                                    "plain;12\r\n"
                                                    ";20.00\r\n"));
}

void TestReports::runVariables()
{
    // The time of the run is passed in, so the expected date and time can be written out below.
    const ReportVariables v = ReportRunVariables({QDate(2024, 5, 6), QDate(2024, 5, 12), QString(),
                                                  QDateTime(QDate(2024, 5, 13), QTime(9, 30))});
    QCOMPARE(v.size(), 5);
    // Checked by position, so the order of the variables is fixed too. The currency sign stands
    // bare, while the dates carry single quotes as part of their value.
    QCOMPARE(v.at(0), qMakePair(QStringLiteral("varCurrencyStr"), QStringLiteral("£")));
    QCOMPARE(v.at(1), qMakePair(QStringLiteral("varSystemDate"), QStringLiteral("'13/05/2024'")));
    // Date and time follow the short date and long time formats set in initTestCase, seconds
    // included.
    QCOMPARE(v.at(2),
             qMakePair(QStringLiteral("varDateTime"), QStringLiteral("'13/05/2024 09:30:00'")));
    QCOMPARE(v.at(3), qMakePair(QStringLiteral("varDateFrom"), QStringLiteral("'06/05/2024'")));
    QCOMPARE(v.at(4), qMakePair(QStringLiteral("varDateTo"), QStringLiteral("'12/05/2024'")));
}

QTEST_GUILESS_MAIN(TestReports)
#include "tst_reports.moc"
