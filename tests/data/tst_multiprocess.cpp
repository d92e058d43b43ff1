#include "EngineFixture.h"
#include "support/TestEngine.h"

#include "common/Prompter.h"
#include "csv/CsvExport.h"
#include "data/Schema.h"
#include "data/engine/Database.h"
#include "data/engine/Query.h"
#include "data/engine/Table.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolders.h"

#include <QElapsedTimer>
#include <QtTest>

// Two running copies on one data folder: this test and a peer process (engine_peer) that it
// drives line by line. Row locks, changed rows, exclusive opens, and a copy that dies.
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
    bool started() { return m_process.waitForStarted(10000); }
    // One command (fields joined with tabs); the peer's reply line.
    QString send(const QStringList &fields)
    {
        post(fields);
        return reply();
    }
    // A command whose reply is read later, while this copy works meanwhile.
    void post(const QStringList &fields)
    {
        m_process.write((fields.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8());
        m_process.waitForBytesWritten(10000);
    }
    QString reply()
    {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(20000))
                return QStringLiteral("NO REPLY");
        }
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }
    // Ends the process the hard way (SIGKILL): nothing of it runs any more.
    void killHard()
    {
        m_process.kill();
        m_process.waitForFinished(10000);
    }

private:
    QProcess m_process;
};

QString err(int code)
{
    return QStringLiteral("ERR %1 *").arg(code);
}

bool replyIs(const QString &reply, const QString &want)
{
    if (want.endsWith(QLatin1Char('*')))
        return reply.startsWith(want.left(want.size() - 1));
    return reply == want;
}

// The data module's answer to a row another copy holds, as the program words it.
const QString LockedQuestion = QStringLiteral("The record you are trying to edit is currently "
                                              "locked,do you want to try to edit this record "
                                              "again?");

} // namespace

#define PEER(cmd, want)                                                                            \
    do {                                                                                           \
        const QString r_ = peer.send(cmd);                                                         \
        QVERIFY2(replyIs(r_, want), qPrintable(r_));                                               \
    } while (false)

class TestMultiProcess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void rowEditedElsewhereIsLocked();
    void rowChangedElsewhereSinceRead();
    void exclusiveUseAcrossCopies();
    void deadCopyLeavesNoLock();
    void exportReadsOneMomentWhileAnotherCopyWrites();

private:
    TestFolder *m_folder = nullptr;
    Database *m_db = nullptr;
};

void TestMultiProcess::init()
{
    m_folder = new TestFolder;
    TestEngine::createTables(m_folder->path());
    m_db = new Database;
    TestEngine::attach(*m_db, m_folder->path());
    m_db->setExpectedTables(Schema::tables());
    Table t(*m_db, QStringLiteral("Categories"));
    t.open();
    t.appendRecord({QStringLiteral("Cooks"), QStringLiteral("kitchen")});
    t.appendRecord({QStringLiteral("Waiters"), QStringLiteral("floor")});
}

void TestMultiProcess::cleanup()
{
    delete m_db;
    m_db = nullptr;
    delete m_folder;
    m_folder = nullptr;
}

