#include "data/Schema.h"
#include "data/engine/ServerEngine.h"
#include "data/engine/SqlText.h"
#include "support/PgServer.h"

#include <QProcess>
#include <QSqlQuery>
#include <QtTest>

// The engine's PostgreSQL side on a real private server: the tables of the schema, value checks,
// keys, version rows, and the lock codes with two connections and with a peer process killed
// while it held a row.
class TestPgEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void createsTheSchemaOnceWithVersions();
    void valueChecks_data();
    void valueChecks();
    void keysAreCaseSensitiveAndByteOrdered();
    void autoIncAssignsIncreasingIds();
    void rowAndTableLocksBetweenTwoConnections();
    void deletedRowGivesRowChanged();
    void killedPeerLeavesNoLock();
    void reindexRuns();
    void passwordInConnectionIsRefused();

private:
    QSqlDatabase connect(const QString &name);
    static TableDef sample();

    QString m_conn;
    QStringList m_names;
};

TableDef TestPgEngine::sample()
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
        {QStringLiteral("Stamp"), FieldType::DateTime, 0, false,
         QStringLiteral("CURRENT_TIMESTAMP")},
    };
    IndexDef pk;
    pk.primary = true;
    pk.unique = true;
    pk.fields = {QStringLiteral("Code")};
    IndexDef byDay;
    byDay.name = QStringLiteral("SampleByDay");
    byDay.fields = {QStringLiteral("Day")};
    def.indexes = {pk, byDay};
    return def;
}

void TestPgEngine::init()
{
    const QString name = QStringLiteral("tst_pg_engine_") +
                         QString::fromLatin1(QTest::currentTestFunction()).toLower();
    QString why;
    m_conn = PgServer::freshDatabase(name, &why);
    if (m_conn.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no PostgreSQL server: ") + why));
}

void TestPgEngine::cleanup()
{
    for (const QString &n : std::as_const(m_names))
        ServerEngine::close(n);
    m_names.clear();
}

QSqlDatabase TestPgEngine::connect(const QString &name)
{
    m_names << name;
    return ServerEngine::open(m_conn, name);
}

void TestPgEngine::createsTheSchemaOnceWithVersions()
{
    QSqlDatabase db = connect(QStringLiteral("a"));
    ServerEngine::createTables(db, Schema::tables());
    QStringList expected = Schema::tableNames();
    expected.sort();
    QCOMPARE(ServerEngine::tableNames(db), expected);

    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("SELECT \"TableName\", \"Major\", \"Minor\" FROM "
                                  "\"TableVersions\" ORDER BY \"TableName\"")));
    int rows = 0;
    while (q.next()) {
        const TableDef *def = Schema::table(q.value(0).toString());
        QVERIFY(def);
        QCOMPARE(q.value(1).toInt(), def->version.major);
        QCOMPARE(q.value(2).toInt(), def->version.minor);
        ++rows;
    }
    QCOMPARE(rows, int(Schema::tables().size()));

    // A second creation refuses and leaves the server as it was.
    QVERIFY(q.exec(QStringLiteral("DROP TABLE \"Messages\"")));
    try {
        ServerEngine::createTables(db, Schema::tables());
        QFAIL("created over existing tables");
    } catch (const EngineError &e) {
        QCOMPARE(e.code(), EngineCode::AccessDenied);
        QVERIFY2(e.message().contains(QLatin1String("Employees")), qPrintable(e.message()));
    }
    QVERIFY(!ServerEngine::tableExists(db, QStringLiteral("Messages")));
}

void TestPgEngine::valueChecks_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("inMessage");
    QTest::newRow("text too long") << "INSERT INTO \"Sample\" (\"Code\") VALUES ('ABCDEF')"
                                   << EngineCode::InvalidValue << "\"Code\" of table \"Sample\"";
    QTest::newRow("word above range")
        << "INSERT INTO \"Sample\" (\"Code\", \"Count\") VALUES ('A', 65536)"
        << EngineCode::InvalidValue << "\"Count\"";
    QTest::newRow("word below range")
        << "INSERT INTO \"Sample\" (\"Code\", \"Count\") VALUES ('A', -1)"
        << EngineCode::InvalidValue << "out of range";
    QTest::newRow("required missing") << "INSERT INTO \"Sample\" (\"Count\") VALUES (1)"
                                      << EngineCode::InvalidValue << "needs a value";
    QTest::newRow("not a date")
        << "INSERT INTO \"Sample\" (\"Code\", \"Day\") VALUES ('A', '2024-02-30')"
        << EngineCode::InvalidValue << "does not fit";
    QTest::newRow("duplicate key") << "INSERT INTO \"Sample\" (\"Code\") VALUES ('K')"
                                   << EngineCode::KeyViolation << "same key";
    QTest::newRow("no such table")
        << "SELECT * FROM \"Nothing\"" << EngineCode::TableNotFound << "Nothing";
}

