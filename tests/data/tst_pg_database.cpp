#include "data/Schema.h"
#include "data/engine/Database.h"
#include "data/engine/Query.h"
#include "data/engine/ServerConnection.h"
#include "data/engine/ServerEngine.h"
#include "data/engine/Table.h"
#include "support/PgServer.h"

#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

// The engine adapter's Database, Table and Query on a real private PostgreSQL server: the
// schema's layouts read back, the same rows, order and errors as the SQLite file for the same
// work, and the copies' locks between two connections and with a copy killed while it edits.
class TestPgDatabase : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layoutsReadBackAsTheSchema();
    void emptyServerDatabaseIsRefused();
    void sameWorkGivesTheSameRowsOnBothEngines();
    void twoCopiesGetTheLockAndChangedRowCodes();
    void killedCopyLeavesNoRowLock();
    void sessionLimitsAndKeepalives();
    void droppedConnectionIsMadeAgainAtTheNextAction();
    void droppedConnectionInATransactionSavesNothing();

private:
    static TableDef sample();
};

// Mixes a sized text key, defaults and three kinds of date and time columns. The large-table step
// in exercise reads Note by its position, 6, so a field inserted ahead of it would shift that
// check.
TableDef TestPgDatabase::sample()
{
    TableDef def;
    def.name = QStringLiteral("Sample");
    def.description = QStringLiteral("Sample table");
    def.version = {2, 1};
    def.fields = {
        {QStringLiteral("Code"), FieldType::Text, 5, true, {}},
        {QStringLiteral("Count"), FieldType::Word, 0, false, QStringLiteral("0")},
        {QStringLiteral("Active"), FieldType::Boolean, 0, false, QStringLiteral("True")},
        {QStringLiteral("Day"), FieldType::Date, 0, false, {}},
        {QStringLiteral("At"), FieldType::Time, 0, false, {}},
        {QStringLiteral("Stamp"), FieldType::DateTime, 0, false, {}},
        {QStringLiteral("Note"), FieldType::Text, 0, false, QStringLiteral("none")},
    };
    // The primary key has no name, and exercise returns to its order by setting an empty index
    // name.
    IndexDef pk;
    pk.primary = true;
    pk.unique = true;
    pk.fields = {QStringLiteral("Code")};
    // This index must stay non-unique: exercise posts b and C with the same day and time.
    IndexDef byDay;
    byDay.name = QStringLiteral("SampleByDay");
    byDay.fields = {QStringLiteral("Day"), QStringLiteral("At")};
    def.indexes = {pk, byDay};
    return def;
}

namespace {

// Walks the set from first to eof in its current order and range, so the text depends on the index
// and range set beforehand, and the cursor is left at the end. Null is written as NULL to keep it
// apart from an empty string.
QString dump(DataSet &t)
{
    QStringList rows;
    t.first();
    while (!t.eof()) {
        QStringList cells;
        for (int i = 0; i < t.fieldCount(); ++i)
            cells << (t.isNull(i) ? QStringLiteral("NULL") : t.value(i).toString());
        rows << cells.join(QLatin1Char('|'));
        t.next();
    }
    return rows.join(QLatin1Char('\n'));
}

// Count and Note are left unset here, so what they hold afterwards comes from the layout's
// defaults. An exception from any step leaves the appended record pending, and the caller has to
// cancel it.
void add(Table &t, const QString &code, const QVariant &day, const QVariant &at, bool active)
{
    t.append();
    t.setValue(QStringLiteral("Code"), code);
    t.setValue(QStringLiteral("Day"), day);
    t.setValue(QStringLiteral("At"), at);
    t.setValue(QStringLiteral("Active"), active);
    t.setValue(QStringLiteral("Stamp"), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 120)));
    t.post();
}

