// The reports window and the report designer, offscreen, over the golden fixture's business: the
// list, the dates and their memory, the messages, preview and export, the translation, and the
// designer's live preview.
#include "common/Clock.h"
#include "common/LocaleFormats.h"
#include "common/WaitCursor.h"
#include "data/Schema.h"
#include "data/ServerCopy.h"
#include "data/engine/Database.h"
#include "data/engine/Query.h"
#include "data/fDM.h"
#include "reports/ReportExport.h"
#include "reports/ui/ReportPainter.h"
#include "reports/ui/fReportDesigner.h"
#include "reports/ui/fReports.h"
#include "settings/Config.h"
#include "settings/IniFile.h"
#include "support/ModalDriver.h"
#include "support/PdfText.h"
#include "support/PgServer.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEngine.h"
#include "support/TestFolders.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

using Icon = Prompter::Icon;

namespace {

// The fixed clock makes the expected texts predictable: the default week of 6 to 12 May and the
// printed date 08/05/2024 both follow from this day, so changing it means changing them too.
const QDate kToday(2024, 5, 8); // a Wednesday

// Builds a complete business in a temporary folder for one test. The data module keeps pointers to
// the prompter, clock and cursor, and the windows are given references to the members, so a window
// must be gone before its Fixture; declaring the window after the Fixture in a test ensures that.
struct Fixture
{
    TestFolder folder;
    QString data;
    QString program;
    ScriptedPrompter prompter;
    FixedClock clock{QDateTime(kToday, QTime(10, 0))};
    CountingCursor cursor;
    std::unique_ptr<TConfig> config;
    std::unique_ptr<TDM> dm;

    // The program folder's reports folder holds the golden templates under readable names.
    explicit Fixture(bool templates = true)
    {
        data = folder.makeDir(QStringLiteral("data"));
        program = folder.makeDir(QStringLiteral("program"));
        config =
            std::make_unique<TConfig>(&prompter, program, folder.makeDir(QStringLiteral("user")));
        config->Initialize();
        config->DataPath = data;
        config->ReadSharedSettings();
        // QFile::copy does not create folders, so the reports folder has to exist before the
        // templates go in. It is made without templates too, which gives an empty folder rather
        // than an absent one.
        QDir().mkpath(config->ReportsPath);
        if (templates) {
            // std::pair deduces const char* for both halves, so the three pairs share one type
            // although their texts differ in length.
            for (const auto &[from, to] : {std::pair{"hours_by_employee", "Hours by Employee"},
                                           std::pair{"kitchen_phone_list", "Kitchen Phones"},
                                           std::pair{"weekly_timesheet", "Timesheet"}}) {
                // The target's base name is what the window lists: weekly_timesheet/template.rtpl
                // becomes Timesheet.rtpl and is shown as "Timesheet". The path is joined without a
                // separator, so ReportsPath must already end with one.
                QFile::copy(
                    testDataPath(
                        QStringLiteral("reports/%1/template.rtpl").arg(QLatin1String(from))),
                    config->ReportsPath + QLatin1String(to) + QStringLiteral(".rtpl"));
            }
        }
        Schema::createDatabase(data);
        {
            // The filling connection lives in its own block, so the query and then the database
            // object are destroyed before the data module opens the same folder.
            Database db(data);
            db.connect();
            Query q(db);
            q.executeScript(QString::fromUtf8(
                TestFolder::readFile(testDataPath(QStringLiteral("reports/fixture.sql")))));
        }
        dm = std::make_unique<TDM>(*config, Ports{&prompter, &clock, &cursor});
        // Several tests run the event loop, in modal dialogs or while waiting for the preview;
        // stopping the timer keeps its background work from cutting in.
        dm->TimerCheckForUnderstaffedSchedules.stop();
        dm->DB.setFolder(data);
        dm->DB.connect();
    }
    ~Fixture() { dm.reset(); }

    // Makes and shows a window over the fixture's current state. Tests that need another language
    // or an extra template arrange it before calling this.
    std::unique_ptr<TfrmReports> window()
    {
        auto w = std::make_unique<TfrmReports>(*config, *dm, prompter);
        w->show();
        return w;
    }
};

// Finds a report's button by its exact text and gives nullptr when there is none, so callers check
// the result or rely on a template known to be listed.
QRadioButton *reportButton(TfrmReports &w, const QString &name)
{
    for (QRadioButton *b : w.rgReport->findChildren<QRadioButton *>())
        if (b->text() == name)
            return b;
    return nullptr;
}

// Picks a report as a user would, with a click, so that the handlers for a click run as well. A
// failed QVERIFY2 leaves only this helper; the failure is recorded, but the calling test goes on
// with its next statement.
void choose(TfrmReports &w, const QString &name)
{
    QRadioButton *b = reportButton(w, name);
    QVERIFY2(b, qPrintable(name));
    b->click();
}

// Flattens a rendered report for comparison in one go. Cells are joined with a bar so that empty
// ones still show: a missing home phone gives "Cid|Cid Moe||555-0203". A line without cells gives
// its plain text.
QStringList lineTexts(const RenderedReport &r)
{
    QStringList out;
    for (const RenderedReport::Line &l : r.lines)
        out << (l.cells.isEmpty() ? l.text : l.cells.join(QLatin1Char('|')));
    return out;
}

} // namespace

