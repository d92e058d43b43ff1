// The Data Manager against a second running copy (the engine tests' peer process). Re-index
// Table while the other copy holds the table open: refused with the "no one else" message and
// the table open again for normal use; once the other copy lets go, it succeeds. Delete Selected
// while the other copy adds and deletes rows: exactly the rows ticked are deleted.
#include "DataManagerFixture.h"

#include "data/engine/Table.h"
#include "data_manager/RecordCommands.h"
#include "data_manager/Reindex.h"
#include "data_manager/TableGridModel.h"

#include <QProcess>
#include <QtTest>

using namespace DataManagerFixture;

namespace {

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
        if (m_process.state() != QProcess::NotRunning) {
            m_process.write("quit\n");
            if (!m_process.waitForFinished(10000))
                m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    QString send(const QStringList &fields)
    {
        m_process.write((fields.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8());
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

class TestDataManagerPeer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusedWhileAnotherCopyHasTheTable();
    void noTable();
    void deleteSelectedWhileAnotherCopyWrites();
};

void TestDataManagerPeer::refusedWhileAnotherCopyHasTheTable()
{
    Fixture f;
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

void TestDataManagerPeer::noTable()
{
    Fixture f;
    f.prompter.expect(Prompter::Icon::Information, QString(),
                      QStringLiteral("Cannot re-index this dataset."));
    QVERIFY(!ReindexTable(*f.dm, nullptr));
}

void TestDataManagerPeer::deleteSelectedWhileAnotherCopyWrites()
{
    Fixture f;
    Peer peer;
    QCOMPARE(peer.send({QStringLiteral("connect"), f.data}), QStringLiteral("OK"));
    Table &t = f.dm->tblEmployees;
    t.open();
    TableGridModel model(*f.dm);
    model.setDataSet(&t);
    const auto ids = [&f]() {
        return f.rows(
            QStringLiteral("SELECT \"EmployeeID\" FROM \"Employees\" ORDER BY \"EmployeeID\""));
    };
    // Rows: Ann, Bob, Cid, Eve, dee. Eve and dee are ticked; then the other copy adds two
    // employees that come before them.
    model.setMarked(3, true);
    model.setMarked(4, true);
    for (const char *id : {"Abe", "Dan"}) {
        QCOMPARE(peer.send({QStringLiteral("sql"),
                            QStringLiteral("INSERT INTO \"Employees\" (\"EmployeeID\") VALUES "
                                           "('%1')")
                                .arg(QLatin1String(id))}),
                 QStringLiteral("OK 1"));
    }
    f.prompter.expectTask(Prompter::Icon::Question, QStringLiteral("Confirm Delete"),
                          QStringLiteral("Delete selected records"),
                          QStringLiteral("Are you sure you want to delete the selected records?? "
                                         "Eve (Bar, Moss); dee (oslofjord)"),
                          Prompter::Yes);
    RecordCommands::deleteSelected(model, f.prompter);
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(ids(), (QStringList{"Abe", "Ann", "Bob", "Cid", "Dan"}));

    // Bob and Cid ticked, and Cid deleted by the other copy meanwhile: Bob goes (with his
    // assignment, asked), Cid is skipped and said so.
    model.setMarked(2, true); // Bob
    model.setMarked(3, true); // Cid
    QCOMPARE(peer.send({QStringLiteral("sql"),
                        QStringLiteral("DELETE FROM \"Employees\" WHERE \"EmployeeID\" = 'Cid'")}),
             QStringLiteral("OK 1"));
    f.prompter
        .expectTask(Prompter::Icon::Question, QStringLiteral("Confirm Delete"),
                    QStringLiteral("Delete selected records"),
                    QStringLiteral("Are you sure you want to delete the selected records?? "
                                   "Bob (Bar, OSLO)"),
                    Prompter::Yes)
        .expect(Prompter::Icon::Question, Confirmation,
                QStringLiteral("Do you wish to delete all records containing this employee in all "
                               "linked tables as well?"),
                Prompter::Yes)
        .expect(Prompter::Icon::Information, QString(),
                QStringLiteral("1 of the selected records had been deleted by another user "
                               "meanwhile; they were skipped."));
    RecordCommands::deleteSelected(model, f.prompter);
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(ids(), (QStringList{"Abe", "Ann", "Dan"}));
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM \"ScheduledEmployees\"")), 1);

    // Dan, the row added last, is ticked; the other copy deletes him and adds Zed, who may take
    // his row id: Zed is not Dan, and is left alone.
    model.setMarked(2, true);
    for (const char *sql : {"DELETE FROM \"Employees\" WHERE \"EmployeeID\" = 'Dan'",
                            "INSERT INTO \"Employees\" (\"EmployeeID\") VALUES ('Zed')"})
        QCOMPARE(peer.send({QStringLiteral("sql"), QLatin1String(sql)}), QStringLiteral("OK 1"));
    f.prompter.expect(Prompter::Icon::Information, QString(),
                      QStringLiteral("1 of the selected records had been deleted by another user "
                                     "meanwhile; they were skipped."));
    RecordCommands::deleteSelected(model, f.prompter);
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(ids(), (QStringList{"Abe", "Ann", "Zed"}));

    // A ticked row the other copy is editing stops the deletes, named, with what was not
    // deleted still ticked.
    QCOMPARE(peer.send({QStringLiteral("open"), QStringLiteral("Employees")}),
             QStringLiteral("OK"));
    QCOMPARE(peer.send({QStringLiteral("locate"), QStringLiteral("Employees"),
                        QStringLiteral("EmployeeID"), QStringLiteral("Ann")}),
             QStringLiteral("OK 1"));
    QCOMPARE(peer.send({QStringLiteral("edit"), QStringLiteral("Employees")}),
             QStringLiteral("OK"));
    for (int row : {0, 1, 2})
        model.setMarked(row, true); // Abe, Ann, Zed
    f.prompter
        .expectTask(Prompter::Icon::Question, QStringLiteral("Confirm Delete"),
                    QStringLiteral("Delete selected records"), QStringLiteral("*"), Prompter::Yes)
        .expect(Prompter::Icon::Error, QStringLiteral("Error"),
                QStringLiteral("The record \"Ann (Kitchen, Oslo)\" could not be deleted: *"));
    RecordCommands::deleteSelected(model, f.prompter);
    QVERIFY_PROMPTS(f.prompter);
    QVERIFY2(f.prompter.seen().last().text.endsWith(
                 QStringLiteral("2 records were not deleted; they stay selected.")),
             qPrintable(f.prompter.seen().last().text));
    QCOMPARE(ids(), (QStringList{"Ann", "Zed"}));
    QCOMPARE(model.markedRows(), (QList<int>{0, 1}));
    QCOMPARE(peer.send({QStringLiteral("cancel"), QStringLiteral("Employees")}),
             QStringLiteral("OK"));
}

QTEST_GUILESS_MAIN(TestDataManagerPeer)
#include "tst_data_manager_peer.moc"