// The same work on either engine; what it leaves, as text, in `result`.
void exercise(Database &db, const TableDef &def, QString *result)
{
    db.createTable(def);
    QStringList out;
    Table t(db, def.name);
    // While this index is set, findKey and setRange take values for Day and At, not for Code.
    t.setIndexName(QStringLiteral("SampleByDay"));
    t.open();
    add(t, QStringLiteral("b"), QDate(2024, 5, 6), QTime(8, 30), true);
    add(t, QStringLiteral("a"), QVariant(), QVariant(), false);
    add(t, QStringLiteral("C"), QDate(2024, 5, 6), QTime(8, 30), true);
    add(t, QStringLiteral("B"), QDate(2024, 1, 1), QTime(23, 59, 59), false);
    add(t, QStringLiteral("gone"), QDate(2023, 1, 1), QVariant(), true);
    // The code has 7 characters where the field takes 5. The cancel that follows drops the record
    // this failed add began.
    QVERIFY_THROWS_EXCEPTION(EngineError, add(t, QStringLiteral("toolong"), QVariant(), {}, true));
    t.cancel();

    // Just the first of the index's two fields is given, so this is a search by partial key; it
    // finds B.
    QVERIFY(t.findKey({QDate(2024, 1, 1)}));
    t.edit();
    t.setValue(QStringLiteral("Count"), 7);
    // The apostrophe would end a string literal early if values were pasted into the SQL text.
    t.setValue(QStringLiteral("Note"), QStringLiteral("it's"));
    t.post();
    QVERIFY(t.findKey({QDate(2023, 1, 1)}));
    t.deleteRecord();

    // A failed statement inside a transaction undoes only itself.
    db.startTransaction();
    try {
        add(t, QStringLiteral("a"), QVariant(), QVariant(), true);
        out << QStringLiteral("duplicate key accepted");
    } catch (const EngineError &e) {
        // The error code goes into the output, so both engines must report the same one for a
        // duplicate key.
        out << QStringLiteral("duplicate: %1").arg(e.code());
        t.cancel();
    }
    // PostgreSQL by itself refuses further statements in a transaction after one has failed, until
    // a rollback. This insert and the commit work only if the adapter confines the failure to the
    // duplicate row.
    add(t, QStringLiteral("z"), QDate(2025, 2, 3), QTime(1, 2, 3), true);
    db.commit();
    out << dump(t);

    // A range over the index, then the rows in primary key order.
    t.setRange({QDate(2024, 1, 1)}, {QDate(2024, 5, 6)});
    out << dump(t);
    // The range and the index name are settings of the table that outlast a dump. With both
    // lifted, the next dump covers the five rows B, C, a, b and z.
    t.cancelRange();
    t.setIndexName(QString());
    out << dump(t);

    // Adds a computed column to the comparison. Count is 7 for B and 0 for the other four rows, so
    // all five pass the filter and Next is 8 for B and 1 for the rest.
    Query q(db,
            QStringLiteral("SELECT \"Code\", \"Day\", \"Active\", \"Count\" + 1 AS \"Next\" "
                           "FROM \"Sample\" WHERE \"Count\" >= ? ORDER BY \"Code\""),
            {0});
    q.open();
    out << dump(q);
    // Active is true for b, C and z, so three rows are updated. The statement goes past the open
    // table, which is why t is refreshed before the next dump.
    Query u(db,
            QStringLiteral("UPDATE \"Sample\" SET \"Count\" = \"Count\" + 1 WHERE \"Active\" "
                           "= ?"),
            {true});
    out << QStringLiteral("updated %1").arg(u.execute());
    t.refresh();
    out << dump(t);

    // A table large enough to be read by its order first and the rest in pages.
    db.startTransaction();
    // One statement is bound anew for each row, and the surrounding transaction makes the 1200
    // inserts a single commit.
    Query ins(db,
              QStringLiteral("INSERT INTO \"Sample\" (\"Code\", \"Count\", \"Note\") "
                             "VALUES (?, ?, ?)"),
              {});
    for (int i = 0; i < 1200; ++i) {
        // Padding to four digits makes text order follow the number, and L0000 to L1199 fill the 5
        // characters of Code exactly.
        ins.bindAll({QStringLiteral("L%1").arg(i, 4, 10, QLatin1Char('0')), i % 50,
                     QStringLiteral("n%1").arg(i)});
        ins.execute();
    }
    db.commit();
    t.refresh();
    // B and C sort before the L rows, so L0000 is at position 2 counted from 0, and position 1000
    // holds L0998 with the note n998. The lower-case codes come after the L rows.
    out << QStringLiteral("%1 rows; row 1000 holds %2")
               .arg(t.recordCount())
               .arg(t.valueAt(1000, 6).toString());
    // Note has no index. The row with n777 sits at 2 + 777 = 779.
    out << (t.locate(QStringLiteral("Note"), QStringLiteral("n777"))
                ? QStringLiteral("located at %1").arg(t.recNo())
                : QStringLiteral("not located"));
    // Walks all 1205 rows, so a gap or repeat between pages would show in the text. The result is
    // assigned after this point only, and stays empty if a check above returned early.
    out << dump(t);
    *result = out.join(QStringLiteral("\n--\n"));
}

} // namespace

