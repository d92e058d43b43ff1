// The Data Manager window offscreen over a real data folder: the list and page steps and the
// commands they leave on, Shift range clicks, the grid's deletes and edits reaching the cascades,
// Delete All, Find and Replace through the dialogs, the day dialog, masked passwords, SQL files,
// closing, and the schedule window's command with its undo list afterwards.
#include "DataManagerFixture.h"

#include "common/Passwords.h"
#include "data/engine/Query.h"
#include "data/engine/Table.h"
#include "data_manager/DataManagerLayout.h"
#include "data_manager/RangeSelection.h"
#include "data_manager/TableGridModel.h"
#include "data_manager/ui/DBDateTimePicker.h"
#include "data_manager/ui/DataGrid.h"
#include "data_manager/ui/fDaySelect.h"
#include "data_manager/ui/fTables.h"
#include "schedule_window/fMain.h"
#include "support/ModalDriver.h"

#include <QColorDialog>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <QUndoStack>
#include <QtTest>

using namespace DataManagerFixture;
using Icon = Prompter::Icon;

namespace {

// A Data Manager window shown over a fixture, with short cuts to its grid and command states. The
// fixture is held by reference and must outlive it. Settings the window starts from, such as
// LastTable and LastTableTab, have to be in the config before this is built.
struct Window
{
    Fixture &f;
    std::unique_ptr<TfrmTables> w;
    explicit Window(Fixture &fixture, const DataManagerServices &services = {}) : f(fixture)
    {
        w = std::make_unique<TfrmTables>(*f.config, *f.dm, f.prompter, services);
        w->resize(1000, 600);
        w->show();
    }
    // A test may already have reset w to close the window early; a second reset does nothing. The
    // other helpers dereference w and must not be called after that.
    ~Window() { w.reset(); }
    TableGridModel &grid() const { return *w->gridModel(); }
    // Turns a field name into a grid column. The two numbers differ because column 0 is the mark
    // box: in a result of Category and Description, Description is field 1 but column 2. The field
    // is looked up in the navigator's data set, so call this while the grid page is active and
    // shows a table.
    int column(const QString &field) const
    {
        return grid().columnOfField(w->navigatorDataSet()->fieldIndex(field));
    }
    // Gives the enabled state of five table commands as one digit each, in the order re-index,
    // replace, insert, delete selected, delete all. "10101" means that replace and delete selected
    // are off and the other three on.
    QString states() const
    {
        QString s;
        for (QAction *a :
             {w->Reindex1, w->Replace1, w->InsertRecord1, w->DeleteSelected1, w->DeleteAll1})
            s += a->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    }
};

// Puts a text file into the fixture's folder and returns its full path, ready to be handed back by
// an askOpenFileName hook.
QString writeFile(Fixture &f, const QString &name, const QByteArray &text)
{
    const QString path = f.folder.file(name);
    TestFolder::writeFile(path, text);
    return path;
}

} // namespace

class TestDataManagerUi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void creationStartsOnRememberedTable_data();
    void creationStartsOnRememberedTable();
    void listAndPageStepsEnableCommands();
    void menusAndShortcuts();
    void mainWindowWiresFileAndArchiveCommands();
    void shiftClickMarksRangeWithNonUniqueAnchor();
    void deleteSelectedRunsCascade();
    void deleteAllOnEmptyTable();
    void findAndReplaceThroughDialogs();
    void daySelectConfirmAndCancel();
    void recordPagePasswordMaskedAndHashed();
    void colourColumnsShowASwatchAndOpenTheDialog();
    void sqlFileOpenedAndEdited();
    void sqlFileWithSelectRefused();
    void sqlFileCancelledOrRefusedChangesNothing();
    void typedNewRowPostedOrAskedAbout();
    void recordPageWritesWhenLeft();
    void sqlResultEditsGoThroughCascades();
    void typedNewRowDroppedOrAskedAbout();
    void editedRowStaysCurrent();
    void cellOpenedAndLeftWritesNothing();
    void recordPageTypingForADeletedRow();
    void refusedCellKeepsItsRow();
    void closingRemembersAndResetsOrder();
    void mainWindowCommandAndUndo();
};

void TestDataManagerUi::creationStartsOnRememberedTable_data()
{
    QTest::addColumn<int>("lastTable");
    QTest::addColumn<int>("lastTab");
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("shownTable");
    QTest::addColumn<bool>("gridShown");
    QTest::newRow("employees start on categories") << 2 << 0 << 0 << "Categories" << true;
    QTest::newRow("sql file starts on categories") << 10 << 0 << 0 << "Categories" << true;
    QTest::newRow("shifts") << 8 << 0 << 8 << "Shifts" << true;
    QTest::newRow("record page: the grid waits") << 7 << 8 << 7 << "Schedules" << false;
}

void TestDataManagerUi::creationStartsOnRememberedTable()
{
    QFETCH(int, lastTable);
    QFETCH(int, lastTab);
    QFETCH(int, choice);
    QFETCH(QString, shownTable);
    QFETCH(bool, gridShown);
    Fixture f;
    f.config->LastTable = quint16(lastTable);
    f.config->LastTableTab = quint16(lastTab);
    Window w(f);
    QCOMPARE(w.w->windowTitle(), QStringLiteral("Data Manager"));
    QCOMPARE(w.w->listChoice(), choice);
    QCOMPARE(w.w->lstTables->currentRow(), choice);
    QCOMPARE(w.w->activePage(), lastTab);
    auto *table = qobject_cast<Table *>(w.w->navigatorDataSet());
    QCOMPARE(table ? table->tableName() : QString(), shownTable);
    QCOMPARE(w.w->grdDetail->model() != nullptr, gridShown);
    QCOMPARE(w.w->dialogFolder(), f.data);
    QVERIFY_PROMPTS(f.prompter);
}

void TestDataManagerUi::listAndPageStepsEnableCommands()
{
    Fixture f;
    Window w(f);
    QCOMPARE(w.states(), QStringLiteral("11111"));
    // "SQL File" with the file dialog cancelled: the table shown before stays, with its
    // navigator and commands, also after another page and back.
    QStringList titles;
    w.w->askOpenFileName = [&titles](const QString &title) {
        titles << title;
        return QString();
    };
    w.w->lstTables->setCurrentRow(DataManagerLayout::SqlFileChoice);
    QCOMPARE(titles, QStringList{QStringLiteral("Select SQL file to open")});
    QCOMPARE(w.w->listChoice(), 0);
    QCOMPARE(w.w->lstTables->currentRow(), 0);
    QCOMPARE(qobject_cast<Table *>(w.grid().dataSet()), &f.dm->tblCategories);
    QVERIFY(w.w->navFirstAction->isEnabled());
    QCOMPARE(w.states(), QStringLiteral("11111"));
    // Chosen again after the cancel, it asks again.
    w.w->lstTables->setCurrentRow(DataManagerLayout::SqlFileChoice);
    QCOMPARE(titles.size(), 2);
    QCOMPARE(w.w->listChoice(), 0);
    w.w->PageControl1->setCurrentIndex(3); // Employees
    QCOMPARE(w.states(), QStringLiteral("11101"));
    QCOMPARE(qobject_cast<Table *>(w.w->navigatorDataSet())->tableName(),
             QStringLiteral("Employees"));
    w.w->PageControl1->setCurrentIndex(0);
    QCOMPARE(titles.size(), 2); // no new file asked for
    QCOMPARE(w.states(), QStringLiteral("11111"));
    QCOMPARE(qobject_cast<Table *>(w.w->navigatorDataSet()), &f.dm->tblCategories);
    // Another table: everything on again.
    w.w->lstTables->setCurrentRow(7);
    QCOMPARE(w.states(), QStringLiteral("11111"));
    QCOMPARE(w.grid().totalRows(), 2);
    // A record page: Delete Selected Records is for the grid only.
    w.w->PageControl1->setCurrentIndex(1);
    QCOMPARE(w.states(), QStringLiteral("11101"));
    QVERIFY_PROMPTS(f.prompter);
}

