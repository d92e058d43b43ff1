#include "data/Schema.h"
#include "data/engine/ServerConnection.h"
#include "data/engine/ServerErrors.h"
#include "settings/DatabaseChoice.h"

#include <QSqlError>
#include <QtTest>

// The choice of engine and the checks of a server connection string, with no server needed.
class TestServerEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parseEngine_data();
    void parseEngine();
    void connectionProblem_data();
    void connectionProblem();
    void masked_data();
    void masked();
    void versions_data();
    void versions();
    void errorCodes_data();
    void errorCodes();
    void errorWithoutServerText();
};

void TestServerEngine::parseEngine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("server");
    // An empty text is accepted and means SQLite, so a setting left blank is not an error.
    QTest::newRow("empty") << "" << true << false;
    QTest::newRow("sqlite") << "sqlite" << true << false;
    QTest::newRow("postgresql") << "PostgreSQL" << true << true;
    QTest::newRow("unknown") << "oracle" << false << false;
}

void TestServerEngine::parseEngine()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(bool, server);
    DatabaseEngine e = DatabaseEngine::SQLite;
    QCOMPARE(parseDatabaseEngine(text, &e), ok);
    if (ok)
        QCOMPARE(e == DatabaseEngine::PostgreSQL, server);
}

void TestServerEngine::connectionProblem_data()
{
    QTest::addColumn<QString>("connection");
    QTest::addColumn<QString>("problem"); // a word of the message; empty: accepted
    QTest::newRow("service") << "service=rostavo"
                             << "";
    QTest::newRow("pairs") << "host=db.example dbname=rostavo user=planner"
                           << "";
    QTest::newRow("quoted value") << "host='/tmp/a b' dbname = rostavo"
                                  << "";
    QTest::newRow("uri") << "postgresql://planner@db.example/rostavo"
                         << "";
    QTest::newRow("short uri scheme")
        << "postgres://planner@db.example:5433/rostavo?sslmode=require"
        << "";
    QTest::newRow("uri with socket folder")
        << "postgresql:///rostavo?host=%2Fvar%2Frun%2Fpostgresql"
        << "";
    QTest::newRow("empty") << "  "
                           << "empty";
    QTest::newRow("password pair") << "host=db password=secret"
                                   << "password";
    QTest::newRow("password spaced, any case") << "host=db PASSWORD = 'se cret'"
                                               << "password";
    QTest::newRow("uri password") << "postgresql://planner:secret@db/rostavo"
                                  << "password";
    QTest::newRow("uri password parameter") << "postgres://db/rostavo?sslmode=require&password=x"
                                            << "password";
    QTest::newRow("uri ssl password parameter") << "postgresql://db/rostavo?sslpassword=secret"
                                                << "password";
    QTest::newRow("uri password percent-encoded") << "postgresql://db/rostavo?pass%77ord=secret"
                                                  << "password";
    QTest::newRow("uri password parameter in capitals") << "postgresql://db/r?PASSWORD=secret"
                                                        << "password";
    QTest::newRow("ssl password pair") << "host=db sslpassword='secret'"
                                       << "password";
    QTest::newRow("password not read as a pair") << "host=db password secret"
                                                 << "password";
    QTest::newRow("not pairs") << "rostavo"
                               << "not a libpq";
    QTest::newRow("unclosed quote") << "host='db"
                                    << "not a libpq";
    QTest::newRow("semicolon") << "host=db;dbname=x"
                               << "semicolon";
}

void TestServerEngine::connectionProblem()
{
    QFETCH(QString, connection);
    QFETCH(QString, problem);
    const QString got = ServerConnection::problem(connection);
    if (problem.isEmpty()) {
        QVERIFY2(got.isEmpty(), qPrintable(got));
    } else {
        QVERIFY2(got.contains(problem), qPrintable(got));
        QVERIFY2(!got.contains(QLatin1String("secret")), qPrintable(got));
    }
}