void TestPgDatabase::layoutsReadBackAsTheSchema()
{
    PG_DATABASE_OR_SKIP(conn, QStringLiteral("tst_pg_database_layouts"));
    {
        QSqlDatabase c = ServerConnection::open(conn, QStringLiteral("setup"));
        ServerEngine::createTables(c, Schema::tables());
    }
    ServerConnection::close(QStringLiteral("setup"));

    Database db;
    db.setServer(conn);
    db.connect();
    QCOMPARE(db.tableNames(), Schema::tableNames());
    for (const TableDef &expected : Schema::tables()) {
        const TableDef found = db.tableDef(expected.name.toUpper());
        QCOMPARE(found.name, expected.name);
        for (int i = 0; i < expected.fields.size(); ++i)
            QVERIFY2(found.fields.value(i) == expected.fields.at(i),
                     qPrintable(expected.name + '.' + expected.fields.at(i).name));
        QCOMPARE(found.fields.size(), expected.fields.size());
        QVERIFY2(found.sameLayout(expected), qPrintable(expected.name));
        QCOMPARE(found.version, expected.version);
        QCOMPARE(found.description, expected.description);
        QCOMPARE(db.tableVersion(expected.name), expected.version);
    }
    QVERIFY(db.tableExists(QStringLiteral("employees")));
    QVERIFY(!db.tableExists(QStringLiteral("Nothing")));
    try {
        db.tableDef(QStringLiteral("Nothing"));
        QFAIL("read a layout of a missing table");
    } catch (const EngineError &e) {
        QCOMPARE(e.code(), EngineCode::TableNotFound);
    }
    // The file's maintenance that the server has no use for is refused, not half done.
    Table t(db, QStringLiteral("Messages"));
    t.openExclusive();
    QVERIFY_THROWS_EXCEPTION(EngineError, t.restructure(db.tableDef(QStringLiteral("Messages"))));
    t.repair();
    QCOMPARE(t.recordCount(), 0);
}

void TestPgDatabase::emptyServerDatabaseIsRefused()
{
    PG_DATABASE_OR_SKIP(conn, QStringLiteral("tst_pg_database_empty"));
    Database db;
    db.setServer(conn);
    try {
        db.connect();
        QFAIL("connected to a database without the program's tables");
    } catch (const EngineError &e) {
        QCOMPARE(e.code(), EngineCode::TableNotFound);
    }
    QVERIFY(!db.isConnected());
    // The same object is used again after its failed connect, now to see that the password is what
    // gets it refused.
    db.setServer(conn + QStringLiteral(" password=x"));
    try {
        db.connect();
        QFAIL("connected with a password in the connection");
    } catch (const EngineError &e) {
        QCOMPARE(e.code(), EngineCode::AccessDenied);
    }
}

void TestPgDatabase::sameWorkGivesTheSameRowsOnBothEngines()
{
    PG_DATABASE_OR_SKIP(conn, QStringLiteral("tst_pg_database_same"));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Database::create(dir.path(), {});
    Database file(dir.path());
    QString onFile;
    exercise(file, sample(), &onFile);
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(onFile.contains(QLatin1String("duplicate: 9729")));
    QVERIFY(onFile.contains(QLatin1String("1205 rows; row 1000 holds n998")));
    QVERIFY(onFile.contains(QLatin1String("located at 779")));

    {
        QSqlDatabase c = ServerConnection::open(conn, QStringLiteral("setup"));
        ServerEngine::createTables(c, {});
    }
    ServerConnection::close(QStringLiteral("setup"));
    Database server;
    server.setServer(conn);
    QString onServer;
    exercise(server, sample(), &onServer);
    QVERIFY(!QTest::currentTestFailed());
    QCOMPARE(onServer, onFile);
    QVERIFY(server.tableDef(QStringLiteral("Sample")).sameLayout(sample()));
}