class TestReportsUi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void listAndDefaults();
    void emptyFolderHasNothingToPrint();
    void deletedTemplateIsMissing();
    void datesInTheWrongOrder();
    void employeeBoxFollowsTheTables();
    void previewAndExport();
    void workingTimeFromTheWindow();
    void datesAndPlacementAreKept();
    void translatedWhenALanguageIsSet();
    void designerPreviewFollowsTheColumns();
    void designerPreviewOnlyReads();
    void designerEditsTheServersSql();
    void designerOnAServerFolder();
    void designerSavesANewTemplate();
    void pagesHoldEveryWord();
    void pageNumbersOfTheBandsPage();
};

void TestReportsUi::initTestCase()
{
    // The expected texts use British forms, such as 08/05/2024 and £16.50, so the locale and the
    // short date format are set here rather than taken from the machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    LocaleFormats::setShortDateFormat(QStringLiteral("dd/MM/yyyy"));
}

void TestReportsUi::listAndDefaults()
{
    Fixture f;
    auto w = f.window();
    QCOMPARE(w->windowTitle(), QStringLiteral("Time Reporting"));
    QCOMPARE(w->objectName(), QStringLiteral("frmReports"));
    QCOMPARE(w->reportNames(),
             (QStringList{QStringLiteral("Hours by Employee"), QStringLiteral("Kitchen Phones"),
                          QStringLiteral("Timesheet")}));
    QVERIFY(reportButton(*w, QStringLiteral("Hours by Employee"))->isChecked());
    // A new run starts with this week, Monday to Sunday.
    QCOMPARE(w->dedtFrom->date(), QDate(2024, 5, 6));
    QCOMPARE(w->dedtTo->date(), QDate(2024, 5, 12));
    // Every employee, the built-in administrator made sure of.
    QStringList ids;
    for (int i = 0; i < w->cboEmployee->count(); ++i)
        ids << w->cboEmployee->itemText(i);
    QVERIFY(ids.contains(QStringLiteral("Administrator")) && ids.contains(QStringLiteral("Cid")));
    QVERIFY(w->btnOK->isDefault());
    // The names mislead here: btnOK opens the preview and btnCancel prints. Neither stands for
    // dismissing the window; Close1 does that with Escape.
    QCOMPARE(w->btnOK->text(), QStringLiteral("Pre&view"));
    QCOMPARE(w->btnCancel->text(), QStringLiteral("&Print"));
    QVERIFY(!w->PrintReport1->isVisible());
    QCOMPARE(w->Close1->shortcut(), QKeySequence(Qt::Key_Escape));
}

void TestReportsUi::emptyFolderHasNothingToPrint()
{
    Fixture f(false);
    auto w = f.window();
    QVERIFY(w->reportNames().isEmpty());
    // The prompter is told of the message before the click that causes it, because the click
    // handler runs to its end before click() returns. The other message checks follow the same
    // order.
    f.prompter.expect(Icon::Information, QString(),
                      QStringLiteral("There are no reports to print."));
    w->btnCancel->click();
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(w->lastReport().lines.size(), 0);
}

void TestReportsUi::deletedTemplateIsMissing()
{
    Fixture f;
    auto w = f.window();
    const QString path = f.config->ReportsPath + QStringLiteral("Hours by Employee.rtpl");
    // The file goes after the window has built its list, so its button is still there and still
    // checked by default. The absence therefore comes to light only when the report is run.
    QVERIFY(QFile::remove(path));
    f.prompter.expect(Icon::Information, QString(),
                      QStringLiteral("Missing report file: ") + path + QLatin1Char('.'));
    w->btnOK->click();
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(w->lastReport().lines.size(), 0);
}

void TestReportsUi::datesInTheWrongOrder()
{
    Fixture f;
    auto w = f.window();
    w->dedtFrom->setDate(QDate(2024, 5, 10));
    w->dedtTo->setDate(QDate(2024, 5, 9));
    // The dates are reversed by a single day, 10 May to 9 May. No ModalDriver is set up, since the
    // run should stop at the message and never reach a preview.
    f.prompter.expect(Icon::Information, QString(),
                      QStringLiteral("The From date should be earlier than the To date."));
    w->btnOK->click();
    QVERIFY_PROMPTS(f.prompter);
}

