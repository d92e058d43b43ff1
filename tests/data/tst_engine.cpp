#include "EngineFixture.h"

#include "data/Schema.h"
#include "data/engine/Database.h"
#include "data/engine/Query.h"
#include "data/engine/Table.h"
#include "support/TestFolders.h"

#include <QtTest>

// The engine adapter on real database files: cursors, order and keys, value checks, editing and
// its events, queries, transactions and restructuring.
class TestEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init() before and cleanup() after each test function, and again for each row
    // of a data-driven one; neither counts as a test itself.
    void init();
    void cleanup();

    void navigation();
    void orderIsDeterministicWithNullsFirst();
    // A slot ending in _data is not run as a test: it fills the table from which the slot of the
    // same name, without the ending, fetches its values, once per row.
    void findKey_data();
    void findKey();
    void setRange_data();
    void setRange();
    void locateAndOrderFields();
    void defaultsOnInsert();
    void valuesStoredCanonically();
    void sqlUnderstandsTrueFalseAndQuotedDates();
    void invalidValueWritesNothing_data();
    void invalidValueWritesNothing();
    void keyViolation_data();
    void keyViolation();
    void fieldChangedOnlyForExistingRows();
    void cancelRestoresAndOldValue();
    void beforeDeleteMayStopTheDelete();
    void editErrorHandlerAnswers();
    void rowChangedSinceRead();
    void tableSeesOtherWritersOnMove();
    void scanSurvivesDeletesUnderIt();
    void largeTableReadInPages();
    void largeTableSearchAndOtherWriters();
    void exclusiveOpenInOneProcess();
    void transactions();
    void queryParametersAndResults();
    void queryWithItsValues();
    void queryEditableSingleTable();
    void queryReadOnlyAndErrors();
    void executeScript();
    void restructureKeepsRows();
    void restructureRefusesWhatDoesNotFit();
    void disconnectClosesTables();

private:
    // Owned here. The files of m_db lie in this folder, so it has to outlive m_db.
    TestFolder *m_folder = nullptr;
    // Owned here. A test may delete it early, but must then set it to null, or cleanup() would
    // delete it a second time.
    Database *m_db = nullptr;
};

void TestEngine::init()
{
    m_folder = new TestFolder;
    // The files have to exist before the first Table opens: connecting to a folder without them
    // fails with TableNotFound, as disconnectClosesTables() shows.
    Schema::createDatabase(m_folder->path());
    m_db = new Database(m_folder->path());
    m_db->setExpectedTables(Schema::tables());
}

void TestEngine::cleanup()
{
    // The database goes first, while the folder with its file still exists. After a test that
    // deleted m_db itself the pointer is null, and deleting null does nothing.
    delete m_db;
    m_db = nullptr;
    delete m_folder;
    m_folder = nullptr;
}

void TestEngine::navigation()
{
    Table t(*m_db, QStringLiteral("Categories"));
    t.open();
    // With no rows the cursor is at both ends at once and has no row number, hence -1 rather than
    // 0, which is the number of the first row.
    QVERIFY(t.eof() && t.bof());
    QCOMPARE(t.recordCount(), 0);
    QCOMPARE(t.recNo(), -1);
    // Inserted out of key order on purpose, so that the alphabetical result below can only come
    // from the table's order.
    for (const char *c : {"Cooks", "Bar", "Waiters"})
        t.appendRecord({QString::fromLatin1(c), QStringLiteral("d"), 5});

    QStringList seen;
    // The usual scan: eof becomes true when next() finds no further row, not on arriving at the
    // last one; otherwise Waiters would be missing from the list.
    for (t.first(); !t.eof(); t.next())
        seen << t.asString(QStringLiteral("Category"));
    QCOMPARE(seen, QStringList({"Bar", "Cooks", "Waiters"}));
    QCOMPARE(t.asString(QStringLiteral("Category")), QStringLiteral("Waiters")); // stays on last
    QCOMPARE(t.recordCount(), 3);

    // last() sets eof while the cursor stands on Waiters, not behind it, so a single prior()
    // already reaches Cooks.
    t.last();
    QVERIFY(t.eof());
    t.prior();
    QCOMPARE(t.asString(QStringLiteral("Category")), QStringLiteral("Cooks"));
    // The first step goes from Cooks to Bar. The second has nowhere to go: it sets bof and leaves
    // Bar as the current row, the mirror image of next() at the end.
    t.prior();
    t.prior();
    QVERIFY(t.bof());
    QCOMPARE(t.asString(QStringLiteral("Category")), QStringLiteral("Bar"));
    // Row numbers count from 0 in the current order: Bar is 0, Cooks 1, Waiters 2. valueAt takes
    // such a row number and then a column number, also from 0.
    t.moveTo(2);
    QCOMPARE(t.recNo(), 2);
    QCOMPARE(t.valueAt(1, 0).toString(), QStringLiteral("Cooks"));
    QCOMPARE(t.asInteger(QStringLiteral("color")), 5); // field names ignore case

    // An unknown field on an open table and a known field on a closed one give different codes, so
    // callers can tell a wrong name from a wrong state.
    QCOMPARE(engineCode([&] { t.value(QStringLiteral("NoSuchField")); }), EngineCode::General);
    t.close();
    QCOMPARE(engineCode([&] { t.value(QStringLiteral("Category")); }), EngineCode::WrongState);
    Table missing(*m_db, QStringLiteral("NoSuchTable"));
    QCOMPARE(engineCode([&] { missing.open(); }), EngineCode::TableNotFound);
}

void TestEngine::orderIsDeterministicWithNullsFirst()
{
    // appendRecord fills fields by position: {} leaves a field without a value and fields past the
    // end of the list are left out. Priority is the eighth field, hence the six empty places
    // before it.
    Table emp(*m_db, QStringLiteral("Employees"));
    emp.open();
    // Equal priorities come in EmployeeID order, whatever the order of insertion; NULL first.
    emp.appendRecord({QStringLiteral("Zoe"), {}, {}, {}, {}, {}, {}, 2});
    emp.appendRecord({QStringLiteral("Adam"), {}, {}, {}, {}, {}, {}, 2});
    emp.appendRecord({QStringLiteral("Mia"), {}, {}, {}, {}, {}, {}, 1});
    emp.appendRecord({QStringLiteral("Noel")});
    emp.appendRecord({QStringLiteral("Bea"), {}, {}, {}, {}, {}, {}, 2});
    emp.setIndexName(QStringLiteral("Priority"));
    QStringList seen;
    for (emp.first(); !emp.eof(); emp.next())
        seen << emp.asString(QStringLiteral("EmployeeID"));
    // Noel has no priority and comes first, then Mia with 1, then the three with 2. Zoe was
    // inserted before Adam and Bea yet comes last, because ties are broken by EmployeeID.
    QCOMPARE(seen, QStringList({"Noel", "Mia", "Adam", "Bea", "Zoe"}));
    // The key names only the index's own field; the EmployeeID that settles ties is not part of
    // it.
    QCOMPARE(emp.keyFields(), QStringList{QStringLiteral("Priority")});

    // A table whose index holds equal keys and NULLs: ties follow the autoinc key.
    Table time(*m_db, QStringLiteral("EmployeeTime"));
    time.open();
    time.setIndexName(QStringLiteral("EmployeeIDEndTime"));
    const QDateTime t0(QDate(2024, 5, 6), QTime(8, 0));
    // The {} in first place leaves ID to the autoinc counter, so these four rows get 1 to 4 in the
    // order they are appended.
    time.appendRecord({{}, QStringLiteral("Bea"), t0, t0.addSecs(3600)});
    time.appendRecord({{}, QStringLiteral("Adam"), t0, {}});
    time.appendRecord({{}, QStringLiteral("Bea"), t0, {}});
    time.appendRecord({{}, QStringLiteral("Bea"), t0.addDays(1), {}});
    QStringList rows;
    for (time.first(); !time.eof(); time.next())
        rows << time.asString(QStringLiteral("EmployeeID")) + QLatin1Char('/') +
                    time.asString(QStringLiteral("ID"));
    // Employee first, then EndTime with NULL lowest: Adam's row 2, then Bea's rows 3 and 4 with no
    // end time, in ID order, and last Bea's row 1, which ends at 09:00.
    QCOMPARE(rows, QStringList({"Adam/2", "Bea/3", "Bea/4", "Bea/1"}));

    QCOMPARE(engineCode([&] { emp.setIndexName(QStringLiteral("NoSuchIndex")); }),
             EngineCode::General);
    QCOMPARE(emp.indexName(), QStringLiteral("Priority")); // unchanged after the refusal
}

