#include "CsvFixture.h"

#include "common/DataFns.h"
#include "csv/CsvExport.h"
#include "csv/ui/CsvCommands.h"
#include "csv/ui/EditStringGrid.h"
#include "csv/ui/fImportCsv.h"
#include "data/engine/Query.h"
#include "data/engine/Table.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompter.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QtTest>

namespace {

// The state of Back, Next and Finish as "BNF" letters, a dash for a disabled one.
QString buttons(const TfrmImportCSV &w)
{
    return QString(w.btnBack->isEnabled() ? QLatin1Char('B') : QLatin1Char('-')) +
           (w.btnNext->isEnabled() ? QLatin1Char('N') : QLatin1Char('-')) +
           (w.btnFinish->isEnabled() ? QLatin1Char('F') : QLatin1Char('-'));
}

// Gives a test its own folder, database and prompter. The wizard works on db and prompter of the
// fixture, and expectations set after it was made still count, so the fixture must outlive it:
// declare it first, as locals are destroyed in reverse order.
struct WizardFixture
{
    WizardFixture()
    {
        data = folder.path() + QStringLiteral("data");
        Schema::createDatabase(data);
        db.setFolder(data);
        db.connect();
    }
    // A wizard over `bytes` as the chosen file.
    std::unique_ptr<TfrmImportCSV> wizard(const QByteArray &bytes)
    {
        const QString file = folder.file(QStringLiteral("in.csv"));
        TestFolder::writeFile(file, bytes);
        auto w = std::make_unique<TfrmImportCSV>(db, prompter);
        // Captured by value, because the wizard calls this after the local path here is gone.
        w->chooseFile = [file](QWidget *) { return file; };
        return w;
    }
    // Members are built from top to bottom and destroyed from bottom to top, so the formats are in
    // place before anything else is made, and db goes before folder.
    FixedFormats formats;
    TestFolder folder;
    QString data;
    Database db;
    ScriptedPrompter prompter;
};

// Dates and times in every form of the locale, some of them ambiguous (6 May or 5 June), and times
// beside them whose parts would rule out date orders if a time were read as a date.
const char *const LocaleRows[] = {
    "INSERT INTO Shifts VALUES ('Early', '06:00:00', '14:30:00', NULL, 1, 0)",
    "INSERT INTO Shifts VALUES ('Late', '15:04:05', '23:59:59', 'Ann', 2, 255)",
    "INSERT INTO Exceptions VALUES (1, 'Ann', 3, '2024-05-06', '2024-06-01', '09:30:00', "
    "'23:00:00', 1, 'Doctor, 3 pm', NULL, 0)",
    "INSERT INTO Exceptions VALUES (2, 'Bob', NULL, '2001-01-02', NULL, NULL, NULL, 0, '', "
    "'a \"quote\"', 1)",
    "INSERT INTO EmployeeTime VALUES (1, 'Ann', '2024-05-06 15:04:05.123', "
    "'2024-05-06 23:59:59.999')",
    "INSERT INTO EmployeeTime VALUES (2, 'Bob', '2024-02-03 00:00:00.000', NULL)",
    "INSERT INTO Users VALUES ('ann', '2024-05-06 12:00:01.000', '2024-05-06 15:04:05.000')",
    "INSERT INTO Users VALUES ('bob', NULL, '2024-11-12 09:30:00.500')"};
const QStringList LocaleTables{QStringLiteral("Shifts"), QStringLiteral("Exceptions"),
                               QStringLiteral("EmployeeTime"), QStringLiteral("Users")};

// Any message of the wizard is a failure of the child below.
class FailingPrompter : public Prompter
{
public:
    int shown = 0;
    Answer show(const Prompt &prompt) override
    {
        ++shown;
        fprintf(stderr, "%s\n", qPrintable(describe(prompt)));
        return Ok;
    }
};

// The child of wizardReadsTheExportsOfEveryLocale, under the locale its environment names: the
// tables go out of FROM with the Data Manager's export and into TO through the wizard, as a user
// takes them with every guess of the wizard left as it is.
int childWizardReadsExports(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Database from(QString::fromLocal8Bit(argv[2]));
    Database to(QString::fromLocal8Bit(argv[3]));
    from.connect();
    to.connect();
    FailingPrompter prompter;
    for (const QString &table : LocaleTables) {
        const QString file = QDir(QString::fromLocal8Bit(argv[3])).filePath(table + ".csv");
        {
            Table t(from, table);
            t.open();
            ExportDataSetToCsv(t, file);
        }
        TfrmImportCSV w(to, prompter);
        w.chooseFile = [file](QWidget *) { return file; };
        w.setTableName(table);
        if (!w.prepare())
            return 1;
        for (int i = 0; i < 3; ++i)
            w.btnNext->click();
        w.show();
        w.btnFinish->click();
        if (w.result() != QDialog::Accepted) {
            fprintf(stderr, "%s was not imported.\n", qPrintable(table));
            return 1;
        }
    }
    return prompter.shown == 0 ? 0 : 1;
}

} // namespace