void TestReportsUi::employeeBoxFollowsTheTables()
{
    Fixture f;
    // A template on the shifts alone has no use for an employee.
    TestFolder::writeFile(f.config->ReportsPath + QStringLiteral("Shifts.rtpl"),
                          "[Report]\nTitle = Shifts\n[Variables]\nSQL = SELECT * FROM Shifts\n"
                          "[Column]\nCaption = Shift\nExpression = Shift\n");
    auto w = f.window();
    choose(*w, QStringLiteral("Shifts"));
    QVERIFY(!w->cboEmployee->isEnabled());
    choose(*w, QStringLiteral("Kitchen Phones"));
    QVERIFY(w->cboEmployee->isEnabled());
    // Messages name their employee: the box applies, and the run is filtered by it.
    Query(f.dm->DB,
          QStringLiteral("INSERT INTO \"Messages\" (\"EmployeeID\", \"MessageTimeStamp\", "
                         "\"Message\") VALUES ('Ann', '2024-05-06 09:00:00.000', 'For Ann'), "
                         "('Bob', '2024-05-06 09:00:00.000', 'For Bob')"),
          {})
        .execute();
    TestFolder::writeFile(f.config->ReportsPath + QStringLiteral("Messages.rtpl"),
                          "[Report]\nTitle = Messages\n[Variables]\nSQL = SELECT * FROM Messages\n"
                          "[Column]\nCaption = Message\nExpression = Message\n");
    auto again = f.window();
    choose(*again, QStringLiteral("Messages"));
    QVERIFY(again->cboEmployee->isEnabled());
    again->cboEmployee->setEditText(QStringLiteral("Bob"));
    ModalDriver driver;
    driver.then([](QWidget *d) { static_cast<QDialog *>(d)->reject(); });
    again->btnOK->click();
    QCOMPARE(lineTexts(again->lastReport()),
             (QStringList{QStringLiteral("Message"), QStringLiteral("For Bob")}));
    // A disabled box is not read: the shifts report runs for everybody.
    choose(*again, QStringLiteral("Shifts"));
    QVERIFY(!again->cboEmployee->isEnabled());
    driver.then([](QWidget *d) { static_cast<QDialog *>(d)->reject(); });
    again->btnOK->click();
    QCOMPARE(again->lastReport().lines.first().cells, QStringList{QStringLiteral("Shift")});
}

void TestReportsUi::previewAndExport()
{
    Fixture f;
    auto w = f.window();
    choose(*w, QStringLiteral("Kitchen Phones"));
    w->cboEmployee->setEditText(QStringLiteral("Cid"));
    ModalDriver driver;
    bool previewed = false;
    driver.then([&previewed](QWidget *d) {
        previewed = qobject_cast<QPrintPreviewDialog *>(d) != nullptr;
        QVERIFY(d->findChild<QAction *>(QStringLiteral("actExport")));
        static_cast<QDialog *>(d)->reject();
    });
    w->btnOK->click();
    QVERIFY(previewed);
    // The quoted 'Kitchen' of the template keeps its case; the employee is bound.
    QCOMPARE(lineTexts(w->lastReport()),
             (QStringList{QStringLiteral("Kitchen; printed 08/05/2024"),
                          QStringLiteral("Employee|Name|Home phone|Cell phone"),
                          QStringLiteral("Cid|Cid Moe||555-0203"), QStringLiteral("|||1")}));
    QVERIFY(f.cursor.waits > 0 && f.cursor.depth == 0);

    // Export in every format.
    for (const QString &name : {QStringLiteral("k.pdf"), QStringLiteral("k.html"),
                                QStringLiteral("k.csv"), QStringLiteral("k.odt")}) {
        QVERIFY2(w->exportLastReport(f.folder.file(name)), qPrintable(name));
        QVERIFY(QFileInfo(f.folder.file(name)).size() > 0);
    }
    QCOMPARE(
        TestFolder::readFile(f.folder.file(QStringLiteral("k.csv"))),
        QByteArray("Employee;Name;Home phone;Cell phone\r\nCid;Cid Moe;;555-0203\r\n;;;1\r\n"));
    if (PdfText::available())
        QVERIFY(PdfText::text(f.folder.file(QStringLiteral("k.pdf")))
                    .contains(QStringLiteral("Cid Moe")));

    // A failing statement is shown with its own text, and the cursor comes back.
    TestFolder::writeFile(f.config->ReportsPath + QStringLiteral("Broken.rtpl"),
                          "[Report]\n[Variables]\nSQL = SELECT Amount FROM Nowhere\n");
    f.prompter.expect(Icon::Error, QString(), QStringLiteral("SQL error: no such table: Nowhere*"));
    w->RunReport(f.config->ReportsPath + QStringLiteral("Broken.rtpl"), true);
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(f.cursor.depth, 0);
}

