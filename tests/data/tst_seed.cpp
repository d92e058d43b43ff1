#include "EngineFixture.h"

#include "app/tools/CliCommands.h"
#include "common/Passwords.h"
#include "data/Schema.h"
#include "data/SeedData.h"
#include "support/TestFolders.h"

#include <QtTest>

namespace {

// Returns the exit code of the command. Either output pointer may be null when the caller does not
// need that text; a string that is given is replaced, not appended to, so it can be reused for a
// second call.
int cli(const QStringList &args, QString *out = nullptr, QString *err = nullptr)
{
    QString o, e;
    QTextStream os(&o), es(&e);
    const int rc = runCli(args, os, es);
    // QTextStream buffers what is written to it, so the strings are complete only after the flush
    // and must not be copied before it.
    os.flush();
    es.flush();
    if (out)
        *out = o;
    if (err)
        *err = e;
    return rc;
}

// Puts the name of each table before its rows, so two dumps also differ when equal rows sit in
// different tables. Ordering by rowid makes the order of the rows part of the comparison, not only
// their contents.
QStringList dump(const QString &folder)
{
    RawDb raw(folder + QStringLiteral("/") + Database::FileName);
    QStringList all;
    for (const QString &t : Schema::tableNames())
        all << t << raw.column(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(t));
    return all;
}

} // namespace

class TestSeed : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void demoIsARecognisableCafe();
    void generateIsDeterministicPerSeed();
    void generateRefusesExistingAndBadArguments_data();
    void generateRefusesExistingAndBadArguments();
};