void TestDataManagerUi::menusAndShortcuts()
{
    Fixture f;
    QList<int> topics;
    int exports = 0;
    // The hooks write to locals declared before the window, so these are still alive whenever the
    // window calls them. Only help and CSV export are supplied; import, backup and restore are
    // left without a hook.
    DataManagerServices services;
    services.showHelpTopic = [&topics](int t) { topics << t; };
    services.exportToCsv = [&exports](TfrmTables &) { ++exports; };
    Window w(f, services);
    QCOMPARE(w.w->Find1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    QCOMPARE(w.w->Replace1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    QCOMPARE(w.w->InsertRecord1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));
    QCOMPARE(w.w->DeleteSelected1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_D));
    // Parts that are not there keep their items off; a hook given turns its item on.
    QVERIFY(w.w->Export1->isEnabled());
    QVERIFY(!w.w->Import1->isEnabled());
    QVERIFY(!w.w->BackupData1->isEnabled());
    QVERIFY(!w.w->RestoreData1->isEnabled());
    w.w->Export1->trigger();
    QCOMPARE(exports, 1);
    w.w->DataManagerHelp1->trigger();
    w.w->DBEngineManual1->trigger();
    // The key goes to the window itself, and F1 asks for a different topic, 130, than the two menu
    // items before it.
    QTest::keyClick(w.w.get(), Qt::Key_F1);
    QCOMPARE(topics, (QList<int>{120, 121, 130}));
    QVERIFY_PROMPTS(f.prompter);
}

// Opened from the main window, the Data Manager's CSV and archive items are on and reach the real
// commands: an export of the table shown, a backup, and a restore after which the grid shows the
// restored rows.
void TestDataManagerUi::mainWindowWiresFileAndArchiveCommands()
{
    Fixture f;
    f.config->ReadSharedSettings();
    TfrmMain main(*f.config, *f.dm, &f.prompter);
    main.show();
    const int employees = f.count(QStringLiteral("SELECT COUNT(*) FROM \"Employees\""));
    QVERIFY(employees > 0);
    const QString csv = f.folder.file(QStringLiteral("employees.csv"));
    QString proposed, exportFolder, archive;
    int rowsAfterRestore = -1;
    std::function<void(TfrmTables *)> runCommands;
    ModalDriver driver;
    driver.then([&](QWidget *modal) {
        auto *w = qobject_cast<TfrmTables *>(modal);
        QVERIFY(w);
        // The commands open dialogs of their own: they run outside the driver's step, whose
        // timer does not fire again while the step runs.
        QTimer::singleShot(0, w, [&, w]() { runCommands(w); });
    });
    runCommands = [&](TfrmTables *w) {
        for (QAction *a : {w->Export1, w->Import1, w->BackupData1, w->RestoreData1})
            QVERIFY2(a->isEnabled(), qPrintable(a->text()));
        w->lstTablesClick(2); // Employees
        w->Export1->trigger();

        f.prompter.expect(Icon::Information, QString(), QStringLiteral("Data backed up to *"));
        w->BackupData1->trigger();
        archive = f.dm->lastBackupPath();
        Query(f.dm->DB).executeScript(QStringLiteral("DELETE FROM \"Employees\";"));

        f.prompter.expectTask(Icon::Question, QStringLiteral("Confirm Overwrite"),
                              QStringLiteral("Overwrite data"), QStringLiteral("Are you sure*"),
                              Prompter::Yes);
        f.prompter.expect(Icon::Information, QString(),
                          QStringLiteral("Data restored. The data it replaced was saved in *"));
        w->RestoreData1->trigger();
        rowsAfterRestore = w->gridModel()->totalRows();
        w->Close1->trigger();
    };
    driver.then([&](QWidget *modal) { // the export's save dialog
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY(dialog);
        proposed = QFileInfo(dialog->selectedFiles().value(0)).fileName();
        exportFolder = dialog->directory().absolutePath();
        dialog->selectFile(csv);
        static_cast<QDialog *>(dialog)->accept();
    });
    driver.then([&](QWidget *modal) { // the restore's open dialog
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY(dialog);
        dialog->selectFile(archive);
        static_cast<QDialog *>(dialog)->accept();
    });
    main.DataManager1->trigger();
    QVERIFY(driver.done());
    QVERIFY_PROMPTS(f.prompter);

    QVERIFY(proposed.startsWith(QLatin1String("tblEmployees")));
    QCOMPARE(exportFolder, QDir(f.data).absolutePath());
    const QByteArray text = TestFolder::readFile(csv);
    QCOMPARE(int(text.count("\r\n")), employees);
    QVERIFY(QFileInfo::exists(archive));
    // The main window's person list adds the administrator's account afterwards.
    QCOMPARE(f.count(QStringLiteral(
                 "SELECT COUNT(*) FROM \"Employees\" WHERE \"EmployeeID\" <> 'Administrator'")),
             employees);
    QCOMPARE(rowsAfterRestore, employees);
}

void TestDataManagerUi::shiftClickMarksRangeWithNonUniqueAnchor()
{
    // The standard rows plus six for EmployeesAvailable, where Ann occurs three times. The anchor
    // remembers only the key "Ann", which fits grid rows 0, 1 and 2 alike.
    QList<SeedRow> rows = business();
    // EmployeesAvailable in key order: Ann Su, Ann Mo, Ann Tu, Bob, Cid, Eve.
    for (int day : {1, 2, 3})
        rows << row("EmployeesAvailable", {{"EmployeeID", "Ann"}, {"Day", day}});
    for (const char *id : {"Bob", "Cid", "Eve"})
        rows << row("EmployeesAvailable", {{"EmployeeID", id}, {"Day", 2}});
    Fixture f(rows);
    f.config->LastTable = 3;
    Window w(f);
    DataGrid *grid = w.w->grdDetail;
    QCOMPARE(w.grid().totalRows(), 6);
    // Sends a real mouse click to the middle of a cell in column 2, away from the mark box in
    // column 0. The row has to be visible in the viewport for the click to land on it.
    const auto click = [grid](int row, Qt::KeyboardModifiers mods) {
        const QRect r = grid->visualRect(grid->model()->index(row, 2));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, mods, r.center());
    };
    click(0, Qt::NoModifier); // the first Ann
    QCOMPARE(RangeSelection::anchor().key, QStringLiteral("Ann"));
    click(4, Qt::ShiftModifier); // Cid, lower on the screen: marks upwards to the first Ann met
    // From Cid in row 4 the marking passes Bob in row 3 and stops at row 2, the nearest row with
    // Ann's key. Rows 0 and 1 have the same key but stay unmarked, although row 0 was the one
    // clicked.
    QCOMPARE(w.grid().markedRows(), (QList<int>{2, 3, 4}));
    // A Shift-click moves the anchor to the row just clicked, so the next range starts from there.
    QCOMPARE(RangeSelection::anchor().key, QStringLiteral("Cid"));
    // The anchor lives on with the program: the next window's first Shift-click uses it.
    w.w.reset();
    Window again(f);
    again.w->lstTablesClick(3);
    QTest::mouseClick(again.w->grdDetail->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      again.w->grdDetail->visualRect(again.grid().index(1, 2)).center());
    // The anchor is still Cid, in row 4, and the click was on row 1. This time the anchor lies
    // below, and the range runs down to it with both ends included.
    QCOMPARE(again.grid().markedRows(), (QList<int>{1, 2, 3, 4}));
    QVERIFY_PROMPTS(f.prompter);
}