void TestMultiProcess::rowEditedElsewhereIsLocked()
{
    Peer peer;
    QVERIFY(peer.started());
    PEER(QStringList({"connect", m_folder->path()}), "OK");
    PEER(QStringList({"open", "Categories"}), "OK");
    PEER(QStringList({"locate", "Categories", "Category", "Cooks"}), "OK 1");
    PEER(QStringList({"edit", "Categories"}), "OK");

    Table t(*m_db, QStringLiteral("Categories"));
    t.open();
    QVERIFY(t.findKey({QStringLiteral("Cooks")}));
    ScriptedPrompter prompter;
    t.setEditErrorHandler([&](DataSet &ds, const EngineError &e) {
        if (e.code() == EngineCode::RowChanged) {
            ds.refresh();
            return DataSet::EditAction::Retry;
        }
        if (e.code() == EngineCode::RowLocked) {
            return prompter.askYesNo(LockedQuestion, QStringLiteral("Confirmation")) ==
                           Prompter::Yes
                       ? DataSet::EditAction::Retry
                       : DataSet::EditAction::Abort;
        }
        return DataSet::EditAction::Fail;
    });
    // Try again once (still locked), then give up: the edit is abandoned.
    prompter.expect(Prompter::Icon::Question, QStringLiteral("Confirmation"), LockedQuestion,
                    Prompter::Yes);
    prompter.expect(Prompter::Icon::Question, QStringLiteral("Confirmation"), LockedQuestion,
                    Prompter::No);
    QVERIFY(!t.edit());
    QVERIFY_PROMPTS(prompter);
    QCOMPARE(t.state(), DataSet::State::Browse);
    QCOMPARE(engineCode([&] { t.deleteRecord(); }), EngineCode::RowLocked);

    // Other rows stay free.
    QVERIFY(t.findKey({QStringLiteral("Waiters")}));
    QVERIFY(t.edit());
    t.cancel();

    // Once the other copy has posted, the edit goes ahead on its values.
    PEER(QStringList({"set", "Categories", "Description", "from the peer"}), "OK");
    PEER(QStringList({"post", "Categories"}), "OK");
    QVERIFY(t.findKey({QStringLiteral("Cooks")}));
    QVERIFY(t.edit());
    QCOMPARE(t.asString(QStringLiteral("Description")), QStringLiteral("from the peer"));
    t.setValue(QStringLiteral("Description"), QStringLiteral("mine"));
    t.post();
    // And now the peer is the one that finds the row changed since it read it.
    PEER(QStringList({"edit", "Categories"}), err(EngineCode::RowChanged));
}

void TestMultiProcess::rowChangedElsewhereSinceRead()
{
    Peer peer;
    QVERIFY(peer.started());
    PEER(QStringList({"connect", m_folder->path()}), "OK");

    Table t(*m_db, QStringLiteral("Categories"));
    t.open();
    QVERIFY(t.findKey({QStringLiteral("Cooks")}));
    QVERIFY(t.edit());
    t.setValue(QStringLiteral("Description"), QStringLiteral("mine"));
    // A statement of the other copy changes the row meanwhile: the post is refused.
    PEER(QStringList(
             {"sql",
              "UPDATE \"Categories\" SET \"Description\" = 'theirs' WHERE \"Category\" = 'Cooks'"}),
         "OK 1");
    QCOMPARE(engineCode([&] { t.post(); }), EngineCode::RowChanged);
    t.cancel();
    QCOMPARE(Query(*m_db,
                   QStringLiteral("SELECT \"Description\" FROM \"Categories\" WHERE "
                                  "\"Category\" = 'Cooks'"),
                   {})
                 .firstValue()
                 .toString(),
             QStringLiteral("theirs"));

    // Deleted by the other copy after it was read here.
    QVERIFY(t.findKey({QStringLiteral("Waiters")}));
    PEER(QStringList({"open", "Categories"}), "OK");
    PEER(QStringList({"locate", "Categories", "Category", "Waiters"}), "OK 1");
    PEER(QStringList({"delete", "Categories"}), "OK");
    QCOMPARE(engineCode([&] { t.edit(); }), EngineCode::RowChanged);
    QCOMPARE(t.recordCount(), 1); // and the table sees the other copy's delete
    PEER(QStringList(
             {"sql", "INSERT INTO \"Categories\" (\"Category\", \"Color\") VALUES ('Bar', 3)"}),
         "OK 1");
    QCOMPARE(t.recordCount(), 2);
}

void TestMultiProcess::exclusiveUseAcrossCopies()
{
    Peer peer;
    QVERIFY(peer.started());
    PEER(QStringList({"connect", m_folder->path()}), "OK");
    PEER(QStringList({"open", "Shifts"}), "OK");

    Table shifts(*m_db, QStringLiteral("Shifts"));
    QCOMPARE(engineCode([&] { shifts.openExclusive(); }), EngineCode::AccessDenied);
    if (!TestEngine::onServer()) { // the server restructures nothing
        TableDef def = m_db->tableDef(QStringLiteral("Shifts"));
        def.version = TableVersion{1, 4};
        QCOMPARE(engineCode([&] { shifts.restructure(def); }), EngineCode::AccessDenied);
        QCOMPARE(m_db->tableVersion(QStringLiteral("Shifts")), (TableVersion{1, 3}));
    }
    shifts.open(); // sharing is fine
    shifts.close();

    PEER(QStringList({"close", "Shifts"}), "OK");
    shifts.openExclusive();
    PEER(QStringList({"open", "Shifts"}), err(EngineCode::AccessDenied));
    PEER(QStringList({"openx", "Shifts"}), err(EngineCode::AccessDenied));
    PEER(QStringList({"open", "Categories"}), "OK"); // other tables are not affected
    shifts.close();
    PEER(QStringList({"open", "Shifts"}), "OK");
}

