// The Data Manager's widget-free parts over a real data folder: which commands the list and page
// steps leave on, the Shift range, Find and Replace, SQL-file checks and editors, and the grid
// model's reads and writes through the data module (cascades, locks, changed rows, passwords).
#include "DataManagerFixture.h"

#include "common/Passwords.h"
#include "data/engine/Query.h"
#include "data/engine/Table.h"
#include "data_manager/DataManagerLayout.h"
#include "data_manager/GridSearch.h"
#include "data_manager/RangeSelection.h"
#include "data_manager/SqlFiles.h"
#include "data_manager/TableGridModel.h"

#include <QSignalSpy>
#include <QtTest>

using namespace DataManagerFixture;
using Icon = Prompter::Icon;

// QTest runs each slot once for every row built by the slot of the same name ending in _data, and
// once if there is none. Tests that need stored data build their own Fixture, so no rows pass from
// one test to the next and their order does not matter.
class TestDataManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startingChoiceAndPage_data();
    void startingChoiceAndPage();
    void commandStates_data();
    void commandStates();
    void shiftRange_data();
    void shiftRange();
    void find_data();
    void find();
    void replaceOneAndAll();
    void sqlStatementsThatMayRun_data();
    void sqlStatementsThatMayRun();
    void desktopExec_data();
    void desktopExec();
    void editorOrder();
    void gridFetchesAsScrolled();
    void passwordsMaskedAndHashed();
    void cascadesThroughGridWrites();
    void changedAndLockedRows();
    void newRows();
};

// A remembered choice is kept only if it is a sensible place to start: 2 and 10 are valid list
// positions but still fall back to 0. With eleven choices, 0 to 10, the value 11 is the first one
// past the end.
void TestDataManager::startingChoiceAndPage_data()
{
    QTest::addColumn<int>("remembered");
    QTest::addColumn<int>("choice");
    QTest::newRow("categories") << 0 << 0;
    QTest::newRow("employee time") << 1 << 1;
    QTest::newRow("employees start on categories") << 2 << 0;
    QTest::newRow("users") << 9 << 9;
    QTest::newRow("sql file starts on categories") << 10 << 0;
    QTest::newRow("out of range") << 11 << 0;
}

void TestDataManager::startingChoiceAndPage()
{
    QFETCH(int, remembered);
    QFETCH(int, choice);
    QCOMPARE(DataManagerLayout::startingChoice(remembered), choice);
    QCOMPARE(DataManagerLayout::listChoices().size(), 11);
    QCOMPARE(DataManagerLayout::listChoices().at(10).caption, QStringLiteral("SQL File"));
    // The page has a rule of its own: 9 is kept, but 10, the SQL file choice, falls back to page
    // 0.
    QCOMPARE(DataManagerLayout::startingPage(9), 9);
    QCOMPARE(DataManagerLayout::startingPage(10), 0);
}

// The letters must stand in the order R, P, I, S, A, because commandStates() appends them in that
// order and compares whole strings.
void TestDataManager::commandStates_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("on"); // R re-index, P replace, I insert, S delete selected, A all
    QTest::newRow("detail, a table") << 0 << 3 << "RPISA";
    QTest::newRow("detail, sql file") << 0 << 10 << "";
    // A record page has no delete-selected, whatever is chosen in the list. Choosing the SQL file
    // there takes away replace only, while on page 0 it turns every command off.
    QTest::newRow("record page, a table chosen") << 3 << 0 << "RPIA";
    QTest::newRow("record page, sql file chosen") << 3 << 10 << "RIA";
}

void TestDataManager::commandStates()
{
    QFETCH(int, page);
    QFETCH(int, choice);
    QFETCH(QString, on);
    const DataManagerLayout::CommandStates s = DataManagerLayout::commandStates(page, choice);
    // The flags are gathered into one string so that a failure shows the whole set of commands at
    // once, not just the first wrong one.
    QString got;
    if (s.reindex)
        got += QLatin1Char('R');
    if (s.replace)
        got += QLatin1Char('P');
    if (s.insert)
        got += QLatin1Char('I');
    if (s.deleteSelected)
        got += QLatin1Char('S');
    if (s.deleteAll)
        got += QLatin1Char('A');
    QCOMPARE(got, on);
}