void TestDataManagerUi::deleteSelectedRunsCascade()
{
    Fixture f;
    f.config->LastTable = 8; // Shifts
    Window w(f);
    // Nothing marked.
    f.prompter.expect(Icon::Information, QString(),
                      QStringLiteral("No records are selected. Select records by checking to box "
                                     "to the left of the desired records."));
    w.w->DeleteSelected1->trigger();
    QVERIFY_PROMPTS(f.prompter);
    // Mark "Day" (row 0) in its box and delete: the shift's schedule goes with it.
    QVERIFY(w.grid().setData(w.grid().index(0, 0), Qt::Checked, Qt::CheckStateRole));
    f.prompter
        .expectTask(Icon::Question, QStringLiteral("Confirm Delete"),
                    QStringLiteral("Delete selected records"),
                    QStringLiteral("Are you sure you want to delete the selected records?? Day"),
                    Prompter::Yes)
        .expect(Icon::Question, Confirmation,
                QStringLiteral("Do you wish to delete all records containing this shift in all "
                               "linked tables as well?"),
                Prompter::Yes);
    w.w->DeleteSelected1->trigger();
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(f.rows(QStringLiteral("SELECT \"Shift\" FROM \"Shifts\"")), QStringList{"Late"});
    QCOMPARE(f.rows(QStringLiteral("SELECT \"ScheduleID\" FROM \"Schedules\"")), QStringList{"2"});
    QCOMPARE(w.grid().totalRows(), 1);
    QVERIFY(w.grid().markedRows().isEmpty());

    // An edit in the grid reaching the rename cascade, answered No: only the shift changes.
    f.prompter.expect(Icon::Question, Confirmation,
                      QStringLiteral("Do you wish to change this shift in all linked tables as "
                                     "well?"),
                      Prompter::No);
    QVERIFY(w.grid().setData(w.grid().index(0, w.column(QStringLiteral("Shift"))),
                             QStringLiteral("Night")));
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(f.rows(QStringLiteral("SELECT \"Shift\" FROM \"Shifts\"")), QStringList{"Night"});
    QCOMPARE(f.rows(QStringLiteral("SELECT \"Shift\" FROM \"Schedules\"")), QStringList{"Late"});
}

void TestDataManagerUi::deleteAllOnEmptyTable()
{
    Fixture f;
    f.config->LastTable = 5; // Messages: none
    Window w(f);
    f.prompter.expectTask(Icon::Question, QStringLiteral("Confirm Delete"),
                          QStringLiteral("Delete all records"),
                          QStringLiteral("Are you sure you want to delete all records in the "
                                         "Messages table?"),
                          Prompter::Yes);
    w.w->DeleteAll1->trigger();
    QVERIFY_PROMPTS(f.prompter);
    // The backup is made once Yes is given, even though the table had no records to lose.
    QCOMPARE(f.backups(), 1);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM \"Messages\"")), 0);

    // On a record page the page names the table; No deletes nothing and backs up nothing.
    w.w->PageControl1->setCurrentIndex(1);
    f.prompter.expectTask(Icon::Question, QStringLiteral("Confirm Delete"),
                          QStringLiteral("Delete all records"),
                          QStringLiteral("Are you sure you want to delete all records in the "
                                         "Categories table?"),
                          Prompter::No);
    // The list still stands on Messages here, yet the question names Categories, the table of the
    // page in front.
    w.w->DeleteAll1->trigger();
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(f.backups(), 1);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM \"Categories\"")), 2);
}

void TestDataManagerUi::findAndReplaceThroughDialogs()
{
    Fixture f;
    f.config->LastTable = 1;
    Window w(f);
    w.w->lstTablesClick(2); // Employees: Ann Oslo, Bob OSLO, Cid Bergen, Eve Moss, dee oslofjord
    const int city = w.column(QStringLiteral("City"));
    w.w->grdDetail->setCurrentIndex(w.grid().index(2, city));
    w.w->Find1->trigger();
    QVERIFY(w.w->FindDialog1->isVisible());
    QCOMPARE(w.w->navigatorDataSet()->recNo(), 0); // Find starts at the first row
    QCOMPARE(w.w->searchedField(), QStringLiteral("City"));
    w.w->edtFindText->setText(QStringLiteral("oslo"));
    w.w->FindDialog1Find();
    QCOMPARE(w.w->navigatorDataSet()->recNo(), 0);
    w.w->FindDialog1Find();
    QCOMPARE(w.w->navigatorDataSet()->recNo(), 1);
    QCOMPARE(w.w->grdDetail->currentIndex().row(), 1);
    w.w->edtFindText->setText(QStringLiteral("Trondheim"));
    f.prompter.expect(Icon::Information, QString(), QStringLiteral("No matches found."));
    w.w->FindDialog1Find();
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(w.w->navigatorDataSet()->recNo(), 1); // back where the step started

    // Replace: a silent backup first; one per click.
    w.w->Replace1->trigger();
    QCOMPARE(f.backups(), 1);
    QVERIFY(w.w->ReplaceDialog1->isVisible());
    QVERIFY(!w.w->FindDialog1->isVisible());
    w.w->edtReplaceFind->setText(QStringLiteral("OSLO"));
    w.w->edtReplaceWith->setText(QStringLiteral("Hamar"));
    w.w->ReplaceDialog1Replace();
    QCOMPARE(f.rows(QStringLiteral("SELECT \"City\" FROM \"Employees\" ORDER BY \"EmployeeID\"")),
             (QStringList{"Hamar", "OSLO", "Bergen", "Moss", "oslofjord"}));
    // Replace All: every row, ignoring case as Replace does, the texts as values.
    w.w->edtReplaceFind->setText(QStringLiteral("s"));
    w.w->edtReplaceWith->setText(QStringLiteral("'z"));
    w.w->ReplaceDialog1ReplaceAll();
    QCOMPARE(f.rows(QStringLiteral("SELECT \"City\" FROM \"Employees\" ORDER BY \"EmployeeID\"")),
             (QStringList{"Hamar", "O'zLO", "Bergen", "Mo'z'z", "o'zlofjord"}));
    QCOMPARE(w.grid().data(w.grid().index(3, city)).toString(), QStringLiteral("Mo'z'z"));
    QVERIFY_PROMPTS(f.prompter);
}

