#include "data/Schema.h"
#include "data/engine/Database.h"
#include "data/engine/LockFile.h"
#include "data/engine/Query.h"
#include "data/engine/ServerCatalog.h"
#include "data/engine/ServerConnection.h"
#include "data/engine/ServerEngine.h"
#include "data/engine/ServerLocks.h"
#include "data/engine/SqlText.h"
#include "data/engine/Table.h"
#include "data/engine/TableSql.h"
#include "support/PgServer.h"

#include <QProcess>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

// The engine's PostgreSQL side on a real private server: the tables of the schema, value checks,
// keys, version rows, the copies' table and row locks (also of a peer process killed while it
// held them), and the change token.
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
    void keysThatMayBeNullWorkFromVersion13();
    void autoIncAssignsIncreasingIds();
    void reindexRuns();
    void passwordInConnectionIsRefused();
    void addressesConnect_data();
    void addressesConnect();
    void serverLocksBetweenHolders_data();
    void serverLocksBetweenHolders();
    void serverLockStaysWhileAHolderRemains();
    void killedCopyLeavesNoServerLock();
    void changeTokenFollowsCommits();
    void rowIdIsTheServersOwn();

private:
    // Hides QObject::connect inside this class, so a signal connection here would need the
    // qualified name.
    QSqlDatabase connect(const QString &name);
    static TableDef sample();

    QString m_conn;
    // Names of the connections opened by the current test, for cleanup to close.
    QStringList m_names;
};

// Count, Active and Stamp have defaults, and valueChecks reads them back from a row inserted with
// nothing but its code. Code takes 5 characters, a limit the test data relies on.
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

// QtTest calls this before each test function and each data row. The fresh database matters for
// data-driven tests, since createTables refuses to run over tables left by the row before. A skip
// here skips the test itself.
void TestPgEngine::init()
{
    // PostgreSQL keeps 63 bytes of a name by default. The prefix takes 14, which leaves 49 for the
    // name of the test function.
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
        ServerConnection::close(n);
    m_names.clear();
}

QSqlDatabase TestPgEngine::connect(const QString &name)
{
    m_names << name;
    return ServerConnection::open(m_conn, name);
}

void TestPgEngine::createsTheSchemaOnceWithVersions()
{
    QSqlDatabase db = connect(QStringLiteral("a"));
    ServerEngine::createTables(db, Schema::tables());
    QStringList expected = Schema::tableNames();
    expected.sort();
    QCOMPARE(ServerCatalog::tableNames(db), expected);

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
    QVERIFY(!ServerCatalog::tableExists(db, QStringLiteral("Messages")));
}