// The anchor's height against the mouse's height decides the direction: a smaller anchor height
// walks up from the clicked row, a larger one walks down. The walk ends at the first row with the
// anchor's text, which is included, or at the edge of the list. The clicked row itself is never in
// the result, and rows are listed in the order they are met.
void TestDataManager::shiftRange_data()
{
    // Rows by their first field's text, top to bottom: the anchor text "Ann" is not unique.
    QTest::addColumn<QString>("anchorKey");
    QTest::addColumn<int>("anchorHeight");
    QTest::addColumn<int>("clicked");
    QTest::addColumn<int>("mouseHeight");
    QTest::addColumn<QList<int>>("marked");
    // 100 is less than 300, so the walk goes up from row 5: row 4 is Cid, row 3 is Ann and ends
    // it. The Anns in rows 2 and 0 are not reached, even if one of them was the row first clicked.
    QTest::newRow("down from an anchor above stops at the first Ann met")
        << "Ann" << 100 << 5 << 300 << QList<int>{4, 3};
    QTest::newRow("up towards an anchor below")
        << "Eve" << 400 << 1 << 200 << QList<int>{2, 3, 4, 5, 6};
    // 10 is less than 90, so the walk goes up from row 2 and, with no Zed to stop it, runs through
    // rows 1 and 0.
    QTest::newRow("anchor text nowhere: to the first row")
        << "Zed" << 10 << 2 << 90 << QList<int>{1, 0};
    QTest::newRow("anchor text nowhere: to the last row")
        << "Zed" << 900 << 5 << 90 << QList<int>{6};
    // The text is compared on the clicked row first, so a match there ends the walk before
    // anything is marked.
    QTest::newRow("clicked row holds the anchor text") << "Ann" << 10 << 3 << 90 << QList<int>{};
    // With no earlier click the anchor is an empty text at height 0, which no row matches, so
    // everything above the clicked row is marked.
    QTest::newRow("first click of the run") << "" << 0 << 2 << 50 << QList<int>{1, 0};
}

void TestDataManager::shiftRange()
{
    QFETCH(QString, anchorKey);
    QFETCH(int, anchorHeight);
    QFETCH(int, clicked);
    QFETCH(int, mouseHeight);
    QFETCH(QList<int>, marked);
    const QStringList texts{QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Ann"),
                            QStringLiteral("Ann"), QStringLiteral("Cid"), QStringLiteral("Dan"),
                            QStringLiteral("Eve")};
    const RangeSelection::Anchor anchor{anchorKey, anchorHeight};
    // Rows are read through a callback, so the range can be worked out without a grid. The
    // comparison is also one of order, not just of content.
    QCOMPARE(RangeSelection::rowsToMark(clicked, int(texts.size()), anchor, mouseHeight,
                                        [&texts](int r) { return texts.at(r); }),
             marked);
}

// The first step tests the start row itself; later steps begin one row further in their direction.
// In the first case the start stays 0 for two steps: the first finds row 0, the second begins at
// row 1 and finds OSLO. From row 3 only Moss is left, so the last step misses.
void TestDataManager::find_data()
{
    QTest::addColumn<QStringList>("steps"); // "text|up/down|case|start" per Find Next
    QTest::addColumn<QList<int>>("rows");   // the row found (-1: no matches, back to start)
    // Rows: 0 Oslo, 1 OSLO, 2 Bergen, 3 oslofjord, 4 Moss
    QTest::newRow("forward, ignoring case, continuing")
        << QStringList{"oslo|down|no|0", "oslo|down|no|0", "oslo|down|no|1", "oslo|down|no|3"}
        << QList<int>{0, 1, 3, -1};
    // Matching case, "oslo" passes over Oslo and OSLO and is first met inside oslofjord, row 3.
    // The second step begins at row 1, which is OSLO itself.
    QTest::newRow("match case") << QStringList{"oslo|down|yes|0", "OSLO|down|yes|0"}
                                << QList<int>{3, 1};
    QTest::newRow("backward") << QStringList{"os|up|no|4", "os|up|no|4", "os|up|no|3"}
                              << QList<int>{4, 3, 1};
    // The second step would begin at row 5, past the end, and misses. The miss does not reset the
    // run: the third step goes up from row 3, not row 4, and finds Bergen at row 2.
    QTest::newRow("no match returns; the next step starts one further")
        << QStringList{"Moss|down|no|4", "Moss|down|no|4", "Bergen|up|no|4"}
        << QList<int>{4, -1, 2};
}