void TestPgEngine::valueChecks()
{
    QFETCH(QString, sql);
    QFETCH(int, code);
    QFETCH(QString, inMessage);
    QSqlDatabase db = connect(QStringLiteral("a"));
    ServerEngine::createTables(db, {sample()});
    ServerEngine::exec(db, QStringLiteral("INSERT INTO \"Sample\" (\"Code\") VALUES (?)"),
                       {QStringLiteral("K")});
    try {
        ServerEngine::exec(db, sql);
        QFAIL("the statement was accepted");
    } catch (const EngineError &e) {
        QCOMPARE(e.code(), code);
        QVERIFY2(e.message().contains(inMessage), qPrintable(e.message()));
    }
    QCOMPARE(ServerEngine::rowCount(db, QStringLiteral("Sample")), 1);

    // The defaults of the layout apply.
    QSqlQuery q(db);
    QVERIFY(q.exec(
        QStringLiteral("SELECT \"Count\", \"Active\", \"Stamp\" IS NOT NULL FROM \"Sample\"")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 0);
    QCOMPARE(q.value(1).toBool(), true);
    QCOMPARE(q.value(2).toBool(), true);
}

void TestPgEngine::keysAreCaseSensitiveAndByteOrdered()
{
    QSqlDatabase db = connect(QStringLiteral("a"));
    ServerEngine::createTables(db, {sample()});
    for (const char *k : {"b", "B", "a", "A"}) {
        ServerEngine::exec(db, QStringLiteral("INSERT INTO \"Sample\" (\"Code\") VALUES (?)"),
                           {QString::fromLatin1(k)});
    }
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("SELECT \"Code\" FROM \"Sample\" ORDER BY \"Code\"")));
    QStringList order;
    while (q.next())
        order << q.value(0).toString();
    QCOMPARE(order, (QStringList{"A", "B", "a", "b"}));
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM \"Sample\" WHERE \"Code\" = 'a'")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
}

void TestPgEngine::autoIncAssignsIncreasingIds()
{
    QSqlDatabase db = connect(QStringLiteral("a"));
    const TableDef *times = Schema::table(QStringLiteral("EmployeeTime"));
    QVERIFY(times);
    ServerEngine::createTables(db, {*times});
    const FieldDef *id = nullptr;
    for (const FieldDef &f : times->fields) {
        if (f.type == FieldType::AutoInc)
            id = &f;
    }
    QVERIFY(id);
    QStringList cols;
    QVariantList values;
    for (const FieldDef &f : times->fields) {
        if (f.required && f.type != FieldType::AutoInc) {
            cols << SqlText::quoteName(f.name);
            switch (f.type) {
            case FieldType::Boolean:
                values << true;
                break;
            case FieldType::Date:
                values << QDate(2024, 1, 2);
                break;
            case FieldType::Time:
                values << QTime(8, 0);
                break;
            case FieldType::DateTime:
                values << QDateTime(QDate(2024, 1, 2), QTime(8, 0));
                break;
            case FieldType::Text:
                values << QStringLiteral("E1");
                break;
            default:
                values << 1;
                break;
            }
        }
    }
    QStringList marks;
    for (int i = 0; i < cols.size(); ++i)
        marks << QStringLiteral("?");
    const QString insert =
        cols.isEmpty()
            ? QStringLiteral("INSERT INTO \"EmployeeTime\" DEFAULT VALUES")
            : QStringLiteral("INSERT INTO \"EmployeeTime\" (%1) VALUES (%2)")
                  .arg(cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    ServerEngine::exec(db, insert, values);
    ServerEngine::exec(db, insert, values);
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("SELECT %1 FROM \"EmployeeTime\" ORDER BY 1")
                       .arg(SqlText::quoteName(id->name))));
    QVERIFY(q.next());
    const int first = q.value(0).toInt();
    QVERIFY(q.next());
    QVERIFY(q.value(0).toInt() > first);
}