class TestCsvUi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pagesEnableBackNextFinish();
    void cancelledFileDialogAborts();
    void guessesFromTheFile_data();
    void guessesFromTheFile();
    void datesPageBuildsTheFormats();
    void finishImportsTheArrangedColumns();
    void refusedImportKeepsWizardAndTable();
    void fileOriginReadsAnEightBitFile();
    void unreadableQuoteAndLongerLineAreRefused();
    void tableMissingAtFinish();
    void exportCommandAsksForTheFile();
    void importCommandAbortsWithoutAFile();
    void gridSortsOnTitleClick();
    void gridAddsRowOnDown_data();
    void gridAddsRowOnDown();
    void gridDeleteRowAndColumn();
    void gridEolToSpace();
    void wizardReadsTheExportsOfEveryLocale_data();
    void wizardReadsTheExportsOfEveryLocale();
};

void TestCsvUi::pagesEnableBackNextFinish()
{
    WizardFixture f;
    auto w = f.wizard("Kitchen,Food,1\r\n");
    w->setTableName(QStringLiteral("Categories"));
    // prepare loads the file without showing the window. The clicks below still work, since
    // click() needs an enabled button, not a visible one.
    QVERIFY(w->prepare());
    QCOMPARE(w->pageIndex(), 0);
    QCOMPARE(buttons(*w), QStringLiteral("-N-"));
    w->btnNext->click();
    QCOMPARE(w->pageIndex(), 1);
    QCOMPARE(buttons(*w), QStringLiteral("BN-"));
    w->btnNext->click();
    QCOMPARE(w->pageIndex(), 2);
    // The list holds the tables sorted without regard to case, the one asked for chosen.
    QCOMPARE(w->lstTables->count(), Schema::tableNames().size());
    QCOMPARE(w->lstTables->item(0)->text(), QStringLiteral("Categories"));
    QCOMPARE(w->lstTables->currentItem()->text(), QStringLiteral("Categories"));
    // Clearing the selection leaves the current item where it was, so this shows that the page
    // goes by the selected table, not the current one. setCurrentRow(0) below selects it again.
    w->lstTables->clearSelection();
    w->btnNext->click(); // no table chosen: the page stays
    QCOMPARE(w->pageIndex(), 2);
    QCOMPARE(buttons(*w), QStringLiteral("BN-"));
    w->lstTables->setCurrentRow(0);
    w->btnNext->click();
    QCOMPARE(w->pageIndex(), 3);
    QCOMPARE(buttons(*w), QStringLiteral("B-F"));
    w->btnBack->click();
    QCOMPARE(w->pageIndex(), 2);
    QCOMPARE(buttons(*w), QStringLiteral("BN-"));
    w->btnBack->click();
    w->btnBack->click();
    QCOMPARE(w->pageIndex(), 0);
    QCOMPARE(buttons(*w), QStringLiteral("-N-"));
}

