// The shared settings file between running processes, under the C locale of servers (whose short
// date spells the month): the program's start-up and rostavo-cli read each other's rotation date,
// of several copies that share a data folder exactly one rotates per period, another copy's saved
// options survive this copy's OK, and a new data location changes nothing before the next start.
// rostavo-cli and the other copies (rotation_peer, options_peer) are real processes; the
// program's path is its own start-up order in this process (settings, main window, data module
// with its start-up steps).

#include "accounts/DataModuleSecurity.h"
#include "common/Clock.h"
#include "common/LocaleFormats.h"
#include "common/WaitCursor.h"
#include "common/ui/FolderEdit.h"
#include "data/Schema.h"
#include "data/SeedData.h"
#include "data/SeedWriter.h"
#include "data/engine/Database.h"
#include "data/engine/Query.h"
#include "data/fDM.h"
#include "schedule_window/fMain.h"
#include "scheduling/RotationCore.h"
#include "scheduling/ShiftRotation.h"
#include "settings/Config.h"
#include "settings/ui/fConfig.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolders.h"

#include <QApplication>
#include <QDirIterator>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

namespace {

// The demo café's schedules as they stand before any rotation.
const QStringList kDemoShifts{"1|Day",     "2|Day",    "3|Day",   "4|Evening",
                              "5|Evening", "6|Brunch", "7|Night", "8|Brunch"};
// ... and after one step (Day, Evening and Night rotate; Brunch stays).
const QStringList kRotatedOnce{"1|Evening", "2|Evening", "3|Evening", "4|Night",
                               "5|Night",   "6|Brunch",  "7|Day",     "8|Brunch"};

// A data folder with the demo café and rotation on from the default date.
QString makeDataFolder(const TestFolder &root, const QByteArray &extraOptions = QByteArray())
{
    const QString dir = root.makeDir(QStringLiteral("data"));
    Schema::createDatabase(dir);
    Database db(dir);
    db.connect();
    SeedWriter::write(db, SeedData::demoBusiness(QDate::currentDate()));
    db.disconnect();
    TestFolder::writeFile(dir + TConfig::settingsFileName(),
                          "[Options]\nRotateShifts=1\nRotationPeriod=7\n" + extraOptions);
    return dir;
}

QStringList scheduleShifts(const QString &dir)
{
    Database db(dir);
    db.connect();
    Query q(db);
    q.setSql(QStringLiteral("SELECT ScheduleID, Shift FROM Schedules ORDER BY ScheduleID"));
    q.open();
    QStringList out;
    for (int r = 0; r < q.recordCount(); ++r)
        out << q.valueAt(r, 0).toString() + QLatin1Char('|') + q.valueAt(r, 1).toString();
    return out;
}

// The value of LastRotationDate as the shared settings file holds it.
QString storedRotationDate(const QString &dir)
{
    const QString text = QString::fromUtf8(TestFolder::readFile(dir + TConfig::settingsFileName()));
    const QRegularExpression line(QStringLiteral("^LastRotationDate=(.*)$"),
                                  QRegularExpression::MultilineOption);
    return line.match(text).captured(1).trimmed();
}

// The latest rotation boundary on or before today, counted from the default date.
QDate boundaryFromDefault()
{
    return RotationCore::advancedDate(QDate(1, 1, 1), 7, QDate::currentDate());
}

struct CliRun
{
    int code = -1;
    QString out, err;
};

// rostavo-cli as a server runs it: a process of its own, under the C locale.
CliRun cli(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(ROSTAVO_CLI), args);
    CliRun r;
    if (!p.waitForFinished(120000))
        return r;
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// The program's start-up on a data folder, as main() runs it: settings with their user file, the
// main window, the data module with the security and scheduling steps, the session.
struct Program
{
    TestFolder ownUser;
    QString user = ownUser.path(); // the per-user folder; a restart passes the same one
    TestFolder programFolder;
    ScriptedPrompter prompter;
    SystemClock clock;
    NullCursor cursor;
    std::unique_ptr<TConfig> config;
    std::unique_ptr<TfrmMain> window;
    std::unique_ptr<TDM> dm;