void TestPgEngine::valueChecks_data()
{
    // Each row gives a statement to be refused, the error code it must raise and a piece of text
    // the message must contain. The statements run against the sample table, which already holds a
    // row with the code K.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("inMessage");
    // ABCDEF has 6 characters, one more than Code takes.
    QTest::newRow("text too long") << "INSERT INTO \"Sample\" (\"Code\") VALUES ('ABCDEF')"
                                   << EngineCode::InvalidValue << "\"Code\" of table \"Sample\"";
    // 65536 is the first value past an unsigned 16-bit number, whose highest is 65535.
    QTest::newRow("word above range")
        << "INSERT INTO \"Sample\" (\"Code\", \"Count\") VALUES ('A', 65536)"
        << EngineCode::InvalidValue << "\"Count\"";
    QTest::newRow("word below range")
        << "INSERT INTO \"Sample\" (\"Code\", \"Count\") VALUES ('A', -1)"
        << EngineCode::InvalidValue << "out of range";
    QTest::newRow("required missing") << "INSERT INTO \"Sample\" (\"Count\") VALUES (1)"
                                      << EngineCode::InvalidValue << "needs a value";
    // Well-formed as text, but February 2024 ends on the 29th.
    QTest::newRow("not a date")
        << "INSERT INTO \"Sample\" (\"Code\", \"Day\") VALUES ('A', '2024-02-30')"
        << EngineCode::InvalidValue << "does not fit";
    // Collides with the row that valueChecks inserts before running the statement.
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
    ServerConnection::exec(db, QStringLiteral("INSERT INTO \"Sample\" (\"Code\") VALUES (?)"),
                           {QStringLiteral("K")});
    try {
        ServerConnection::exec(db, sql);
        QFAIL("the statement was accepted");
    } catch (const EngineError &e) {
        QCOMPARE(e.code(), code);
        QVERIFY2(e.message().contains(inMessage), qPrintable(e.message()));
    }
    QCOMPARE(ServerCatalog::rowCount(db, QStringLiteral("Sample")), 1);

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
        ServerConnection::exec(db, QStringLiteral("INSERT INTO \"Sample\" (\"Code\") VALUES (?)"),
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

void TestPgEngine::keysThatMayBeNullWorkFromVersion13()
{
    // NULLS NOT DISTINCT came with PostgreSQL 15: the program's tables never use it.
    for (const TableDef &def : Schema::tables()) {
        for (const QString &sql : TableSql::create(serverDialect(), def))
            QVERIFY2(!sql.contains(QLatin1String("NULLS NOT DISTINCT")), qPrintable(sql));
    }
    QSqlDatabase db = connect(QStringLiteral("a"));
    ServerEngine::createTables(db, Schema::tables());
    const QString insert = QStringLiteral("INSERT INTO \"EmployeesAvailable\" (\"EmployeeID\", "
                                          "\"Day\", \"TimeFrom\") VALUES (?, ?, ?)");
    const QVariant none(QMetaType::fromType<int>());
    const QVariant noTime(QMetaType::fromType<QString>());
    // NULL equals NULL in a key, and nothing else: not 0, not an empty text, not midnight.
    ServerConnection::exec(db, insert, {QStringLiteral("E1"), none, noTime});
    QVERIFY_THROWS_EXCEPTION(
        EngineError, ServerConnection::exec(db, insert, {QStringLiteral("E1"), none, noTime}));
    ServerConnection::exec(db, insert, {QStringLiteral("E1"), 0, noTime});
    ServerConnection::exec(db, insert, {QStringLiteral("E1"), none, QStringLiteral("00:00:00")});
    ServerConnection::exec(db, insert, {QString(QLatin1String("")), none, noTime});
    ServerConnection::exec(db, insert, {noTime, none, noTime});
    try {
        ServerConnection::exec(db, insert, {noTime, none, noTime});
        QFAIL("a second row with an all-NULL key");
    } catch (const EngineError &e) {
        QCOMPARE(e.code(), EngineCode::KeyViolation);
    }
    // And the layout reads back as the schema writes it.
    QCOMPARE(ServerCatalog::readTableDef(db, QStringLiteral("EmployeesAvailable")).indexes,
             Schema::table(QStringLiteral("EmployeesAvailable"))->indexes);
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
    ServerConnection::exec(db, insert, values);
    ServerConnection::exec(db, insert, values);
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("SELECT %1 FROM \"EmployeeTime\" ORDER BY 1")
                       .arg(SqlText::quoteName(id->name))));
    QVERIFY(q.next());
    const int first = q.value(0).toInt();
    QVERIFY(q.next());
    QVERIFY(q.value(0).toInt() > first);
}

void TestPgEngine::reindexRuns()
{
    {
        QSqlDatabase a = connect(QStringLiteral("a"));
        ServerEngine::createTables(a, Schema::tables());
    }
    // Repair on the server rebuilds the indexes.
    Database db;
    db.setServer(m_conn);
    for (const QString &t : Schema::tableNames()) {
        Table table(db, t);
        table.repair();
    }
}