void TestCsvUi::cancelledFileDialogAborts()
{
    WizardFixture f;
    TfrmImportCSV w(f.db, f.prompter);
    w.chooseFile = [](QWidget *) { return QString(); };
    // An empty path stands for a cancelled dialog. run then returns ResultAbort without leaving
    // the wizard on screen.
    QCOMPARE(w.run(), int(TfrmImportCSV::ResultAbort));
    QVERIFY(!w.isVisible());
}

void TestCsvUi::guessesFromTheFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("delimiter"); // the radio button checked
    QTest::addColumn<QString>("dateOrder");
    QTest::addColumn<QString>("timeFormat");
    QTest::addColumn<QString>("dateDelimiter");
    QTest::addColumn<int>("previewColumns");
    // The system's pattern of these tests is dd/MM/yyyy, so DMY stands until the data says more.
    QTest::newRow("tab beats comma") << QByteArray("a,b\t31/12/2020\r\nc\t1/2/2021\r\n") << "Tab"
                                     << "DMY"
                                     << "h:m:s.zzz ampm"
                                     << "/" << 2;
    QTest::newRow("comma, month first") << QByteArray("Ann,12/31/2020,10:30 PM\r\n") << "Comma"
                                        << "MDY"
                                        << "h:m ampm"
                                        << "/" << 3;
    // Dates that read in the system's order as well as in another keep the system's, and a time
    // rules out no date order.
    QTest::newRow("day or month first: the system's")
        << QByteArray("Ann;1/6/2024;9:30:00\r\n") << "Semicolon"
        << "DMY"
        << "h:m:s"
        << "/" << 3;
    QTest::newRow("blank") << QByteArray("Ann 2020-12-31 10:30\r\n") << "Space"
                           << "YMD"
                           << "h:m"
                           << "-" << 3;
    QTest::newRow("none: other, one field") << QByteArray("abc\r\ndef\r\n") << "Other"
                                            << "DMY"
                                            << "h:m:s.zzz ampm"
                                            << "" << 1;
}

void TestCsvUi::guessesFromTheFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, delimiter);
    QFETCH(QString, dateOrder);
    QFETCH(QString, timeFormat);
    QFETCH(QString, dateDelimiter);
    QFETCH(int, previewColumns);
    WizardFixture f;
    auto w = f.wizard(bytes);
    QVERIFY(w->prepare());
    for (QRadioButton *rb : {w->rbTab, w->rbSemicolon, w->rbComma, w->rbSpace, w->rbOther})
        QCOMPARE(rb->isChecked(), rb->text() == delimiter);
    QCOMPARE(w->cboDateOrder->currentText(), dateOrder);
    QCOMPARE(w->cboTimeFormat->currentText(), timeFormat);
    QCOMPARE(w->edtDateDelimiter->text(), dateDelimiter);
    QCOMPARE(w->grdPreview->columnCount(), previewColumns);
    QCOMPARE(w->chkFourDigitYears->isChecked(), true);
    QCOMPARE(w->chkLeadingZeros->isChecked(), true);
    // Another delimiter re-splits the same lines for the preview.
    w->rbComma->click();
    QCOMPARE(w->fieldDelimiter(), QLatin1Char(','));
    QCOMPARE(w->grdPreview->columnCount(), int(w->fileRecords().first().fields.size()));
}