void TestReportsUi::workingTimeFromTheWindow()
{
    // The shipped "Working time" report reads the roster through the window's data module: Ann
    // works two schedules of Wednesday that share time, a breach with every rule off.
    Fixture f;
    QVERIFY(QFile::copy(QStringLiteral(ROSTAVO_REPORTS_DIR "/Working time.rtpl"),
                        f.config->ReportsPath + QStringLiteral("Working time.rtpl")));
    const auto exec = [&f](const char *sql) { Query(f.dm->DB, QLatin1String(sql), {}).execute(); };
    exec("INSERT INTO \"Shifts\" (\"Shift\", \"StartTime\", \"EndTime\") VALUES ('Day', "
         "'09:00:00', '17:00:00'), ('Mid', '12:00:00', '20:00:00')");
    exec("INSERT INTO \"Schedules\" (\"ScheduleID\", \"Description\", \"Shift\", \"Days\", "
         "\"PeopleNeeded\") VALUES (1, 'Day', 'Day', 'We', 1), (2, 'Mid', 'Mid', 'We', 1)");
    exec("INSERT INTO \"ScheduledEmployees\" (\"ScheduleID\", \"EmployeeID\", \"Day\") VALUES "
         "(1, 'Ann', 4), (2, 'Ann', 4)");
    auto w = f.window();
    w->dedtFrom->setDate(kToday);
    w->dedtTo->setDate(kToday);
    choose(*w, QStringLiteral("Working time"));
    QVERIFY(w->cboEmployee->isEnabled());
    w->cboEmployee->setEditText(QStringLiteral("Ann"));
    ModalDriver driver;
    driver.then([](QWidget *d) { static_cast<QDialog *>(d)->reject(); });
    w->btnOK->click();
    const QStringList lines = lineTexts(w->lastReport());
    QVERIFY2(lines.contains(QStringLiteral(
                 "Ann|2|16.00|1|0.00|2024-05-08: Works the Day shift of 2024-05-08 and the Mid "
                 "shift of 2024-05-08 at the same time.")),
             qPrintable(lines.join(QLatin1Char('\n'))));
    QVERIFY(lines.contains(QStringLiteral("Week starting 06/05/2024: 16.00 hours; breaches: 1")));
    QVERIFY_PROMPTS(f.prompter);
}

void TestReportsUi::datesAndPlacementAreKept()
{
    Fixture f;
    {
        auto w = f.window();
        w->dedtFrom->setDate(QDate(2024, 4, 1));
        w->dedtTo->setDate(QDate(2024, 4, 30));
        w->setGeometry(40, 50, 700, 420);
        // Closing is what stores the state: the dates go to the config object and the placement to
        // the local ini file, which is why the two are checked in different places below.
        w->close();
    }
    QCOMPARE(f.config->ReportDateFrom, QDate(2024, 4, 1));
    QCOMPARE(f.config->ReportDateTo, QDate(2024, 4, 30));
    IniFile ini(f.config->LocalIniPath);
    QVERIFY(ini.load());
    // The section is the window's object name. The fallbacks, 0 here and true for Maximized,
    // differ from the expected values, so a key that was never written fails the test.
    QCOMPARE(ini.readInteger(QStringLiteral("frmReports"), QStringLiteral("Width"), 0), 700);
    QCOMPARE(ini.readBool(QStringLiteral("frmReports"), QStringLiteral("Maximized"), true), false);
    auto again = f.window();
    QCOMPARE(again->dedtFrom->date(), QDate(2024, 4, 1));
    QCOMPARE(again->dedtTo->date(), QDate(2024, 4, 30));
    QCOMPARE(again->width(), 700);
}

void TestReportsUi::translatedWhenALanguageIsSet()
{
    Fixture f;
    // The language file must be in the program folder before the window is made. The macro is a
    // string literal that the compiler joins with "/de.lng".
    QVERIFY(QFile::copy(QStringLiteral(ROSTAVO_TRANSLATIONS_DIR "/de.lng"),
                        f.program + QStringLiteral("de.lng")));
    f.config->Language = QStringLiteral("de");
    auto w = f.window();
    QCOMPARE(w->windowTitle(), QStringLiteral("Zeiterfassung"));
    QCOMPARE(w->btnOK->text(), QStringLiteral("&Vorschau"));
    QCOMPARE(w->btnCancel->text(), QStringLiteral("&Drucken"));
    QCOMPARE(w->File1->title(), QStringLiteral("&Datei"));
    QCOMPARE(w->ReportDesigner1->text(), QStringLiteral("Bericht-&Designer"));
    // The list keeps the template names.
    QVERIFY(reportButton(*w, QStringLiteral("Timesheet")));
    // The first window is dropped before the language changes, and a new one is made to show the
    // English texts. No language file is copied for English.
    w.reset();
    f.config->Language = QStringLiteral("English");
    auto english = f.window();
    QCOMPARE(english->windowTitle(), QStringLiteral("Time Reporting"));
}