void TestPgEngine::passwordInConnectionIsRefused()
{
    try {
        ServerConnection::open(m_conn + QStringLiteral(" password=secret"), QStringLiteral("p"));
        QFAIL("opened with a password in the connection");
    } catch (const EngineError &e) {
        QCOMPARE(e.code(), EngineCode::AccessDenied);
        QVERIFY(!e.message().contains(QLatin1String("secret")));
    }
    QVERIFY(!QSqlDatabase::contains(QStringLiteral("p")));
}

void TestPgEngine::addressesConnect_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::newRow("postgresql://") << "postgresql";
    QTest::newRow("postgres://") << "postgres";
}

void TestPgEngine::addressesConnect()
{
    QFETCH(QString, scheme);
    // The same server and database as the test's keyword string, written as an address.
    const auto part = [this](const char *key) {
        const QRegularExpression re(QStringLiteral("%1=(\\S+)").arg(QLatin1String(key)));
        return re.match(m_conn).captured(1);
    };
    const QString address =
        QStringLiteral("%1:///%2?host=%3&user=%4")
            .arg(scheme, part("dbname"), QString::fromUtf8(QUrl::toPercentEncoding(part("host"))),
                 part("user"));
    QVERIFY2(ServerConnection::problem(address).isEmpty(),
             qPrintable(ServerConnection::problem(address)));
    Database db;
    db.setServer(address);
    db.createTables(Schema::tables());
    db.connect();
    QCOMPARE(Query(db, QStringLiteral("SELECT COUNT(*) FROM \"Employees\""), {}).firstValue(),
             QVariant(0));
    db.disconnect();

    // With a password in it, it is refused and the password is shown nowhere.
    try {
        ServerConnection::open(address + QStringLiteral("&password=secret"), QStringLiteral("p"));
        QFAIL("opened with a password in the address");
    } catch (const EngineError &e) {
        QCOMPARE(e.code(), EngineCode::AccessDenied);
        QVERIFY2(!e.message().contains(QLatin1String("secret")), qPrintable(e.message()));
    }
}

void TestPgEngine::serverLocksBetweenHolders_data()
{
    QTest::addColumn<bool>("sameConnection");
    QTest::addColumn<bool>("sameTable");
    QTest::addColumn<bool>("firstExclusive");
    QTest::addColumn<bool>("secondExclusive");
    QTest::addColumn<bool>("granted");
    // Two holders on one connection conflict as two on different connections do.
    for (const bool same : {true, false}) {
        // The five cases are added once for each setting, which makes ten rows. Two shared locks
        // go together, an exclusive one excludes the other holder, and a different table is not
        // affected.
        const QByteArray where = same ? "one connection: " : "two connections: ";
        const auto row = [&](const char *what) -> QTestData & {
            return QTest::newRow(QByteArray(where + what).constData());
        };
        row("shared, shared") << same << true << false << false << true;
        row("shared, exclusive") << same << true << false << true << false;
        row("exclusive, shared") << same << true << true << false << false;
        row("exclusive, exclusive") << same << true << true << true << false;
        row("another table") << same << false << true << true << true;
    }
}

void TestPgEngine::serverLocksBetweenHolders()
{
    QFETCH(bool, sameConnection);
    QFETCH(bool, sameTable);
    QFETCH(bool, firstExclusive);
    QFETCH(bool, secondExclusive);
    QFETCH(bool, granted);
    connect(QStringLiteral("a"));
    connect(QStringLiteral("b"));
    const QString second = sameConnection ? QStringLiteral("a") : QStringLiteral("b");
    const QString table = sameTable ? QStringLiteral("Employees") : QStringLiteral("Schedules");
    const qint64 row = LockFile::rowByte(7);
    for (const qint64 offset : {LockFile::TableByte, row}) {
        auto first = std::make_unique<ServerLock>(QStringLiteral("a"), QStringLiteral("Employees"));
        ServerLock other(second, table);
        QVERIFY(first->tryLock(offset, firstExclusive));
        QCOMPARE(other.tryLock(offset, secondExclusive), granted);
        // Another offset of the same table is free.
        QVERIFY(other.tryLock(offset + 1, true));
        other.unlock(offset + 1);
        // The lock goes when its holder lets it go or ends.
        if (offset == LockFile::TableByte)
            first->unlock(offset);
        else
            first.reset();
        QVERIFY(other.tryLock(offset, secondExclusive));
        other.unlock(offset);
    }
}