void TestPgDatabase::twoCopiesGetTheLockAndChangedRowCodes()
{
    PG_DATABASE_OR_SKIP(conn, QStringLiteral("tst_pg_database_copies"));
    {
        QSqlDatabase c = ServerConnection::open(conn, QStringLiteral("setup"));
        ServerEngine::createTables(c, {sample()});
        ServerConnection::exec(c, QStringLiteral("INSERT INTO \"Sample\" (\"Code\") VALUES ('R1'), "
                                                 "('R2')"));
    }
    ServerConnection::close(QStringLiteral("setup"));
    Database a, b;
    a.setServer(conn);
    b.setServer(conn);
    Table ta(a, QStringLiteral("Sample"));
    Table tb(b, QStringLiteral("Sample"));
    ta.open();
    tb.open();
    const auto codeOf = [](const std::function<void()> &fn) {
        try {
            fn();
        } catch (const EngineError &e) {
            return e.code();
        }
        return 0;
    };

    // The row one copy edits is locked for the other, not the rows beside it.
    QVERIFY(ta.edit());
    QCOMPARE(codeOf([&] { tb.edit(); }), EngineCode::RowLocked);
    tb.next();
    QVERIFY(tb.edit());
    tb.cancel();
    ta.cancel();

    // A row changed by the other copy since it was read is not overwritten.
    tb.first();
    QVERIFY(tb.edit());
    tb.setValue(QStringLiteral("Count"), 9);
    tb.post();
    QCOMPARE(codeOf([&] { ta.edit(); }), EngineCode::RowChanged);
    ta.refresh();
    QCOMPARE(ta.asInteger(QStringLiteral("Count")), 9);
    // SQL of its own passes the row locks by; an edit in progress still does not overwrite it.
    QVERIFY(ta.edit());
    ta.setValue(QStringLiteral("Count"), 10);
    Query raw(b, QStringLiteral("UPDATE \"Sample\" SET \"Count\" = 11 WHERE \"Code\" = ?"),
              {QStringLiteral("R1")});
    QCOMPARE(raw.execute(), 1);
    QCOMPARE(codeOf([&] { ta.post(); }), EngineCode::RowChanged);
    ta.cancel();

    // Exclusive use, in another copy or the same one, waits for every other user to close.
    Table other(b, QStringLiteral("Sample"));
    Table same(a, QStringLiteral("Sample"));
    QCOMPARE(codeOf([&] { other.openExclusive(); }), EngineCode::AccessDenied);
    tb.close();
    QCOMPARE(codeOf([&] { same.openExclusive(); }), EngineCode::AccessDenied);
    ta.close();
    other.openExclusive();
    QCOMPARE(codeOf([&] { ta.open(); }), EngineCode::AccessDenied);
    other.close();
    ta.open();
    QCOMPARE(ta.recordCount(), 2);
}

namespace {

// What a test needs to drop the connections of a database as a server restart would.
struct Admin
{
    explicit Admin(const QString &conn) : name(QStringLiteral("admin"))
    {
        db = ServerConnection::open(conn, name);
    }
    ~Admin()
    {
        db = QSqlDatabase();
        ServerConnection::close(name);
    }
    // Ends every other connection to this database, as the server does when it restarts.
    void dropOthers()
    {
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                      "WHERE datname = current_database() AND pid <> "
                                      "pg_backend_pid()")));
        // The server has let go of them (and of their locks) when they are gone from the list.
        QTRY_VERIFY_WITH_TIMEOUT(
            [this] {
                QSqlQuery c(db);
                return c.exec(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE "
                                             "datname = current_database() AND pid <> "
                                             "pg_backend_pid()")) &&
                       c.next() && c.value(0).toInt() == 0;
            }(),
            10000);
    }
    QString name;
    QSqlDatabase db;
};