void TestCsvUi::datesPageBuildsTheFormats()
{
    WizardFixture f;
    auto w = f.wizard("Ann,12/31/2020\r\n");
    QVERIFY(w->prepare());
    w->btnNext->click();
    // The guess from the file was a slash; the values entered from here on must win over what
    // prepare filled in.
    w->cboDateOrder->setCurrentText(QStringLiteral("MDY"));
    w->edtDateDelimiter->setText(QStringLiteral("-"));
    w->chkFourDigitYears->setChecked(true);
    w->chkLeadingZeros->setChecked(true);
    w->cboTimeFormat->setEditText(QStringLiteral("h:m:s"));
    w->edtTimeDelimiter->setText(QStringLiteral("."));
    w->edtDecimal->setText(QStringLiteral(","));
    w->btnNext->click();
    // Order MDY, "-" between the parts, leading zeros and four-digit years together give
    // mm-dd-yyyy. In the time, each colon of h:m:s gives way to the chosen "."; the leading zeros
    // do not double its letters.
    QCOMPARE(w->dateFormat(), QStringLiteral("mm-dd-yyyy"));
    QCOMPARE(w->timeFormat(), QStringLiteral("h.m.s"));
    QCOMPARE(w->decimalChar(), QLatin1Char(','));
}

void TestCsvUi::finishImportsTheArrangedColumns()
{
    WizardFixture f;
    // Names first, the columns in another order than the table's, one column too many.
    auto w = f.wizard("Color;Extra;Category\r\n3;x;Kitchen\r\n5;y;\"Bar; Grill\"\r\n");
    w->setTableName(QStringLiteral("Categories"));
    QVERIFY(w->prepare());
    QVERIFY(w->rbSemicolon->isChecked());
    w->chkFirstRow->setChecked(true);
    w->btnNext->click();
    w->btnNext->click();
    w->btnNext->click();
    QCOMPARE(w->pageIndex(), 3);
    TEditStringGrid *g = w->grdArrange;
    QCOMPARE(g->titles(), (QStringList{"Color", "Extra", "Category"}));
    QCOMPARE(g->rowCount(), 3); // two rows and the empty one after the last line
    QCOMPARE(g->cell(2, 1), QStringLiteral("Bar; Grill"));
    // Drag "Category" by its title to the front, delete "Extra", add an empty column after it.
    g->horizontalHeader()->moveSection(2, 0);
    QCOMPARE(g->titles(), (QStringList{"Category", "Color", "Extra"}));
    QCOMPARE(g->horizontalHeader()->visualIndex(0), 0);
    g->horizontalHeader()->sectionPressed(2);
    QCOMPARE(g->selectedRanges().size(), 1);
    QCOMPARE(g->selectedRanges().first().leftColumn(), 2);
    QCOMPARE(g->selectedRanges().first().rowCount(), 3);
    w->actDeleteColumn->trigger();
    g->horizontalHeader()->sectionPressed(1);
    w->actInsertAfter->trigger();
    QCOMPARE(g->titles(), (QStringList{"Category", "Color", ""}));
    QCOMPARE(g->csvBytes(true),
             QByteArray("Category,Color,\r\n\"Kitchen\",\"3\",\r\n\"Bar; Grill\",\"5\",\r\n"));
    w->show();
    w->btnFinish->click();
    QCOMPARE(w->result(), int(QDialog::Accepted));
    QCOMPARE(tableRows(f.data, QStringLiteral("Categories")),
             (QStringList{"Bar; Grill|NULL|5", "Kitchen|NULL|3"}));
}

void TestCsvUi::refusedImportKeepsWizardAndTable()
{
    WizardFixture f;
    // The refused value stands in the record that begins on line 3 of the file: the blank line
    // before it counts, as it does in the file (the quoted line break runs on to line 4).
    auto w = f.wizard("Kitchen,Food,1\r\n\r\n\"Bar\nSide\",Drinks,lots\r\n");
    w->setTableName(QStringLiteral("Categories"));
    QVERIFY(w->prepare());
    for (int i = 0; i < 3; ++i)
        w->btnNext->click();
    f.prompter.expect(Prompter::Icon::Error, QStringLiteral("Error"),
                      QStringLiteral("Import into Categories stopped at line 3: field \"Color\", "
                                     "value \"lots\": *"));
    w->show();
    w->btnFinish->click();
    QVERIFY_PROMPTS(f.prompter);
    QVERIFY(w->isVisible());
    QCOMPARE(w->pageIndex(), 3);
    QCOMPARE(tableRows(f.data, QStringLiteral("Categories")), QStringList());
    // Mended on the grid, the same wizard imports.
    w->grdArrange->setCell(2, 2, QStringLiteral("2"));
    w->btnFinish->click();
    QCOMPARE(w->result(), int(QDialog::Accepted));
    QCOMPARE(tableRows(f.data, QStringLiteral("Categories")),
             (QStringList{"Bar\\nSide|Drinks|2", "Kitchen|Food|1"}));
}