void TestPgEngine::serverLockStaysWhileAHolderRemains()
{
    connect(QStringLiteral("a"));
    connect(QStringLiteral("b"));
    const QString t = QStringLiteral("Employees");
    ServerLock peer(QStringLiteral("b"), t);
    ServerLock kept(QStringLiteral("a"), t);
    {
        ServerLock gone(QStringLiteral("a"), t);
        QVERIFY(gone.tryLock(LockFile::TableByte, false));
        QVERIFY(kept.tryLock(LockFile::TableByte, false));
    }
    // One holder of the connection still uses the table.
    QVERIFY(!peer.tryLock(LockFile::TableByte, true));

    // A holder alone converts its shared lock into an exclusive one and back.
    QVERIFY(kept.tryLock(LockFile::TableByte, true));
    QVERIFY(!peer.tryLock(LockFile::TableByte, false));
    QVERIFY(kept.tryLock(LockFile::TableByte, false));
    QVERIFY(peer.tryLock(LockFile::TableByte, false));
    QVERIFY(!kept.tryLock(LockFile::TableByte, true));
    kept.unlock(LockFile::TableByte);
    QVERIFY(peer.tryLock(LockFile::TableByte, true));
}

void TestPgEngine::killedCopyLeavesNoServerLock()
{
    connect(QStringLiteral("a"));
    QProcess copy;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TST_PG_LOCK_HOLDER"), m_conn);
    copy.setProcessEnvironment(env);
    copy.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY2(copy.waitForReadyRead(30000), copy.readAllStandardError().constData());
    QCOMPARE(copy.readLine().trimmed(), QByteArray("held"));

    ServerLock lock(QStringLiteral("a"), QStringLiteral("Employees"));
    QVERIFY(!lock.tryLock(LockFile::TableByte, false));
    QVERIFY(!lock.tryLock(LockFile::rowByte(3), false));

    copy.kill();
    QVERIFY(copy.waitForFinished());
    bool free = false;
    for (int i = 0; i < 100 && !free; ++i) {
        free = lock.tryLock(LockFile::TableByte, true);
        if (!free)
            QTest::qWait(100);
    }
    QVERIFY2(free, "the killed copy's table lock stayed");
    QVERIFY(lock.tryLock(LockFile::rowByte(3), true));
}

void TestPgEngine::changeTokenFollowsCommits()
{
    QSqlDatabase a = connect(QStringLiteral("a"));
    QSqlDatabase b = connect(QStringLiteral("b"));
    ServerEngine::createTables(a, {sample()});

    // Other tests share this server, and any commit on it changes the token; a read that
    // stays as it was is tried a few times, so only a change that always shows fails.
    bool unchanged = false;
    for (int attempt = 0; attempt < 40 && !unchanged; ++attempt) {
        const QString start = ServerEngine::changeToken(a);
        unchanged = ServerEngine::changeToken(a) == start;
    }
    QVERIFY2(unchanged, "the token changes without any write");

    // Another copy's write counts once it is committed, not before.
    unchanged = false;
    for (int attempt = 0; attempt < 40 && !unchanged; ++attempt) {
        QVERIFY(b.transaction());
        const QString before = ServerEngine::changeToken(a);
        ServerConnection::exec(b,
                               QStringLiteral("INSERT INTO \"Sample\" (\"Code\") VALUES ('B1')"));
        unchanged = ServerEngine::changeToken(a) == before;
        if (!unchanged)
            QVERIFY(b.rollback());
    }
    QVERIFY2(unchanged, "an uncommitted write of another copy changes the token");
    const QString beforeCommit = ServerEngine::changeToken(a);
    QVERIFY(b.commit());
    QVERIFY(ServerEngine::changeToken(a) != beforeCommit);

    // So does a rolled-back one and this connection's own.
    QVERIFY(b.transaction());
    ServerConnection::exec(b, QStringLiteral("DELETE FROM \"Sample\""));
    const QString beforeRollback = ServerEngine::changeToken(a);
    QVERIFY(b.rollback());
    QVERIFY(ServerEngine::changeToken(a) != beforeRollback);
    const QString beforeOwn = ServerEngine::changeToken(a);
    ServerConnection::exec(a, QStringLiteral("INSERT INTO \"Sample\" (\"Code\") VALUES ('A1')"));
    QVERIFY(ServerEngine::changeToken(a) != beforeOwn);
}

