// rostavo-cli version --check against a real HTTP server on 127.0.0.1: the address comes from the
// data folder's shared settings, the version file goes to the user folder.
#include "app/tools/CliCommands.h"
#include "support/LocalHttpServer.h"
#include "support/TestFolders.h"

#include <QtTest>

#include <memory>

// Each data row builds its own server and data folder, but m_home lives for the whole run, so a
// version file stored by one row is still there when the next row starts.
class TestVersionCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void check_data();
    void check();
    void plainVersionAndUsage();

private:
    QTemporaryDir m_home;
};

void TestVersionCli::initTestCase()
{
    // The user folder of this process: the command writes the version file there.
    QVERIFY(m_home.isValid());
    // Has to be set before the first runCli, because check() looks for the stored file below this
    // folder.
    qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
}

void TestVersionCli::check_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("rc");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::newRow("up to date") << 200 << QByteArray("[Rostavo]\nVersion=2.002\n") << 0
                                << "Your version is up to date.\n"
                                << "";
    QTest::newRow("newer") << 200 << QByteArray("[Rostavo]\nVersion=2.5\n") << 0
                           << "Rostavo version 2.5 is now available: "
                              "https://www.orvanta.example/rostavo/download/\n"
                           << "";
    QTest::newRow("not a number") << 200 << QByteArray("[Rostavo]\nVersion=two\n") << 1 << ""
                                  << "rostavo-cli: Could not check for a new version: 'two' is "
                                     "not a valid version number.\n";
    QTest::newRow("not a version file")
        << 200 << QByteArray("<html>It works!</html>\n") << 1 << ""
        << "rostavo-cli: Could not check for a new version: the answer is not a version file: "
           "it has no [Rostavo] section.\n";
    QTest::newRow("no version key") << 200 << QByteArray("[Rostavo]\n") << 1 << ""
                                    << "rostavo-cli: Could not check for a new version: the "
                                       "version file has no Version in its [Rostavo] section.\n";
    QTest::newRow("larger than 64 KiB")
        << 200 << QByteArray("[Rostavo]\nVersion=9\n") + QByteArray(65536, ';') << 1 << ""
        << "rostavo-cli: Could not check for a new version: The answer is larger than 65536 "
           "bytes, more than this download takes; nothing was saved.\n";
    QTest::newRow("no version file") << 404 << QByteArray() << 1 << ""
                                     << "rostavo-cli: Could not check for a new version: 404 Not "
                                        "Found.\n";
}

void TestVersionCli::check()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, rc);
    QFETCH(QString, out);
    QFETCH(QString, err);
    LocalHttpServer server;
    QVERIFY(server.isListening());
    LocalHttpServer::Response response;
    response.status = status;
    response.reason = status == 200 ? "OK" : "Not Found";
    response.body = body;
    server.route("/v.ini", response);
    TestFolder data;
    QVERIFY(TestFolder::writeFile(
        data.file(QStringLiteral("Rostavo.Ini")),
        "[Options]\nVersionFileAddress=" + server.url(QStringLiteral("/v.ini")).toUtf8() + "\n"));

    QString o, e;
    QTextStream outStream(&o), errStream(&e);
    QCOMPARE(runCli({QStringLiteral("version"), QStringLiteral("--check"), data.path()}, outStream,
                    errStream),
             rc);
    outStream.flush();
    errStream.flush();
    QCOMPARE(o, out);
    QCOMPARE(e, err);
    QCOMPARE(server.requests().size(), 1);
    if (status == 200 && body.size() <= 65536)
        QCOMPARE(TestFolder::readFile(m_home.path() + QStringLiteral("/Orvanta/versions.ini")),
                 body);
}

void TestVersionCli::plainVersionAndUsage()
{
    QString o, e;
    QTextStream out(&o), err(&e);
    QCOMPARE(runCli({QStringLiteral("version")}, out, err), 0);
    out.flush();
    QVERIFY(o.contains(QStringLiteral("(build 2.002)")));
    QCOMPARE(runCli({QStringLiteral("version"), QStringLiteral("--chek")}, out, err), 2);
    // The exact comparison also covers the plain call above: anything it wrote to the error stream
    // would show up here.
    err.flush();
    QCOMPARE(e, QStringLiteral("Usage: rostavo-cli version [--check [DIR]]\n"));
}

QTEST_GUILESS_MAIN(TestVersionCli)
#include "tst_version_cli.moc"