int codeOf(const std::function<void()> &fn, QString *message = nullptr)
{
    try {
        fn();
    } catch (const EngineError &e) {
        if (message)
            *message = e.message();
        return e.code();
    }
    return 0;
}

void makeSample(const QString &conn, const TableDef &def)
{
    {
        QSqlDatabase c = ServerConnection::open(conn, QStringLiteral("setup"));
        ServerEngine::createTables(c, {def});
        ServerConnection::exec(c, QStringLiteral("INSERT INTO \"Sample\" (\"Code\") VALUES ('R1'), "
                                                 "('R2')"));
    }
    ServerConnection::close(QStringLiteral("setup"));
}

} // namespace

void TestPgDatabase::sessionLimitsAndKeepalives()
{
    PG_DATABASE_OR_SKIP(conn, QStringLiteral("tst_pg_database_limits"));
    makeSample(conn, sample());
    Database db;
    db.setServer(conn);
    // In seconds, however the server spells them.
    const auto seconds = [&db](const char *name) {
        return Query(db, QStringLiteral("SELECT EXTRACT(EPOCH FROM current_setting(?)::interval)"),
                     {QString::fromLatin1(name)})
            .firstValue()
            .toInt();
    };
    QCOMPARE(seconds("statement_timeout"), ServerConnection::StatementTimeoutSeconds);
    QCOMPARE(seconds("lock_timeout"), ServerConnection::LockTimeoutSeconds);
    // Keepalives go with every connection unless the connection names its own.
    const QString keywords = ServerConnection::keywordForm(conn);
    QVERIFY2(keywords.contains(QLatin1String("keepalives='1'")) &&
                 keywords.contains(QLatin1String("keepalives_idle='30'")),
             qPrintable(keywords));
    QVERIFY(ServerConnection::keywordForm(conn + QStringLiteral(" keepalives_idle=5"))
                .contains(QLatin1String("keepalives_idle='5'")));
    QVERIFY(!ServerConnection::keywordForm(conn + QStringLiteral(" keepalives_idle=5"))
                 .contains(QLatin1String("keepalives_idle='30'")));
}

void TestPgDatabase::droppedConnectionIsMadeAgainAtTheNextAction()
{
    PG_DATABASE_OR_SKIP(conn, QStringLiteral("tst_pg_database_dropped"));
    makeSample(conn, sample());
    Admin admin(conn);
    Database a, b;
    a.setServer(conn);
    b.setServer(conn);
    Table ta(a, QStringLiteral("Sample"));
    ta.open();
    QVERIFY(ta.edit()); // R1, locked against other copies
    ta.setValue(QStringLiteral("Count"), 5);

    // The server restarts (every connection dropped); meanwhile another copy changes R1.
    admin.dropOthers();
    QCOMPARE(
        Query(b, QStringLiteral("UPDATE \"Sample\" SET \"Count\" = 7 WHERE \"Code\" = 'R1'"), {})
            .execute(),
        1);
    b.disconnect();

    // The next action finds the connection gone and says so; nothing is written.
    QString message;
    QCOMPARE(codeOf([&] { ta.post(); }, &message), EngineCode::ConnectionLost);
    QVERIFY2(message.contains(QLatin1String("was lost")), qPrintable(message));
    // The one after it connects again, takes the copy's locks again and checks the row as after
    // a conflict: it changed, so the edit is not written over the other copy's change.
    QCOMPARE(codeOf([&] { ta.post(); }), EngineCode::RowChanged);
    ta.cancel();
    ta.refresh();
    QCOMPARE(ta.asInteger(QStringLiteral("Count")), 7);
    Table other(b, QStringLiteral("Sample"));
    QCOMPARE(codeOf([&] { other.openExclusive(); }), EngineCode::AccessDenied);
    // And work goes on as before.
    QVERIFY(ta.edit());
    ta.setValue(QStringLiteral("Count"), 8);
    ta.post();
    QCOMPARE(Query(b, QStringLiteral("SELECT \"Count\" FROM \"Sample\" WHERE \"Code\" = 'R1'"), {})
                 .firstValue()
                 .toInt(),
             8);
}