void TestReportsUi::designerPreviewFollowsTheColumns()
{
    Fixture f;
    const QString path = f.config->ReportsPath + QStringLiteral("Hours by Employee.rtpl");
    const ReportTemplate original = ReportTemplate::load(path);
    TfrmReportDesigner d(original, path, f.config->ReportsPath, f.dm->DB,
                         {QDate(2024, 5, 6), QDate(2024, 5, 12), QString(), QDateTime()},
                         f.prompter);
    d.show();
    QVERIFY(d.currentTemplate() == original); // the form holds the whole template
    QVERIFY(d.previewHtml().contains(QStringLiteral("Employee: Ann")));
    QVERIFY(d.previewHtml().contains(QStringLiteral(">Hours</th>")));

    // A new caption and a column taken away show in the preview.
    d.grdColumns->item(3, 0)->setText(QStringLiteral("Worked"));
    d.grdColumns->setCurrentCell(1, 0);
    d.btnRemoveColumn->click();
    // The preview catches up by itself only once the event loop runs, so this waits for it. Both
    // edits were made before that, so the removed Day column can be checked straight after without
    // waiting.
    QTRY_VERIFY(d.previewHtml().contains(QStringLiteral(">Worked</th>")));
    QVERIFY(!d.previewHtml().contains(QStringLiteral(">Day</th>")));
    QCOMPARE(d.currentTemplate().columns.size(), 3);
    // A format chosen in the column's box: the hours become money.
    auto *format = qobject_cast<QComboBox *>(d.grdColumns->cellWidget(2, 4));
    QVERIFY(format);
    format->setCurrentText(QStringLiteral("currency"));
    // Renders at once instead of waiting for the delayed update, so the next line can check the
    // result directly.
    d.refreshPreview();
    QVERIFY(d.previewHtml().contains(QStringLiteral("£16.50")));

    // A faulty expression shows in the preview, not as a message.
    d.grdColumns->item(0, 1)->setText(QStringLiteral("Nonsense("));
    d.refreshPreview();
    QVERIFY(d.previewHtml().contains(QStringLiteral("The report cannot be laid out")));

    // Test SQL says what the SQL gives.
    f.prompter.expect(Icon::Information, QString(),
                      QStringLiteral("The SQL gives 4 rows with the fields EmployeeID, StartTime, "
                                     "Hours."));
    // The faulty expression is still in the grid, yet the test succeeds, because it concerns the
    // SQL alone and not the columns.
    d.btnTestSql->click();
    QVERIFY_PROMPTS(f.prompter);

    // Closing with changes asks; Cancel keeps the designer open.
    f.prompter.expect(Icon::Question, QStringLiteral("Confirmation"),
                      QStringLiteral("Save the changes to the report?"), Prompter::Cancel);
    d.btnClose->click();
    QVERIFY_PROMPTS(f.prompter);
    QVERIFY(d.isVisible());
    f.prompter.expect(Icon::Question, QStringLiteral("Confirmation"),
                      QStringLiteral("Save the changes to the report?"), Prompter::No);
    // The second close is answered with No, which closes the designer and leaves the file as it
    // was; reloading it from disk proves that.
    d.btnClose->click();
    QVERIFY(!d.isVisible());
    QVERIFY(ReportTemplate::load(path) == original); // not saved
}

void TestReportsUi::designerPreviewOnlyReads()
{
    // The live preview runs nothing before the SQL is one statement that only reads: a write
    // typed into the designer (by any user) is refused and changes nothing.
    Fixture f;
    const auto level = [&f]() {
        return Query(f.dm->DB,
                     QStringLiteral("SELECT COUNT(*) FROM \"Employees\" WHERE \"Level\" = 'A'"), {})
            .firstValue()
            .toInt();
    };
    const int admins = level();
    ReportTemplate t;
    t.setVariable(QStringLiteral("SQL"), QStringLiteral("SELECT EmployeeID FROM Employees"));
    t.columns << ReportColumn{QStringLiteral("Who"),
                              QStringLiteral("EmployeeID"),
                              10,
                              ColumnAlign::Left,
                              QString(),
                              QString()};
    TfrmReportDesigner d(t, QString(), f.config->ReportsPath, f.dm->DB,
                         {QDate(2024, 5, 6), QDate(2024, 5, 12), QString(), QDateTime()},
                         f.prompter);
    d.show();
    QVERIFY(d.previewHtml().contains(QStringLiteral("Cid")));
    for (const QString &sql :
         {QStringLiteral("UPDATE Employees SET Level = 'A' WHERE EmployeeID = 'Bob' RETURNING "
                         "EmployeeID"),
          QStringLiteral("SELECT EmployeeID FROM Employees; UPDATE Employees SET Level = 'A'"),
          QStringLiteral("SELECT EmployeeID FROM Empl")}) {
        d.edtSql->setPlainText(sql);
        d.refreshPreview();
        QVERIFY2(d.previewHtml().contains(
                     QStringLiteral("The preview waits for SQL that is one statement and only "
                                    "reads")),
                 qPrintable(d.previewHtml()));
    }
    // The second data set is edited and checked the same way.
    d.edtSql->setPlainText(QStringLiteral("SELECT EmployeeID FROM Employees"));
    d.edtSubSql->setPlainText(QStringLiteral("DELETE FROM Employees RETURNING EmployeeID"));
    d.refreshPreview();
    QVERIFY(d.previewHtml().contains(QStringLiteral("The preview waits for SQL")));
    QCOMPARE(d.currentTemplate().variable(QStringLiteral("SubSQL")),
             QStringLiteral("DELETE FROM Employees RETURNING EmployeeID"));
    QCOMPARE(level(), admins);
    QCOMPARE(
        Query(f.dm->DB, QStringLiteral("SELECT COUNT(*) FROM Employees"), {}).firstValue().toInt(),
        4);
    f.prompter.expect(Icon::Question, QStringLiteral("Confirmation"),
                      QStringLiteral("Save the changes to the report?"), Prompter::No);
    d.btnClose->click();
}