// A file that is not UTF-8 is not read with replacement characters: the wizard says so, and with
// the file's origin chosen it reads and imports it.
void TestCsvUi::fileOriginReadsAnEightBitFile()
{
    WizardFixture f;
    auto w = f.wizard("Caf\xe9;Cr\xe8me;1\r\n");
    w->setTableName(QStringLiteral("Categories"));
    f.prompter.expect(Prompter::Icon::Error, QStringLiteral("Error"),
                      QStringLiteral("Line 1 of the file is not UTF-8 text.*"));
    QVERIFY(w->prepare());
    QVERIFY_PROMPTS(f.prompter);
    f.prompter.expect(Prompter::Icon::Error, QStringLiteral("Error"),
                      QStringLiteral("Line 1 of the file is not UTF-8 text.*"));
    w->btnNext->click(); // refused until it can be read
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(w->pageIndex(), 0);
    w->cboFileOrigin->setCurrentIndex(w->cboFileOrigin->findData(QStringLiteral("ISO-8859-1")));
    Q_EMIT w->cboFileOrigin->activated(w->cboFileOrigin->currentIndex());
    // The delimiter is guessed from the text once it reads.
    QVERIFY(w->rbSemicolon->isChecked());
    QCOMPARE(w->grdPreview->item(0, 0)->text(), QString::fromUtf8("Café"));
    for (int i = 0; i < 3; ++i)
        w->btnNext->click();
    w->show();
    w->btnFinish->click();
    QCOMPARE(w->result(), int(QDialog::Accepted));
    QCOMPARE(tableRows(f.data, QStringLiteral("Categories")),
             QStringList{QString::fromUtf8("Café|Crème|1")});
}

// A quote that never closes is refused on the first page, naming its line; a line longer than
// the table is refused at Finish as the command line refuses it, not cut to the first line's width.
void TestCsvUi::unreadableQuoteAndLongerLineAreRefused()
{
    WizardFixture f;
    {
        auto w = f.wizard("Kitchen,Food,1\r\n\r\nBar,\"Drinks,2\r\nFloor,Tables,3\r\n");
        w->setTableName(QStringLiteral("Categories"));
        f.prompter.expect(Prompter::Icon::Error, QStringLiteral("Error"),
                          QStringLiteral("The quote that opens on line 3 is never closed."));
        QVERIFY(w->prepare());
        QVERIFY_PROMPTS(f.prompter);
        f.prompter.expect(Prompter::Icon::Error, QStringLiteral("Error"),
                          QStringLiteral("The quote that opens on line 3 is never closed."));
        w->btnNext->click();
        QVERIFY_PROMPTS(f.prompter);
        QCOMPARE(w->pageIndex(), 0);
    }
    auto w = f.wizard("Kitchen,Food,1\r\nBar,Drinks,2,extra\r\n");
    w->setTableName(QStringLiteral("Categories"));
    QVERIFY(w->prepare());
    for (int i = 0; i < 3; ++i)
        w->btnNext->click();
    QCOMPARE(w->grdArrange->columnCount(), 4);
    QCOMPARE(w->grdArrange->cell(3, 1), QStringLiteral("extra"));
    f.prompter.expect(Prompter::Icon::Error, QStringLiteral("Error"),
                      QStringLiteral("Import into Categories stopped at line 2: the line has more "
                                     "values than the table has fields (3)*"));
    w->show();
    w->btnFinish->click();
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(tableRows(f.data, QStringLiteral("Categories")), QStringList());
}