void TestEngine::findKey_data()
{
    QTest::addColumn<QVariantList>("key");
    QTest::addColumn<QString>("found"); // "Day/TimeFrom" of the row found, empty for none

    // Expected results refer to the five rows that findKey() appends. The key there is EmployeeID,
    // Day, TimeFrom, and a search key gives values for these from the left.
    QTest::newRow("full key") << QVariantList{"Ann", 2, QTime(8, 0)} << "2/08:00:00";
    // Text is brought to the field's type before comparing, so it finds the same row as the QTime
    // above.
    QTest::newRow("full key, time as text") << QVariantList{"Ann", 2, "08:00:00"} << "2/08:00:00";
    // A NULL in the key is a value to look for, not a wildcard: it finds the row without a day and
    // passes over the two rows for day 2.
    QTest::newRow("NULL day matches NULL")
        << QVariantList{"Ann", QVariant(), QTime(9, 0)} << "NULL/09:00:00";
    QTest::newRow("all NULL") << QVariantList{"Ann", QVariant(), QVariant()} << "NULL/NULL";
    // A key with fewer values than the order has fields matches on those given, and the first such
    // row in order wins. NULL sorts lowest, so Ann's row with neither day nor time is found.
    QTest::newRow("leading fields, NULL first") << QVariantList{"Ann"} << "NULL/NULL";
    // Two rows fit, starting at 08:00 and 13:00; the earlier one is first in order.
    QTest::newRow("two leading fields") << QVariantList{"Ann", 2} << "2/08:00:00";
    QTest::newRow("no such day") << QVariantList{"Ann", 5} << "";
    QTest::newRow("no such employee") << QVariantList{"Bob"} << "";
}

void TestEngine::findKey()
{
    QFETCH(QVariantList, key);
    QFETCH(QString, found);
    Table t(*m_db, QStringLiteral("EmployeesAvailable"));
    t.open();
    t.appendRecord({QStringLiteral("Ann"), 2, QTime(8, 0), QTime(12, 0)});
    t.appendRecord({QStringLiteral("Ann"), {}, QTime(9, 0), QTime(17, 0)});
    t.appendRecord({QStringLiteral("Ann"), 2, QTime(13, 0), QTime(17, 0)});
    t.appendRecord({QStringLiteral("Ann")});
    t.appendRecord({QStringLiteral("Zed"), 1});
    // Start on Zed, the last row, so that a hit has to move the cursor and a miss can be seen to
    // leave it there.
    t.last();
    const QString before = t.asString(QStringLiteral("EmployeeID"));
    const bool hit = t.findKey(key);
    QCOMPARE(hit, !found.isEmpty());
    if (hit) {
        // asString alone would not tell NULL from empty text, so NULL gets a name of its own.
        const auto show = [&](const char *f) {
            return t.isNull(QLatin1String(f)) ? QStringLiteral("NULL")
                                              : t.asString(QLatin1String(f));
        };
        QCOMPARE(show("Day") + QLatin1Char('/') + show("TimeFrom"), found);
    } else {
        QCOMPARE(t.asString(QStringLiteral("EmployeeID")), before); // stays where it was
    }
}

void TestEngine::setRange_data()
{
    QTest::addColumn<QString>("index");
    QTest::addColumn<QVariantList>("low");
    QTest::addColumn<QVariantList>("high");
    QTest::addColumn<QStringList>("ids");

    // The IDs follow the order of insertion in setRange(): 1 is Ann day 3, 2 is Bea day 7, 3 is
    // Bea with no day, 4 is Bea day 2, 5 is Cy day 1. Bounds that give only the employee take in
    // all of Bea's days, NULL first: 3, 4, 2.
    QTest::newRow("one employee") << "EmployeeIDDay" << QVariantList{"Bea"} << QVariantList{"Bea"}
                                  << QStringList{"3", "4", "2"};
    QTest::newRow("employee and day")
        << "EmployeeIDDay" << QVariantList{"Bea", 2} << QVariantList{"Bea", 2} << QStringList{"4"};
    // A NULL written in a bound limits the range to rows without a day, whereas leaving the value
    // out, as in the first case, accepts any day.
    QTest::newRow("NULL day only") << "EmployeeIDDay" << QVariantList{"Bea", QVariant()}
                                   << QVariantList{"Bea", QVariant()} << QStringList{"3"};
    // Both ends belong to the range: NULL is the lowest day and brings in row 3, day 2 brings in
    // row 4, and day 7 in row 2 lies above.
    QTest::newRow("from NULL up to day 2") << "EmployeeIDDay" << QVariantList{"Bea", QVariant()}
                                           << QVariantList{"Bea", 2} << QStringList{"3", "4"};
    // Bounds are compared as a whole, not field by field. Row 3 has no day, which is below 3, but
    // Bea comes after Ann, so it lies inside; rows 1 and 4 are the bounds themselves.
    QTest::newRow("across employees") << "EmployeeIDDay" << QVariantList{"Ann", 3}
                                      << QVariantList{"Bea", 2} << QStringList{"1", "3", "4"};
    QTest::newRow("empty range") << "EmployeeIDDay" << QVariantList{"Dan"} << QVariantList{"Eve"}
                                 << QStringList{};
    // Within schedule 10 the index holds equal keys, so the rows come in ID order.
    QTest::newRow("schedule index")
        << "ScheduleID" << QVariantList{10} << QVariantList{10} << QStringList{"1", "2", "4"};
}

void TestEngine::setRange()
{
    QFETCH(QString, index);
    QFETCH(QVariantList, low);
    QFETCH(QVariantList, high);
    QFETCH(QStringList, ids);
    Table t(*m_db, QStringLiteral("ScheduledEmployees"));
    t.open();
    t.appendRecord({{}, 10, QStringLiteral("Ann"), 3});
    t.appendRecord({{}, 10, QStringLiteral("Bea"), 7});
    t.appendRecord({{}, 11, QStringLiteral("Bea"), {}});
    t.appendRecord({{}, 10, QStringLiteral("Bea"), 2});
    t.appendRecord({{}, 12, QStringLiteral("Cy"), 1});
    t.setIndexName(index);
    t.setRange(low, high);
    QStringList seen;
    for (t.first(); !t.eof(); t.next())
        seen << t.asString(QStringLiteral("ID"));
    QCOMPARE(seen, ids);
    QCOMPARE(t.recordCount(), ids.size());
    t.setRange(low, high);
    QCOMPARE(t.eof(), ids.isEmpty()); // an empty range leaves the cursor at the end
    t.cancelRange();
    QCOMPARE(t.recordCount(), 5);

    // Set while closed: the table opens on the range alone; closing ends it.
    Table closed(*m_db, QStringLiteral("ScheduledEmployees"));
    closed.setIndexName(index);
    closed.setRange(low, high);
    closed.open();
    QVERIFY(closed.hasRange());
    QCOMPARE(closed.recordCount(), ids.size());
    QCOMPARE(closed.eof(), ids.isEmpty());
    if (!ids.isEmpty())
        QCOMPARE(closed.asString(QStringLiteral("ID")), ids.first());
    closed.close();
    closed.open();
    QCOMPARE(closed.recordCount(), 5);
}

void TestEngine::locateAndOrderFields()
{
    Table t(*m_db, QStringLiteral("Shifts"));
    t.open();
    t.appendRecord({QStringLiteral("Late"), QTime(14, 0), QTime(22, 0), {}, 2});
    t.appendRecord({QStringLiteral("Early"), QTime(6, 0), QTime(14, 0), {}, 1});
    t.appendRecord({QStringLiteral("Night"), QTime(22, 0), QTime(6, 0), {}, 0});
    // locate searches any field, whatever the order, while findKey goes by the fields of the
    // current order.
    QVERIFY(t.locate(QStringLiteral("StartTime"), QTime(14, 0)));
    QCOMPARE(t.asString(QStringLiteral("Shift")), QStringLiteral("Late"));
    // A miss returns false and leaves the cursor on Late.
    QVERIFY(!t.locate(QStringLiteral("Shift"), QStringLiteral("Noon")));
    QCOMPARE(t.asString(QStringLiteral("Shift")), QStringLiteral("Late"));

    // Ordered by EndTime: Night ends at 06:00, Early at 14:00, Late at 22:00.
    t.setOrderFields({QStringLiteral("EndTime")});
    QStringList seen;
    for (t.first(); !t.eof(); t.next())
        seen << t.asString(QStringLiteral("Shift"));
    QCOMPARE(seen, QStringList({"Night", "Early", "Late"}));
    // findKey now takes its values for EndTime. 14:00 is also when Late starts, but the row found
    // is Early, which ends then.
    QVERIFY(t.findKey({QTime(14, 0)}));
    QCOMPARE(t.asString(QStringLiteral("Shift")), QStringLiteral("Early"));
    QCOMPARE(engineCode([&] { t.setOrderFields({QStringLiteral("Nope")}); }), EngineCode::General);
    // An empty list brings back the table's own order, where Early is first; by EndTime it would
    // be Night.
    t.setOrderFields({});
    t.first();
    QCOMPARE(t.asString(QStringLiteral("Shift")), QStringLiteral("Early"));
}