    // On `dataFolder`, or with none on the folder the user settings file names.
    bool start(const QString &dataFolder = QString())
    {
        config = std::make_unique<TConfig>(&prompter, programFolder.path(), user);
        config->Initialize();
        if (!dataFolder.isEmpty())
            config->DataPath = dataFolder;
        window = std::make_unique<TfrmMain>(*config, &prompter);
        dm = std::make_unique<TDM>(*config, Ports{&prompter, &clock, &cursor});
        InstallSecurityHooks(*dm);
        InstallSchedulingTimers(*dm);
        window->setDataModule(dm.get());
        return dm->DataModuleCreate();
    }
    ~Program()
    {
        window.reset();
        dm.reset();
    }
};

// Another running copy, driven through its standard input (rotation_peer).
struct Peer
{
    QProcess process;
    QString ready; // "ready <date>"

    bool start(const QString &dataFolder)
    {
        process.start(QStringLiteral(ROSTAVO_ROTATION_PEER), {dataFolder});
        if (!process.waitForStarted(30000))
            return false;
        ready = readLine();
        return ready.startsWith(QLatin1String("ready"));
    }
    QString readLine()
    {
        QDeadlineTimer deadline(60000);
        while (!process.canReadLine() && !deadline.hasExpired())
            process.waitForReadyRead(100);
        return QString::fromUtf8(process.readLine()).trimmed();
    }
    ~Peer()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(10000);
        }
    }
};

// Another running copy with its own Options dialog, driven through its standard input
// (options_peer).
struct OptionsPeer
{
    QProcess process;

    bool start(const QString &dataFolder)
    {
        process.start(QStringLiteral(ROSTAVO_OPTIONS_PEER), {dataFolder});
        return process.waitForStarted(30000) && readLine() == QLatin1String("ready");
    }
    QString send(const QByteArray &command)
    {
        process.write(command + '\n');
        return readLine();
    }
    QString readLine()
    {
        QDeadlineTimer deadline(60000);
        while (!process.canReadLine() && !deadline.hasExpired())
            process.waitForReadyRead(100);
        return QString::fromUtf8(process.readLine()).trimmed();
    }
    ~OptionsPeer()
    {
        if (process.state() != QProcess::NotRunning) {
            process.write("quit\n");
            if (!process.waitForFinished(10000))
                process.kill();
            process.waitForFinished(10000);
        }
    }
};

// Every file below a folder with its bytes, lock files aside (they hold no data).
QMap<QString, QByteArray> filesBelow(const QString &dir)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.contains(QLatin1String("Rostavo.db-locks")))
            files.insert(QDir(dir).relativeFilePath(path), TestFolder::readFile(path));
    }
    return files;
}

} // namespace

class TestSharedSettingsProcesses : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void dateWrittenByProgramReadByCli();
    void dateWrittenByCliReadByProgram();
    void dateOfEarlierBuildsRead_data();
    void dateOfEarlierBuildsRead();
    void oneCopyRotatesPerPeriod();
    void anotherCopysOptionsSurviveThisCopysOk();
    void newDataLocationChangesNothingBeforeTheRestart();
};

void TestSharedSettingsProcesses::initTestCase()
{
    // main() set the C locale; its short date spells the month.
    QVERIFY2(QLocale::system().dateFormat(QLocale::ShortFormat).contains(QLatin1String("MMM")),
             qPrintable(QLocale::system().dateFormat(QLocale::ShortFormat)));
}

void TestSharedSettingsProcesses::dateWrittenByProgramReadByCli()
{
    TestFolder root;
    const QString dir = makeDataFolder(root);
    {
        Program program;
        QVERIFY(program.start(dir));
        QVERIFY_PROMPTS(program.prompter);
    }
    // The start-up's rotation tick rotated once and wrote the date in the one stored form.
    QCOMPARE(scheduleShifts(dir), kRotatedOnce);
    const QString written = storedRotationDate(dir);
    QCOMPARE(written, boundaryFromDefault().toString(Qt::ISODate));

    const CliRun r = cli({QStringLiteral("rotate"), dir});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.out, QStringLiteral("No rotation due or nothing to rotate; nothing was changed.\n"));
    QCOMPARE(scheduleShifts(dir), kRotatedOnce);
    QCOMPARE(storedRotationDate(dir), written);
}

void TestSharedSettingsProcesses::dateWrittenByCliReadByProgram()
{
    TestFolder root;
    const QString dir = makeDataFolder(root);
    const CliRun r = cli({QStringLiteral("rotate"), dir});
    QCOMPARE(r.err, QString());
    QVERIFY2(r.out.startsWith(QLatin1String("Shifts rotated")), qPrintable(r.out));
    QCOMPARE(scheduleShifts(dir), kRotatedOnce);
    const QString written = storedRotationDate(dir);

    Program program;
    QVERIFY(program.start(dir));
    QVERIFY_PROMPTS(program.prompter);
    QCOMPARE(program.config->LastRotationDate, boundaryFromDefault());
    QCOMPARE(scheduleShifts(dir), kRotatedOnce);
    QCOMPARE(storedRotationDate(dir), written);
    // Both write the same form.
    QCOMPARE(written, boundaryFromDefault().toString(Qt::ISODate));
}