void TestSeed::demoIsARecognisableCafe()
{
    TestFolder folder;
    const QString dir = folder.path() + QStringLiteral("cafe");
    QString out;
    QCOMPARE(cli({QStringLiteral("init"), dir, QStringLiteral("--demo")}, &out), 0);
    RawDb raw(dir + QStringLiteral("/") + Database::FileName);
    // A planned week from the first start: the weekly template as the assign command fills it
    // (the golden file of automatic scheduling on the demo).
    QStringList golden =
        QString::fromUtf8(
            TestFolder::readFile(testDataPath(QStringLiteral("golden_autoschedule/expected.csv"))))
            .trimmed()
            .split(QLatin1Char('\n'));
    golden.removeFirst(); // header
    QVERIFY(golden.size() > 20);
    for (QString &line : golden)
        line.replace(QLatin1Char(','), QLatin1Char('|'));
    QCOMPARE(raw.column(QStringLiteral(
                 "SELECT ID, ScheduleID, EmployeeID, Day FROM ScheduledEmployees ORDER BY ID")),
             golden);
    QCOMPARE(
        out,
        QStringLiteral(
            "Created the demo data folder %1 (%2 rows, %3 placements in the weekly template).\n")
            .arg(QDir::toNativeSeparators(dir))
            .arg(SeedData::demoBusiness(QDate::currentDate()).size())
            .arg(golden.size()));
    QCOMPARE(raw.value(QStringLiteral("SELECT COUNT(*) FROM Employees")).toInt(), 13);
    QCOMPARE(raw.value(QStringLiteral("SELECT COUNT(*) FROM Categories")).toInt(), 3);
    QCOMPARE(raw.value(QStringLiteral("SELECT COUNT(*) FROM Schedules")).toInt(), 8);
    QCOMPARE(
        raw.column(QStringLiteral("SELECT Shift FROM Shifts WHERE Sequence > 0 ORDER BY Sequence")),
        (QStringList{QStringLiteral("Day"), QStringLiteral("Evening"), QStringLiteral("Night")}));
    QCOMPARE(raw.value(QStringLiteral("SELECT COUNT(*) FROM Shifts WHERE Color = 0")).toInt(), 0);
    QVERIFY(raw.value(QStringLiteral("SELECT COUNT(DISTINCT Days) FROM Schedules")).toInt() >= 5);
    QVERIFY(raw.value(QStringLiteral("SELECT COUNT(*) FROM Employees WHERE Level = 'M'")).toInt() >=
            1);
    // Availability of every kind.
    QVERIFY(
        raw
            .value(QStringLiteral(
                "SELECT COUNT(*) FROM EmployeesAvailable WHERE Day IS NULL AND TimeFrom IS NULL"))
            .toInt() > 0);
    QVERIFY(raw.value(QStringLiteral("SELECT COUNT(*) FROM EmployeesAvailable WHERE Day IS NOT "
                                     "NULL AND TimeFrom IS NULL"))
                .toInt() > 0);
    QVERIFY(raw.value(QStringLiteral(
                          "SELECT COUNT(*) FROM EmployeesAvailable WHERE TimeFrom IS NOT NULL"))
                .toInt() > 0);
    // Exceptions approved and waiting, around today.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    QVERIFY(
        raw.value(QStringLiteral("SELECT COUNT(*) FROM Exceptions WHERE Approved = 1")).toInt() >
        0);
    QVERIFY(
        raw.value(QStringLiteral("SELECT COUNT(*) FROM Exceptions WHERE Approved = 0")).toInt() >
        0);
    QVERIFY(raw.value(QStringLiteral("SELECT COUNT(*) FROM Exceptions WHERE DateTo >= date(?, '-7 "
                                     "day') AND DateFrom <= date(?, '+14 day')"),
                      {today, today})
                .toInt() >= 4);
    // Defaults of the tables apply to what the demo leaves unset.
    QCOMPARE(raw.value(QStringLiteral("SELECT MIN(PasswordLastChanged) FROM Employees")).toString(),
             today);
    QCOMPARE(raw.value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));

    // Log-in accounts of every level, whose passwords cannot be read from the file.
    QCOMPARE(raw.column(QStringLiteral("SELECT EmployeeID || ' ' || Level FROM Employees WHERE "
                                       "Password IS NOT NULL ORDER BY Level")),
             (QStringList{QStringLiteral("MariaLopez A"), QStringLiteral("TomBaker M"),
                          QStringLiteral("AnnaKowalski U")}));
    const struct
    {
        const char *id, *password;
    } accounts[] = {{"MariaLopez", "owner1"}, {"TomBaker", "chef1"}, {"AnnaKowalski", "latte1"}};
    for (const auto &a : accounts) {
        const QString stored =
            raw.value(QStringLiteral("SELECT Password FROM Employees WHERE EmployeeID = ?"),
                      {QString::fromLatin1(a.id)})
                .toString();
        QVERIFY(isPasswordHash(stored));
        QVERIFY(passwordMatches(stored, QString::fromLatin1(a.password)));
        QVERIFY(!passwordMatches(stored, QStringLiteral("wrong")));
    }
    const QByteArray file = TestFolder::readFile(dir + QStringLiteral("/") + Database::FileName);
    for (const char *clear : {"owner1", "chef1", "latte1"})
        QVERIFY2(!file.contains(clear), clear);
}