void TestCsvUi::tableMissingAtFinish()
{
    WizardFixture f;
    auto w = f.wizard("a,b\r\n");
    w->setTableName(QStringLiteral("Messages"));
    QVERIFY(w->prepare());
    for (int i = 0; i < 3; ++i)
        w->btnNext->click();
    QCOMPARE(w->pageIndex(), 3);
    // Dropped behind the wizard's back, after it has reached the last page with Messages chosen.
    // Unlike a bad value, which can be mended on the grid, a missing table ends the wizard as
    // Rejected.
    RawDb(QDir(f.data).filePath(Database::FileName)).value(QStringLiteral("DROP TABLE Messages"));
    f.prompter.expect(Prompter::Icon::Error, QString(),
                      QStringLiteral("Error: table Messages not found."));
    w->show();
    w->btnFinish->click();
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(w->result(), int(QDialog::Rejected));
}

void TestCsvUi::exportCommandAsksForTheFile()
{
    WizardFixture f;
    Query(f.db).executeScript(QStringLiteral(
        "INSERT INTO Categories (Category, Description, Color) VALUES ('Bar', 'x', 1);"));
    Table t(f.db, QStringLiteral("Categories"));
    t.open();
    const QString target = f.folder.file(QStringLiteral("out.CSV"));
    QString proposed, folder;
    ModalDriver driver;
    // The step runs while ExportTableToCsv is blocked in its dialog. It captures by reference,
    // which is fine as the locals it fills live until the end of the test.
    driver.then([&](QWidget *w) {
        auto *d = qobject_cast<QFileDialog *>(w);
        QVERIFY(d);
        folder = d->directory().absolutePath();
        proposed = d->selectedFiles().value(0);
        d->selectFile(target);
        // accept is protected in QFileDialog but public in QDialog, hence the cast. The call is
        // virtual and still runs the file dialog's own version.
        static_cast<QDialog *>(d)->accept();
    });
    QVERIFY(
        ExportTableToCsv(nullptr, t, QStringLiteral("tblCategories"), f.folder.path(), f.prompter));
    QVERIFY(driver.done());
    QCOMPARE(folder + QLatin1Char('/'), QDir(f.folder.path()).absolutePath() + QLatin1Char('/'));
    // Compares the name without its last extension, so it holds whether or not the dialog has
    // added one to the proposal.
    QVERIFY2(QFileInfo(proposed).completeBaseName() == QLatin1String("tblCategories"),
             qPrintable(proposed));
    // Text fields are quoted and the integer is not, unlike the grid's csvBytes, which quotes
    // both.
    QCOMPARE(TestFolder::readFile(target), QByteArray("\"Bar\",\"x\",1\r\n"));
    // Cancelled: nothing written, false.
    driver.then([](QWidget *w) { qobject_cast<QDialog *>(w)->reject(); });
    QVERIFY(!ExportTableToCsv(nullptr, t, QStringLiteral("tblCategories"), f.folder.path(),
                              f.prompter));
}

void TestCsvUi::importCommandAbortsWithoutAFile()
{
    WizardFixture f;
    ModalDriver driver;
    // chooseFile is not replaced on this path, so the real file dialog opens and has to be
    // dismissed.
    driver.then([](QWidget *w) {
        QVERIFY(qobject_cast<QFileDialog *>(w));
        qobject_cast<QDialog *>(w)->reject();
    });
    QCOMPARE(RunImportCsvWizard(nullptr, QStringLiteral("Categories"), f.db, f.prompter),
             int(TfrmImportCSV::ResultAbort));
    QVERIFY(driver.done());
}