void TestPgDatabase::droppedConnectionInATransactionSavesNothing()
{
    PG_DATABASE_OR_SKIP(conn, QStringLiteral("tst_pg_database_dropped_tx"));
    makeSample(conn, sample());
    Admin admin(conn);
    Database db;
    db.setServer(conn);
    const auto count = [&db] {
        return Query(db, QStringLiteral("SELECT COUNT(*) FROM \"Sample\""), {})
            .firstValue()
            .toInt();
    };
    const auto insert = [&db](const char *code) {
        Query(db, QStringLiteral("INSERT INTO \"Sample\" (\"Code\") VALUES (?)"),
              {QString::fromLatin1(code)})
            .execute();
    };
    QCOMPARE(count(), 2);
    {
        Transaction tx(db);
        insert("T1");
        admin.dropOthers();
        // Nothing of the transaction runs on after the loss, not even outside a transaction.
        QCOMPARE(codeOf([&] { insert("T2"); }), EngineCode::ConnectionLost);
        QCOMPARE(codeOf([&] { insert("T3"); }), EngineCode::ConnectionLost);
        QCOMPARE(codeOf([&] { tx.commit(); }), EngineCode::ConnectionLost);
    }
    // After its end the next action connects again: none of the rows was saved.
    QCOMPARE(count(), 2);
    insert("T4");
    QCOMPARE(count(), 3);
}

void TestPgDatabase::killedCopyLeavesNoRowLock()
{
    PG_DATABASE_OR_SKIP(conn, QStringLiteral("tst_pg_database_killed"));
    {
        QSqlDatabase c = ServerConnection::open(conn, QStringLiteral("setup"));
        ServerEngine::createTables(c, {sample()});
        ServerConnection::exec(c,
                               QStringLiteral("INSERT INTO \"Sample\" (\"Code\") VALUES ('R1')"));
    }
    ServerConnection::close(QStringLiteral("setup"));

    QProcess copy;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TST_PG_EDITOR"), conn);
    copy.setProcessEnvironment(env);
    copy.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY2(copy.waitForReadyRead(30000), copy.readAllStandardError().constData());
    QCOMPARE(copy.readLine().trimmed(), QByteArray("editing"));

    Database a;
    a.setServer(conn);
    Table t(a, QStringLiteral("Sample"));
    t.open();
    try {
        t.edit();
        QFAIL("edited the row another copy edits");
    } catch (const EngineError &e) {
        QCOMPARE(e.code(), EngineCode::RowLocked);
    }

    copy.kill();
    QVERIFY(copy.waitForFinished());
    bool edited = false;
    for (int i = 0; i < 100 && !edited; ++i) {
        try {
            edited = t.edit();
        } catch (const EngineError &e) {
            QCOMPARE(e.code(), EngineCode::RowLocked);
            QTest::qWait(100);
        }
    }
    QVERIFY2(edited, "the killed copy's row lock stayed");
    t.cancel();
}

// The copy of killedCopyLeavesNoRowLock: edits the first row and waits to be killed (ending by
// itself after a minute, should nobody kill it).
static int editUntilKilled(const QString &connection)
{
    // The exit code tells how the process ended if it was not killed: 2 for an engine error, 3
    // when edit returned false, 4 when the minute ran out.
    try {
        Database db;
        db.setServer(connection);
        Table t(db, QStringLiteral("Sample"));
        t.open();
        if (!t.edit())
            return 3;
        fprintf(stdout, "editing\n");
        // Output to a pipe is buffered, so without the flush the waiting test would not see the
        // line. It is printed after edit succeeded, which tells the test that the row is held.
        fflush(stdout);
        QThread::sleep(60);
    } catch (const EngineError &e) {
        fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 2;
    }
    return 4;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Checked before any test runs; otherwise the started copy would run the whole suite and start
    // copies of its own.
    const QString editor = qEnvironmentVariable("TST_PG_EDITOR");
    if (!editor.isEmpty())
        return editUntilKilled(editor);
    TestPgDatabase test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pg_database.moc"