void TestEngine::defaultsOnInsert()
{
    Table emp(*m_db, QStringLiteral("Employees"));
    emp.open();
    // Only the key is given a value; what the other fields hold after post() comes from the
    // defaults in the table's definition, and Priority, which has none, stays NULL.
    emp.append();
    emp.setValue(QStringLiteral("EmployeeID"), QStringLiteral("Ann"));
    emp.post();
    QCOMPARE(emp.asString(QStringLiteral("Level")), QStringLiteral("U"));
    QCOMPARE(emp.asDate(QStringLiteral("PasswordLastChanged")), QDate::currentDate());
    QVERIFY(emp.isNull(QStringLiteral("Priority")));

    Table exc(*m_db, QStringLiteral("Exceptions"));
    exc.open();
    // Approved is left out here and becomes true. The record further down gives false as its
    // eleventh value, and that stays: a default only fills what was not given.
    exc.appendRecord({{}, QStringLiteral("Ann"), 4, QDate(2024, 5, 6), QDate(2024, 5, 7)});
    QCOMPARE(exc.value(QStringLiteral("Approved")), QVariant(true));
    QCOMPARE(exc.asInteger(QStringLiteral("ID")), 1);
    exc.appendRecord({{}, QStringLiteral("Ann"), {}, {}, {}, {}, {}, true, {}, {}, false});
    QCOMPARE(exc.value(QStringLiteral("Approved")), QVariant(false));
    QCOMPARE(exc.asInteger(QStringLiteral("ID")), 2);

    Table msg(*m_db, QStringLiteral("Messages"));
    msg.open();
    msg.appendRecord({QStringLiteral("Ann"), QDateTime(QDate(2024, 5, 6), QTime(9, 30)),
                      QStringLiteral("Hello")});
    QCOMPARE(msg.value(QStringLiteral("Read")), QVariant(false));

    Table shifts(*m_db, QStringLiteral("Shifts"));
    shifts.open();
    shifts.appendRecord({QStringLiteral("Early")});
    // Whole-number fields read back as qlonglong, whatever their width in the definition.
    QCOMPARE(shifts.value(QStringLiteral("Sequence")), QVariant(qlonglong(0)));
    QCOMPARE(shifts.value(QStringLiteral("Color")), QVariant(qlonglong(0)));

    // Autoinc numbers are never handed out twice, also after the highest row is deleted.
    Table sched(*m_db, QStringLiteral("Schedules"));
    sched.open();
    sched.appendRecord({{}, QStringLiteral("A")});
    sched.appendRecord({{}, QStringLiteral("B")});
    sched.last();
    sched.deleteRecord();
    // A got 1 and B got 2. With B gone the highest number left is 1, yet C gets 3, because the
    // counter does not go back.
    sched.appendRecord({{}, QStringLiteral("C")});
    QCOMPARE(sched.asInteger(QStringLiteral("ScheduleID")), 3);
}

void TestEngine::valuesStoredCanonically()
{
    Table exc(*m_db, QStringLiteral("Exceptions"));
    exc.open();
    exc.append();
    exc.setValue(QStringLiteral("DateFrom"), QDate(2024, 5, 6));
    // A date field keeps only the day of a date and time; the 23:10 is dropped, as the stored text
    // below shows.
    exc.setValue(QStringLiteral("DateTo"), QDateTime(QDate(2024, 5, 8), QTime(23, 10)));
    exc.setValue(QStringLiteral("TimeFrom"), QTime(8, 30, 15));
    // Text without seconds is accepted and stored with them, as 17:05:00, so equal times are equal
    // text in the file.
    exc.setValue(QStringLiteral("TimeTo"), QStringLiteral("17:05"));
    exc.setValue(QStringLiteral("Working"), true);
    // The word False is stored as the number 0, just as the bool true above is stored as 1.
    exc.setValue(QStringLiteral("Approved"), QStringLiteral("False"));
    exc.post();
    Table et(*m_db, QStringLiteral("EmployeeTime"));
    et.open();
    // EmployeeTime holds date and time together: the milliseconds are kept, and a plain QDate
    // becomes midnight of that day.
    et.appendRecord({{},
                     QStringLiteral("Ann"),
                     QDateTime(QDate(2024, 5, 6), QTime(8, 0, 1, 250)),
                     QDate(2024, 5, 7)});

    // Reads the file directly, so the comparison sees the stored text and types and not what the
    // engine makes of them. The columns of a row come joined with a bar.
    RawDb raw(m_db->filePath());
    QCOMPARE(raw.column(QStringLiteral("SELECT DateFrom, DateTo, TimeFrom, TimeTo, Working, "
                                       "Approved, typeof(Working) FROM Exceptions")),
             QStringList{"2024-05-06|2024-05-08|08:30:15|17:05:00|1|0|integer"});
    QCOMPARE(raw.column(QStringLiteral("SELECT StartTime, EndTime FROM EmployeeTime")),
             QStringList{"2024-05-06 08:00:01.250|2024-05-07 00:00:00.000"});

    exc.first();
    QCOMPARE(exc.value(QStringLiteral("DateFrom")), QVariant(QDate(2024, 5, 6)));
    QCOMPARE(exc.value(QStringLiteral("TimeFrom")), QVariant(QTime(8, 30, 15)));
    // A field with only a time, read as date and time, gets the day 1899-12-30; a field with only
    // a date gets midnight. Code that compares such values relies on these fixed halves.
    QCOMPARE(exc.asDateTime(QStringLiteral("TimeTo")),
             QDateTime(QDate(1899, 12, 30), QTime(17, 5)));
    QCOMPARE(exc.asDateTime(QStringLiteral("DateFrom")), QDateTime(QDate(2024, 5, 6), QTime(0, 0)));
    QCOMPARE(exc.asBoolean(QStringLiteral("Working")), true);
    QCOMPARE(exc.asString(QStringLiteral("Approved")), QStringLiteral("False"));
    et.first();
    QCOMPARE(et.asDateTime(QStringLiteral("StartTime")),
             QDateTime(QDate(2024, 5, 6), QTime(8, 0, 1, 250)));
}

void TestEngine::sqlUnderstandsTrueFalseAndQuotedDates()
{
    Table exc(*m_db, QStringLiteral("Exceptions"));
    exc.open();
    // Approved is not given, so Ann's row takes the default, true; Bob's has an explicit false as
    // its eleventh value.
    exc.appendRecord({{}, QStringLiteral("Ann"), 1, QDate(2024, 5, 1), QDate(2024, 5, 3)});
    exc.appendRecord({{},
                      QStringLiteral("Bob"),
                      1,
                      QDate(2024, 5, 6),
                      QDate(2024, 5, 9),
                      {},
                      {},
                      false,
                      {},
                      {},
                      false});
    Query q(*m_db);
    // Dates are stored as yyyy-MM-dd, so comparing them as text is comparing them in time. Both
    // rows pass the date tests, Bob's with 05-06 <= 05-06 and 05-09 >= 05-02; only Approved keeps
    // him out.
    q.setSql(QStringLiteral("SELECT [EmployeeID] FROM Exceptions WHERE Approved = True AND "
                            "DateFrom <= '2024-05-06' AND DateTo >= '2024-05-02'"));
    q.open();
    QCOMPARE(q.recordCount(), 1);
    QCOMPARE(q.asString(QStringLiteral("EmployeeID")), QStringLiteral("Ann"));
    q.setSql(QStringLiteral("UPDATE Exceptions SET Approved = TRUE WHERE Approved = False"));
    // Only Bob's row is still false, so one row is changed.
    QCOMPARE(q.execute(), 1);
}

void TestEngine::invalidValueWritesNothing_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("message");

    // The messages are compared whole, because they have to name the field, the table, the limit
    // and the value that broke it. This text has 11 + 1 + 9 = 21 characters, one over the limit.
    QTest::newRow("text too long") << "Employees"
                                   << "FirstName" << QVariant("Bartholomew-Alexander")
                                   << "Field \"FirstName\" of table \"Employees\" holds at most "
                                      "20 characters; the value has 21.";
    QTest::newRow("word above range") << "Employees"
                                      << "Priority" << QVariant(70000)
                                      << "Field \"Priority\" of table \"Employees\" takes a whole "
                                         "number from 0 to 65535, not \"70000\".";
    QTest::newRow("word below range") << "Shifts"
                                      << "Sequence" << QVariant(-1)
                                      << "Field \"Sequence\" of table \"Shifts\" takes a whole "
                                         "number from 0 to 65535, not \"-1\".";
    QTest::newRow("word not a number") << "Employees"
                                       << "MaximumHours" << QVariant("forty")
                                       << "Field \"MaximumHours\" of table \"Employees\" takes a "
                                          "whole number from 0 to 65535, not \"forty\".";
    // 1 << 33 is 8589934592, which needs more than 32 bits; the qlonglong cast is needed for the
    // shift itself not to overflow an int.
    QTest::newRow("integer beyond 32 bits") << "Employees"
                                            << "Color" << QVariant(qlonglong(1) << 33)
                                            << "Field \"Color\" of table \"Employees\" takes a "
                                               "whole number from -2147483648 to 2147483647, not "
                                               "\"8589934592\".";
    // Only the yyyy-MM-dd form is read as a date; in this one the day and the month could be
    // mistaken for each other.
    QTest::newRow("not a date") << "Employees"
                                << "PasswordLastChanged" << QVariant("06/05/2024")
                                << "Field \"PasswordLastChanged\" of table \"Employees\" takes a "
                                   "date (yyyy-MM-dd), not \"06/05/2024\".";
    QTest::newRow("required missing") << "Employees"
                                      << "EmployeeID" << QVariant()
                                      << "Field \"EmployeeID\" of table \"Employees\" needs a "
                                         "value.";
    // Empty text counts as no value. Posting a category without touching Color succeeds in the
    // test below, so what is refused is emptying the field explicitly.
    QTest::newRow("required set to empty text") << "Categories"
                                                << "Color" << QVariant("")
                                                << "Field \"Color\" of table \"Categories\" needs "
                                                   "a value.";
}