void TestSharedSettingsProcesses::dateOfEarlierBuildsRead_data()
{
    QTest::addColumn<QString>("format"); // in which the file holds the date
    QTest::addColumn<bool>("byProgram"); // else by rostavo-cli
    // Earlier builds: the program wrote the month in digits, rostavo-cli spelled it.
    QTest::newRow("month spelled, read by the program") << "d MMM yyyy" << true;
    QTest::newRow("month spelled, read by rostavo-cli") << "d MMM yyyy" << false;
    QTest::newRow("month in digits, read by the program") << "d MM yyyy" << true;
    QTest::newRow("month in digits, read by rostavo-cli") << "d MM yyyy" << false;
}

void TestSharedSettingsProcesses::dateOfEarlierBuildsRead()
{
    QFETCH(QString, format);
    QFETCH(bool, byProgram);
    // Rotated three days ago: the next rotation is four days away.
    const QDate last = QDate::currentDate().addDays(-3);
    TestFolder root;
    const QString dir = makeDataFolder(
        root, "LastRotationDate=" + QLocale::c().toString(last, format).toUtf8() + "\n");
    if (byProgram) {
        Program program;
        QVERIFY(program.start(dir));
        QVERIFY_PROMPTS(program.prompter);
        QCOMPARE(program.config->LastRotationDate, last);
    } else {
        const CliRun r = cli({QStringLiteral("rotate"), dir});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.out,
                 QStringLiteral("No rotation due or nothing to rotate; nothing was changed.\n"));
    }
    QCOMPARE(scheduleShifts(dir), kDemoShifts);
}

void TestSharedSettingsProcesses::oneCopyRotatesPerPeriod()
{
    // Both copies read the shared settings at their start, while the rotation is due; then both
    // ticks come at once.
    TestFolder root;
    const QString dir = makeDataFolder(root);
    Peer a, b;
    QVERIFY(a.start(dir));
    QVERIFY(b.start(dir));
    QCOMPARE(a.ready, QStringLiteral("ready 0001-01-01"));
    QCOMPARE(b.ready, QStringLiteral("ready 0001-01-01"));
    a.process.write("tick\n");
    b.process.write("tick\n");
    const QString doneA = a.readLine();
    const QString doneB = b.readLine();
    QVERIFY(a.process.waitForFinished(60000));
    QVERIFY(b.process.waitForFinished(60000));
    QCOMPARE(a.process.exitCode(), 0);
    QCOMPARE(b.process.exitCode(), 0);

    // One step, whichever copy made it; both now hold the new date, as the file does.
    QCOMPARE(scheduleShifts(dir), kRotatedOnce);
    const QString boundary = boundaryFromDefault().toString(Qt::ISODate);
    QCOMPARE(doneA, QStringLiteral("done ") + boundary);
    QCOMPARE(doneB, QStringLiteral("done ") + boundary);
    QCOMPARE(storedRotationDate(dir), boundary);

    // A copy started later, with the period not over, does nothing either.
    Peer c;
    QVERIFY(c.start(dir));
    c.process.write("tick\n");
    QCOMPARE(c.readLine(), QStringLiteral("done ") + boundary);
    QCOMPARE(scheduleShifts(dir), kRotatedOnce);
}

void TestSharedSettingsProcesses::anotherCopysOptionsSurviveThisCopysOk()
{
    TestFolder root;
    const QString dir = makeDataFolder(root);
    Program program;
    QVERIFY(program.start(dir));
    OptionsPeer peer;
    QVERIFY(peer.start(dir));

    // Both open their options; the other copy saves first, then this one.
    QCOMPARE(peer.send("open"), QStringLiteral("open 40 30 30"));
    TfrmConfig dialog(*program.config, program.prompter, program.clock);
    QCOMPARE(peer.send("set edtMinRowHeight 44"), QStringLiteral("set"));
    QCOMPARE(peer.send("ok"), QStringLiteral("saved"));
    dialog.edtMinCol->setText(QStringLiteral("55"));
    dialog.btnOKClick();
    QVERIFY_PROMPTS(program.prompter);

    // Both changes are in the file, the rotation date the start-up's tick wrote too; this copy
    // holds the other's value, and the other copy's next opening shows this one's.
    TConfig fresh(&program.prompter, program.programFolder.path(), program.user);
    fresh.DataPath = dir;
    fresh.ReadSharedSettings();
    QCOMPARE(fresh.MinColWidth, quint16(55));
    QCOMPARE(fresh.MinRowHeight, quint16(44));
    QCOMPARE(fresh.LastRotationDate, boundaryFromDefault());
    QCOMPARE(program.config->MinRowHeight, quint16(44));
    QCOMPARE(peer.send("open"), QStringLiteral("open 55 44 30"));
}

