// Re-index Table against a second running copy (the engine tests' peer process) that holds the
// table open: refused with the "no one else" message and the table open again for normal use;
// once the other copy lets go, it succeeds.
#include "DataManagerFixture.h"

#include "data/engine/Table.h"
#include "data_manager/Reindex.h"

#include <QProcess>
#include <QtTest>

using namespace DataManagerFixture;

namespace {

// Runs the ROSTAVO_ENGINE_PEER program as a second process and talks to it over its pipes, one
// request line out and one reply line back. Its error output is forwarded to the test's own, so
// only its standard output reaches send().
class Peer
{
public:
    Peer()
    {
        m_process.setProgram(QStringLiteral(ROSTAVO_ENGINE_PEER));
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
    }
    ~Peer()
    {
        // A peer that does not act on "quit" within ten seconds is killed. The last wait collects
        // the killed process, so that m_process is not destroyed while it still runs.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.write("quit\n");
            if (!m_process.waitForFinished(10000))
                m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    QString send(const QStringList &fields)
    {
        // A tab separates the fields and a line feed ends the request, so no field may contain
        // either.
        m_process.write((fields.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8());
        // Loops until a whole line is there, as a reply may arrive in pieces. The 20 seconds apply
        // to each wait, and a peer that died or never started gives "NO REPLY", which fails the
        // caller's comparison instead of hanging the test.
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(20000))
                return QStringLiteral("NO REPLY");
        }
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }

private:
    QProcess m_process;
};

} // namespace

class TestDataManagerReindex : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusedWhileAnotherCopyHasTheTable();
    void noTable();
};

void TestDataManagerReindex::refusedWhileAnotherCopyHasTheTable()
{
    Fixture f;
    // Declared after the fixture and so destroyed before it: the second process has ended before
    // the data folder's owner goes.
    Peer peer;
    QCOMPARE(peer.send({QStringLiteral("connect"), f.data}), QStringLiteral("OK"));
    QCOMPARE(peer.send({QStringLiteral("open"), QStringLiteral("Shifts")}), QStringLiteral("OK"));

    Table &t = f.dm->tblShifts;
    t.open();
    f.prompter.expect(Prompter::Icon::Information, QString(),
                      QStringLiteral("Re-index failed: To re-index this table no one else can "
                                     "have it open. You must also have write access to the data "
                                     "folder."));
    QVERIFY(!ReindexTable(*f.dm, &t));
    QVERIFY_PROMPTS(f.prompter);
    QVERIFY(t.isOpen());
    // The refused attempt must not leave the table exclusive, or the peer and other users would
    // stay locked out.
    QVERIFY(!t.isExclusive());
    QCOMPARE(t.recordCount(), 2);
    QCOMPARE(f.cursor.depth, 0);

    QCOMPARE(peer.send({QStringLiteral("close"), QStringLiteral("Shifts")}), QStringLiteral("OK"));
    f.prompter.expect(Prompter::Icon::Information, QString(),
                      QStringLiteral("Re-Indexing successful."));
    QVERIFY(ReindexTable(*f.dm, &t));
    QVERIFY_PROMPTS(f.prompter);
    QVERIFY(t.isOpen());
    QVERIFY(!t.isExclusive());
    QCOMPARE(t.recordCount(), 2);
    // The other copy can open it again.
    QCOMPARE(peer.send({QStringLiteral("open"), QStringLiteral("Shifts")}), QStringLiteral("OK"));
}

void TestDataManagerReindex::noTable()
{
    Fixture f;
    f.prompter.expect(Prompter::Icon::Information, QString(),
                      QStringLiteral("Cannot re-index this dataset."));
    // Without a table there is nothing to open or restore, so the call only reports and returns
    // false.
    QVERIFY(!ReindexTable(*f.dm, nullptr));
}

QTEST_GUILESS_MAIN(TestDataManagerReindex)
#include "tst_data_manager_reindex.moc"