void TestEngine::invalidValueWritesNothing()
{
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, message);
    Table t(*m_db, table);
    t.open();
    // In the tables used here the first field is the key, and it takes text.
    const QString keyField = t.fields().first().name;
    // An existing row edited, and a new row: neither reaches the file.
    t.append();
    t.setValue(keyField, QStringLiteral("Kept"));
    t.post();
    RawDb raw(m_db->filePath());
    const QString count = QStringLiteral("SELECT count(*) FROM ") + table;
    // A picture of the one good row as stored; after each refusal the file has to match it
    // exactly.
    const QString before = raw.column(QStringLiteral("SELECT * FROM ") + table).join('\n');

    for (bool inserting : {false, true}) {
        if (inserting) {
            t.append();
            // When the key is the field under test it must not be filled first, so the insert
            // starts out with no key and the tested value is the only one it gets.
            if (field != keyField)
                t.setValue(keyField, QStringLiteral("New"));
        } else {
            QVERIFY(t.edit());
        }
        QString got;
        // setValue and post sit in one call because the refusal may come from either: the test
        // fixes the code and the message, not the moment.
        const int code = engineCode(
            [&] {
                t.setValue(field, value);
                t.post();
            },
            &got);
        QCOMPARE(code, EngineCode::InvalidValue);
        QCOMPARE(got, message);
        // Drops the pending edit or insert, so that the next pass starts from browsing and nothing
        // half entered is posted later by a move.
        t.cancel();
        QCOMPARE(raw.value(count).toInt(), 1);
        QCOMPARE(raw.column(QStringLiteral("SELECT * FROM ") + table).join('\n'), before);
    }
}

void TestEngine::keyViolation_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QVariantList>("first");
    QTest::addColumn<QVariantList>("second");
    QTest::addColumn<bool>("violates");

    QTest::newRow("text key") << "Categories" << QVariantList{"Cooks"} << QVariantList{"Cooks"}
                              << true;
    // Text keys are compared with case, so Cooks and cooks are two categories.
    QTest::newRow("key case differs")
        << "Categories" << QVariantList{"Cooks"} << QVariantList{"cooks"} << false;
    // In a key two NULLs count as equal. A standard SQL unique constraint would treat them as
    // different and let the second row in.
    QTest::newRow("NULL parts equal")
        << "EmployeesAvailable" << QVariantList{"Ann", QVariant(), QVariant()}
        << QVariantList{"Ann", QVariant(), QVariant()} << true;
    // The time comes once as QTime and once as text; both stand for the same stored value, so the
    // keys collide.
    QTest::newRow("NULL day, same time")
        << "EmployeesAvailable" << QVariantList{"Ann", QVariant(), QTime(8, 0)}
        << QVariantList{"Ann", QVariant(), "08:00:00"} << true;
    // NULL equals only NULL: against day 1 it makes a different key, and both rows are kept.
    QTest::newRow("NULL against a value")
        << "EmployeesAvailable" << QVariantList{"Ann", QVariant(), QTime(8, 0)}
        << QVariantList{"Ann", 1, QTime(8, 0)} << false;
    QTest::newRow("message key") << "Messages"
                                 << QVariantList{"Ann", QDateTime(QDate(2024, 1, 2), QTime(3, 4))}
                                 << QVariantList{"Ann", QDateTime(QDate(2024, 1, 2), QTime(3, 4))}
                                 << true;
}

void TestEngine::keyViolation()
{
    QFETCH(QString, table);
    QFETCH(QVariantList, first);
    QFETCH(QVariantList, second);
    QFETCH(bool, violates);
    Table t(*m_db, table);
    t.open();
    t.appendRecord(first);
    QString message;
    // The expected code of 0 stands for a call that threw nothing.
    QCOMPARE(engineCode([&] { t.appendRecord(second); }, &message),
             violates ? EngineCode::KeyViolation : 0);
    if (violates)
        QVERIFY2(message.contains(table), qPrintable(message));
    QCOMPARE(t.recordCount(), violates ? 1 : 2);
    // A refused appendRecord does not leave its half-made row behind: the table is browsing again,
    // without a call to cancel().
    QCOMPARE(t.state(), DataSet::State::Browse);
}

void TestEngine::fieldChangedOnlyForExistingRows()
{
    Table t(*m_db, QStringLiteral("Categories"));
    t.open();
    QStringList calls;
    // The handler runs inside setValue, when the new value is already in place; oldValue still
    // gives what the row held when it was read.
    t.setFieldChangedHandler([&](DataSet &ds, const QString &field) {
        calls << field + QLatin1Char(':') + ds.oldValue(field).toString() + QStringLiteral("->") +
                     ds.value(field).toString();
    });
    t.append();
    t.setValue(QStringLiteral("Category"), QStringLiteral("Cooks"));
    t.setValue(QStringLiteral("Color"), 1);
    t.post();
    QVERIFY(calls.isEmpty()); // never while inserting

    QVERIFY(t.edit());
    t.setValue(QStringLiteral("Color"), 1); // the same value: no change
    t.setValue(QStringLiteral("Category"), QStringLiteral("Chefs"));
    QCOMPARE(calls, QStringList{QStringLiteral("Category:Cooks->Chefs")});
    t.post();
    QCOMPARE(t.asString(QStringLiteral("Category")), QStringLiteral("Chefs"));
}

void TestEngine::cancelRestoresAndOldValue()
{
    Table t(*m_db, QStringLiteral("Categories"));
    t.open();
    t.appendRecord({QStringLiteral("Bar"), QStringLiteral("Drinks"), 3});
    // Values can be set only after edit() or append(); while browsing, setValue is refused.
    QCOMPARE(engineCode([&] { t.setValue(QStringLiteral("Color"), 4); }), EngineCode::WrongState);
    QVERIFY(t.edit());
    t.setValue(QStringLiteral("Description"), QStringLiteral("Cocktails"));
    // During an edit both values are at hand: oldValue gives the one read, asString the pending
    // one. cancel() then goes back to the first.
    QCOMPARE(t.oldValue(QStringLiteral("Description")).toString(), QStringLiteral("Drinks"));
    QCOMPARE(t.asString(QStringLiteral("Description")), QStringLiteral("Cocktails"));
    t.cancel();
    QCOMPARE(t.asString(QStringLiteral("Description")), QStringLiteral("Drinks"));
    // Moving while editing posts, as the grid's navigation expects.
    QVERIFY(t.edit());
    t.clear(QStringLiteral("Description"));
    // There is only one row, so first() ends on the same record, but as a move it still posts. The
    // cleared field is then NULL, not empty text.
    t.first();
    QCOMPARE(t.state(), DataSet::State::Browse);
    QVERIFY(t.isNull(QStringLiteral("Description")));
}

void TestEngine::beforeDeleteMayStopTheDelete()
{
    Table t(*m_db, QStringLiteral("Categories"));
    t.open();
    for (const char *c : {"A", "B", "C"})
        t.appendRecord({QString::fromLatin1(c)});
    // A handler stops the delete by throwing. It runs with the doomed row still current, which is
    // how it can look at the fields.
    t.setBeforeDeleteHandler([](DataSet &ds) {
        if (ds.asString(QStringLiteral("Category")) == QLatin1String("B"))
            throw std::runtime_error("B is in use");
    });
    QVERIFY(t.findKey({QStringLiteral("B")}));
    // The handler's exception leaves deleteRecord as it was thrown, not turned into an
    // EngineError, and the row stays.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, t.deleteRecord());
    QCOMPARE(t.recordCount(), 3);
    QVERIFY(t.findKey({QStringLiteral("A")}));
    t.deleteRecord();
    QCOMPARE(t.recordCount(), 2);
    QCOMPARE(t.asString(QStringLiteral("Category")), QStringLiteral("B")); // the next row
    // C is last and has no row after it, so after its delete the cursor falls back to B.
    t.last();
    t.deleteRecord();
    QCOMPARE(t.asString(QStringLiteral("Category")), QStringLiteral("B")); // the new last row
    // Without the handler B can go too. The table is then empty, and a further delete has no row
    // to work on, which is a wrong state.
    t.setBeforeDeleteHandler(nullptr);
    t.deleteRecord();
    QVERIFY(t.eof() && t.bof());
    QCOMPARE(engineCode([&] { t.deleteRecord(); }), EngineCode::WrongState);
}