void TestReportsUi::designerEditsTheServersSql()
{
    // A template with a server variant: the designer shows both statements on their tabs, says
    // which one this folder runs (on a file, the one for both engines) and saves both, so an
    // edit of either is kept; an emptied variant is dropped from the file.
    Fixture f;
    const QString path = f.config->ReportsPath + QStringLiteral("Staff.rtpl");
    QVERIFY(QFile::copy(QStringLiteral(ROSTAVO_REPORTS_DIR "/Staff Phone List.rtpl"), path));
    QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const ReportTemplate original = ReportTemplate::load(path);
    TfrmReportDesigner d(original, path, f.config->ReportsPath, f.dm->DB,
                         {QDate(2024, 5, 6), QDate(2024, 5, 12), QString(), QDateTime()},
                         f.prompter);
    d.show();
    QCOMPARE(d.edtServerSql->toPlainText(), original.variable(QStringLiteral("SQL.postgresql")));
    QCOMPARE(d.tabSql->currentWidget(), d.edtSql);
    QVERIFY(d.tabSql->tabText(0).endsWith(QStringLiteral("(runs here)")));
    QVERIFY(!d.tabSql->tabText(1).endsWith(QStringLiteral("(runs here)")));
    d.edtServerSql->setPlainText(QStringLiteral("SELECT \"EmployeeID\" FROM \"Employees\""));
    d.edtServerSubSql->setPlainText(QStringLiteral("SELECT 1"));
    QVERIFY(d.save());
    const ReportTemplate saved = ReportTemplate::load(path);
    QCOMPARE(saved.variable(QStringLiteral("SQL.postgresql")),
             QStringLiteral("SELECT \"EmployeeID\" FROM \"Employees\""));
    QCOMPARE(saved.variable(QStringLiteral("SubSQL.postgresql")), QStringLiteral("SELECT 1"));
    QCOMPARE(saved.variable(QStringLiteral("SQL")), original.variable(QStringLiteral("SQL")));
    d.edtServerSubSql->setPlainText(QString());
    QVERIFY(d.save());
    QVERIFY(!ReportTemplate::load(path).hasVariable(QStringLiteral("SubSQL.postgresql")));
}

void TestReportsUi::designerOnAServerFolder()
{
    // On a folder whose tables are on a server the designer opens on the server's statement, its
    // preview runs that one (an edit of the statement for both engines changes nothing there),
    // refuses a write typed into it, and follows the statement for both engines once the
    // server's is emptied; both are saved. A new report previews rows there too.
    if (!TestEngine::onServer())
        QSKIP("runs with the tables on the test server");
    PG_DATABASE_OR_SKIP(connection, "reports_ui_designer");
    ServerCopy::createServerTables(connection);
    Fixture f;
    Database &server = f.dm->DB;
    server.disconnect();
    server.setServer(connection);
    server.connect();
    Query(
        server,
        QStringLiteral("INSERT INTO \"Employees\" (\"EmployeeID\", \"FirstName\", \"LastName\", "
                       "\"Level\") VALUES ('Ann', 'Ann', 'Server', 'U'), ('Bob', 'Bob', 'Server', "
                       "'U')"),
        {})
        .execute();
    const QString path = f.config->ReportsPath + QStringLiteral("Staff.rtpl");
    QVERIFY(QFile::copy(QStringLiteral(ROSTAVO_REPORTS_DIR "/Staff Phone List.rtpl"), path));
    QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    TfrmReportDesigner d(ReportTemplate::load(path), path, f.config->ReportsPath, server,
                         {QDate(2024, 5, 6), QDate(2024, 5, 12), QString(), QDateTime()},
                         f.prompter);
    d.show();
    QCOMPARE(d.tabSql->currentWidget(), d.edtServerSql);
    QVERIFY(d.tabSql->tabText(1).endsWith(QStringLiteral("(runs here)")));
    QVERIFY(!d.tabSql->tabText(0).endsWith(QStringLiteral("(runs here)")));
    QVERIFY2(d.previewHtml().contains(QStringLiteral("Bob Server")), qPrintable(d.previewHtml()));

    d.edtServerSql->setPlainText(
        QStringLiteral("SELECT \"EmployeeID\", \"FirstName\" || ' ' || \"LastName\" AS \"Name\", "
                       "\"HomePhone\", \"CellPhone\", \"EMail\", \"Category\" FROM "
                       "\"Employees\" WHERE \"EmployeeID\" = 'Ann'"));
    d.edtSql->setPlainText(QStringLiteral("SELECT nothing that runs here"));
    d.refreshPreview();
    QVERIFY2(d.previewHtml().contains(QStringLiteral("Ann Server")), qPrintable(d.previewHtml()));
    QVERIFY(!d.previewHtml().contains(QStringLiteral("Bob Server")));

    d.edtServerSql->setPlainText(QStringLiteral(
        "WITH d AS (UPDATE \"Employees\" SET \"Level\" = 'A' RETURNING *) SELECT * FROM d"));
    d.refreshPreview();
    QVERIFY2(d.previewHtml().contains(QStringLiteral("The preview waits for SQL")),
             qPrintable(d.previewHtml()));
    QCOMPARE(Query(server,
                   QStringLiteral("SELECT COUNT(*) FROM \"Employees\" WHERE \"Level\" = 'A'"), {})
                 .firstValue()
                 .toInt(),
             0);

    d.edtServerSql->setPlainText(QString());
    QVERIFY(d.tabSql->tabText(0).endsWith(QStringLiteral("(runs here)")));
    d.edtSql->setPlainText(
        QStringLiteral("SELECT \"EmployeeID\", \"FirstName\" || ' ' || \"LastName\" AS \"Name\", "
                       "\"HomePhone\", \"CellPhone\", \"EMail\", \"Category\" FROM "
                       "\"Employees\" WHERE \"EmployeeID\" = 'Bob'"));
    d.refreshPreview();
    QVERIFY2(d.previewHtml().contains(QStringLiteral("Bob Server")), qPrintable(d.previewHtml()));
    QVERIFY(!d.previewHtml().contains(QStringLiteral("Ann Server")));
    QVERIFY(d.save());
    const ReportTemplate saved = ReportTemplate::load(path);
    QVERIFY(!saved.hasVariable(QStringLiteral("SQL.postgresql")));
    QVERIFY(saved.variable(QStringLiteral("SQL")).endsWith(QStringLiteral("= 'Bob'")));

    Query(server,
          QStringLiteral("INSERT INTO \"EmployeeTime\" (\"EmployeeID\", \"StartTime\", "
                         "\"EndTime\") VALUES ('Ann', '2024-05-07 08:00', '2024-05-07 16:00')"),
          {})
        .execute();
    auto w = f.window();
    QString preview;
    ModalDriver driver;
    driver.then([&preview](QWidget *dialog) {
        auto *designer = qobject_cast<TfrmReportDesigner *>(dialog);
        QVERIFY(designer);
        preview = designer->previewHtml();
        designer->btnClose->click();
    });
    w->NewReport1Click();
    QVERIFY(driver.done());
    QVERIFY2(preview.contains(QStringLiteral("<td style=\"text-align: left\">Ann</td>")),
             qPrintable(preview));
}