void TestDataManagerUi::daySelectConfirmAndCancel()
{
    Fixture f;
    f.config->LastTableTab = 8; // Schedules page, on "Prep" (MoTu)
    Window w(f);
    auto *days = qobject_cast<QLineEdit *>(w.w->editorFor(8, QStringLiteral("Days")));
    QVERIFY(days);
    QCOMPARE(days->text(), QStringLiteral("MoTu"));
    auto *button = w.w->findChild<QToolButton *>(QStringLiteral("btnSchedules_Days"));
    QVERIFY(button);
    // Builds a driver step that selects exactly the wanted days and presses OK or Cancel. Both
    // arguments are captured by value, because the step runs after pick() has returned.
    const auto pick = [](const QStringList &wanted, bool ok) {
        return [wanted, ok](QWidget *modal) {
            auto *dialog = qobject_cast<TfrmDaySelect *>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Day select"));
            // Every item is set or cleared, so days already selected from the field do not linger.
            // Going from "MoTu" to Fr, Mo and We has to clear Tu.
            for (int i = 0; i < dialog->lboxDays->count(); ++i)
                dialog->lboxDays->item(i)->setSelected(
                    wanted.contains(dialog->lboxDays->item(i)->text()));
            (ok ? dialog->btnOK : dialog->btnCancel)->click();
        };
    };
    ModalDriver driver;
    // The dialog shows the field's days selected; cancelled, nothing changes.
    driver.then([](QWidget *modal) {
        auto *dialog = qobject_cast<TfrmDaySelect *>(modal);
        QVERIFY(dialog);
        QCOMPARE(dialog->days(), QStringLiteral("MoTu"));
        dialog->btnCancel->click();
    });
    button->click();
    QCOMPARE(f.rows(QStringLiteral("SELECT \"Days\" FROM \"Schedules\" WHERE \"ScheduleID\" = 1")),
             QStringList{"MoTu"});
    // The step is queued before the click, since the click opens the modal dialog and returns only
    // when it has closed. The days are given out of order on purpose of the check: they are stored
    // in week order, "MoWeFr".
    driver.then(pick({"Fr", "Mo", "We"}, true));
    button->click();
    QCOMPARE(f.rows(QStringLiteral("SELECT \"Days\" FROM \"Schedules\" WHERE \"ScheduleID\" = 1")),
             QStringList{"MoWeFr"});
    QCOMPARE(days->text(), QStringLiteral("MoWeFr"));
    driver.then(pick({}, true));
    button->click();
    // No days selected must be stored as NULL. COALESCE turns it into a visible word, so that it
    // cannot be mistaken for an empty text.
    QCOMPARE(f.rows(QStringLiteral("SELECT COALESCE(\"Days\", 'NULL') FROM \"Schedules\" WHERE "
                                   "\"ScheduleID\" = 1")),
             QStringList{"NULL"});
    QVERIFY(driver.done());
    QVERIFY_PROMPTS(f.prompter);
}

void TestDataManagerUi::recordPagePasswordMaskedAndHashed()
{
    Fixture f;
    f.config->LastTableTab = 3; // Employees page, on Ann
    Window w(f);
    auto *password = qobject_cast<QLineEdit *>(w.w->editorFor(3, QStringLiteral("Password")));
    QVERIFY(password);
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    QCOMPARE(password->maxLength(), 10);
    password->setFocus();
    QTest::keyClicks(password, QStringLiteral("chef1"));
    // Return posts the edit, so the table can be read straight afterwards without leaving the
    // field.
    QTest::keyClick(password, Qt::Key_Return);
    const QString stored =
        f.rows(
             QStringLiteral("SELECT \"Password\" FROM \"Employees\" WHERE \"EmployeeID\" = 'Ann'"))
            .value(0);
    // The stored value must be a hash, and it must also match the typed password: the first check
    // alone would pass for a hash of something else.
    QVERIFY(isPasswordHash(stored));
    QVERIFY(passwordMatches(stored, QStringLiteral("chef1")));
    // After posting, the editor is empty and the mask is only its placeholder. A placeholder is
    // not part of text(), so the mask cannot itself be taken for a newly typed password.
    QVERIFY(password->text().isEmpty());
    QCOMPARE(password->placeholderText(), TableGridModel::PasswordMask);
    // The grid's column shows the mask too.
    w.w->PageControl1->setCurrentIndex(0);
    w.w->lstTablesClick(2);
    QCOMPARE(w.grid().data(w.grid().index(0, w.column(QStringLiteral("Password")))).toString(),
             TableGridModel::PasswordMask);
    // Level is a list of A, M, U; the look-up shows the categories and stores the key.
    w.w->PageControl1->setCurrentIndex(3);
    auto *level = qobject_cast<QComboBox *>(w.w->editorFor(3, QStringLiteral("Level")));
    QCOMPARE(level->currentText(), QStringLiteral("U"));
    auto *category = qobject_cast<QComboBox *>(w.w->editorFor(3, QStringLiteral("Category")));
    QCOMPARE(category->currentText(), QStringLiteral("Kitchen  Food"));
    // Searches the items' stored data, which is the category's key, and not the shown text, which
    // has key and description together as in "Kitchen  Food".
    category->setCurrentIndex(category->findData(QStringLiteral("Bar")));
    // Setting the index from code does not send activated(), which Qt keeps for a choice made by
    // the user. The test sends it to play that part, and the new key is then in the table.
    Q_EMIT category->activated(category->currentIndex());
    QCOMPARE(f.rows(QStringLiteral(
                 "SELECT \"Category\" FROM \"Employees\" WHERE \"EmployeeID\" = 'Ann'")),
             QStringList{"Bar"});
    QVERIFY_PROMPTS(f.prompter);
}

void TestDataManagerUi::colourColumnsShowASwatchAndOpenTheDialog()
{
    Fixture f;
    f.exec(QStringLiteral("UPDATE \"Categories\" SET \"Color\" = 255 WHERE \"Category\" = 'Bar'"));
    Window w(f);
    w.w->PageControl1->setCurrentIndex(0);
    w.w->lstTablesClick(0); // Categories: Bar red (255, red in the low byte), Kitchen 0
    const int colour = w.column(QStringLiteral("Color"));
    QVERIFY(w.grid().isColorColumn(colour));
    QVERIFY(!w.grid().isColorColumn(w.column(QStringLiteral("Description"))));
    auto *view = w.w->findChild<DataGrid *>();
    QVERIFY(view);
    QVERIFY(QTest::qWaitForWindowExposed(w.w.get()));
    // The number stays, with a swatch of its colour beside it.
    const QModelIndex bar = w.grid().index(0, colour);
    QCOMPARE(bar.data().toString(), QStringLiteral("255"));
    const QImage shot = view->viewport()->grab().toImage();
    const QRect cell = view->visualRect(bar).intersected(shot.rect());
    int red = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            red += c.red() > 200 && c.green() < 60 && c.blue() < 60;
        }
    QVERIFY2(red > 20, qPrintable(QString::number(red)));

    // F2 opens the colour dialog at the cell's colour; the choice is stored as its number.
    const auto stored = [&f]() {
        return f.rows(
            QStringLiteral("SELECT \"Color\" FROM \"Categories\" WHERE \"Category\" = 'Bar'"));
    };
    ModalDriver modal;
    modal.then([](QWidget *dialog) {
        auto *colours = qobject_cast<QColorDialog *>(dialog);
        QVERIFY(colours);
        QCOMPARE(colours->currentColor(), QColor(255, 0, 0));
        colours->setCurrentColor(QColor(0, 0x80, 0xff));
        colours->accept();
    });
    view->setFocus();
    view->setCurrentIndex(bar);
    QTest::keyClick(view, Qt::Key_F2);
    QTRY_VERIFY(modal.done());
    QTRY_COMPARE(stored(), QStringList{QString::number(0xff8000)});
    QVERIFY(!view->isPersistentEditorOpen(bar) && !view->indexWidget(bar));

    // Cancelled, nothing changes and the editor closes.
    modal.then([](QWidget *dialog) { qobject_cast<QDialog *>(dialog)->reject(); });
    QTest::keyClick(view, Qt::Key_F2);
    QTRY_VERIFY(modal.done());
    QTest::qWait(20);
    QCOMPARE(stored(), QStringList{QString::number(0xff8000)});
    // A number typed is taken as it is, without the dialog.
    QTest::keyClick(view, Qt::Key_6);
    QWidget *editor = view->indexWidget(bar);
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("5280"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(stored(), QStringList{QStringLiteral("65280")});
    QVERIFY_PROMPTS(f.prompter);
}