void TestEngine::editErrorHandlerAnswers()
{
    Table a(*m_db, QStringLiteral("Categories"));
    // Two Table objects on one Database lock each other out just as two users would.
    Table b(*m_db, QStringLiteral("Categories"));
    a.open();
    a.appendRecord({QStringLiteral("Cooks")});
    b.open();
    QVERIFY(a.edit()); // a holds the row lock

    QCOMPARE(engineCode([&] { b.edit(); }), EngineCode::RowLocked); // no handler: thrown

    QList<int> codes;
    // The handler's answer decides what edit() does with the error. Abort makes it return false
    // without throwing, and the table goes on browsing.
    b.setEditErrorHandler([&](DataSet &, const EngineError &e) {
        codes << e.code();
        return DataSet::EditAction::Abort;
    });
    QVERIFY(!b.edit());
    QCOMPARE(b.state(), DataSet::State::Browse);

    // Retry makes edit() try again from the start. The handler has to remove the cause first, here
    // by ending a's edit, or the same error would come back.
    b.setEditErrorHandler([&](DataSet &, const EngineError &e) {
        codes << e.code();
        a.cancel(); // the other editor lets go; the retry then gets the row
        return DataSet::EditAction::Retry;
    });
    QVERIFY(b.edit());
    // One entry from the handler that aborted and one from the handler that retried: the second
    // attempt succeeded and did not call it again.
    QCOMPARE(codes, QList<int>({EngineCode::RowLocked, EngineCode::RowLocked}));
    b.cancel();

    QVERIFY(a.edit());
    // Fail gives the caller the exception, as if there were no handler.
    b.setEditErrorHandler([](DataSet &, const EngineError &) { return DataSet::EditAction::Fail; });
    QCOMPARE(engineCode([&] { b.edit(); }), EngineCode::RowLocked);
    // Deleting a row another editor holds is refused too.
    QCOMPARE(engineCode([&] { b.deleteRecord(); }), EngineCode::RowLocked);
    // Posting ends a's edit, and the row that b could not delete is still there.
    a.post();
    QCOMPARE(b.recordCount(), 1);
}

void TestEngine::rowChangedSinceRead()
{
    Table a(*m_db, QStringLiteral("Categories"));
    Table b(*m_db, QStringLiteral("Categories"));
    a.open();
    a.appendRecord({QStringLiteral("Cooks"), QStringLiteral("one")});
    b.open();
    QVERIFY(a.edit());
    a.setValue(QStringLiteral("Description"), QStringLiteral("two"));
    a.post();

    // b read the row before a's change: its edit is refused until it has read the row again.
    QList<int> codes;
    b.setEditErrorHandler([&](DataSet &ds, const EngineError &e) {
        codes << e.code();
        // Without the refresh b would still hold the old row and the retry would be refused again.
        // One entry in codes shows that one refresh is enough.
        ds.refresh();
        return DataSet::EditAction::Retry;
    });
    QVERIFY(b.edit());
    QCOMPARE(codes, QList<int>{EngineCode::RowChanged});
    QCOMPARE(b.asString(QStringLiteral("Description")), QStringLiteral("two"));
    b.cancel();

    // A change made by SQL while the row is being edited is found at post; nothing is overwritten.
    QVERIFY(a.edit());
    a.setValue(QStringLiteral("Description"), QStringLiteral("mine"));
    // The row lock holds off other edits and deletes through tables and queries' cursors, but not
    // an SQL statement: the UPDATE goes through while a is editing. The check at post() is what
    // keeps a from overwriting it.
    Query q(*m_db);
    q.setSql(QStringLiteral("UPDATE Categories SET Description = 'theirs'"));
    QCOMPARE(q.execute(), 1);
    QCOMPARE(engineCode([&] { a.post(); }), EngineCode::RowChanged);
    a.cancel();
    RawDb raw(m_db->filePath());
    QCOMPARE(raw.value(QStringLiteral("SELECT Description FROM Categories")).toString(),
             QStringLiteral("theirs"));

    // A row deleted since it was read.
    a.refresh();
    q.setSql(QStringLiteral("DELETE FROM Categories"));
    q.execute();
    a.setEditErrorHandler(nullptr);
    // A row that has vanished is reported with the same code as one that was changed.
    QCOMPARE(engineCode([&] { a.edit(); }), EngineCode::RowChanged);
}

void TestEngine::tableSeesOtherWritersOnMove()
{
    Table t(*m_db, QStringLiteral("Categories"));
    t.open();
    t.appendRecord({QStringLiteral("B")});
    Query q(*m_db);
    // Parameters written as question marks are numbered from 0 in the order they appear.
    q.setSql(QStringLiteral("INSERT INTO Categories (Category, Color) VALUES (?, 0)"));
    q.bindValue(0, QStringLiteral("A"));
    QCOMPARE(q.execute(), 1);
    // The table was not reopened or refreshed: asking for the count is enough to notice the row
    // written by the query.
    QCOMPARE(t.recordCount(), 2);
    t.first();
    QCOMPARE(t.asString(QStringLiteral("Category")), QStringLiteral("A"));

    // Another connection, as another copy would be.
    {
        // The block closes the second connection before the table moves again, so the new row has
        // to be picked up from the file.
        Database other(m_folder->path());
        Table o(other, QStringLiteral("Categories"));
        o.open();
        o.appendRecord({QStringLiteral("C")});
    }
    t.last();
    QCOMPARE(t.asString(QStringLiteral("Category")), QStringLiteral("C"));
}

void TestEngine::scanSurvivesDeletesUnderIt()
{
    Table t(*m_db, QStringLiteral("Categories"));
    t.open();
    for (const char *c : {"A", "B", "C", "D", "E"})
        t.appendRecord({QString::fromLatin1(c)});
    Query q(*m_db);
    QStringList seen;
    // next() goes on from the place B had in the order, not from its row number. B was row 1;
    // after the delete the rows are A, D, E, so going to row 2 would land on E and skip D.
    for (t.first(); !t.eof(); t.next()) {
        const QString c = t.asString(QStringLiteral("Category"));
        seen << c;
        if (c == QLatin1String("B")) {
            // The current row and the one after it vanish behind the cursor's back.
            q.setSql(QStringLiteral("DELETE FROM Categories WHERE Category IN ('B', 'C')"));
            q.execute();
        }
    }
    QCOMPARE(seen, QStringList({"A", "B", "D", "E"}));

    // Deleting every row in a loop ends at an empty table.
    t.first();
    // No next() in this loop: deleteRecord already moves to the following row, and a next() would
    // skip every other one. It ends when no row is left and eof is true.
    while (!t.eof())
        t.deleteRecord();
    QCOMPARE(t.recordCount(), 0);
}

namespace {

// Categories "C00000".."C<n-1>" with Description "d<i>" and Color i, written directly so the
// table is large from its first open.
void writeCategories(const QString &file, int n)
{
    RawDb raw(file);
    // One transaction around all the inserts, so that they are committed together and not one by
    // one.
    raw.value(QStringLiteral("BEGIN"));
    for (int i = 0; i < n; ++i) {
        // The number is padded with zeros to five digits, so the text order of the keys is the
        // order of the numbers: C00009 comes before C00010. Row number, Color and the number in
        // Description are therefore all i, which the tests rely on; it holds up to 100000 rows.
        raw.value(QStringLiteral("INSERT INTO Categories (Category, Description, Color) "
                                 "VALUES (?, ?, ?)"),
                  {QStringLiteral("C%1").arg(i, 5, 10, QLatin1Char('0')),
                   QStringLiteral("d%1").arg(i), i});
    }
    raw.value(QStringLiteral("COMMIT"));
}

} // namespace

void TestEngine::largeTableReadInPages()
{
    // Large enough to be read with its keys first and the rest in pages.
    const int n = 2600;
    writeCategories(m_db->filePath(), n);
    Table t(*m_db, QStringLiteral("Categories"));
    t.open();
    QCOMPARE(t.recordCount(), n);
    // Reads out of sequence from the start, middle and end. Row number, Color and the digits in
    // Description agree, so a value taken from the wrong row shows at once.
    for (int row : {0, 249, 250, 1234, n - 1}) {
        QCOMPARE(t.valueAt(row, 1).toString(), QStringLiteral("d%1").arg(row));
        QCOMPARE(t.valueAt(row, 2).toInt(), row);
    }
    t.last();
    QCOMPARE(t.asString(QStringLiteral("Description")), QStringLiteral("d%1").arg(n - 1));
    // The cursor moves across the table and then back by one, so the row before 1700 has to be
    // found as well.
    t.moveTo(1700);
    t.prior();
    QCOMPARE(t.asInteger(QStringLiteral("Color")), 1699);

    // Another order: every row still comes whole, in the new order.
    t.setOrderFields({QStringLiteral("Color")});
    t.first();
    int seen = 0, last = -1;
    for (; !t.eof(); t.next()) {
        const int c = t.asInteger(QStringLiteral("Color"));
        // Colors run from 0 without repeats, so starting at -1 each must exceed the one before.
        // Together with the count of n this shows that no row is skipped or given twice.
        QVERIFY(c > last);
        QCOMPARE(t.asString(QStringLiteral("Description")), QStringLiteral("d%1").arg(c));
        last = c;
        ++seen;
    }
    QCOMPARE(seen, n);

    // Editing a row whose page was never read: it is read as it becomes current.
    t.setOrderFields({});
    // In the table's own order row 2222 is the one with Color 2222, which is how the direct read
    // below finds it.
    t.moveTo(2222);
    QVERIFY(t.edit());
    t.setValue(QStringLiteral("Description"), QStringLiteral("edited"));
    t.post();
    RawDb raw(m_db->filePath());
    QCOMPARE(raw.value(QStringLiteral("SELECT Description FROM Categories WHERE Color = 2222"))
                 .toString(),
             QStringLiteral("edited"));
    // The table itself must show the new text too, not just the file.
    QCOMPARE(t.valueAt(2222, 1).toString(), QStringLiteral("edited"));
}