void TestCsvUi::gridSortsOnTitleClick()
{
    TEditStringGrid g;
    g.setColumnCount(2);
    g.setRowCount(3);
    const QStringList names = {QStringLiteral("bob"), QStringLiteral("Ann"), QStringLiteral("cy")};
    for (int r = 0; r < 3; ++r) {
        g.setCell(0, r, names.at(r));
        g.setCell(1, r, QString::number(r));
    }
    // Cleared after filling, so that the check below can show that sorting by itself sets it.
    g.Modified = false;
    g.show();
    // Clicks are aimed by position, so the header must be on screen and laid out before the point
    // is computed.
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    const QPoint title(g.horizontalHeader()->sectionViewportPosition(0) + 5, 5);
    QTest::mouseClick(g.horizontalHeader()->viewport(), Qt::LeftButton, {}, title);
    // Whole rows move, not just the sorted column: "Ann" was in row 1 and brings its "1" along.
    // The second click on the same title turns the order round, which puts "cy" on top.
    QCOMPARE(g.rowCells(0), (QStringList{"Ann", "1"}));
    QCOMPARE(g.rowCells(2), (QStringList{"cy", "2"}));
    QVERIFY(g.Modified);
    QTest::mouseClick(g.horizontalHeader()->viewport(), Qt::LeftButton, {}, title);
    QCOMPARE(g.rowCells(0), (QStringList{"cy", "2"}));
    // With tcNone the click must leave the rows alone, so they stay in the descending order of the
    // click before.
    g.SortOnTitleClick = TEditStringGrid::tcNone;
    QTest::mouseClick(g.horizontalHeader()->viewport(), Qt::LeftButton, {}, title);
    QCOMPARE(g.rowCells(0), (QStringList{"cy", "2"}));
}

void TestCsvUi::gridAddsRowOnDown_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("lastCell");
    QTest::addColumn<int>("rows");
    // The grid starts with two rows and the cursor in the last, so 3 means that Down added a row
    // and 2 that it did not. The first two cases use the cell content that would give the opposite
    // result under kdLastRowNotEmpty.
    QTest::newRow("always") << int(TEditStringGrid::kdAlways) << "" << 3;
    QTest::newRow("never") << int(TEditStringGrid::kdNever) << "x" << 2;
    QTest::newRow("last row empty") << int(TEditStringGrid::kdLastRowNotEmpty) << "" << 2;
    QTest::newRow("last row filled") << int(TEditStringGrid::kdLastRowNotEmpty) << "x" << 3;
}

void TestCsvUi::gridAddsRowOnDown()
{
    QFETCH(int, mode);
    QFETCH(QString, lastCell);
    QFETCH(int, rows);
    TEditStringGrid g;
    g.NewRowOnKeyDown = TEditStringGrid::KeyDownMode(mode);
    g.setColumnCount(2);
    g.setRowCount(2);
    g.setCell(1, 1, lastCell);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    // setCurrentCell takes the row first, the reverse of setCell. The cursor stands in column 0,
    // which is empty, while the text is in column 1, so the whole row has to be looked at and not
    // just the current cell.
    g.setCurrentCell(1, 0);
    QTest::keyClick(&g, Qt::Key_Down);
    QCOMPARE(g.rowCount(), rows);
    // The cursor moves into the added row, or stays in the last one when none was added.
    QCOMPARE(g.currentRow(), rows - 1);
}