void TestDataManager::find()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, rows);
    const QStringList texts{QStringLiteral("Oslo"), QStringLiteral("OSLO"),
                            QStringLiteral("Bergen"), QStringLiteral("oslofjord"),
                            QStringLiteral("Moss")};
    ScriptedPrompter prompter;
    // One object serves all steps of a case, because it remembers that a search is under way and
    // shifts the next start accordingly.
    GridSearch search;
    for (int i = 0; i < steps.size(); ++i) {
        const QStringList p = steps.at(i).split(QLatin1Char('|'));
        // The prompt has to be announced before the call, since findNext() shows the message
        // itself before it returns -1.
        if (rows.at(i) < 0)
            prompter.expect(Icon::Information, QString(), QStringLiteral("No matches found."));
        const int found = search.findNext(
            p.at(3).toInt(), int(texts.size()), p.at(0), p.at(1) == QLatin1String("down"),
            p.at(2) == QLatin1String("yes"), [&texts](int r) { return texts.at(r); }, prompter);
        QCOMPARE(found, rows.at(i));
        QVERIFY_PROMPTS(prompter);
        // Checked after misses too: a search without a match still counts as begun.
        QVERIFY(search.continues());
    }
}

void TestDataManager::replaceOneAndAll()
{
    Fixture f;
    Table &t = f.dm->tblEmployees;
    t.open();
    const int city = t.fieldIndex(QStringLiteral("City"));
    GridSearch search;
    const auto text = [&t, city](int r) { return t.valueAt(r, city).toString(); };
    // Writes take the route of a user's edit: move to the row, put it into edit, set the value,
    // and let the data module post it. The search itself only hands over a row and the new text.
    const auto write = [&f, &t](int r, const QString &value) {
        t.moveTo(r);
        QVERIFY(t.edit());
        t.setValue(QStringLiteral("City"), value);
        f.dm->postRecord(t);
    };
    // Rows by EmployeeID: Ann Oslo, Bob OSLO, Cid Bergen, Eve Moss, dee oslofjord.
    // One per click, from the current row itself, first occurrence only, ignoring case.
    QCOMPARE(search.replaceNext(1, t.recordCount(), QStringLiteral("oslo"),
                                QStringLiteral("Oslo-oslo"), text, text, write, f.prompter),
             1);
    // OSLO was matched without regard to case, and the replacement is stored exactly as typed.
    QCOMPARE(
        f.rows(QStringLiteral("SELECT \"City\" FROM \"Employees\" WHERE \"EmployeeID\" = 'Bob'")),
        QStringList{QStringLiteral("Oslo-oslo")});
    // The run now counts as continuing, yet the next call with row 1 replaces in row 1 again.
    // Unlike findNext(), replaceNext() does not step past the current row.
    QVERIFY(search.continues());
    // The replacement still holds the text: found again.
    QCOMPARE(search.replaceNext(1, t.recordCount(), QStringLiteral("oslo"), QStringLiteral("X"),
                                text, text, write, f.prompter),
             1);
    // Only the first "oslo" of "Oslo-oslo" is replaced per call, so the second one is still there.
    QCOMPARE(
        f.rows(QStringLiteral("SELECT \"City\" FROM \"Employees\" WHERE \"EmployeeID\" = 'Bob'")),
        QStringList{QStringLiteral("X-oslo")});
    f.prompter.expect(Icon::Information, QString(), QStringLiteral("No matches found."));
    QCOMPARE(search.replaceNext(2, t.recordCount(), QStringLiteral("Trondheim"),
                                QStringLiteral("X"), text, text, write, f.prompter),
             -1);
    QVERIFY_PROMPTS(f.prompter);

    // Replace All: every row, also those before the current one; the texts are values, so a
    // quote in them is just a character.
    QCOMPARE(search.replaceAll(*f.dm, QStringLiteral("Employees"), QStringLiteral("City"),
                               QStringLiteral("o"), QStringLiteral("0'")),
             4);
    // Replace All matches case, unlike the single replace above: the capital O of Oslo stays,
    // giving "Osl0'". Every occurrence in a row is replaced, as in oslofjord with its three.
    // Bergen has no "o", hence 4 changed rows out of 5.
    QCOMPARE(f.rows(QStringLiteral("SELECT \"City\" FROM \"Employees\" ORDER BY \"EmployeeID\"")),
             (QStringList{"Osl0'", "X-0'sl0'", "Bergen", "M0'ss", "0'sl0'fj0'rd"}));
    // Clears the run begun by the replaceNext() calls, so that the last check shows that a Replace
    // All without matches does not begin one. Such a call returns 0, the number of changed rows,
    // where replaceNext() returns -1.
    search.restart();
    f.prompter.expect(Icon::Information, QString(), QStringLiteral("No matches found."));
    QCOMPARE(search.replaceAll(*f.dm, QStringLiteral("Employees"), QStringLiteral("City"),
                               QStringLiteral("Trondheim"), QStringLiteral("X")),
             0);
    QVERIFY(!search.continues());
}

