#include "app/RunningMutexes.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSharedMemory>
#include <QtTest>

#include <iostream>
#include <string>

namespace {

// Another running copy: makes the marks, says which it holds, and keeps them until its standard
// input closes.
int holdMarks(const QString &name)
{
    CreateRunningMutexes(name);
    std::cout << "held " << RunningMutexesHeld().join(QLatin1Char(',')).toStdString() << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}

// True when a mark of that name exists. Only asked while some process holds it or after every
// holder ended, since a probe that is the last to let go removes the mark.
bool markExists(const QString &name)
{
    QSharedMemory probe(name);
    if (!probe.attach(QSharedMemory::ReadOnly))
        return false;
    probe.detach();
    return true;
}

QString uniqueName()
{
    static int n = 0;
    return QStringLiteral("RostavoMutexTest-%1-%2")
        .arg(QCoreApplication::applicationPid())
        .arg(++n);
}

class Copy
{
public:
    explicit Copy(const QString &name)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold"), name});
    }
    ~Copy()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    // The marks the copy reports holding, once it is up.
    QString held()
    {
        if (!m_process.waitForStarted(10000))
            return QStringLiteral("not started");
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(10000))
                return QStringLiteral("no answer");
        }
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }
    // Ends the copy as a user would; its exit code.
    int quit()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000))
            return -1;
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -2;
    }
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(10000);
    }

private:
    QProcess m_process;
};

} // namespace

class TestRunningMutexes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bothMarksMadeAndKeptInOneProcess();
    void secondCopyRunsNormally();
    void copyKilledLeavesNothingInTheWay();
};

void TestRunningMutexes::bothMarksMadeAndKeptInOneProcess()
{
    const QString name = uniqueName();
    const QString global = QStringLiteral("Global\\") + name;
    CreateRunningMutexes(name);
    QVERIFY(RunningMutexesHeld().contains(name));
    QVERIFY(RunningMutexesHeld().contains(global));
    QVERIFY(markExists(name));
    QVERIFY(markExists(global));
    // A second call (start-up run twice) opens what is there and changes nothing else.
    CreateRunningMutexes(name);
    QCOMPARE(RunningMutexesHeld().count(name), 2);
    QVERIFY(markExists(name));
}

void TestRunningMutexes::secondCopyRunsNormally()
{
    const QString name = uniqueName();
    const QString expected = QStringLiteral("held %1,Global\\%1").arg(name);
    QVERIFY(!markExists(name));
    {
        Copy first(name);
        QCOMPARE(first.held(), expected);
        QVERIFY(markExists(name));
        QVERIFY(markExists(QStringLiteral("Global\\") + name));

        Copy second(name); // opens the marks the first made
        QCOMPARE(second.held(), expected);

        // The copy that made the marks ends first; the other still holds them.
        QCOMPARE(first.quit(), 0);
        QVERIFY(markExists(name));
        QVERIFY(markExists(QStringLiteral("Global\\") + name));
        QCOMPARE(second.quit(), 0);
    }
    // Gone with the last copy.
    QVERIFY(!markExists(name));
    QVERIFY(!markExists(QStringLiteral("Global\\") + name));
}

void TestRunningMutexes::copyKilledLeavesNothingInTheWay()
{
    const QString name = uniqueName();
    const QString expected = QStringLiteral("held %1,Global\\%1").arg(name);
    {
        Copy crashed(name);
        QCOMPARE(crashed.held(), expected);
        crashed.kill();
    }
    // What a killed copy left behind is opened by the next, which runs normally and takes it
    // away when it ends.
    {
        Copy next(name);
        QCOMPARE(next.held(), expected);
        QCOMPARE(next.quit(), 0);
    }
    QVERIFY(!markExists(name));
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--hold") == 0)
        return holdMarks(QString::fromLocal8Bit(argv[2]));
    TestRunningMutexes test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_running_mutexes.moc"