void TestPgEngine::rowAndTableLocksBetweenTwoConnections()
{
    QSqlDatabase a = connect(QStringLiteral("a"));
    QSqlDatabase b = connect(QStringLiteral("b"));
    const TableDef def = sample();
    ServerEngine::createTables(a, {def});
    ServerEngine::exec(a,
                       QStringLiteral("INSERT INTO \"Sample\" (\"Code\") VALUES ('R1'), ('R2')"));

    QVERIFY(a.transaction());
    ServerEngine::lockRow(a, def, {QStringLiteral("R1")});

    QVERIFY(b.transaction());
    try {
        ServerEngine::lockRow(b, def, {QStringLiteral("R1")});
        QFAIL("the second copy got the locked row");
    } catch (const EngineError &e) {
        QCOMPARE(e.code(), EngineCode::RowLocked);
    }
    b.rollback();
    // Another row is free.
    QVERIFY(b.transaction());
    ServerEngine::lockRow(b, def, {QStringLiteral("R2")});
    b.rollback();
    // Exclusive use is refused while a copy uses the table.
    QVERIFY(b.transaction());
    try {
        ServerEngine::lockTableExclusive(b, QStringLiteral("Sample"));
        QFAIL("exclusive use granted while another copy holds a row");
    } catch (const EngineError &e) {
        QCOMPARE(e.code(), EngineCode::AccessDenied);
    }
    b.rollback();

    // The lock goes with the transaction.
    QVERIFY(a.rollback());
    QVERIFY(b.transaction());
    ServerEngine::lockRow(b, def, {QStringLiteral("R1")});
    ServerEngine::lockTableExclusive(b, QStringLiteral("Sample"));
    QVERIFY(b.commit());
}

void TestPgEngine::deletedRowGivesRowChanged()
{
    QSqlDatabase a = connect(QStringLiteral("a"));
    const TableDef def = sample();
    ServerEngine::createTables(a, {def});
    QVERIFY(a.transaction());
    try {
        ServerEngine::lockRow(a, def, {QStringLiteral("gone")});
        QFAIL("locked a row that is not there");
    } catch (const EngineError &e) {
        QCOMPARE(e.code(), EngineCode::RowChanged);
    }
    a.rollback();
}

void TestPgEngine::killedPeerLeavesNoLock()
{
    QSqlDatabase b = connect(QStringLiteral("b"));
    const TableDef def = sample();
    ServerEngine::createTables(b, {def});
    ServerEngine::exec(b, QStringLiteral("INSERT INTO \"Sample\" (\"Code\") VALUES ('R1')"));

    // Another process takes the row and is killed while holding it.
    QProcess peer;
    peer.setProgram(QStringLiteral("psql"));
    peer.setArguments({QStringLiteral("-X"), QStringLiteral("-q"), m_conn});
    peer.start();
    QVERIFY2(peer.waitForStarted(), "psql did not start");
    peer.write("BEGIN;\nSELECT 1 FROM \"Sample\" WHERE \"Code\" = 'R1' FOR UPDATE;\n");
    bool locked = false;
    for (int i = 0; i < 100 && !locked; ++i) {
        QTest::qWait(100);
        QVERIFY(b.transaction());
        try {
            ServerEngine::lockRow(b, def, {QStringLiteral("R1")});
        } catch (const EngineError &e) {
            QCOMPARE(e.code(), EngineCode::RowLocked);
            locked = true;
        }
        b.rollback();
    }
    QVERIFY2(locked, "the peer never held the row");

    peer.kill();
    QVERIFY(peer.waitForFinished());
    bool free = false;
    for (int i = 0; i < 100 && !free; ++i) {
        QVERIFY(b.transaction());
        try {
            ServerEngine::lockRow(b, def, {QStringLiteral("R1")});
            free = true;
        } catch (const EngineError &) {
            QTest::qWait(100);
        }
        b.rollback();
    }
    QVERIFY2(free, "the killed peer's lock stayed");
}

void TestPgEngine::reindexRuns()
{
    QSqlDatabase a = connect(QStringLiteral("a"));
    ServerEngine::createTables(a, Schema::tables());
    for (const QString &t : Schema::tableNames())
        ServerEngine::reindex(a, t);
}

void TestPgEngine::passwordInConnectionIsRefused()
{
    try {
        ServerEngine::open(m_conn + QStringLiteral(" password=secret"), QStringLiteral("p"));
        QFAIL("opened with a password in the connection");
    } catch (const EngineError &e) {
        QCOMPARE(e.code(), EngineCode::AccessDenied);
        QVERIFY(!e.message().contains(QLatin1String("secret")));
    }
    QVERIFY(!QSqlDatabase::contains(QStringLiteral("p")));
}

QTEST_GUILESS_MAIN(TestPgEngine)
#include "tst_pg_engine.moc"