void TestSeed::generateIsDeterministicPerSeed()
{
    TestFolder folder;
    // Returns the folder, or an empty string when the command fails. The QTest macros leave the
    // enclosing function without a value, so they cannot be used in here and the caller checks all
    // three results at once.
    const auto make = [&](const QString &name, const QString &seed) {
        const QString dir = folder.path() + name;
        QString out;
        const int rc = cli({QStringLiteral("generate"), dir, QStringLiteral("--employees"),
                            QStringLiteral("120"), QStringLiteral("--schedules"),
                            QStringLiteral("24"), QStringLiteral("--seed"), seed},
                           &out);
        return rc == 0 ? dir : QString();
    };
    const QString a = make(QStringLiteral("a"), QStringLiteral("7"));
    const QString b = make(QStringLiteral("b"), QStringLiteral("7"));
    const QString c = make(QStringLiteral("c"), QStringLiteral("8"));
    QVERIFY(!a.isEmpty() && !b.isEmpty() && !c.isEmpty());
    QCOMPARE(dump(a), dump(b));
    // Without this check a generator that ignored its seed would pass the comparison above.
    QVERIFY(dump(a) != dump(c));

    RawDb raw(a + QStringLiteral("/") + Database::FileName);
    QCOMPARE(raw.value(QStringLiteral("SELECT COUNT(*) FROM Employees")).toInt(), 120);
    QCOMPARE(raw.value(QStringLiteral("SELECT COUNT(*) FROM Schedules")).toInt(), 24);
    // An end earlier than the start means a shift that runs past midnight, such as 22:00 to 06:00.
    // At least one must be generated.
    QVERIFY(raw.value(QStringLiteral("SELECT COUNT(*) FROM Shifts WHERE EndTime < StartTime"))
                .toInt() >= 1);
    // Priorities tie, so the order among equals matters.
    QVERIFY(
        raw.value(QStringLiteral(
                      "SELECT MAX(n) FROM (SELECT COUNT(*) AS n FROM Employees GROUP BY Priority)"))
            .toInt() > 1);
    // A comparison with NULL is not true in SQL, so employees with either limit unset are not
    // counted here.
    QVERIFY(raw.value(QStringLiteral(
                          "SELECT COUNT(*) FROM Employees WHERE MaximumHours < MinimumHours"))
                .toInt() == 0);
}

void TestSeed::generateRefusesExistingAndBadArguments_data()
{
    // A row holds just the arguments that follow the command and the folder, and the exit code
    // expected for them.
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<int>("rc");
    QTest::newRow("missing schedules")
        << QStringList{QStringLiteral("--employees"), QStringLiteral("5")} << 2;
    QTest::newRow("not a number") << QStringList{QStringLiteral("--employees"),
                                                 QStringLiteral("five"),
                                                 QStringLiteral("--schedules"), QStringLiteral("1")}
                                  << 2;
    QTest::newRow("negative") << QStringList{QStringLiteral("--employees"), QStringLiteral("-1"),
                                             QStringLiteral("--schedules"), QStringLiteral("1")}
                              << 2;
    QTest::newRow("unknown option")
        << QStringList{QStringLiteral("--employees"), QStringLiteral("1"),
                       QStringLiteral("--schedules"), QStringLiteral("1"), QStringLiteral("--fast")}
        << 2;
}

// The first half uses the arguments of the data row; the second half is the same for every row and
// needs a folder with a database in it.
void TestSeed::generateRefusesExistingAndBadArguments()
{
    QFETCH(QStringList, extra);
    QFETCH(int, rc);
    TestFolder folder;
    const QString dir = folder.path() + QStringLiteral("g");
    QString err;
    QCOMPARE(cli(QStringList{QStringLiteral("generate"), dir} + extra, nullptr, &err), rc);
    QVERIFY(err.contains(QLatin1String("Usage: rostavo-cli generate")));
    // The arguments have to be checked before anything is created, otherwise a mistyped command
    // would leave a folder behind.
    QVERIFY(!QFileInfo::exists(dir));

    // An existing database is never touched.
    QCOMPARE(cli({QStringLiteral("init"), dir}), 0);
    const QByteArray before = TestFolder::readFile(dir + QStringLiteral("/") + Database::FileName);
    // These arguments are valid, so the code is 1 and not 2. cli() replaces err, so the usage text
    // of the first call cannot be mistaken for this message.
    QCOMPARE(cli({QStringLiteral("generate"), dir, QStringLiteral("--employees"),
                  QStringLiteral("3"), QStringLiteral("--schedules"), QStringLiteral("1")},
                 nullptr, &err),
             1);
    QVERIFY(err.contains(QLatin1String("already holds a database")));
    // Comparing the bytes also shows a change that would leave the rows equal.
    QCOMPARE(TestFolder::readFile(dir + QStringLiteral("/") + Database::FileName), before);
}

QTEST_GUILESS_MAIN(TestSeed)
#include "tst_seed.moc"