void TestDataManagerUi::sqlFileOpenedAndEdited()
{
    Fixture f;
    Window w(f);
    const QString file = writeFile(f, QStringLiteral("cats.sql"),
                                   "SELECT \"Category\", \"Description\"\nFROM \"Categories\"");
    // Answers only the title used for opening. Any other request gets a null string, as if
    // cancelled.
    w.w->askOpenFileName = [&file](const QString &title) {
        return title == QLatin1String("Select SQL file to open") ? file : QString();
    };
    // Starts from a record page, so the checks below prove that opening a file brings the grid
    // page to the front and moves the list to its SQL entry.
    w.w->PageControl1->setCurrentIndex(1);
    w.w->OpenSQLFile1->trigger();
    QCOMPARE(w.w->activePage(), 0);
    QCOMPARE(w.w->listChoice(), DataManagerLayout::SqlFileChoice);
    QVERIFY(w.w->sqlResult());
    QCOMPARE(w.grid().dataSet(), w.w->sqlResult());
    QCOMPARE(w.w->navigatorDataSet(), w.w->sqlResult());
    QCOMPARE(w.grid().totalRows(), 2);
    // The five commands act on a whole table, so they stay off for an SQL result even when it is
    // loaded and can be edited.
    QCOMPARE(w.states(), QStringLiteral("00000"));
    // A result from one table is editable and posts to it.
    QVERIFY(w.grid().setData(w.grid().index(1, 2), QStringLiteral("Hot food")));
    QCOMPARE(
        f.rows(QStringLiteral("SELECT \"Description\" FROM \"Categories\" WHERE \"Category\" = "
                              "'Kitchen'")),
        QStringList{"Hot food"});
    // Sorting an SQL result changes only the marks.
    w.w->grdDetailTitleClick(2);
    QVERIFY(w.w->grdDetail->horizontalHeader()->isSortIndicatorShown());
    QVERIFY_PROMPTS(f.prompter);
}

void TestDataManagerUi::sqlFileWithSelectRefused()
{
    Fixture f;
    Window w(f);
    const QString refused =
        writeFile(f, QStringLiteral("query.sql"), "SELECT * FROM \"Categories\"");
    const QString copy = writeFile(f, QStringLiteral("copy.sql"),
                                   "INSERT INTO \"Categories\" (\"Category\", \"Color\") SELECT "
                                   "'X' || \"Category\", 0 FROM \"Categories\"");
    const QString update =
        writeFile(f, QStringLiteral("upd.sql"), "UPDATE \"Shifts\" SET \"Manager\" = 'Ann';");
    QString next = refused;
    QStringList titles;
    w.w->askOpenFileName = [&](const QString &title) {
        titles << title;
        return next;
    };
    f.prompter.expect(Icon::Information, QString(),
                      QStringLiteral("SELECT Queries cannot be executed only opened."));
    w.w->ExecuteSQLFile1->trigger();
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(titles, QStringList{QStringLiteral("Select SQL file to execute")});
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM \"Categories\"")), 2);
    const quint64 before = f.dm->scheduleRewrites();
    next = update;
    w.w->ExecuteSQLFile1->trigger();
    QCOMPARE(f.rows(QStringLiteral("SELECT DISTINCT \"Manager\" FROM \"Shifts\"")),
             QStringList{"Ann"});
    QVERIFY(f.dm->scheduleRewrites() > before);
    // A write that takes its rows from a query runs (opening it would refuse it).
    next = copy;
    w.w->ExecuteSQLFile1->trigger();
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM \"Categories\"")), 4);
    QVERIFY_PROMPTS(f.prompter);
}

// The navigator and every command act on what is shown: an Open cancelled or refused from a
// record page leaves that page as it was, and on the Detail page the navigator works on the
// result shown there, never on a table that is not on screen.
void TestDataManagerUi::sqlFileCancelledOrRefusedChangesNothing()
{
    Fixture f;
    Window w(f);
    const QString join = writeFile(
        f, QStringLiteral("join.sql"),
        "SELECT e.\"EmployeeID\", c.\"Description\" FROM \"Employees\" e JOIN \"Categories\" c "
        "ON c.\"Category\" = e.\"Category\"");
    const QString deleting = writeFile(f, QStringLiteral("del.sql"),
                                       "DELETE FROM \"Employees\" RETURNING \"EmployeeID\"");
    const QString begin = writeFile(f, QStringLiteral("begin.sql"), "BEGIN");
    QString next = join;
    w.w->askOpenFileName = [&next](const QString &) { return next; };
    // The replace dialog, open on a table, goes when an SQL result takes its place.
    w.w->Replace1->trigger();
    QVERIFY(w.w->ReplaceDialog1->isVisible());
    w.w->OpenSQLFile1->trigger();
    QVERIFY(!w.w->ReplaceDialog1->isVisible());
    QCOMPARE(w.w->listChoice(), DataManagerLayout::SqlFileChoice);
    QCOMPARE(w.w->navigatorDataSet(), w.w->sqlResult());
    QVERIFY(!w.w->navDeleteAction->isEnabled()); // a join cannot be written
    w.w->PageControl1->setCurrentIndex(3);       // Employees, on Ann
    QCOMPARE(w.w->navigatorDataSet(), &f.dm->tblEmployees);

    next.clear(); // cancelled
    w.w->OpenSQLFile1->trigger();
    QCOMPARE(w.w->activePage(), 3);
    QCOMPARE(w.w->navigatorDataSet(), &f.dm->tblEmployees);
    next = deleting; // refused: opening only reads
    f.prompter.expect(Icon::Error, QStringLiteral("Error"),
                      QStringLiteral("This statement could change data*"));
    w.w->OpenSQLFile1->trigger();
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(w.w->activePage(), 3);
    QCOMPARE(w.w->navigatorDataSet(), &f.dm->tblEmployees);
    next = begin; // not a statement that reads
    f.prompter.expect(Icon::Error, QStringLiteral("Error"),
                      QStringLiteral("This statement does not read rows*"));
    w.w->OpenSQLFile1->trigger();
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(w.w->activePage(), 3);
    QVERIFY(!f.dm->DB.connectionInTransaction());

    // Back on the Detail page: the join is shown, and the navigator's Delete has nothing it may
    // delete there.
    w.w->PageControl1->setCurrentIndex(0);
    QCOMPARE(w.w->navigatorDataSet(), w.w->sqlResult());
    w.w->navDelete();
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM \"Employees\"")), 5);
}