void TestReportsUi::designerSavesANewTemplate()
{
    Fixture f;
    // This window is opened before the new report exists, so finding the report in its list later
    // shows that the list takes in templates saved in the meantime.
    auto w = f.window();
    ReportTemplate t;
    t.title = QStringLiteral("Bar staff");
    t.setVariable(QStringLiteral("SQL"),
                  QStringLiteral("SELECT EmployeeID FROM Employees WHERE Category = 'Bar'"));
    // The empty path marks a report with no file yet, so save() has to ask for a name through
    // chooseSaveFile.
    TfrmReportDesigner d(t, QString(), f.config->ReportsPath, f.dm->DB,
                         {QDate(2024, 5, 6), QDate(2024, 5, 12), QString(), QDateTime()},
                         f.prompter);
    // The template starts without columns; the button adds row 0, which the next two lines fill
    // with caption and expression.
    d.btnAddColumn->click();
    d.grdColumns->item(0, 0)->setText(QStringLiteral("Who"));
    d.grdColumns->item(0, 1)->setText(QStringLiteral("EmployeeID"));
    // Stands in for the file dialog, which would otherwise wait for a user. The name it returns
    // has no extension, and the path checked below shows that save() adds ".rtpl".
    d.chooseSaveFile = [&f](QWidget *, const QString &folder) {
        return folder + QStringLiteral("Bar staff");
    };
    QVERIFY(d.save());
    QCOMPARE(d.path(), f.config->ReportsPath + QStringLiteral("Bar staff.rtpl"));
    const ReportTemplate saved = ReportTemplate::load(d.path());
    QCOMPARE(saved.columns.size(), 1);
    QCOMPARE(saved.columns.at(0).caption, QStringLiteral("Who"));
    // The window lists it, and it runs.
    QVERIFY(w->reportNames().contains(QStringLiteral("Bar staff")));
    ModalDriver driver;
    // The preview opened by RunReport is modal, so its rejection is queued first, as in
    // previewAndExport.
    driver.then([](QWidget *dialog) { static_cast<QDialog *>(dialog)->reject(); });
    w->RunReport(d.path(), true);
    // The filter on Category leaves one employee, so the report is the caption line "Who" and the
    // single row "Bob".
    QCOMPARE(lineTexts(w->lastReport()),
             (QStringList{QStringLiteral("Who"), QStringLiteral("Bob")}));
}