void TestSharedSettingsProcesses::newDataLocationChangesNothingBeforeTheRestart()
{
    // Two businesses: this copy runs on the café; another copy runs on the other business, whose
    // options it has saved.
    TestFolder root;
    const QString cafe = makeDataFolder(root);
    const QString other = root.makeDir(QStringLiteral("other business"));
    Schema::createDatabase(other);
    OptionsPeer peer;
    QVERIFY(peer.start(other));
    QCOMPARE(peer.send("open"), QStringLiteral("open 40 30 30"));
    QCOMPARE(peer.send("set edtMinCol 70"), QStringLiteral("set"));
    QCOMPARE(peer.send("set edtInterval 15"), QStringLiteral("set"));
    QCOMPARE(peer.send("ok"), QStringLiteral("saved"));

    TestFolder user; // outlives the first start
    auto program = std::make_unique<Program>();
    program->user = user.path();
    QVERIFY(program->start(cafe));
    const QMap<QString, QByteArray> cafeBefore = filesBelow(cafe);
    const QMap<QString, QByteArray> otherBefore = filesBelow(other);

    // The user points the data location at the other business, typed as a relative path.
    TfrmConfig dialog(*program->config, program->prompter, program->clock);
    const QString cwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(root.path()));
    dialog.diredtDataPath->setText(QStringLiteral("other business"));
    program->prompter.expect(Prompter::Icon::Information, QString(),
                             QStringLiteral("The new data location takes effect the next time "
                                            "Rostavo starts: ") +
                                 other + QStringLiteral(". Until then Rostavo keeps using ") +
                                 cafe + QLatin1Char('.'));
    dialog.btnOKClick();
    QDir::setCurrent(cwd);
    QVERIFY_PROMPTS(program->prompter);

    // Neither folder changed; the user settings name the other business, absolute.
    QCOMPARE(filesBelow(cafe), cafeBefore);
    QCOMPARE(filesBelow(other), otherBefore);
    QCOMPARE(QString::fromUtf8(TestFolder::readFile(program->config->LocalIniPath))
                 .contains(QStringLiteral("DataPath=") + other),
             true);
    // Until the restart every folder-bound action keeps to the café: its backups, the rotation
    // tick's lock and date, its settings.
    QCOMPARE(program->config->DataPath, cafe);
    QVERIFY(program->dm->BackupData(true));
    QCOMPARE(QDir(cafe + QStringLiteral("Backup")).entryList(QDir::Files).size(), 1);
    QVERIFY(!QFileInfo::exists(other + QStringLiteral("Backup")));
    QVERIFY(!TimerRotateShiftsTimer(*program->dm));
    QCOMPARE(program->config->LastRotationDate, boundaryFromDefault());
    QCOMPARE(program->config->MinColWidth, quint16(40));
    QCOMPARE(peer.send("open"), QStringLiteral("open 70 30 15"));
    QCOMPARE(filesBelow(other), otherBefore);

    // The next start opens the other business with its own options.
    program.reset();
    auto restarted = std::make_unique<Program>();
    restarted->user = user.path();
    QVERIFY(restarted->start());
    QVERIFY_PROMPTS(restarted->prompter);
    QCOMPARE(restarted->config->DataPath, other);
    QCOMPARE(restarted->config->MinColWidth, quint16(70));
    QCOMPARE(restarted->config->Interval, quint16(15));
}

int main(int argc, char *argv[])
{
    // The locale of servers, whose short date spells the month ("d MMM yyyy"); rostavo-cli and
    // the peers inherit it.
    qputenv("LC_ALL", "C");
    qputenv("LANG", "C");
    QApplication app(argc, argv);
    TestSharedSettingsProcesses test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shared_settings_processes.moc"