// A new row typed but not posted is posted when the window closes or the table changes; when it
// cannot be, the user mends it (the window stays, on the field at fault) or discards it.
void TestDataManagerUi::typedNewRowPostedOrAskedAbout()
{
    Fixture f;
    f.config->LastTable = 8; // Shifts
    Window w(f);
    const auto typeNewRow = [&w](const QString &field, const QString &value) {
        w.w->InsertRecord1->trigger();
        QVERIFY(w.grid().hasInsertRow());
        QVERIFY(w.grid().setData(w.grid().index(w.grid().insertRow(), w.column(field)), value));
    };
    const QString question = QStringLiteral("Field \"Shift\" of table \"Shifts\" needs a value.*");
    typeNewRow(QStringLiteral("Sequence"), QStringLiteral("4"));
    f.prompter.expect(Icon::Question, Confirmation, question, Prompter::Yes);
    w.w->Close1->trigger();
    QVERIFY_PROMPTS(f.prompter);
    QVERIFY(w.w->isVisible());
    QVERIFY(w.grid().hasInsertRow());
    QCOMPARE(w.w->grdDetail->currentIndex(),
             w.grid().index(w.grid().insertRow(), w.column(QStringLiteral("Shift"))));
    // Mended: closing posts it.
    QVERIFY(
        w.grid().setData(w.grid().index(w.grid().insertRow(), w.column(QStringLiteral("Shift"))),
                         QStringLiteral("Brunch")));
    w.w->Close1->trigger();
    QVERIFY(!w.w->isVisible());
    QCOMPARE(f.rows(QStringLiteral("SELECT \"Sequence\" FROM \"Shifts\" WHERE \"Shift\" = "
                                   "'Brunch'")),
             QStringList{"4"});

    // Discarded: the other table is shown and nothing was added.
    Window again(f);
    again.w->lstTablesClick(8);
    const auto typeAgain = [&again](const QString &field, const QString &value) {
        again.w->InsertRecord1->trigger();
        QVERIFY(again.grid().setData(
            again.grid().index(again.grid().insertRow(), again.column(field)), value));
    };
    typeAgain(QStringLiteral("Sequence"), QStringLiteral("5"));
    f.prompter.expect(Icon::Question, Confirmation, question, Prompter::No);
    again.w->lstTables->setCurrentRow(0);
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(again.w->listChoice(), 0);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM \"Shifts\"")), 3);
}

// A record page writes a field when the editor is left, not on every key; a refused value stays
// in its editor with the focus until it is mended or the navigator's Cancel takes it back.
void TestDataManagerUi::recordPageWritesWhenLeft()
{
    Fixture f;
    f.config->LastTableTab = 3; // Employees, on Ann
    Window w(f);
    QApplication::setActiveWindow(w.w.get());
    QVERIFY(QTest::qWaitForWindowActive(w.w.get()));
    auto *city = qobject_cast<QLineEdit *>(w.w->editorFor(3, QStringLiteral("City")));
    auto *minimum = qobject_cast<QLineEdit *>(w.w->editorFor(3, QStringLiteral("MinimumHours")));
    const auto stored = [&f](const char *field) {
        return f
            .rows(QStringLiteral("SELECT COALESCE(CAST(\"%1\" AS TEXT), 'NULL') FROM "
                                 "\"Employees\" WHERE \"EmployeeID\" = 'Ann'")
                      .arg(QLatin1String(field)))
            .value(0);
    };
    city->setFocus();
    QTest::keyClicks(city, QStringLiteral("x"));
    QCOMPARE(stored("City"), QStringLiteral("Oslo"));
    minimum->setFocus(); // City left: written
    QTRY_COMPARE(stored("City"), QStringLiteral("Oslox"));
    // The date picker alike: a date picked is written when the picker is left.
    auto *changed =
        qobject_cast<TDBDateTimePicker *>(w.w->editorFor(3, QStringLiteral("PasswordLastChanged")));
    const QString before = stored("PasswordLastChanged");
    changed->setFocus();
    changed->setDate(QDate(2023, 2, 1));
    QCOMPARE(stored("PasswordLastChanged"), before);
    minimum->setFocus();
    QTRY_COMPARE(stored("PasswordLastChanged"), QStringLiteral("2023-02-01"));

    QTest::keyClicks(minimum, QStringLiteral("abc"));
    f.prompter.expect(Icon::Error, QStringLiteral("Error"),
                      QStringLiteral("Field \"MinimumHours\" of table \"Employees\"*"));
    city->setFocus();
    QTRY_VERIFY(minimum->hasFocus());
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(minimum->text(), QStringLiteral("abc"));
    w.w->navCancelAction->trigger();
    QCOMPARE(minimum->text(), QString());
    QCOMPARE(stored("MinimumHours"), QStringLiteral("NULL"));

    // Typed again and the page changed: asked; discarded, the page changes.
    QTest::keyClicks(minimum, QStringLiteral("abc"));
    f.prompter.expect(Icon::Question, Confirmation,
                      QStringLiteral("Field \"MinimumHours\" of table \"Employees\"*"),
                      Prompter::No);
    w.w->PageControl1->setCurrentIndex(0);
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(w.w->activePage(), 0);
    QCOMPARE(stored("MinimumHours"), QStringLiteral("NULL"));
}

// An SQL file's editable result posts through the same rules as the table: a renamed employee
// takes his rows along, a deleted one asks for them.
void TestDataManagerUi::sqlResultEditsGoThroughCascades()
{
    Fixture f;
    Window w(f);
    const QString file =
        writeFile(f, QStringLiteral("people.sql"),
                  "SELECT \"EmployeeID\", \"City\" FROM \"Employees\" ORDER BY \"EmployeeID\"");
    w.w->askOpenFileName = [&file](const QString &) { return file; };
    w.w->lstTablesClick(DataManagerLayout::SqlFileChoice);
    QVERIFY(w.w->sqlResult() && w.w->sqlResult()->isEditable());
    f.prompter.expect(Icon::Question, Confirmation,
                      QStringLiteral("Do you wish to change this employee in all linked tables as "
                                     "well?"),
                      Prompter::Yes);
    QVERIFY(w.grid().setData(w.grid().index(0, 1), QStringLiteral("Anna")));
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM \"ScheduledEmployees\" WHERE "
                                    "\"EmployeeID\" = 'Anna'")),
             1);
    w.w->sqlResult()->first();
    f.prompter.expect(Icon::Question, Confirmation, QStringLiteral("Delete record?"), Prompter::Yes)
        .expect(Icon::Question, Confirmation,
                QStringLiteral("Do you wish to delete all records containing this employee in all "
                               "linked tables as well?"),
                Prompter::Yes);
    w.w->navDelete();
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM \"ScheduledEmployees\" WHERE "
                                    "\"EmployeeID\" = 'Anna'")),
             0);
}

// The navigator's Cancel and Delete drop a typed new row whatever cell of it is current; a refused
// cell of a new row, typed and not left, is asked about (mend or discard) wherever the user goes,
// and discarding stores nothing of the row.
void TestDataManagerUi::typedNewRowDroppedOrAskedAbout()
{
    Fixture f;
    f.config->LastTable = 8; // Shifts: Day, Late
    Window w(f);
    QApplication::setActiveWindow(w.w.get());
    QVERIFY(QTest::qWaitForWindowActive(w.w.get()));
    const int shift = w.column(QStringLiteral("Shift"));
    const int sequence = w.column(QStringLiteral("Sequence"));
    const auto shifts = [&f]() {
        return f.count(QStringLiteral("SELECT COUNT(*) FROM \"Shifts\""));
    };
    const auto typeNewRow = [&]() {
        w.w->InsertRecord1->trigger();
        const int row = w.grid().insertRow();
        QVERIFY(w.grid().setData(w.grid().index(row, shift), QStringLiteral("Night")));
        QVERIFY(w.grid().setData(w.grid().index(row, sequence), QStringLiteral("7")));
        w.w->grdDetail->setCurrentIndex(w.grid().index(row, sequence));
    };
    typeNewRow();
    w.w->navCancelAction->trigger();
    QVERIFY(!w.grid().hasInsertRow());
    QCOMPARE(shifts(), 2);
    typeNewRow();
    f.prompter.expect(Icon::Question, Confirmation, QStringLiteral("Delete record?"),
                      Prompter::Yes);
    w.w->navDeleteAction->trigger();
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(shifts(), 2);

    // "abc" typed into the new row's Sequence and not left: the page change asks (no other
    // message first); mended, the window stays on the grid with the cell open.
    const QString refused = QStringLiteral("Field \"Sequence\" of table \"Shifts\"*");
    w.w->InsertRecord1->trigger();
    int row = w.grid().insertRow();
    QVERIFY(w.grid().setData(w.grid().index(row, shift), QStringLiteral("Night")));
    w.w->grdDetail->editAgain(w.grid().index(row, sequence), QStringLiteral("abc"));
    f.prompter.expect(Icon::Question, Confirmation, refused, Prompter::Yes);
    w.w->PageControl1->setCurrentIndex(1);
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(w.w->activePage(), 0);
    QString typed;
    QModelIndex at;
    QTRY_VERIFY(w.w->grdDetail->pendingEdit(&at, &typed));
    QCOMPARE(typed, QStringLiteral("abc"));
    QCOMPARE(at, w.grid().index(w.grid().insertRow(), sequence));
    // Discarded on the next table: nothing of the row is stored.
    f.prompter.expect(Icon::Question, Confirmation, refused, Prompter::No);
    w.w->lstTables->setCurrentRow(0);
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(w.w->listChoice(), 0);
    QCOMPARE(shifts(), 2);
}