void TestMultiProcess::deadCopyLeavesNoLock()
{
    Peer peer;
    QVERIFY(peer.started());
    PEER(QStringList({"connect", m_folder->path()}), "OK");
    PEER(QStringList({"open", "Categories"}), "OK");
    PEER(QStringList({"locate", "Categories", "Category", "Cooks"}), "OK 1");
    PEER(QStringList({"edit", "Categories"}), "OK");
    PEER(QStringList({"openx", "Shifts"}), "OK");

    // While it runs: its row, its exclusive table and its connection all count.
    Table t(*m_db, QStringLiteral("Categories"));
    t.open();
    QVERIFY(t.findKey({QStringLiteral("Cooks")}));
    QCOMPARE(engineCode([&] { t.edit(); }), EngineCode::RowLocked);
    Table shifts(*m_db, QStringLiteral("Shifts"));
    QCOMPARE(engineCode([&] { shifts.open(); }), EngineCode::AccessDenied);
    // The file's format upgrade needs every other copy gone (the server has no file format).
    if (!TestEngine::onServer()) {
        Query q(*m_db);
        q.executeScript(QStringLiteral("PRAGMA user_version = 0;"));
        QCOMPARE(engineCode([&] { m_db->upgradeFileFormat(); }), EngineCode::AccessDenied);
    }

    peer.killHard();
    // The system drops a dead copy's file locks at once; the server its connection's locks once
    // it has noticed the copy is gone.
    if (TestEngine::onServer()) {
        QTRY_COMPARE_WITH_TIMEOUT(engineCode([&] {
                                      if (t.edit())
                                          t.cancel();
                                  }),
                                  0, 20000);
    }

    QVERIFY(t.edit());
    t.setValue(QStringLiteral("Description"), QStringLiteral("after the crash"));
    t.post();
    if (!TestEngine::onServer()) {
        m_db->upgradeFileFormat();
        QCOMPARE(m_db->fileFormat(), Database::FileFormat);
    }
    shifts.openExclusive();
}

// An export reads its rows as of one moment: while the peer adds one to every row's colour, one
// transaction after another, each export's rows all carry the same colour, though the export
// reads a table this long in pages.
void TestMultiProcess::exportReadsOneMomentWhileAnotherCopyWrites()
{
    constexpr int Rows = 3000;
    Query(*m_db,
          QStringLiteral("INSERT INTO \"Categories\" (\"Category\", \"Color\") WITH RECURSIVE "
                         "n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) SELECT "
                         "'Many ' || i, 0 FROM n")
              .arg(Rows),
          {})
        .execute();
    Peer peer;
    QVERIFY(peer.started());
    PEER(QStringList({"connect", m_folder->path()}), "OK");
    peer.post({QStringLiteral("sqlfor"), QStringLiteral("4000"),
               QStringLiteral("UPDATE \"Categories\" SET \"Color\" = \"Color\" + 1")});

    Table t(*m_db, QStringLiteral("Categories"));
    t.open();
    QSet<QString> seen;
    int exports = 0;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 3000 || exports < 3) {
        const QStringList lines = QString::fromUtf8(CsvExportBytes(t, CsvExportFormat::system()))
                                      .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), Rows + 2);
        QSet<QString> colours;
        for (const QString &line : lines) {
            if (line.startsWith(QLatin1String("\"Many ")))
                colours.insert(line.section(QLatin1Char(','), -1));
        }
        QCOMPARE(colours.size(), 1);
        seen += colours;
        ++exports;
    }
    const QString done = peer.reply();
    QVERIFY2(done.startsWith(QLatin1String("OK ")), qPrintable(done));
    // The peer did write while the exports read.
    QVERIFY2(seen.size() > 1, qPrintable(done));
}

QTEST_GUILESS_MAIN(TestMultiProcess)
#include "tst_multiprocess.moc"