void TestPgEngine::rowIdIsTheServersOwn()
{
    QSqlDatabase a = connect(QStringLiteral("a"));
    ServerEngine::createTables(a, {sample()});
    ServerConnection::exec(
        a, QStringLiteral("INSERT INTO \"Sample\" (\"Code\") VALUES ('R1'), ('R2')"));
    const auto rowId = [&](const QString &code) {
        QSqlQuery q(a);
        q.prepare(QStringLiteral("SELECT \"RowId\" FROM \"Sample\" WHERE \"Code\" = ?"));
        q.addBindValue(code);
        return q.exec() && q.next() ? q.value(0).toLongLong() : -1;
    };
    const qint64 r1 = rowId(QStringLiteral("R1"));
    const qint64 r2 = rowId(QStringLiteral("R2"));
    QVERIFY(r1 > 0 && r2 > r1);

    // A changed key keeps its row's identity; a deleted row's identity is never given again.
    ServerConnection::exec(a,
                           QStringLiteral("UPDATE \"Sample\" SET \"Code\" = 'R9' WHERE \"Code\" = "
                                          "'R1'"));
    QCOMPARE(rowId(QStringLiteral("R9")), r1);
    ServerConnection::exec(a, QStringLiteral("DELETE FROM \"Sample\" WHERE \"Code\" = 'R2'"));
    ServerConnection::exec(a, QStringLiteral("INSERT INTO \"Sample\" (\"Code\") VALUES ('R3')"));
    QVERIFY(rowId(QStringLiteral("R3")) > r2);

    // Nobody sets it, and no layout may take its name.
    QVERIFY_THROWS_EXCEPTION(
        EngineError,
        ServerConnection::exec(a, QStringLiteral("INSERT INTO \"Sample\" (\"Code\", \"RowId\") "
                                                 "VALUES ('R4', 1)")));
    TableDef clash = sample();
    clash.name = QStringLiteral("Clash");
    clash.fields.append({QStringLiteral("RowId"), FieldType::Integer, 0, false, {}});
    QVERIFY_THROWS_EXCEPTION(EngineError,
                             TableSql::createTable(serverDialect(), clash, clash.name));
}

// The peer of killedCopyLeavesNoServerLock: holds the Employees table and one row exclusively
// and waits to be killed (ending by itself after a minute, should nobody kill it).
static int holdLocksUntilKilled(const QString &connection)
{
    try {
        ServerConnection::open(connection, QStringLiteral("holder"));
        ServerLock lock(QStringLiteral("holder"), QStringLiteral("Employees"));
        if (!lock.tryLock(LockFile::TableByte, true) || !lock.tryLock(LockFile::rowByte(3), true))
            return 3;
        fprintf(stdout, "held\n");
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
    // Decided before QtTest starts, so that a started holder does not run the tests and start
    // further holders.
    const QString holder = qEnvironmentVariable("TST_PG_LOCK_HOLDER");
    if (!holder.isEmpty())
        return holdLocksUntilKilled(holder);
    TestPgEngine test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_pg_engine.moc"