void TestEngine::largeTableSearchAndOtherWriters()
{
    const int n = 1500;
    writeCategories(m_db->filePath(), n);
    Table t(*m_db, QStringLiteral("Categories"));
    t.open();

    // Locate over a field outside the order.
    QVERIFY(t.locate(QStringLiteral("Description"), QStringLiteral("d1403")));
    QCOMPARE(t.recNo(), 1403);
    QVERIFY(!t.locate(QStringLiteral("Description"), QStringLiteral("nowhere")));
    QCOMPARE(t.recNo(), 1403);

    // A field read for a search stays in line with the rows when one is deleted here.
    t.readField(1);
    QCOMPARE(t.valueAt(1000, 1).toString(), QStringLiteral("d1000"));
    t.moveTo(1000);
    // The rows behind the deleted one move up by one: d1001 is now row 1000, and the last row, n -
    // 2 = 1498, holds d1499. A column kept apart from the rows has to lose the same entry, or it
    // would be off by one from here on.
    t.deleteRecord();
    QCOMPARE(t.recordCount(), n - 1);
    QCOMPARE(t.valueAt(1000, 1).toString(), QStringLiteral("d1001"));
    QCOMPARE(t.valueAt(n - 2, 1).toString(), QStringLiteral("d%1").arg(n - 1));

    // Another copy changes and deletes rows whose pages were not read yet.
    t.close();
    t.open();
    {
        Database other(m_folder->path());
        Query q(other);
        q.setSql(QStringLiteral("UPDATE Categories SET Description = 'theirs' WHERE Color = 1300"));
        QCOMPARE(q.execute(), 1);
        // BETWEEN takes in both ends, so 1200 to 1209 are ten rows.
        q.setSql(QStringLiteral("DELETE FROM Categories WHERE Color BETWEEN 1200 AND 1209"));
        QCOMPARE(q.execute(), 10);
    }
    // The grid shows what is known of the deleted rows without failing...
    QCOMPARE(t.valueAt(1199, 0).toString(), QStringLiteral("C01200"));
    QVERIFY(!t.valueAt(1199, 1).isValid());
    // ... and the next move reads the rows again.
    t.moveTo(1289);
    QCOMPARE(t.recordCount(), n - 11);
    QCOMPARE(t.asString(QStringLiteral("Description")), QStringLiteral("theirs"));
    // The edit is accepted because the move has read the changed row again; with the old one it
    // would be refused as changed.
    QVERIFY(t.edit());
    t.cancel();
}

void TestEngine::exclusiveOpenInOneProcess()
{
    Table a(*m_db, QStringLiteral("Shifts"));
    Table b(*m_db, QStringLiteral("shifts")); // any spelling names the same table
    a.open();
    // One ordinary open is enough to refuse an exclusive one, and also maintenance by a table that
    // is not open itself.
    QCOMPARE(engineCode([&] { b.openExclusive(); }), EngineCode::AccessDenied);
    QCOMPARE(engineCode([&] { b.optimise(); }), EngineCode::AccessDenied);
    a.close();
    b.openExclusive();
    QVERIFY(b.isExclusive());
    // It works the other way round too: while b holds the table exclusively, even an ordinary open
    // is refused.
    QCOMPARE(engineCode([&] { a.open(); }), EngineCode::AccessDenied);
    // The holder of the exclusive open may maintain the table.
    b.appendRecord({QStringLiteral("Early")});
    b.repair();
    b.optimise();
    QCOMPARE(b.recordCount(), 1);
    b.close();
    // Closing b gives up the exclusive hold, and the row has come through repair and optimise.
    a.open();
    QCOMPARE(a.recordCount(), 1);
}

void TestEngine::transactions()
{
    Table t(*m_db, QStringLiteral("Categories"));
    t.open();
    m_db->startTransaction();
    // Transactions do not nest. The refused second start leaves the first one running, as the
    // rollback below shows.
    QCOMPARE(engineCode([&] { m_db->startTransaction(); }), EngineCode::WrongState);
    t.appendRecord({QStringLiteral("A")});
    t.appendRecord({QStringLiteral("B")});
    // The table sees its own rows before they are committed, and loses them on rollback without
    // being opened again.
    QCOMPARE(t.recordCount(), 2);
    m_db->rollback();
    QVERIFY(!m_db->inTransaction());
    QCOMPARE(t.recordCount(), 0);

    {
        // The object starts a transaction and ends it with its scope: kept if commit() was called,
        // otherwise rolled back, also when an exception leaves the block.
        Transaction tr(*m_db);
        t.appendRecord({QStringLiteral("C")});
        tr.commit();
    }
    {
        Transaction tr(*m_db);
        t.appendRecord({QStringLiteral("D")});
    } // rolled back
    // Only C is left: A and B went with the rollback, D with the block that was never committed.
    QCOMPARE(t.recordCount(), 1);
    QCOMPARE(engineCode([&] { m_db->commit(); }), EngineCode::WrongState);

    // After flush the database file alone (copied without its log) holds the rows.
    t.flush();
    TestFolder copy;
    // A database file has a fixed name, so the copy needs a folder of its own; QFile::copy does
    // not overwrite an existing file.
    QVERIFY(QFile::copy(m_db->filePath(), copy.file(Database::FileName)));
    Database copied(copy.path());
    Table c(copied, QStringLiteral("Categories"));
    c.open();
    QCOMPARE(c.recordCount(), 1);
}

void TestEngine::queryParametersAndResults()
{
    Table e(*m_db, QStringLiteral("Employees"));
    e.open();
    e.appendRecord({QStringLiteral("O'Brien"), QStringLiteral("Pat"), {}, QStringLiteral("Bar")});
    e.appendRecord({QStringLiteral("Smith"), QStringLiteral("Al"), {}, QStringLiteral("Bar")});
    e.appendRecord({QStringLiteral("Jones"), QStringLiteral("Di"), {}, QStringLiteral("Cooks")});

    Query q(*m_db);
    q.setSql(QStringLiteral("SELECT EmployeeID, FirstName FROM Employees WHERE Category = ? AND "
                            "EmployeeID <> ? ORDER BY EmployeeID"));
    // Bound values never become part of the SQL text, so names with an apostrophe need no
    // doubling. Of the two rows in Bar, Smith is excluded and O'Brien remains.
    q.bindValue(0, QStringLiteral("Bar"));
    q.bindValue(1, QStringLiteral("Smith"));
    q.open();
    QCOMPARE(q.recordCount(), 1);
    QCOMPARE(q.asString(QStringLiteral("EmployeeID")), QStringLiteral("O'Brien"));
    QCOMPARE(q.fieldCount(), 2);

    q.setSql(QStringLiteral("SELECT Category, COUNT(*) AS N, MAX(PasswordLastChanged) AS Last "
                            "FROM Employees WHERE Category LIKE :pat GROUP BY Category "
                            "ORDER BY N DESC"));
    // A named parameter is bound here with its colon and further down without; both spellings
    // work. The pattern matches Cooks but not Bar, which leaves one group with one row.
    q.bindValue(QStringLiteral(":pat"), QStringLiteral("%o%"));
    q.open();
    QCOMPARE(q.recordCount(), 1);
    QCOMPARE(q.asString(QStringLiteral("Category")), QStringLiteral("Cooks"));
    QCOMPARE(q.asInteger(QStringLiteral("N")), 1);
    // A grouped row stands for several table rows, so there is nothing an edit could be written
    // to.
    QVERIFY(!q.canModify());

    // A date bound as a QDate compares with the stored text.
    q.setSql(QStringLiteral("SELECT COUNT(*) AS N FROM Employees WHERE PasswordLastChanged = "
                            ":today"));
    q.bindValue(QStringLiteral("today"), QDate::currentDate());
    q.open();
    // All three employees were added without PasswordLastChanged and so got today as the default.
    QCOMPARE(q.asInteger(QStringLiteral("N")), 3);

    // A column of a join keeps its field's type.
    Table a(*m_db, QStringLiteral("EmployeesAvailable"));
    a.open();
    a.appendRecord({QStringLiteral("Jones"), 2, QTime(8, 0), QTime(12, 0)});
    q.setSql(QStringLiteral("SELECT e.FirstName, a.TimeFrom FROM Employees e JOIN "
                            "EmployeesAvailable a ON a.EmployeeID = e.EmployeeID"));
    q.open();
    // The time comes back as a QTime, not as the stored text, although the column reaches the
    // result through a join and an alias.
    QCOMPARE(q.value(QStringLiteral("TimeFrom")), QVariant(QTime(8, 0)));
    QVERIFY(!q.canModify());
    QCOMPARE(engineCode([&] { q.edit(); }), EngineCode::WrongState);

    q.setSql(QStringLiteral("SELECT * FROM Employees WHERE EmployeeID = :id"));
    QCOMPARE(engineCode([&] { q.open(); }), EngineCode::General); // no value for :id
}