void TestReportsUi::pagesHoldEveryWord()
{
    // On paper: a word longer than its column breaks within the cell instead of being clipped;
    // a row taller than a page goes on over the next; titles and footers wrap; [Page] and
    // [TotalPages] work in the footer and in a group's band.
    if (!PdfText::available())
        QSKIP("pdftotext is not installed");
    ReportTemplate t;
    t.title = QStringLiteral("Long");
    const QString word = QStringLiteral("Supercalifragilistic") + QString(60, QLatin1Char('x')) +
                         QStringLiteral("End");
    QStringList lines;
    for (int i = 0; i < 150; ++i)
        lines << QStringLiteral("line%1").arg(i, 3, 10, QLatin1Char('0'));
    ReportDataSet data;
    data.fields << QStringLiteral("Team") << QStringLiteral("Name") << QStringLiteral("Note");
    data.rows << QVector<QVariant>{QStringLiteral("A"), word, QString()}
              << QVector<QVariant>{QStringLiteral("B"), QStringLiteral("tall"),
                                   lines.join(QLatin1Char('\n'))};
    t.reportTitle
        << QStringLiteral("A title long enough to need a second line on the page: ") +
               QString(30, QLatin1Char('w')).replace(QLatin1Char('w'), QStringLiteral("word "));
    ReportGroup g;
    g.expression = QStringLiteral("Team");
    g.header << QStringLiteral("Team [Team] on page [Page] of [TotalPages]");
    t.groups << g;
    t.columns << ReportColumn{QStringLiteral("Name"),
                              QStringLiteral("Name"),
                              8,
                              ColumnAlign::Left,
                              QString(),
                              QString()}
              << ReportColumn{QStringLiteral("Note"),
                              QStringLiteral("Note"),
                              30,
                              ColumnAlign::Left,
                              QString(),
                              QString()};
    t.pageFooter << QStringLiteral("Page [Page] of [TotalPages]");
    const RenderedReport r = renderReport(t, data, {}, {});
    TestFolder out;
    const QString pdf = out.file(QStringLiteral("long.pdf"));
    QString error;
    QVERIFY2(ReportPainter::writePdf(r, pdf, &error), qPrintable(error));
    const QStringList pages = PdfText::pages(pdf);
    QVERIFY2(pages.size() >= 3, qPrintable(QString::number(pages.size())));
    const QString all = pages.join(QString());
    QString squeezed = all;
    squeezed.remove(QRegularExpression(QStringLiteral("\\s")));
    QVERIFY2(squeezed.contains(word), qPrintable(all));
    QVERIFY(squeezed.contains(
        QStringLiteral("word") +
        QString(29, QLatin1Char('x')).replace(QLatin1Char('x'), QStringLiteral("word"))));
    for (const QString &l : lines)
        QVERIFY2(all.contains(l), qPrintable(l)); // the tall row, whole, over the pages
    for (int p = 0; p < pages.size(); ++p)
        QVERIFY2(pages.at(p).contains(QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages.size())),
                 qPrintable(pages.at(p)));
    QVERIFY2(pages.first().contains(QStringLiteral("Team A on page 1 of %1").arg(pages.size())),
             qPrintable(pages.first()));
    QVERIFY(all.contains(QStringLiteral("Team B on page ")));
    QVERIFY(!all.contains(QStringLiteral("\x01")));
    // The outputs without pages show page 1 of 1.
    QVERIFY(ReportExport::toHtml(r).contains(QStringLiteral("Team A on page 1 of 1")));
}

void TestReportsUi::pageNumbersOfTheBandsPage()
{
    // [Page] in a band names the page the band is printed on, also when the band is the one that
    // turns the page: a group heading on a new page, its rows, the summary after them.
    if (!PdfText::available())
        QSKIP("pdftotext is not installed");
    ReportTemplate t;
    t.title = QStringLiteral("Teams");
    ReportGroup g;
    g.expression = QStringLiteral("Team");
    g.newPage = true;
    g.header << QStringLiteral("Team [Team] on page [Page] of [TotalPages]");
    t.groups << g;
    t.columns << ReportColumn{QStringLiteral("Name"),
                              QStringLiteral("Name"),
                              10,
                              ColumnAlign::Left,
                              QString(),
                              QString()}
              << ReportColumn{QStringLiteral("Where"),
                              QStringLiteral("'row on ' + Page"),
                              10,
                              ColumnAlign::Left,
                              QString(),
                              QString()};
    t.summary << QStringLiteral("Summary on page [Page]");
    ReportDataSet data;
    data.fields << QStringLiteral("Team") << QStringLiteral("Name");
    for (const char *team : {"A", "B", "C"})
        data.rows << QVector<QVariant>{QLatin1String(team), QStringLiteral("Member")};
    const RenderedReport r = renderReport(t, data, {}, {});
    TestFolder out;
    const QString pdf = out.file(QStringLiteral("teams.pdf"));
    QString error;
    QVERIFY2(ReportPainter::writePdf(r, pdf, &error), qPrintable(error));
    const QStringList pages = PdfText::pages(pdf);
    QCOMPARE(pages.size(), 3);
    for (int p = 0; p < 3; ++p) {
        const QString page = pages.at(p);
        QVERIFY2(page.contains(
                     QStringLiteral("Team %1 on page %2 of 3").arg(QChar(u'A' + p)).arg(p + 1)),
                 qPrintable(page));
        QVERIFY2(page.contains(QStringLiteral("row on %1").arg(p + 1)), qPrintable(page));
    }
    QVERIFY2(pages.last().contains(QStringLiteral("Summary on page 3")), qPrintable(pages.last()));
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestReportsUi)
#include "tst_reports_ui.moc"