void TestServerEngine::masked_data()
{
    QTest::addColumn<QString>("connection");
    QTest::addColumn<QString>("shown");
    QTest::newRow("nothing secret") << "host=db dbname=rostavo"
                                    << "host=db dbname=rostavo";
    QTest::newRow("password pair") << "host=db password=secret user=u"
                                   << "host=db password=**** user=u";
    QTest::newRow("quoted, spaced, capitals") << "host=db PASSWORD = 'se cret' user=u"
                                              << "host=db PASSWORD = **** user=u";
    QTest::newRow("ssl password") << "sslpassword=secret host=db"
                                  << "sslpassword=**** host=db";
    QTest::newRow("uri user part") << "postgresql://u:secret@db/rostavo"
                                   << "postgresql://u:****@db/rostavo";
    QTest::newRow("uri parameters") << "postgres://db/r?sslmode=require&pass%77ord=secret"
                                    << "postgres://db/r?sslmode=require&pass%77ord=****";
    QTest::newRow("unreadable") << "host=db password secret"
                                << "host=db ****";
}

void TestServerEngine::masked()
{
    QFETCH(QString, connection);
    QFETCH(QString, shown);
    QCOMPARE(ServerConnection::masked(connection), shown);
}

void TestServerEngine::versions_data()
{
    QTest::addColumn<int>("number"); // libpq's server version number
    QTest::addColumn<QString>("problem");
    QTest::newRow("9.6.24") << 90624 << "PostgreSQL 9.6.24; Rostavo needs PostgreSQL 13 or newer";
    QTest::newRow("12.15") << 120015 << "PostgreSQL 12.15; Rostavo needs PostgreSQL 13";
    QTest::newRow("13.0") << 130000 << "";
    QTest::newRow("14.9") << 140009 << "";
    QTest::newRow("16.2") << 160002 << "";
}

void TestServerEngine::versions()
{
    QFETCH(int, number);
    QFETCH(QString, problem);
    const QString got = ServerConnection::versionProblem(number);
    if (problem.isEmpty())
        QVERIFY2(got.isEmpty(), qPrintable(got));
    else
        QVERIFY2(got.contains(problem), qPrintable(got));
}

void TestServerEngine::errorCodes_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("code");
    QTest::newRow("lock not available") << "55P03" << EngineCode::RowLocked;
    QTest::newRow("serialization") << "40001" << EngineCode::RowChanged;
    QTest::newRow("unique") << "23505" << EngineCode::KeyViolation;
    QTest::newRow("too long") << "22001" << EngineCode::InvalidValue;
    QTest::newRow("no table") << "42P01" << EngineCode::TableNotFound;
    QTest::newRow("data corrupted") << "XX001" << EngineCode::DamagedTable;
    QTest::newRow("index corrupted") << "XX002" << EngineCode::DamagedIndex;
    QTest::newRow("auth") << "28P01" << EngineCode::AccessDenied;
    // A state without a code of its own becomes General. It shares its first two characters with
    // 42P01, so the class of the state is not enough to choose the code.
    QTest::newRow("syntax") << "42601" << EngineCode::General;
}

void TestServerEngine::errorCodes()
{
    QFETCH(QString, state);
    QFETCH(int, code);
    QCOMPARE(ServerErrors::map(state, QStringLiteral("text"), QString()).code(), code);
}

void TestServerEngine::errorWithoutServerText()
{
    // A connection already gone gives the driver's words alone, or none at all.
    const EngineError driverOnly =
        ServerErrors::map(QSqlError(QStringLiteral("QSqlQuery::exec: database not open"), QString(),
                                    QSqlError::ConnectionError),
                          QString());
    QVERIFY2(driverOnly.message().endsWith(QLatin1String(": QSqlQuery::exec: database not open")),
             qPrintable(driverOnly.message()));
    const EngineError none = ServerErrors::map(QSqlError(), QString());
    QVERIFY2(!none.message().endsWith(QLatin1String(": ")) &&
                 !none.message().endsWith(QLatin1Char(':')),
             qPrintable(none.message()));
}

QTEST_GUILESS_MAIN(TestServerEngine)
#include "tst_server_engine.moc"