void TestEngine::queryWithItsValues()
{
    Table e(*m_db, QStringLiteral("Employees"));
    e.open();
    e.appendRecord({QStringLiteral("Ames"), QStringLiteral("Al"), {}, QStringLiteral("Bar")});
    e.appendRecord({QStringLiteral("Bell"), QStringLiteral("Bo"), {}, QStringLiteral("Bar")});
    e.appendRecord({QStringLiteral("Cole"), QStringLiteral("Cy"), {}, QStringLiteral("Cooks")});
    e.close();

    // Every row in order, typed by its field, and the result closed afterwards.
    Query q(*m_db,
            QStringLiteral("SELECT EmployeeID, PasswordLastChanged FROM Employees WHERE "
                           "Category = ? AND EmployeeID <> ? ORDER BY EmployeeID DESC"),
            {QStringLiteral("Bar"), QStringLiteral("Nobody")});
    QStringList seen;
    // forEachRow opens the query, calls back once per row with a number counted from 0, and closes
    // it. Descending order puts Bell before Ames.
    q.forEachRow([&](const QueryRow &row) {
        seen << QString::number(row.index()) + QLatin1Char(':') + row(0).toString();
        QCOMPARE(row(1).typeId(), QMetaType::QDate);
        QVERIFY(row(7).isNull()); // past the last column
    });
    // The extra parentheses are needed: the preprocessor splits macro arguments at commas inside
    // braces, but not inside parentheses.
    QCOMPARE(seen, (QStringList{QStringLiteral("0:Bell"), QStringLiteral("1:Ames")}));
    QVERIFY(!q.isOpen());

    // bindAll replaces every value bound before; the query runs again with the new ones.
    q.bindAll({QStringLiteral("Cooks"), QStringLiteral("Nobody")});
    QCOMPARE(q.firstValue(), QVariant(QStringLiteral("Cole")));
    q.bindAll({QStringLiteral("Floor"), QStringLiteral("Nobody")});
    // No row gives a null value and no error, so firstValue alone cannot tell a missing row from a
    // NULL in it; hasRows can.
    QVERIFY(q.firstValue().isNull());
    QVERIFY(!q.hasRows());
    QVERIFY(!q.isOpen());

    // The result of execute is the number of rows changed, here Ames and Bell.
    QCOMPARE(Query(*m_db, QStringLiteral("UPDATE Employees SET Category = ? WHERE Category = ?"),
                   {QStringLiteral("Floor"), QStringLiteral("Bar")})
                 .execute(),
             2);
    QVERIFY(Query(*m_db, QStringLiteral("SELECT 1 FROM Employees WHERE Category = ?"),
                  {QStringLiteral("Floor")})
                .hasRows());

    // Too few values is an error, not a NULL; a failed read leaves nothing open.
    q.bindAll({QStringLiteral("Bar")});
    QCOMPARE(engineCode([&] { q.forEachRow([](const QueryRow &) { QFAIL("no row expected"); }); }),
             EngineCode::General);
    QVERIFY(!q.isOpen());
}

void TestEngine::queryEditableSingleTable()
{
    Table s(*m_db, QStringLiteral("Shifts"));
    s.open();
    s.appendRecord({QStringLiteral("Early"), QTime(6, 0), QTime(14, 0)});
    s.appendRecord({QStringLiteral("Late"), QTime(14, 0), QTime(22, 0)});

    Query q(*m_db);
    // Renamed column, table alias, condition, order and closing semicolon do not stand in the way
    // of editing, as long as each result row is one row of one table.
    q.setSql(QStringLiteral("SELECT Shift AS Name, EndTime FROM Shifts sh WHERE sh.StartTime >= "
                            "'06:00:00' ORDER BY Shift DESC;"));
    q.open();
    QVERIFY(q.isEditable());
    QCOMPARE(q.sourceTable(), QStringLiteral("Shifts"));
    QCOMPARE(q.fieldCount(), 2); // the row id stays hidden
    QCOMPARE(q.asString(QStringLiteral("Name")), QStringLiteral("Late"));
    QVERIFY(q.edit());
    q.setValue(QStringLiteral("EndTime"), QTime(23, 0));
    // Name is only the alias, but the limits of the field behind it, Shift, apply, and 16
    // characters are too many. The refused value leaves the edit open and the rest intact, so
    // post() still writes EndTime.
    QCOMPARE(engineCode([&] { q.setValue(QStringLiteral("Name"), QString(16, 'x')); }),
             EngineCode::InvalidValue);
    q.post();
    QCOMPARE(q.value(QStringLiteral("EndTime")), QVariant(QTime(23, 0)));
    s.first();
    // The change made through the query is seen by the table, and the key is still Late, so
    // nothing of the refused name got through.
    QVERIFY(s.findKey({QStringLiteral("Late")}));
    QCOMPARE(s.value(QStringLiteral("EndTime")), QVariant(QTime(23, 0)));

    // New rows go into the source table as well, with the value for Name stored in Shift; both
    // counts rise to 3.
    q.append();
    q.setValue(QStringLiteral("Name"), QStringLiteral("Night"));
    q.post();
    QCOMPARE(q.recordCount(), 3);
    QCOMPARE(s.recordCount(), 3);
    q.first();
    q.deleteRecord();
    QCOMPARE(s.recordCount(), 2);

    // A row held by a table editor is locked for the query's edit too.
    s.first();
    QVERIFY(s.edit());
    q.first();
    q.moveTo(0);
    bool locked = false;
    // The query has its own order, so the row that s holds is looked up by name. The edit is tried
    // on that row alone; it must fail with the lock code.
    for (q.first(); !q.eof(); q.next()) {
        if (q.asString(QStringLiteral("Name")) == s.asString(QStringLiteral("Shift")))
            locked = engineCode([&] { q.edit(); }) == EngineCode::RowLocked;
    }
    QVERIFY(locked);
    s.cancel();
}

void TestEngine::queryReadOnlyAndErrors()
{
    Query q(*m_db);
    // Duplicates removed, two tables, groups, a computed column, a subquery and a union: in each
    // case a result row or column cannot be traced back to a single stored one. The queries still
    // open and can be read.
    for (const char *sql :
         {"SELECT DISTINCT Category FROM Employees", "SELECT * FROM Employees, Categories",
          "SELECT Category, count(*) FROM Employees GROUP BY Category",
          "SELECT EmployeeID || '!' AS X FROM Employees", "SELECT * FROM (SELECT * FROM Employees)",
          "SELECT Category FROM Categories UNION SELECT Category FROM Employees"}) {
        q.setSql(QString::fromLatin1(sql));
        q.open();
        QVERIFY2(!q.isEditable(), sql);
    }
    q.setSql(QStringLiteral("SELEC * FROM Employees"));
    QString message;
    // setSql accepts any text; faulty SQL is reported only on opening, with the database's own
    // wording in the message.
    QCOMPARE(engineCode([&] { q.open(); }, &message), EngineCode::General);
    QVERIFY2(message.contains(QLatin1String("syntax error")), qPrintable(message));
    q.setSql(QStringLiteral("DELETE FROM Employees"));
    QCOMPARE(engineCode([&] { q.open(); }), EngineCode::General); // returns no rows
    q.setSql(QStringLiteral("SELECT 1; SELECT 2"));
    // A query holds one statement; several in a row go through executeScript.
    QCOMPARE(engineCode([&] { q.open(); }), EngineCode::General);
}