// Enter or Tab after typing into a cell keeps the row, the grid's place and the data set on it:
// the navigator's next command acts on the row that was edited.
// A cell opened and left without a key typed writes nothing, also where the grid shows less than
// is stored (a punch's milliseconds) or the key of the row (a message's time stamp).
void TestDataManagerUi::cellOpenedAndLeftWritesNothing()
{
    QList<SeedRow> seed = business();
    const QDateTime at(QDate(2024, 5, 6), QTime(9, 0, 0, 456));
    seed << row("EmployeeTime", {{"EmployeeID", "dee"}, {"StartTime", at}})
         << row("Messages", {{"EmployeeID", "dee"}, {"MessageTimeStamp", at}, {"Message", "Hi"}});
    Fixture f(seed);
    for (const auto &[choice, field, table] :
         {std::tuple{1, "StartTime", "EmployeeTime"}, {5, "MessageTimeStamp", "Messages"}}) {
        f.config->LastTable = quint16(choice);
        Window w(f);
        QApplication::setActiveWindow(w.w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.w.get()));
        const QString all = QStringLiteral("SELECT * FROM \"%1\"").arg(QLatin1String(table));
        const QStringList before = f.rows(all);
        QVERIFY2(before.first().contains(QLatin1String(".456")), qPrintable(before.first()));
        const quint64 rewrites = f.dm->scheduleRewrites();
        DataGrid *grid = w.w->grdDetail;
        const QModelIndex cell = w.grid().index(0, w.column(QLatin1String(field)));
        grid->setFocus();
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        QVERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_COMPARE(grid->currentIndex().column(), cell.column() + 1);
        grid->closeEditing(false);
        QCOMPARE(f.rows(all), before);
        QCOMPARE(f.dm->scheduleRewrites(), rewrites);
        QVERIFY_PROMPTS(f.prompter);
    }
}

void TestDataManagerUi::editedRowStaysCurrent()
{
    QList<SeedRow> seed = business();
    for (int i = 0; i < 600; ++i)
        seed << row(
            "Categories",
            {{"Category", QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0'))}, {"Color", 0}});
    Fixture f(seed);
    Window w(f);
    QApplication::setActiveWindow(w.w.get());
    QVERIFY(QTest::qWaitForWindowActive(w.w.get()));
    DataGrid *grid = w.w->grdDetail;
    const int description = w.column(QStringLiteral("Description"));
    grid->setFocus();
    grid->showRow(500);
    const int scrolled = grid->verticalScrollBar()->value();
    QVERIFY(scrolled > 0);
    const QString key = w.grid().data(w.grid().index(500, 1)).toString();
    grid->setCurrentIndex(w.grid().index(500, description));
    grid->edit(w.grid().index(500, description));
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("Spare"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The view commits after the key, from the event loop.
    QTRY_COMPARE(f.rows(QStringLiteral("SELECT \"Description\" FROM \"Categories\" WHERE "
                                       "\"Category\" = '%1'")
                            .arg(key)),
                 QStringList{"Spare"});
    QCOMPARE(grid->currentIndex().row(), 500);
    QCOMPARE(w.w->navigatorDataSet()->recNo(), 500);
    QCOMPARE(grid->verticalScrollBar()->value(), scrolled);
    // Delete acts on that row.
    f.prompter.expect(Icon::Question, Confirmation, QStringLiteral("Delete record?"),
                      Prompter::Yes);
    w.w->navDeleteAction->trigger();
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM \"Categories\" WHERE \"Category\" = "
                                    "'%1'")
                         .arg(key)),
             0);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM \"Categories\"")), 601);
}

// What a record page holds for a row that another copy deletes meanwhile is never written into
// another row: leaving the field says the row is gone.
void TestDataManagerUi::recordPageTypingForADeletedRow()
{
    Fixture f;
    f.config->LastTableTab = 3; // Employees
    Window w(f);
    QApplication::setActiveWindow(w.w.get());
    QVERIFY(QTest::qWaitForWindowActive(w.w.get()));
    w.w->navLast(); // Eve ("dee" sorts after her)
    QCOMPARE(w.w->navigatorDataSet()->value(QStringLiteral("EmployeeID")).toString(),
             QStringLiteral("dee"));
    w.w->navPrior();
    auto *city = qobject_cast<QLineEdit *>(w.w->editorFor(3, QStringLiteral("City")));
    auto *first = qobject_cast<QLineEdit *>(w.w->editorFor(3, QStringLiteral("FirstName")));
    city->setFocus();
    QTest::keyClicks(city, QStringLiteral("Paris"));
    f.exec(QStringLiteral("DELETE FROM \"Employees\" WHERE \"EmployeeID\" = 'Eve'"));
    f.prompter.expect(Icon::Information, QStringLiteral("Information"),
                      QStringLiteral("The record you are trying to edit has been modified*"));
    f.prompter.expect(Icon::Error, QStringLiteral("Error"),
                      QStringLiteral("The record was deleted or its key changed by another user*"));
    first->setFocus();
    QTRY_VERIFY(city->hasFocus());
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM \"Employees\" WHERE \"City\" LIKE "
                                    "'%Paris%'")),
             0);
    // Cancel drops it and shows a row that is there.
    w.w->navCancelAction->trigger();
    QVERIFY(!city->text().contains(QLatin1String("Paris")));

    // A date picked for a row that another copy deletes goes nowhere else either.
    w.w->navFirst(); // Ann; Bob comes after her
    auto *changed =
        qobject_cast<TDBDateTimePicker *>(w.w->editorFor(3, QStringLiteral("PasswordLastChanged")));
    changed->setFocus();
    QTRY_VERIFY(changed->hasFocus());
    changed->setDate(QDate(2001, 2, 3));
    QVERIFY(changed->isPending());
    f.exec(QStringLiteral("DELETE FROM \"Employees\" WHERE \"EmployeeID\" = 'Ann'"));
    f.prompter.expect(Icon::Information, QStringLiteral("Information"),
                      QStringLiteral("The record you are trying to edit has been modified*"));
    f.prompter.expect(Icon::Error, QStringLiteral("Error"),
                      QStringLiteral("The record was deleted or its key changed by another user*"));
    first->setFocus();
    QTRY_VERIFY(changed->hasFocus());
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM \"Employees\" WHERE "
                                    "\"PasswordLastChanged\" = '2001-02-03'")),
             0);
    // The navigator's Delete acts on Ann, who is shown, not on Bob after her: she is gone, and
    // nobody else goes. What was picked goes with her, and a row that is there is shown.
    auto *id = qobject_cast<QLineEdit *>(w.w->editorFor(3, QStringLiteral("EmployeeID")));
    QCOMPARE(id->text(), QStringLiteral("Ann"));
    f.prompter.expect(Icon::Question, Confirmation, QStringLiteral("Delete record?"),
                      Prompter::Yes);
    f.prompter.expect(Icon::Information, QString(),
                      QStringLiteral("The record had been deleted by another user meanwhile."));
    w.w->navDeleteAction->trigger();
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(f.rows(QStringLiteral("SELECT \"EmployeeID\" FROM \"Employees\" ORDER BY "
                                   "\"EmployeeID\"")),
             (QStringList{"Bob", "Cid", "dee"}));
    QVERIFY(!changed->isPending());
    QCOMPARE(id->text(), QStringLiteral("Bob"));
}