// Every refused statement here contains the letters "select" somewhere, in either case. Statements
// are not parsed, so a changing statement is refused as well when the letters occur in a subquery
// or a value.
void TestDataManager::sqlStatementsThatMayRun_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("mayExecute");
    QTest::newRow("update") << "UPDATE \"Shifts\" SET \"Color\" = 0" << true;
    QTest::newRow("select") << "SELECT * FROM \"Shifts\"" << false;
    QTest::newRow("lower case, blanks around") << "  select 1  " << false;
    QTest::newRow("insert ... select")
        << "INSERT INTO \"Categories\" SELECT * FROM \"Categories\"" << false;
    QTest::newRow("the letters inside a value")
        << "UPDATE \"Categories\" SET \"Description\" = 'preselected'" << false;
}

void TestDataManager::sqlStatementsThatMayRun()
{
    QFETCH(QString, statement);
    QFETCH(bool, mayExecute);
    QCOMPARE(SqlFiles::mayExecute(statement), mayExecute);
}

// The command line is split into a program and separate arguments, with the file put in place of
// its code. A path with a blank, such as "/d/b c.sql", stays one argument.
void TestDataManager::desktopExec_data()
{
    QTest::addColumn<QString>("exec");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("file code") << "gedit %U"
                               << "/d/a.sql"
                               << "gedit" << QStringList{"/d/a.sql"};
    // Without a file the code disappears completely; it must not leave an empty argument behind
    // for the editor to open.
    QTest::newRow("no file") << "gedit %U"
                             << ""
                             << "gedit" << QStringList{};
    // %i is dropped together with its place in the list, so two arguments remain of three. The
    // double quotes hold the program path together and are then removed.
    QTest::newRow("other codes go, quotes keep blanks")
        << "\"/opt/my editor/ed\" --new %i %f"
        << "/d/b c.sql"
        << "/opt/my editor/ed" << QStringList{"--new", "/d/b c.sql"};
    // A doubled percent sign becomes a single one inside its word and is not read as the start of
    // a code.
    QTest::newRow("percent sign") << "ed --x=100%% %F"
                                  << "f"
                                  << "ed" << QStringList{"--x=100%", "f"};
}

void TestDataManager::desktopExec()
{
    QFETCH(QString, exec);
    QFETCH(QString, file);
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    const SqlFiles::Command c = SqlFiles::commandFromDesktopExec(exec, file);
    QCOMPARE(c.program, program);
    QCOMPARE(c.arguments, arguments);
}

void TestDataManager::editorOrder()
{
    // Stands in for the environment: VISUAL gives a command with an option, and any other name
    // gives "vi".
    const auto env = [](const char *name) {
        return QLatin1String(name) == QLatin1String("VISUAL") ? QStringLiteral("code --wait")
                                                              : QStringLiteral("vi");
    };
    const QList<SqlFiles::Command> commands =
        SqlFiles::editorCommands(QStringLiteral("/d/q.sql"), QStringLiteral("gedit %U"), env);
    // The order is the order of attempts: the desktop's editor, then VISUAL, then EDITOR. The file
    // goes last, after options that the variable already holds, as in "code --wait /d/q.sql".
    QCOMPARE(commands.size(), 3);
    QCOMPARE(commands.at(0), (SqlFiles::Command{"gedit", {"/d/q.sql"}}));
    QCOMPARE(commands.at(1), (SqlFiles::Command{"code", {"--wait", "/d/q.sql"}}));
    QCOMPARE(commands.at(2), (SqlFiles::Command{"vi", {"/d/q.sql"}}));
    // With all three sources empty the list is empty too; no default editor is made up here.
    QVERIFY(SqlFiles::editorCommands(QString(), QString(), [](const char *) {
                return QString();
            }).isEmpty());

    // None starts: "Launch Error".
    ScriptedPrompter prompter;
    // The lookup is set for the whole process, not for one call, which is why it is put back at
    // the end of the test.
    SqlFiles::setDesktopEditorLookup([]() { return QStringLiteral("/nonexistent/editor %U"); });
    // Both variables are emptied so that an editor configured on the machine running the tests
    // cannot start. Only the desktop's command is left to fail.
    qputenv("VISUAL", "");
    qputenv("EDITOR", "");
    prompter.expect(Icon::Error, QStringLiteral("Launch Error"),
                    QStringLiteral("Could not launch /nonexistent/editor"));
    // No file is passed, so %U drops out; the message names the program alone.
    QVERIFY(!SqlFiles::launchEditor(QString(), prompter));
    QVERIFY_PROMPTS(prompter);
    SqlFiles::setDesktopEditorLookup({});
}