void TestEngine::executeScript()
{
    Query q(*m_db);
    const int n = q.executeScript(QStringLiteral(
        "INSERT INTO Categories (Category, Description, Color) VALUES ('A', 'semi;colon', 1);\n"
        "-- a comment; with a semicolon\n"
        "INSERT INTO Categories (Category, Color) VALUES ('B', 2); /* ; */\n"
        "UPDATE Categories SET Color = Color + 10;\n"));
    QCOMPARE(n, 4);
    QCOMPARE(q.rowsAffected(), 4);
    RawDb raw(m_db->filePath());
    QCOMPARE(raw.column(QStringLiteral("SELECT Category, Description, Color FROM Categories "
                                       "ORDER BY 1")),
             QStringList({"A|semi;colon|11", "B|NULL|12"}));

    q.setSql(QStringLiteral("UPDATE Categories SET Color = :c WHERE Category = :k"));
    q.bindValue(QStringLiteral("c"), 7);
    q.bindValue(QStringLiteral("k"), QStringLiteral("B"));
    QCOMPARE(q.execute(), 1);

    QString message;
    QCOMPARE(engineCode(
                 [&] {
                     q.executeScript(QStringLiteral("DELETE FROM Categories WHERE Category = 'A'; "
                                                    "INSERT INTO Nowhere VALUES (1);"));
                 },
                 &message),
             EngineCode::General);
    QVERIFY2(message.startsWith(QLatin1String("Statement 2 of 2:")), qPrintable(message));
    QCOMPARE(raw.value(QStringLiteral("SELECT count(*) FROM Categories")).toInt(), 1);

    // One statement prepared once and run for each list of values, in order, up to the first
    // that fails.
    q.setSql(QStringLiteral("INSERT INTO Categories (Category, Color) VALUES (?, ?), (?, ?)"));
    QCOMPARE(q.executeForEach({{QStringLiteral("C"), 3, QStringLiteral("D"), 4},
                               {QStringLiteral("E"), 5, QStringLiteral("it's"), 6}}),
             4);
    QCOMPARE(raw.column(QStringLiteral("SELECT Category, Color FROM Categories ORDER BY 1")),
             QStringList({"B|7", "C|3", "D|4", "E|5", "it's|6"}));
    QCOMPARE(engineCode([&] {
                 q.executeForEach(
                     {{QStringLiteral("F"), 6, QStringLiteral("G"), 7}, {QStringLiteral("H"), 8}});
             }),
             EngineCode::General);
    QCOMPARE(q.rowsAffected(), 2);
    QCOMPARE(engineCode([&] {
                 q.executeForEach({{QStringLiteral("I"), 9, QStringLiteral("B"), 10}});
             }),
             EngineCode::KeyViolation);
    QCOMPARE(raw.value(QStringLiteral("SELECT count(*) FROM Categories")).toInt(), 7);
    q.setSql(QStringLiteral("UPDATE Categories SET Color = :c"));
    QCOMPARE(engineCode([&] { q.executeForEach({{1}}); }), EngineCode::General);
}

void TestEngine::restructureKeepsRows()
{
    Table s(*m_db, QStringLiteral("Shifts"));
    s.open();
    s.appendRecord({QStringLiteral("Early"), QTime(6, 0), QTime(14, 0), {}, 1, 255});
    s.appendRecord({QStringLiteral("Late"), QTime(14, 0), QTime(22, 0), QStringLiteral("Ann"), 2});
    // Restructuring needs the table to itself and is refused while it is open, even by this same
    // object.
    s.close();

    // The definition is a copy to work on; nothing in the database changes before restructure() is
    // called with it.
    TableDef def = m_db->tableDef(QStringLiteral("Shifts"));
    QCOMPARE(def.version, (TableVersion{1, 3}));
    // Delete a field and an index, insert one, retype one, add an index; new version.
    def.fields.removeAt(def.fieldIndex(QStringLiteral("Color")));
    // Goes in at position 1, so the fields behind it shift. That is why the next line looks up its
    // field by name after the insert and not by a number kept from before.
    def.fields.insert(
        1, FieldDef{QStringLiteral("Note"), FieldType::Text, 30, false, QStringLiteral("n/a")});
    def.fields[def.fieldIndex(QStringLiteral("Sequence"))].type = FieldType::Integer;
    def.indexes.removeAt(1);
    def.indexes << IndexDef{
        QStringLiteral("ShiftManager"), {QStringLiteral("Manager")}, false, false};
    def.version = TableVersion{1, 4};
    def.description = QStringLiteral("Shifts, restructured");
    s.restructure(def);

    // Read back from the database, so the checks see what was stored and not the object passed in.
    const TableDef now = m_db->tableDef(QStringLiteral("Shifts"));
    QVERIFY(now.sameLayout(def));
    QCOMPARE(now.version, (TableVersion{1, 4}));
    QCOMPARE(now.description, QStringLiteral("Shifts, restructured"));
    s.open();
    QCOMPARE(s.recordCount(), 2);
    QCOMPARE(s.fields().at(1).name, QStringLiteral("Note"));
    // Rows that existed before take the default of the new field, and keep their values in fields
    // that have merely changed position.
    QCOMPARE(s.asString(QStringLiteral("Note")), QStringLiteral("n/a"));
    QCOMPARE(s.value(QStringLiteral("StartTime")), QVariant(QTime(6, 0)));
    s.setIndexName(QStringLiteral("ShiftManager"));
    s.first();
    QCOMPARE(s.asString(QStringLiteral("Shift")), QStringLiteral("Early")); // NULL manager first
    // The index removed above, the one at position 1, was Sequence: its name is no longer
    // accepted.
    QCOMPARE(engineCode([&] { s.setIndexName(QStringLiteral("Sequence")); }), EngineCode::General);

    // Row ids and the autoinc counter survive a rebuild.
    Table sched(*m_db, QStringLiteral("Schedules"));
    sched.open();
    // These get 1, 2 and 3, and then 3 is deleted. If the rebuild took its counter from the rows
    // left, the next number would be 3 again; it has to be 4.
    for (int i = 0; i < 3; ++i)
        sched.appendRecord({{}, QStringLiteral("S%1").arg(i)});
    sched.last();
    sched.deleteRecord();
    sched.close();
    TableDef sd = m_db->tableDef(QStringLiteral("Schedules"));
    sd.fields << FieldDef{QStringLiteral("Extra"), FieldType::Boolean, 0, false,
                          QStringLiteral("True")};
    sched.restructure(sd);
    sched.open();
    sched.appendRecord({{}, QStringLiteral("S9")});
    QCOMPARE(sched.asInteger(QStringLiteral("ScheduleID")), 4);
    // The default is written as text in the definition and read as a Boolean; the row added after
    // the rebuild gets it like any other default.
    QCOMPARE(sched.asBoolean(QStringLiteral("Extra")), true);
}

void TestEngine::restructureRefusesWhatDoesNotFit()
{
    Table e(*m_db, QStringLiteral("Employees"));
    e.open();
    e.appendRecord({QStringLiteral("Ann"), QStringLiteral("Annabelle")});
    TableDef def = e.definition();
    // Annabelle has 9 characters and would no longer fit into 5.
    def.fields[def.fieldIndex(QStringLiteral("FirstName"))].size = 5;
    QCOMPARE(engineCode([&] { e.restructure(def); }), EngineCode::AccessDenied); // open shared
    e.close();
    QString message;
    // With the table closed the request gets as far as the data, and one row that does not fit
    // refuses the whole change instead of being cut short.
    QCOMPARE(engineCode([&] { e.restructure(def); }, &message), EngineCode::InvalidValue);
    QVERIFY2(message.contains(QLatin1String("\"FirstName\"")) &&
                 message.contains(QLatin1String("\"Employees\"")),
             qPrintable(message));
    // Starts from the stored definition again, so that the shortened FirstName plays no part. Ann
    // has no last name, so making LastName required cannot hold for her row.
    TableDef required = m_db->tableDef(QStringLiteral("Employees"));
    required.fields[required.fieldIndex(QStringLiteral("LastName"))].required = true;
    QCOMPARE(engineCode([&] { e.restructure(required); }, &message), EngineCode::InvalidValue);
    QCOMPARE(message, QStringLiteral("Field \"LastName\" of table \"Employees\" needs a value."));
    // After two refusals both the layout and the row are as they were before.
    QVERIFY(m_db->tableDef(QStringLiteral("Employees")).sameLayout(*Schema::table("Employees")));
    e.open();
    QCOMPARE(e.asString(QStringLiteral("FirstName")), QStringLiteral("Annabelle"));
}

void TestEngine::disconnectClosesTables()
{
    // Created with new because it has to outlive m_db, which this test deletes while the table is
    // open.
    auto *t = new Table(*m_db, QStringLiteral("Categories"));
    t->open();
    // The table has no rows, yet edit() succeeds, so the disconnect below meets a table that is in
    // the middle of an edit.
    QVERIFY(t->edit());
    m_db->disconnect();
    QVERIFY(!t->isOpen());
    t->open(); // connects again
    QVERIFY(m_db->isConnected());
    // The folder can be changed only while disconnected, and opening the table has connected
    // again.
    QCOMPARE(engineCode([&] { m_db->setFolder(QStringLiteral("/elsewhere")); }),
             EngineCode::WrongState);
    // Deleting the database closes the tables that are still open on it. They also learn that it
    // is gone: opening one later is refused as a wrong state and does not reach into the deleted
    // object.
    delete m_db;
    m_db = nullptr;
    QVERIFY(!t->isOpen());
    QCOMPARE(engineCode([&] { t->open(); }), EngineCode::WrongState);
    delete t;

    // A folder without database files is refused on connecting; it is not filled with a new
    // database.
    Database none(m_folder->makeDir(QStringLiteral("empty")));
    QCOMPARE(engineCode([&] { none.connect(); }), EngineCode::TableNotFound);
}

// Supplies main() with a QCoreApplication, so the tests run without a display. The moc file is
// included below because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestEngine)
#include "tst_engine.moc"