// A value refused in a grid cell keeps the grid and the data set on that row when another row
// is clicked, and a new row is not posted without it.
void TestDataManagerUi::refusedCellKeepsItsRow()
{
    Fixture f;
    f.config->LastTable = 8; // Shifts: Day, Late
    Window w(f);
    QApplication::setActiveWindow(w.w.get());
    QVERIFY(QTest::qWaitForWindowActive(w.w.get()));
    DataGrid *grid = w.w->grdDetail;
    const int sequence = w.column(QStringLiteral("Sequence"));
    const auto clickRow = [&](int row) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                          grid->visualRect(w.grid().index(row, sequence)).center());
    };
    const QString refused = QStringLiteral("Field \"Sequence\" of table \"Shifts\"*");
    grid->editAgain(w.grid().index(0, sequence), QStringLiteral("abc"));
    f.prompter.expect(Icon::Error, QStringLiteral("Error"), refused);
    clickRow(1);
    QVERIFY_PROMPTS(f.prompter);
    QTRY_COMPARE(grid->currentIndex().row(), 0);
    QCOMPARE(w.w->navigatorDataSet()->value(QStringLiteral("Shift")).toString(),
             QStringLiteral("Day"));
    grid->closeEditing(false);

    w.w->InsertRecord1->trigger();
    const int row = w.grid().insertRow();
    QVERIFY(w.grid().setData(w.grid().index(row, w.column(QStringLiteral("Shift"))),
                             QStringLiteral("Night")));
    grid->editAgain(w.grid().index(row, sequence), QStringLiteral("abc"));
    f.prompter.expect(Icon::Error, QStringLiteral("Error"), refused);
    clickRow(0);
    QVERIFY_PROMPTS(f.prompter);
    QTRY_COMPARE(grid->currentIndex().row(), w.grid().insertRow());
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM \"Shifts\"")), 2);
    // Escape takes the new row back; the window stays until the next Escape.
    grid->closeEditing(false);
    QTest::keyClick(w.w.get(), Qt::Key_Escape);
    QVERIFY(!w.grid().hasInsertRow());
    QVERIFY(w.w->isVisible());
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM \"Shifts\"")), 2);
    QTest::keyClick(w.w.get(), Qt::Key_Escape);
    QVERIFY(!w.w->isVisible());
}

void TestDataManagerUi::closingRemembersAndResetsOrder()
{
    Fixture f;
    Window w(f);
    w.w->lstTablesClick(2);
    const int city = w.column(QStringLiteral("City"));
    w.w->grdDetailTitleClick(city);
    QCOMPARE(f.dm->tblEmployees.orderFields(), QStringList{QStringLiteral("City")});
    QCOMPARE(w.grid().data(w.grid().index(0, city)).toString(), QStringLiteral("Bergen"));
    // An empty new row is dropped on closing; a cell typed into and not left is posted.
    w.w->InsertRecord1->trigger();
    QVERIFY(w.grid().hasInsertRow());
    w.w->PageControl1->setCurrentIndex(0);
    w.w->grdDetail->editAgain(w.grid().index(0, city), QStringLiteral("Bergen-sentrum"));
    w.w->Close1->trigger();
    QVERIFY(!w.w->isVisible());
    QCOMPARE(f.config->LastTable, quint16(2));
    QCOMPARE(f.config->LastTableTab, quint16(0));
    QVERIFY(f.dm->tblEmployees.orderFields().isEmpty());
    QCOMPARE(f.dm->tblEmployees.state(), DataSet::State::Browse);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM \"Employees\"")), 5);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM \"Employees\" WHERE \"City\" = "
                                    "'Bergen-sentrum'")),
             1);
    QVERIFY(TestFolder::readFile(f.config->LocalIniPath).contains("LastTable=2"));
    QVERIFY_PROMPTS(f.prompter);
}

void TestDataManagerUi::mainWindowCommandAndUndo()
{
    Fixture f;
    f.config->ReadSharedSettings();
    f.config->LastPerson = QStringLiteral("Bob");
    TfrmMain main(*f.config, *f.dm, &f.prompter);
    main.ReloadPersonList();
    main.show();
    QVERIFY(main.DataManager1->isEnabled());
    QVERIFY(main.btnDataManager->isEnabled());
    QCOMPARE(main.DataManager1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_D));

    // An entry on the undo list, as an edit of the schedule leaves one.
    main.undoStack()->push(new QUndoCommand(QStringLiteral("Move Work Period")));
    // The stack now owns the command. A plain QUndoCommand does nothing when pushed, so this entry
    // leaves the data alone and only its presence is tested.
    QCOMPARE(main.undoStack()->count(), 1);

    // Opened and closed without a write: the entry stays; the person goes back to LastPerson.
    main.cboPerson->setEditText(QStringLiteral("Ann"));
    ModalDriver driver;
    // Closes the window without touching any data. The command below returns only after this step
    // has run.
    driver.then([](QWidget *modal) {
        auto *dm = qobject_cast<TfrmTables *>(modal);
        QVERIFY(dm);
        dm->Close1->trigger();
    });
    main.DataManager1->trigger();
    QVERIFY(driver.done());
    QCOMPARE(main.undoStack()->count(), 1);
    QCOMPARE(main.cboPerson->currentText(), QStringLiteral("Bob"));

    // A write in the Data Manager: the entries it may have overtaken are gone afterwards.
    driver.then([&f](QWidget *modal) {
        auto *dm = qobject_cast<TfrmTables *>(modal);
        QVERIFY(dm);
        dm->lstTablesClick(7); // Schedules
        TableGridModel &grid = *dm->gridModel();
        // Field 1 is the description. The edit is posted by setData() itself, which the query
        // confirms while the window is still open.
        QVERIFY(grid.setData(grid.index(0, grid.columnOfField(1)), QStringLiteral("Prep early")));
        QCOMPARE(f.rows(QStringLiteral(
                     "SELECT \"Description\" FROM \"Schedules\" WHERE \"ScheduleID\" = 1")),
                 QStringList{"Prep early"});
        dm->Close1->trigger();
    });
    // Uses the button this time, so that both ways into the Data Manager are covered, the menu
    // item above and this one.
    main.btnDataManager->click();
    QVERIFY(driver.done());
    QCOMPARE(main.undoStack()->count(), 0);
    QVERIFY(!main.Undo1->isEnabled());
    QVERIFY_PROMPTS(f.prompter);
}

// The tests show widgets, so they need the QApplication that this macro sets up. The moc file is
// included below because the class with Q_OBJECT is declared in a source file.
QTEST_MAIN(TestDataManagerUi)
#include "tst_data_manager_ui.moc"