void TestDataManager::gridFetchesAsScrolled()
{
    QList<SeedRow> rows;
    // The number is padded to three digits so that text order equals number order: C002 comes
    // before C010, and row 599 is C599.
    for (int i = 0; i < 600; ++i)
        rows << row(
            "Categories",
            {{"Category", QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0'))}, {"Color", 0}});
    Fixture f(rows);
    f.dm->tblCategories.open();
    TableGridModel model(*f.dm);
    model.setDataSet(&f.dm->tblCategories);
    QCOMPARE(model.totalRows(), 600);
    // totalRows() counts what the table holds, rowCount() only what has been handed to the view so
    // far, so the two differ until the last batch.
    QCOMPARE(model.rowCount(), TableGridModel::FetchBatch);
    QCOMPARE(model.columnCount(), 4); // the mark and three fields
    QVERIFY(model.canFetchMore(QModelIndex()));
    model.fetchMore(QModelIndex());
    QCOMPARE(model.rowCount(), 2 * TableGridModel::FetchBatch);
    model.fetchMore(QModelIndex());
    // The last batch is cut to the rows that are left. For these checks to hold, FetchBatch must
    // lie between 200 and 300: two batches may not exceed 600 rows and three must reach them.
    QCOMPARE(model.rowCount(), 600);
    QVERIFY(!model.canFetchMore(QModelIndex()));
    QCOMPARE(model.data(model.index(599, 1)).toString(), QStringLiteral("C599"));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Category"));
    QCOMPARE(model.data(model.index(3, 0), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // Marks can be set through the check box role or directly, and both end up in the same set.
    // Row 3 is marked before row 1, but markedRows() lists them in ascending order.
    model.setData(model.index(3, 0), Qt::Checked, Qt::CheckStateRole);
    model.setMarked(1, true);
    QCOMPARE(model.markedRows(), (QList<int>{1, 3}));
}

void TestDataManager::passwordsMaskedAndHashed()
{
    Fixture f;
    Table &t = f.dm->tblEmployees;
    t.open();
    TableGridModel model(*f.dm);
    model.setDataSet(&t);
    QSignalSpy written(&model, &TableGridModel::written);
    // A field's index is not its grid column, because column 0 holds the mark; columnOfField()
    // makes the conversion.
    const int column = model.columnOfField(t.fieldIndex(QStringLiteral("Password")));
    QVERIFY(model.isPasswordColumn(column));
    const QModelIndex ann = model.index(0, column);
    // An empty cell and the mask are told apart on purpose: the mask shows that a password exists
    // without revealing it.
    QVERIFY(model.data(ann).toString().isEmpty()); // no password yet
    // The blanks around the text are removed before hashing, as the match with plain "latte1"
    // below proves.
    QVERIFY(model.setData(ann, QStringLiteral("  latte1 ")));
    const QString stored =
        f.rows(
             QStringLiteral("SELECT \"Password\" FROM \"Employees\" WHERE \"EmployeeID\" = 'Ann'"))
            .value(0);
    QVERIFY(isPasswordHash(stored));
    QVERIFY(passwordMatches(stored, QStringLiteral("latte1")));
    QCOMPARE(model.data(model.index(0, column)).toString(), TableGridModel::PasswordMask);
    // The editor opens empty, so neither the hash nor the mask can be taken for typed text and
    // hashed again. An empty text coming back therefore means that nothing was typed, and
    // setData() refuses it.
    QVERIFY(model.data(model.index(0, column), Qt::EditRole).toString().isEmpty());
    QCOMPARE(written.size(), 1);
    // Nothing typed keeps it; more than ten characters are refused.
    QVERIFY(!model.setData(model.index(0, column), QString()));
    f.prompter.expect(Icon::Error, QStringLiteral("Error"),
                      QStringLiteral("A password has at most 10 characters."));
    QVERIFY(!model.setData(model.index(0, column), QStringLiteral("elevenchars")));
    QVERIFY_PROMPTS(f.prompter);
    // After both refusals the stored hash is still the same, letter for letter.
    QCOMPARE(f.rows(QStringLiteral(
                 "SELECT \"Password\" FROM \"Employees\" WHERE \"EmployeeID\" = 'Ann'")),
             QStringList{stored});
}

void TestDataManager::cascadesThroughGridWrites()
{
    Fixture f;
    Table &categories = f.dm->tblCategories;
    categories.open();
    TableGridModel model(*f.dm);
    model.setDataSet(&categories);
    // Rename Kitchen (row 1) and confirm the cascade: its employees and schedule follow.
    f.prompter.expect(Icon::Question, Confirmation,
                      QStringLiteral("Do you wish to change this category in all linked tables "
                                     "as well?"),
                      Prompter::Yes);
    // Editing the cell is enough to start the cascade: setData() posts the record, and the
    // question appears before the call returns.
    QVERIFY(model.setData(model.index(1, 1), QStringLiteral("Galley")));
    QVERIFY_PROMPTS(f.prompter);
    // These are Ann and Cid; the one schedule that follows is Prep.
    QCOMPARE(
        f.count(QStringLiteral("SELECT COUNT(*) FROM \"Employees\" WHERE \"Category\" = 'Galley'")),
        2);
    QCOMPARE(
        f.count(QStringLiteral("SELECT COUNT(*) FROM \"Schedules\" WHERE \"Category\" = 'Galley'")),
        1);
    // The confirmed change made one backup in total, not one for each table it touched.
    QCOMPARE(f.backups(), 1);

    // A rename onto a taken name is refused with its message; nothing changes.
    f.prompter.expect(Icon::Error, QStringLiteral("Error"),
                      QStringLiteral("There is already a category named \"Bar\". Choose another "
                                     "name; nothing was changed."));
    // Galley still sorts after Bar, so the renamed category is again row 1.
    QVERIFY(!model.setData(model.index(1, 1), QStringLiteral("Bar")));
    QVERIFY_PROMPTS(f.prompter);
    // A refused post must also end the edit; otherwise the table would stay on the half-changed
    // record.
    QCOMPARE(categories.state(), DataSet::State::Browse);

    // Deleting an employee with assignments through the grid asks and takes them along.
    Table &employees = f.dm->tblEmployees;
    employees.open();
    model.setDataSet(&employees);
    f.prompter.expect(Icon::Question, Confirmation,
                      QStringLiteral("Do you wish to delete all records containing this employee "
                                     "in all linked tables as well?"),
                      Prompter::Yes);
    // The row numbers are those before the call: once Ann is gone, Cid moves from row 2 to row 1,
    // and he must still be the one deleted. Only one question is expected, since Cid has no
    // assignments.
    QCOMPARE(model.deleteRows({0, 2}), 2); // Ann (assigned) and Cid (not)
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(
        f.rows(QStringLiteral("SELECT \"EmployeeID\" FROM \"Employees\" ORDER BY \"EmployeeID\"")),
        (QStringList{"Bob", "Eve", "dee"}));
    // Of the two assignments on Prep, Ann's went with her and Bob's remains.
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM \"ScheduledEmployees\"")), 1);
    QCOMPARE(model.totalRows(), 3);
}

void TestDataManager::changedAndLockedRows()
{
    Fixture f;
    Table &t = f.dm->tblEmployees;
    t.open();
    TableGridModel model(*f.dm);
    model.setDataSet(&t);
    const int city = model.columnOfField(t.fieldIndex(QStringLiteral("City")));
    const int first = model.columnOfField(t.fieldIndex(QStringLiteral("FirstName")));

    // Another running copy changed Ann since the grid read her: the message, the row read
    // again, and the edit made on the fresh row.
    Database other;
    // A second connection to the same folder plays the other running copy. It stays open for the
    // whole test, because the table that holds the lock further down works through it.
    TestEngine::attach(other, f.data);
    other.connect();
    {
        Query q(other);
        q.setSql(QStringLiteral(
            "UPDATE \"Employees\" SET \"FirstName\" = 'Annie' WHERE \"EmployeeID\" = "
            "'Ann'"));
        q.execute();
    }
    f.prompter.expect(Icon::Information, QStringLiteral("Information"),
                      QStringLiteral("The record you are trying to edit has been modified "
                                     "sinceit was last retrieved, the record will now be "
                                     "refreshed."));
    QVERIFY(model.setData(model.index(0, city), QStringLiteral("Tromso")));
    QVERIFY_PROMPTS(f.prompter);
    // Both changes survive: the other copy's first name and this grid's city. Writing from the
    // stale row could have put the old first name back.
    QCOMPARE(f.rows(QStringLiteral(
                 "SELECT \"FirstName\", \"City\" FROM \"Employees\" WHERE \"EmployeeID\" = "
                 "'Ann'")),
             QStringList{QStringLiteral("Annie|Tromso")});
    // The refresh reaches the grid as well, in a column that this edit never touched.
    QCOMPARE(model.data(model.index(0, first)).toString(), QStringLiteral("Annie"));

    // A row another copy is editing asks whether to try again; No leaves it.
    Table theirs(other, QStringLiteral("Employees"));
    theirs.open();
    QVERIFY(theirs.findKey({QStringLiteral("Bob")}));
    // A successful edit() holds the row until it is posted or cancelled, so the grid's attempt on
    // Bob meets a locked record.
    QVERIFY(theirs.edit());
    f.prompter.expect(Icon::Question, Confirmation,
                      QStringLiteral("The record you are trying to edit is currently locked,do "
                                     "you want to try to edit this record again?"),
                      Prompter::No);
    // With No as the answer setData() reports failure, and Bob keeps OSLO.
    QVERIFY(!model.setData(model.index(1, city), QStringLiteral("Hamar")));
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(
        f.rows(QStringLiteral("SELECT \"City\" FROM \"Employees\" WHERE \"EmployeeID\" = 'Bob'")),
        QStringList{QStringLiteral("OSLO")});
    // Gives the row up before the table and its connection are destroyed.
    theirs.cancel();
}

void TestDataManager::newRows()
{
    Fixture f;
    Table &t = f.dm->tblShifts;
    t.open();
    TableGridModel model(*f.dm);
    model.setDataSet(&t);
    // Left without anything typed: dropped.
    QVERIFY(model.insertRecord());
    // The new row is shown below the two stored ones, as row 2, although nothing is stored for it
    // yet.
    QCOMPARE(model.rowCount(), 3);
    // Dropping an untouched row counts as success: true means that the row may be left, not that
    // something was posted.
    QVERIFY(model.leaveInsertRow());
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(t.state(), DataSet::State::Browse);
    // Typed: posted when left, with the defaults of what was not typed.
    QVERIFY(model.insertRecord());
    QVERIFY(model.setData(model.index(2, 1), QStringLiteral("Brunch")));
    QVERIFY(model.setData(model.index(2, 2), QStringLiteral("10:00:00")));
    // Values typed into a new row are only collected; the table still has 2 stored rows until
    // leaveInsertRow() posts them together.
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM \"Shifts\"")), 2);
    QVERIFY(model.leaveInsertRow());
    // The typed text was converted to a time, which reads back with milliseconds, and the Sequence
    // nobody typed is stored as 0.
    QCOMPARE(f.rows(QStringLiteral(
                 "SELECT \"Shift\", \"StartTime\", \"Sequence\" FROM \"Shifts\" WHERE \"Shift\" = "
                 "'Brunch'")),
             QStringList{QStringLiteral("Brunch|10:00:00.000|0")});
    QCOMPARE(model.totalRows(), 3);
    // A value the field refuses is shown and the row stays new.
    QVERIFY(model.insertRecord());
    f.prompter.expect(Icon::Error, QStringLiteral("Error"), QStringLiteral("*"));
    // Three rows are stored now, so the new one is row 3. 70000 is more than 16 bits can hold,
    // their largest value being 65535, so it is refused on entry and not at posting.
    QVERIFY(!model.setData(model.index(3, 5), QStringLiteral("70000"))); // Sequence is a word
    QVERIFY_PROMPTS(f.prompter);
    // Cancelling drops the new row without trying to post it, which brings the count back to the
    // three stored rows.
    model.cancelInsert();
    QCOMPARE(model.rowCount(), 3);
}

// Runs with a core application only, which is enough because the grid is tested through its model;
// code that creates a widget could not be tested here. The include below is needed because the
// Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestDataManager)
#include "tst_data_manager.moc"