void TestCsvUi::gridDeleteRowAndColumn()
{
    TEditStringGrid g;
    g.setColumnCount(3);
    g.setRowCount(2);
    // Each cell spells its column and then its row, so "21" is column 2, row 1, and a cell that
    // ends up in the wrong place can be recognised.
    for (int c = 0; c < 3; ++c) {
        g.setTitle(c, QStringLiteral("T%1").arg(c));
        for (int r = 0; r < 2; ++r)
            g.setCell(c, r, QStringLiteral("%1%2").arg(c).arg(r));
    }
    g.deleteColumn(1);
    QCOMPARE(g.titles(), (QStringList{"T0", "T2"}));
    QCOMPARE(g.rowCells(1), (QStringList{"01", "21"}));
    g.deleteRow(0);
    QCOMPARE(g.rowCount(), 1);
    g.deleteRow(0); // the only row below the titles stays, empty
    QCOMPARE(g.rowCount(), 1);
    QCOMPARE(g.rowCells(0), (QStringList{"", ""}));
    g.insertColumnBefore(0);
    QCOMPARE(g.titles(), (QStringList{"", "T0", "T2"}));
    g.addRow();
    g.setCell(2, 1, QStringLiteral("last"));
    // Moves row 1 to place 0; the empty row slides down to 1.
    g.moveRowTo(1, 0);
    QCOMPARE(g.rowCells(0), (QStringList{"", "", "last"}));
    // Written without titles: the empty row is left out.
    QCOMPARE(g.csvBytes(false), QByteArray(",,\"last\"\r\n"));
    QCOMPARE(g.csvBytes(true), QByteArray(",T0,T2\r\n,,\"last\"\r\n"));
}

void TestCsvUi::gridEolToSpace()
{
    TEditStringGrid g;
    g.setColumnCount(1);
    g.setRowCount(1);
    g.Modified = false;
    // As the editor hands text back: a typed line break becomes a blank.
    g.setItem(0, 0, new QTableWidgetItem(QStringLiteral("one")));
    g.item(0, 0)->setText(QStringLiteral("two\r\nlines"));
    // The pair \r\n becomes one blank, not two.
    QCOMPARE(g.cell(0, 0), QStringLiteral("two lines"));
    QVERIFY(g.Modified);
    g.EOLToSpace = false;
    g.item(0, 0)->setText(QStringLiteral("a\r\nb"));
    QCOMPARE(g.cell(0, 0), QStringLiteral("a\r\nb"));
}

// Whatever the Data Manager's export writes under a locale, the wizard reads back under it, with
// the guesses it makes from the file: the locale's digits, words and markers, and its date order
// where the dates would read in another order as well.
void TestCsvUi::wizardReadsTheExportsOfEveryLocale_data()
{
    QTest::addColumn<QString>("locale");
    for (const char *l :
         {"de_DE", "fr_CA", "ar_EG", "fa_IR", "ko_KR", "zh_TW", "en_US", "hu_HU", "en_GB"})
        QTest::newRow(l) << QString::fromLatin1(l);
}

void TestCsvUi::wizardReadsTheExportsOfEveryLocale()
{
    QFETCH(QString, locale);
    TestFolder folder;
    const QString from = folder.path() + QStringLiteral("from");
    const QString to = folder.path() + QStringLiteral("to");
    Schema::createDatabase(from);
    Schema::createDatabase(to);
    {
        RawDb raw(QDir(from).filePath(Database::FileName));
        for (const char *sql : LocaleRows) {
            const QVariant r = raw.value(QString::fromUtf8(sql));
            QVERIFY2(!r.toString().startsWith(QLatin1String("ERROR")), qPrintable(r.toString()));
        }
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), locale + QStringLiteral(".UTF-8"));
    env.insert(QStringLiteral("LANG"), locale + QStringLiteral(".UTF-8"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--wizard-reads-exports"), from, to});
    QVERIFY(child.waitForFinished(120000));
    QVERIFY2(child.exitCode() == 0, child.readAllStandardError().constData());
    for (const QString &table : LocaleTables)
        QCOMPARE(exactRows(to, table), exactRows(from, table));
}

int main(int argc, char *argv[])
{
    if (argc == 4 && qstrcmp(argv[1], "--wizard-reads-exports") == 0)
        return childWizardReadsExports(argc, argv);
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestCsvUi test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_csv_ui.moc"
