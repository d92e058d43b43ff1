#include "CsvFixture.h"

#include "app/tools/CliCommands.h"
#include "common/DataFns.h"
#include "csv/CsvDates.h"
#include "csv/CsvExport.h"
#include "csv/CsvImport.h"
#include "csv/CsvReader.h"
#include "csv/CsvWorkFile.h"
#include "csv/ImportGuess.h"
#include "data/engine/Query.h"
#include "data/engine/Table.h"

#include <QtTest>

namespace {

// Runs a command inside the test process and returns its exit code. Both texts are replaced on
// each call, not added to, so a test can pass the same two strings again and see just the latest
// output.
int cli(const QStringList &args, QString *out = nullptr, QString *err = nullptr)
{
    QString o, e;
    QTextStream os(&o), es(&e);
    const int rc = runCli(args, os, es);
    os.flush();
    es.flush();
    if (out)
        *out = o;
    if (err)
        *err = e;
    return rc;
}

// The name is joined to the base path without a separator, so path() has to end with one for the
// new folder to lie inside the base. The database has its tables when this returns, but the caller
// still has to connect.
QString newFolder(const TestFolder &base, const QString &name)
{
    const QString dir = base.path() + name;
    Schema::createDatabase(dir);
    return dir;
}

} // namespace

class TestCsv : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void exportGolden_data();
    void exportGolden();
    void exportKeepsEarlierFileWhenWriteFails();
    void exportKeepsEarlierFileWhenAValueCannotBeRead();
    void importGolden_data();
    void importGolden();
    void importedPasswordIsHashedAsTyped();
    void failedImportLeavesTableUnchanged();
    void exportThenImportEveryDemoTable();
    void quotedEmptyIsTextUnquotedIsNone();
    void cliExportImportMessages();
    void cliEncodingsAndDelimiters();
    void localeRoundTrip_data();
    void localeRoundTrip();

    void dateTest_data();
    void dateTest();
    void timeTest_data();
    void timeTest();
    void guessDelimiter_data();
    void guessDelimiter();
    void guessFormatsStopsOnOneCandidate();
    void dateOrderOfPattern_data();
    void dateOrderOfPattern();
    void buildDateFormat_data();
    void buildDateFormat();
    void parseDateTime_data();
    void parseDateTime();
    void reader_data();
    void reader();
    void workFile();

private:
    // Being a member, it sets the patterns before the first slot runs and clears them when the
    // test object goes. Tests that use CsvImportOptions::system() depend on it: one expects the
    // pattern "HH:mm:ss" word for word in an error message.
    FixedFormats m_formats;
};

// ---- export ------------------------------------------------------------------------------------

void TestCsv::exportGolden_data()
{
    QTest::addColumn<QString>("name");
    // A new case needs no code: a subfolder with setup.sql, source.txt and expected.csv becomes a
    // row named after it.
    for (const QString &c : goldenCases(QStringLiteral("csv_export")))
        QTest::newRow(qPrintable(c)) << c;
}

// Fills a new database from the case's script, exports a query or a table and compares the file
// with the expected one.
void TestCsv::exportGolden()
{
    QFETCH(QString, name);
    const QString dir = testDataPath(QStringLiteral("csv_export/") + name + QLatin1Char('/'));
    TestFolder folder;
    const QString data = newFolder(folder, QStringLiteral("data"));
    Database db(data);
    db.connect();
    const QString setup =
        QString::fromUtf8(TestFolder::readFile(dir + QStringLiteral("setup.sql")));
    // A blank script leaves the database as newFolder made it.
    if (!setup.trimmed().isEmpty())
        Query(db).executeScript(setup);
    const QString source =
        QString::fromUtf8(TestFolder::readFile(dir + QStringLiteral("source.txt"))).trimmed();
    const QString out = folder.file(QStringLiteral("out.csv"));
    // The source is either a query or a plain table name. The comparison minds case, so a query
    // has to begin with "SELECT" in capitals or it is taken for a table name.
    if (source.startsWith(QLatin1String("SELECT"))) {
        Query q(db);
        q.setSql(source);
        q.open();
        ExportDataSetToCsv(q, out);
    } else {
        Table t(db, source);
        t.open();
        t.next(); // the export writes every row whatever the cursor's place
        ExportDataSetToCsv(t, out);
        // The export must put the cursor back where next() left it. With three rows that is record
        // 1; with one row next() can't move on and it stays at 0; with none it is -1, which
        // recordCount() - 1 gives in both of the last cases.
        QCOMPARE(t.recNo(), t.recordCount() > 1 ? 1 : t.recordCount() - 1);
    }
    // Both files are compared as read, without decoding or trimming, so line ends and a byte order
    // mark count too.
    QCOMPARE(TestFolder::readFile(out), TestFolder::readFile(dir + QStringLiteral("expected.csv")));
}

void TestCsv::exportKeepsEarlierFileWhenWriteFails()
{
    TestFolder folder;
    Database db(newFolder(folder, QStringLiteral("data")));
    db.connect();
    Table t(db, QStringLiteral("Categories"));
    t.open();
    // A folder stands where the file would go: nothing can be written, the error names the file.
    const QString target = folder.makeDir(QStringLiteral("taken.csv"));
    QString message;
    // chopped(1) drops the last character of the path, which is no part of the folder's name, so
    // that the path reads like that of a file.
    QCOMPARE(engineCode([&]() { ExportDataSetToCsv(t, target.chopped(1)); }, &message),
             EngineCode::WriteFailure);
    QVERIFY2(message.contains(QStringLiteral("taken.csv")), qPrintable(message));
    // The failed export must not have removed or replaced what stood at the target.
    QVERIFY(QFileInfo(target).isDir());
}

void TestCsv::exportKeepsEarlierFileWhenAValueCannotBeRead()
{
    TestFolder folder;
    const QString data = newFolder(folder, QStringLiteral("data"));
    Database db(data);
    db.connect();
    Query(db).executeScript(
        QStringLiteral("INSERT INTO Categories (Category, Color) VALUES ('Bar', 1);"));
    // A result whose statement fails on a row that another copy adds later.
    Query q(db);
    q.setSql(QStringLiteral("SELECT Category, CASE WHEN Color > 5 THEN "
                            "abs(-9223372036854775807 - 1) ELSE Color END AS C FROM Categories"));
    q.open();
    const QString file = folder.file(QStringLiteral("result.csv"));
    QCOMPARE(ExportDataSetToCsv(q, file), 1);
    const QByteArray before = TestFolder::readFile(file);
    RawDb(QDir(data).filePath(Database::FileName))
        .value(QStringLiteral("INSERT INTO Categories (Category, Color) VALUES ('Hall', 9)"));
    // The export reads the rows anew, as of now; the read fails, and so does the export.
    QString message;
    QVERIFY(engineCode([&]() { ExportDataSetToCsv(q, file); }, &message) != 0);
    QVERIFY2(message.contains(QStringLiteral("overflow")), qPrintable(message));
    QCOMPARE(TestFolder::readFile(file), before);
    QVERIFY(!db.inTransaction());
    // The database is free again for writing.
    Query(db).executeScript(
        QStringLiteral("UPDATE Categories SET Color = 2 WHERE Category = 'Hall';"));
}

// ---- import ------------------------------------------------------------------------------------

void TestCsv::importGolden_data()
{
    QTest::addColumn<QString>("name");
    for (const QString &c : goldenCases(QStringLiteral("csv_import")))
        QTest::newRow(qPrintable(c)) << c;
}

void TestCsv::importGolden()
{
    QFETCH(QString, name);
    const QString dir = testDataPath(QStringLiteral("csv_import/") + name + QLatin1Char('/'));
    const QMap<QString, QString> o = readOptions(dir + QStringLiteral("options.txt"));
    TestFolder folder;
    const QString data = newFolder(folder, QStringLiteral("data"));
    CsvImportOptions options = CsvImportOptions::system();
    // A missing "headers" line gives an empty text and so means no headers, as does anything but
    // "1". A missing date or time line keeps the system pattern set before.
    options.useHeaders = o.value(QStringLiteral("headers")) == QLatin1String("1");
    if (o.contains(QStringLiteral("date")))
        options.dateFormat = o.value(QStringLiteral("date"));
    if (o.contains(QStringLiteral("time")))
        options.timeFormat = o.value(QStringLiteral("time"));
    const QString table = o.value(QStringLiteral("table"));

    QString message;
    int code = 0;
    {
        // The database object ends with this block, so the rows compared below are what reached
        // the file, not what an open connection still holds.
        Database db(data);
        db.connect();
        code = engineCode(
            [&]() { ImportCsvFile(db, table, dir + QStringLiteral("input.csv"), options); },
            &message);
    }
    const QString errorFile = dir + QStringLiteral("error.txt");
    // error.txt needs just the start of the message; its end is the same for every refused import
    // and is checked apart.
    if (QFileInfo::exists(errorFile)) {
        const QString expected = QString::fromUtf8(TestFolder::readFile(errorFile)).trimmed();
        QCOMPARE(code, EngineCode::InvalidValue);
        QVERIFY2(message.startsWith(expected), qPrintable(message));
        QVERIFY2(message.endsWith(QStringLiteral("Nothing was imported.")), qPrintable(message));
    } else {
        QVERIFY2(code == 0, qPrintable(message));
    }
    // Empty lines are skipped, so an empty file stands for a table without rows. The split is at
    // \n alone: a file saved with \r\n would keep a \r at the end of each line and match nothing.
    const QStringList expected =
        QString::fromUtf8(TestFolder::readFile(dir + QStringLiteral("expected.txt")))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(tableRows(data, table, o.value(QStringLiteral("columns"), QStringLiteral("*"))),
             expected);
}

// Imports one plain password, one that is already a hash and one that is too long. The plain one
// must be stored as a hash of the text without its blanks, the hash must arrive unchanged, and the
// long one must be refused.
void TestCsv::importedPasswordIsHashedAsTyped()
{
    TestFolder folder;
    const QString data = newFolder(folder, QStringLiteral("data"));
    Database db(data);
    db.connect();
    CsvImportOptions o = CsvImportOptions::system();
    o.useHeaders = true;
    // Blanks around a password go, as in the password boxes; a value that is a hash is kept.
    const QString kept = hashPassword(QStringLiteral("other1"));
    ImportCsvText(
        db, QStringLiteral("Employees"),
        QStringLiteral("EmployeeID,Password\r\nAnn,\" secret1 \"\r\nBob,\"%1\"\r\n").arg(kept), o);
    // Read raw and not through tableRows, which shows any password hash as HASH and would hide
    // whether Bob's was kept.
    RawDb raw(QDir(data).filePath(Database::FileName));
    const QString ann =
        raw.value(QStringLiteral("SELECT Password FROM Employees WHERE EmployeeID='Ann'"))
            .toString();
    QVERIFY(isPasswordHash(ann));
    // Ann's field holds " secret1 " with its blanks inside the quotes, so a match with "secret1"
    // proves they were removed before hashing.
    QVERIFY(passwordMatches(ann, QStringLiteral("secret1")));
    QCOMPARE(raw.value(QStringLiteral("SELECT Password FROM Employees WHERE EmployeeID='Bob'"))
                 .toString(),
             kept);
    // A password longer than a user may type is refused, naming it.
    QString message;
    QCOMPARE(engineCode(
                 [&]() {
                     ImportCsvText(db, QStringLiteral("Employees"),
                                   QStringLiteral("EmployeeID,Password\nCy,elevenchars\n"), o);
                 },
                 &message),
             EngineCode::InvalidValue);
    QVERIFY2(message.contains(QStringLiteral("line 2: field \"Password\"")), qPrintable(message));
}

// An import is all or nothing: lines read before the bad one must leave no trace in the file, in
// an open table or in the state of the connection.
void TestCsv::failedImportLeavesTableUnchanged()
{
    TestFolder folder;
    const QString data = newFolder(folder, QStringLiteral("data"));
    Database db(data);
    db.connect();
    Query(db).executeScript(
        QStringLiteral("INSERT INTO Shifts (Shift, StartTime, EndTime, Sequence, Color) VALUES "
                       "('Day', '08:00:00', '16:00:00', 1, 255);"));
    const QStringList before = tableRows(data, QStringLiteral("Shifts"));
    // Opened before the import and never reopened, so its count tells whether an open table
    // follows the changes made by an import.
    Table shifts(db, QStringLiteral("Shifts"));
    shifts.open();
    QCOMPARE(shifts.recordCount(), 1);
    // Two good lines, then a time that is none: the whole file is refused.
    QString message;
    QCOMPARE(engineCode(
                 [&]() {
                     // Without headers the values go by position. The empty fourth value holds the
                     // place of a column; left out, it would shift 2 and 0 one column to the left.
                     ImportCsvText(db, QStringLiteral("Shifts"),
                                   QStringLiteral("Night,22:00:00,06:00:00,,2,0\r\n"
                                                  "Late,14:00:00,22:00:00,,3,0\r\n"
                                                  "Brunch,25:00:00,13:00:00,,4,0\r\n"),
                                   CsvImportOptions::system());
                 },
                 &message),
             EngineCode::InvalidValue);
    QCOMPARE(message, QStringLiteral("Import into Shifts stopped at line 3: field \"StartTime\", "
                                     "value \"25:00:00\": not a time in the format \"HH:mm:ss\". "
                                     "Nothing was imported."));
    QCOMPARE(tableRows(data, QStringLiteral("Shifts")), before);
    QCOMPARE(shifts.recordCount(), 1);
    // A transaction left open by the refusal would still hold the good lines and get in the way of
    // the next import.
    QVERIFY(!db.inTransaction());
    // The same file without its bad line goes in whole, and the open table sees it.
    ImportCsvText(db, QStringLiteral("Shifts"),
                  QStringLiteral("Night,22:00:00,06:00:00,,2,0\r\nLate,14:00:00,22:00:00,,3,0\r\n"),
                  CsvImportOptions::system());
    // One row from before and the two imported ones.
    QCOMPARE(shifts.recordCount(), 3);
}

void TestCsv::exportThenImportEveryDemoTable()
{
    TestFolder folder;
    const QString demo = folder.path() + QStringLiteral("demo");
    QCOMPARE(cli({QStringLiteral("init"), demo, QStringLiteral("--demo")}), 0);
    const QString copy = newFolder(folder, QStringLiteral("copy"));
    Database from(demo), to(copy);
    from.connect();
    to.connect();
    // A few log rows with milliseconds, quotes and line breaks (an ID past the demo's punches).
    Query(from).executeScript(QStringLiteral(
        "INSERT INTO Users (LoginID, LastIn, LastOut) VALUES ('maria', '2024-05-06 07:08:09.123', "
        "NULL);"
        "INSERT INTO EmployeeTime (ID, EmployeeID, StartTime, EndTime) VALUES (90009, 'TomBaker', "
        "'2024-05-06 06:59:59.999', '2024-05-06 15:00:00.000');"
        "INSERT INTO Messages (EmployeeID, MessageTimeStamp, Message, Read) VALUES ('TomBaker', "
        "'2024-05-06 07:08:09.001', 'Say \"hi\",\r\nthen go', 0);"
        // An empty text and no value stay apart.
        "INSERT INTO Messages (EmployeeID, MessageTimeStamp, Message, Read) VALUES ('TomBaker', "
        "'2024-05-06 07:08:10.000', '', 0);"
        "INSERT INTO Categories (Category, Description, Color) VALUES (' padded ', '', 0);"));
    int nonEmpty = 0;
    for (const QString &name : Schema::tableNames()) {
        const QString file = folder.file(name + QStringLiteral(".csv"));
        Table t(from, name);
        t.open();
        nonEmpty += t.recordCount() > 0 ? 1 : 0;
        QCOMPARE(ExportDataSetToCsv(t, file), t.recordCount());
        QCOMPARE(ImportCsvFile(to, name, file, CsvImportOptions::system()), t.recordCount());
        // Passwords never leave in an export: the copies have none.
        const QStringList password{QStringLiteral("Password")};
        QCOMPARE(exactRows(copy, name, password), exactRows(demo, name, password));
        if (name == QLatin1String("Employees")) {
            QCOMPARE(RawDb(QDir(copy).filePath(Database::FileName))
                         .value(QStringLiteral("SELECT count(*) FROM Employees WHERE Password IS "
                                               "NOT NULL"))
                         .toInt(),
                     0);
        }
    }
    QCOMPARE(nonEmpty, Schema::tableNames().size());
}

void TestCsv::quotedEmptyIsTextUnquotedIsNone()
{
    TestFolder folder;
    const QString data = newFolder(folder, QStringLiteral("data"));
    Database db(data);
    db.connect();
    ImportCsvText(db, QStringLiteral("Categories"),
                  QStringLiteral("\"Bar\",\"\",1\r\n\"Floor\",,2\r\n\"Hall\",\" \",3\r\n"),
                  CsvImportOptions::system());
    QCOMPARE(exactRows(data, QStringLiteral("Categories")),
             (QStringList{"'Bar'|''|1", "'Floor'|NULL|2", "'Hall'|' '|3"}));
}

// Goes through the messages and exit codes of the two commands: 0 for success, 1 when the work
// fails, 2 when the command line is not accepted. The steps build on one another, as they share
// the copy and the exported file.
void TestCsv::cliExportImportMessages()
{
    TestFolder folder;
    const QString demo = folder.path() + QStringLiteral("demo");
    QCOMPARE(cli({QStringLiteral("init"), demo, QStringLiteral("--demo")}), 0);
    const QString copy = newFolder(folder, QStringLiteral("copy"));
    const QString file = folder.file(QStringLiteral("shifts.csv"));
    QString out, err;
    // The table is asked for as "shifts" and reported as "Shifts": the name is found whatever its
    // case and shown as the schema spells it.
    QCOMPARE(cli({QStringLiteral("export"), demo, QStringLiteral("shifts"), file}, &out, &err), 0);
    QCOMPARE(
        out,
        QStringLiteral("Exported 4 rows of Shifts to %1.\n").arg(QDir::toNativeSeparators(file)));
    QCOMPARE(cli({QStringLiteral("import"), copy, QStringLiteral("Shifts"), file}, &out, &err), 0);
    QCOMPARE(out, QStringLiteral("Imported 4 rows into Shifts from %1.\n")
                      .arg(QDir::toNativeSeparators(file)));
    // A second import of the same rows collides with the first: refused whole, exit code 1.
    QCOMPARE(cli({QStringLiteral("import"), copy, QStringLiteral("Shifts"), file}, &out, &err), 1);
    QVERIFY2(err.startsWith(QStringLiteral("rostavo-cli: Import into Shifts stopped at line 1: ")),
             qPrintable(err));
    // Still the four rows of the first import, none doubled.
    QCOMPARE(tableRows(copy, QStringLiteral("Shifts")).size(), 4);
    // Unknown tables and bad options.
    QCOMPARE(cli({QStringLiteral("export"), demo, QStringLiteral("Nope"), file}, &out, &err), 1);
    QVERIFY2(err.startsWith(QStringLiteral("rostavo-cli: there is no table \"Nope\"")),
             qPrintable(err));
    // The file and the table are good here, so the code 2 comes from the option alone.
    QCOMPARE(cli({QStringLiteral("import"), copy, QStringLiteral("Shifts"), file,
                  QStringLiteral("--decimal")},
                 &out, &err),
             2);
    QCOMPARE(cli({QStringLiteral("import"), copy, QStringLiteral("Shifts"),
                  folder.file(QStringLiteral("missing.csv"))},
                 &out, &err),
             1);
    QVERIFY2(err.contains(QStringLiteral("Cannot read the file")), qPrintable(err));
    QCOMPARE(cli({QStringLiteral("export"), folder.path() + QStringLiteral("none"),
                  QStringLiteral("Shifts"), file},
                 &out, &err),
             1);
    QVERIFY2(err.contains(QStringLiteral("is not a data folder")), qPrintable(err));
    // With headers and the wizard's formats.
    TestFolder::writeFile(file, "Shift,StartTime,EndTime\r\nLate,2:00 PM,10:00 PM\r\n");
    // The file now has a header and three of the six columns. "2:00 PM" is read with the given
    // format and stored as 14:00:00, and the columns the header doesn't name get NULL, 0 and 0.
    QCOMPARE(cli({QStringLiteral("import"), copy, QStringLiteral("Shifts"), file,
                  QStringLiteral("--headers"), QStringLiteral("--time-format"),
                  QStringLiteral("h:m ampm")},
                 &out, &err),
             0);
    QVERIFY(tableRows(copy, QStringLiteral("Shifts"))
                .contains(QStringLiteral("Late|14:00:00|22:00:00|NULL|0|0")));
}

// What a file from another program may be: Latin-1 bytes read with the encoding named and refused
// without it (never with replacement characters), a byte order mark, another delimiter; and an
// export in an 8-bit encoding, which refuses what it cannot hold and keeps the old file.
void TestCsv::cliEncodingsAndDelimiters()
{
    TestFolder folder;
    const QString data = newFolder(folder, QStringLiteral("data"));
    const QString file = folder.file(QStringLiteral("in.csv"));
    QString out, err;
    const auto import = [&](const QStringList &options) {
        return cli(QStringList{QStringLiteral("import"), data, QStringLiteral("Categories"), file} +
                       options,
                   &out, &err);
    };
    TestFolder::writeFile(file, "\"Bar\",\"Drinks\",1\r\n\"Caf\xe9\",\"Cr\xe8me br\xfbl\xe9"
                                "e\",2\r\n");
    QCOMPARE(import({}), 1);
    QVERIFY2(err.contains(QStringLiteral("Line 2 of the file is not UTF-8 text")), qPrintable(err));
    QVERIFY2(err.contains(QStringLiteral("nothing was imported")), qPrintable(err));
    QCOMPARE(exactRows(data, QStringLiteral("Categories")), QStringList());
    QCOMPARE(import({QStringLiteral("--encoding"), QStringLiteral("nonsense-9")}), 1);
    QVERIFY2(err.contains(QStringLiteral("The encoding \"nonsense-9\" is not known")),
             qPrintable(err));
    QCOMPARE(import({QStringLiteral("--encoding"), QStringLiteral("ISO-8859-1")}), 0);
    QCOMPARE(exactRows(data, QStringLiteral("Categories")),
             (QStringList{"'Bar'|'Drinks'|1", QString::fromUtf8("'Café'|'Crème brûlée'|2")}));

    // A byte that windows-1252 has no character for is refused, naming its line.
    TestFolder::writeFile(file, "\"Ok\",,3\r\n\"Odd\x81\",,4\r\n");
    QCOMPARE(import({QStringLiteral("--encoding"), QStringLiteral("windows-1252")}), 1);
    QVERIFY2(err.contains(QStringLiteral("Line 2 of the file holds bytes that are no characters "
                                         "in windows-1252")),
             qPrintable(err));

    // UTF-8 with a byte order mark, semicolons, a tab.
    TestFolder::writeFile(file, QByteArray("\xEF\xBB\xBF\"Gr\xC3\xBCn\";\"a;b\";5\r\n"));
    QCOMPARE(import({QStringLiteral("--delimiter"), QStringLiteral("semicolon")}), 0);
    TestFolder::writeFile(file, "Hall\tFloor\t6\r\n");
    QCOMPARE(import({QStringLiteral("--delimiter"), QStringLiteral("tab")}), 0);
    TestFolder::writeFile(file, "Yard|Out|7\r\n");
    QCOMPARE(import({QStringLiteral("--delimiter"), QStringLiteral("|")}), 0);
    QVERIFY(exactRows(data, QStringLiteral("Categories"))
                .contains(QString::fromUtf8("'Grün'|'a;b'|5")));
    QVERIFY(
        exactRows(data, QStringLiteral("Categories")).contains(QStringLiteral("'Hall'|'Floor'|6")));
    QVERIFY(
        exactRows(data, QStringLiteral("Categories")).contains(QStringLiteral("'Yard'|'Out'|7")));
    for (const QString &bad : {QStringLiteral("\""), QStringLiteral("ab"), QString()})
        QCOMPARE(import({QStringLiteral("--delimiter"), bad}), 2);

    // The export in Latin-1, and one it cannot write in it.
    const QString latin = folder.file(QStringLiteral("latin.csv"));
    QCOMPARE(cli({QStringLiteral("export"), data, QStringLiteral("Categories"), latin,
                  QStringLiteral("--encoding"), QStringLiteral("ISO-8859-1")},
                 &out, &err),
             0);
    QVERIFY(TestFolder::readFile(latin).contains("\"Caf\xe9\",\"Cr\xe8me br\xfbl\xe9"
                                                 "e\",2\r\n"));
    const QByteArray before = TestFolder::readFile(latin);
    RawDb(QDir(data).filePath(Database::FileName))
        .value(QString::fromUtf8("INSERT INTO Categories (Category, Color) VALUES ('Σ', 8)"));
    QCOMPARE(cli({QStringLiteral("export"), data, QStringLiteral("Categories"), latin,
                  QStringLiteral("--encoding"), QStringLiteral("ISO-8859-1")},
                 &out, &err),
             1);
    QVERIFY2(err.contains(QStringLiteral("cannot be written in ISO-8859-1")), qPrintable(err));
    QCOMPARE(TestFolder::readFile(latin), before);
}

// Under every locale the export's dates and times (its digits, words and AM/PM markers) read
// back equal, with the export's patterns and with the wizard's formats of the same order.
void TestCsv::localeRoundTrip_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("sign"); // a character its export writes, to show its own form
    QTest::newRow("de_DE") << "de_DE"
                           << ".";
    QTest::newRow("fr_CA") << "fr_CA"
                           << " h ";
    QTest::newRow("ar_EG") << "ar_EG" << QString(QChar(0x0662));
    QTest::newRow("fa_IR") << "fa_IR" << QString(QChar(0x06F2));
    QTest::newRow("ko_KR") << "ko_KR" << QString::fromUtf8("시");
    QTest::newRow("zh_TW") << "zh_TW" << QString::fromUtf8("下午");
    QTest::newRow("en_US") << "en_US"
                           << "PM";
    QTest::newRow("ja_JP") << "ja_JP" << QString::fromUtf8("時");
    QTest::newRow("th_TH") << "th_TH" << QString::fromUtf8("นาที");
    // The zone follows a comma in these: "h:mm:ss a, zzzz".
    QTest::newRow("sq_AL") << "sq_AL"
                           << "PASDITES";
    QTest::newRow("be_BY") << "be_BY"
                           << ":";
}

void TestCsv::localeRoundTrip()
{
    QFETCH(QString, locale);
    QFETCH(QString, sign);
    const QLocale l(locale);
    const QString dateFormat = LocaleFormats::shortDateFormatOf(l);
    const QString timeFormat = LocaleFormats::longTimeFormatOf(l);
    QVERIFY2(!timeFormat.contains(QLatin1Char('t')) || timeFormat.contains(QLatin1Char('\'')),
             qPrintable(timeFormat));
    const QString order = ImportGuess::DateOrderOfPattern(dateFormat).toLower();
    const QString wizardDate = ImportGuess::BuildDateFormat(order, QLatin1Char('/'), true, true);
    QString written;
    for (const QDate &d : {QDate(2024, 12, 31), QDate(2024, 2, 29), QDate(2001, 1, 2)}) {
        const QString text = FormatCsvDate(d, dateFormat, l);
        written += text;
        QCOMPARE(ParseCsvDate(text, dateFormat, l), d);
        QCOMPARE(ParseCsvDate(text, wizardDate, l), d);
    }
    for (const QTime &t : {QTime(15, 4, 5, 123), QTime(0, 0), QTime(12, 0, 1),
                           QTime(23, 59, 59, 999), QTime(9, 30)}) {
        const QString text = FormatCsvTime(t, timeFormat, l);
        written += text;
        // Nor does the separator that stood before the zone stay behind.
        QVERIFY2(!text.endsWith(QLatin1Char(',')), qPrintable(text));
        QCOMPARE(ParseCsvTime(text, timeFormat, l), t);
        QCOMPARE(ParseCsvTime(text, QStringLiteral("h:m:s.zzz ampm"), l), t);
        const QDateTime dt(QDate(2024, 5, 6), t);
        const QDateTime back = ParseCsvDateTime(FormatCsvDateTime(dt, dateFormat, timeFormat, l),
                                                dateFormat, timeFormat, l);
        QCOMPARE(back.date(), dt.date());
        QCOMPARE(back.time(), dt.time());
    }
    QVERIFY2(written.contains(sign), qPrintable(written));
    // Zone fields and the brackets that held them are gone from the time's form.
    QVERIFY2(!written.contains(QLatin1String("()")) && !written.contains(QLatin1String("[]")),
             qPrintable(written));
}

// ---- guesses -----------------------------------------------------------------------------------

void TestCsv::dateTest_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("separator");
    const QString all = QStringLiteral("MDY YMD DMY DYM MYD YDM");
    QTest::newRow("31/12/2020 leaves DMY") << "31/12/2020"
                                           << "DMY"
                                           << "/";
    QTest::newRow("12/31/2020 leaves MDY") << "12/31/2020"
                                           << "MDY"
                                           << "/";
    QTest::newRow("2020-12-31 leaves YMD") << "2020-12-31"
                                           << "YMD"
                                           << "-";
    QTest::newRow("5.6.7 removes nothing") << "5.6.7" << all << ".";
    // A time is no date: its hours, minutes and seconds would rule out orders the dates need.
    QTest::newRow("a time is no date") << "10:30:15" << all << "";
    QTest::newRow("two long parts") << "2020/2021/1" << all << "";
    QTest::newRow("separator last") << "12/" << all << "";
    QTest::newRow("second separator differs") << "12/3-2020" << all << "";
    QTest::newRow("second separator last") << "12/3/" << all << "";
    QTest::newRow("recorded though third part missing") << "12/3/x" << all << "/";
    QTest::newRow("five digits") << "12345/1/1" << all << "";
    QTest::newRow("words") << "Barista" << all << "";
    QTest::newRow("empty") << "" << all << "";
}

void TestCsv::dateTest()
{
    QFETCH(QString, text);
    QFETCH(QString, left);
    QFETCH(QString, separator);
    QStringList orders = ImportGuess::DateOrderCandidates();
    QString recorded;
    // DateTest strikes orders from the list it is given, so each row starts with a full set of
    // candidates.
    ImportGuess::DateTest(text, orders, recorded);
    QCOMPARE(orders.join(QLatin1Char(' ')), left);
    QCOMPARE(recorded, separator);
}

void TestCsv::timeTest_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("left");
    // Taken from the code and not written out: a text that is no time must leave the list as it
    // was, whatever it holds.
    const QString all = ImportGuess::TimeFormatCandidates().join(QLatin1Char(','));
    // Unlike a date, a recognised time leaves a single format, since the marker, the seconds and
    // the fraction are each either there or not.
    QTest::newRow("10:30 PM") << "10:30 PM"
                              << "h:m ampm";
    QTest::newRow("10:30") << "10:30"
                           << "h:m";
    QTest::newRow("10:30:15") << "10:30:15"
                              << "h:m:s";
    QTest::newRow("10:30:15.250") << "10:30:15.250"
                                  << "h:m:s.zzz";
    QTest::newRow("1:05:09 AM") << "1:05:09 AM"
                                << "h:m:s ampm";
    QTest::newRow("10:30:15.250 pm") << "10:30:15.250 pm"
                                     << "h:m:s.zzz ampm";
    // A part with too many characters makes the whole text no time; it doesn't just drop the
    // formats with that part.
    QTest::newRow("hours too long") << "100:30" << all;
    QTest::newRow("no minutes") << "10:" << all;
    QTest::newRow("marker too long") << "10:30 PMX" << all;
    QTest::newRow("fraction too long") << "10:30:15.2500" << all;
    QTest::newRow("number alone") << "2020" << all;
}

void TestCsv::timeTest()
{
    QFETCH(QString, text);
    QFETCH(QString, left);
    QStringList formats = ImportGuess::TimeFormatCandidates();
    ImportGuess::TimeTest(text, formats);
    QCOMPARE(formats.join(QLatin1Char(',')), left);
}

void TestCsv::guessDelimiter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("choice");
    // The texts hold several separators at once, so the rows together fix the ranking: tab,
    // semicolon, comma, blank. How often each occurs plays no part in it.
    QTest::newRow("tab beats comma") << "a\tb,c;d e" << int(ImportGuess::Delimiter::Tab);
    QTest::newRow("semicolon beats comma") << "a;b,c d" << int(ImportGuess::Delimiter::Semicolon);
    QTest::newRow("comma beats blank") << "a,b c" << int(ImportGuess::Delimiter::Comma);
    QTest::newRow("blank") << "a b" << int(ImportGuess::Delimiter::Space);
    QTest::newRow("none") << "abc\r\ndef" << int(ImportGuess::Delimiter::Other);
}

void TestCsv::guessDelimiter()
{
    QFETCH(QString, text);
    QFETCH(int, choice);
    QCOMPARE(int(ImportGuess::GuessDelimiter(text)), choice);
    // "Other" with nothing typed splits nothing: every line is one field.
    if (choice == int(ImportGuess::Delimiter::Other)) {
        const QChar none = ImportGuess::DelimiterChar(ImportGuess::Delimiter::Other);
        QVERIFY(none.isNull());
        QCOMPARE(CsvFieldCount(QStringLiteral("a,b;c"), none), 1);
    }
}

void TestCsv::guessFormatsStopsOnOneCandidate()
{
    // The first line settles the date; without any time no time format is ruled out, and the
    // first candidate is the one shown.
    ImportGuess::Formats f = ImportGuess::GuessFormats(
        Csv::readAll(QStringLiteral("Ann,31/12/2020,x\nBob,01/02/2021,y"), QLatin1Char(',')));
    QCOMPARE(f.dateOrders, QStringList{QStringLiteral("DMY")});
    QCOMPARE(f.timeFormats.first(), QStringLiteral("h:m:s.zzz ampm"));
    QCOMPARE(f.timeFormats.size(), 6);
    QCOMPARE(f.dateSeparator, QStringLiteral("/"));
    // A date-time value: the first word is tested as a date, the rest as a time.
    f = ImportGuess::GuessFormats(
        Csv::readAll(QStringLiteral("\"2020-12-31 10:30 PM\""), QLatin1Char(',')));
    QCOMPARE(f.dateOrders, QStringList{QStringLiteral("YMD")});
    QCOMPARE(f.timeFormats, QStringList{QStringLiteral("h:m ampm")});
    QCOMPARE(f.dateSeparator, QStringLiteral("-"));
    QCOMPARE(ImportGuess::GuessFormats({}).dateOrders.size(), 6);
}

void TestCsv::dateOrderOfPattern_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("order");
    QTest::newRow("M/d/yyyy") << "M/d/yyyy"
                              << "MDY";
    QTest::newRow("dd/MM/yyyy") << "dd/MM/yyyy"
                                << "DMY";
    QTest::newRow("yyyy-MM-dd") << "yyyy-MM-dd"
                                << "YMD";
    QTest::newRow("d.M.yy") << "d.M.yy"
                            << "DMY";
    QTest::newRow("dd. MM. yyyy") << "dd. MM. yyyy"
                                  << "DMY";
    // In a pattern for dates a small "mm" is the month too, not minutes.
    QTest::newRow("wizard form mm-dd-yyyy") << "mm-dd-yyyy"
                                            << "MDY";
    // A pattern without all three parts gives an empty text, not a partial order such as "DM".
    QTest::newRow("no year") << "dd/MM"
                             << "";
}

void TestCsv::dateOrderOfPattern()
{
    QFETCH(QString, pattern);
    QFETCH(QString, order);
    QCOMPARE(ImportGuess::DateOrderOfPattern(pattern), order);
}

void TestCsv::buildDateFormat_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<bool>("zeros");
    QTest::addColumn<bool>("fourDigits");
    QTest::addColumn<QString>("format");
    // The two flags work apart: the first doubles the day and month letters, the second writes the
    // year as four letters.
    QTest::newRow("MDY both -") << "mdy"
                                << "-" << true << true << "mm-dd-yyyy";
    QTest::newRow("dmy neither /") << "dmy"
                                   << "/" << false << false << "d/m/y";
    QTest::newRow("ymd years .") << "ymd"
                                 << "." << false << true << "yyyy.m.d";
    // The delimiter is added after the first and the second letter whether or not a third follows,
    // hence the one at the end.
    QTest::newRow("two letters") << "dm"
                                 << "/" << true << true << "dd/mm/";
}

void TestCsv::buildDateFormat()
{
    QFETCH(QString, order);
    QFETCH(QString, delimiter);
    QFETCH(bool, zeros);
    QFETCH(bool, fourDigits);
    QFETCH(QString, format);
    // at(0) needs a delimiter of at least one character in every row.
    QCOMPARE(ImportGuess::BuildDateFormat(order, delimiter.at(0), zeros, fourDigits), format);
    // Independent of the row: the time separator replaces each colon and leaves the marker alone.
    QCOMPARE(ImportGuess::BuildTimeFormat(QStringLiteral("h:m:s ampm"), QLatin1Char('.')),
             QStringLiteral("h.m.s ampm"));
}

void TestCsv::parseDateTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("result"); // stored form, or "" for invalid
    QTest::newRow("wizard mm-dd-yyyy") << "12-31-2020"
                                       << "mm-dd-yyyy"
                                       << "2020-12-31";
    QTest::newRow("qt dd.MM.yyyy") << "5.3.2024"
                                   << "dd.MM.yyyy"
                                   << "2024-03-05";
    QTest::newRow("two-digit year") << "5/3/24"
                                    << "d/m/y"
                                    << "2024-03-05";
    QTest::newRow("no such day") << "31/02/2024"
                                 << "dd/MM/yyyy"
                                 << "";
    QTest::newRow("qt two-digit year") << "05.03.24"
                                       << "dd.MM.yy"
                                       << "2024-03-05";
    QTest::newRow("month name in the wizard's format") << "5 Mar 2024"
                                                       << "d/m/y"
                                                       << "";
    QTest::newRow("four parts") << "1/2/3/4"
                                << "d/m/y"
                                << "";
    QTest::newRow("time 24h") << "22:30:05"
                              << "HH:mm:ss"
                              << "22:30:05";
    QTest::newRow("time pm") << "10:30 PM"
                             << "h:m ampm"
                             << "22:30:00";
    QTest::newRow("time 12 am") << "12:05:01 am"
                                << "h:mm:ss AP"
                                << "00:05:01";
    QTest::newRow("time fraction") << "7:08:09.12"
                                   << "h:m:s.zzz"
                                   << "07:08:09.120";
    QTest::newRow("time 13 pm") << "13:00 PM"
                                << "h:m ampm"
                                << "";
    QTest::newRow("time 25h") << "25:00"
                              << "HH:mm"
                              << "";
    QTest::newRow("time word") << "noon"
                               << "HH:mm"
                               << "";
}

void TestCsv::parseDateTime()
{
    QFETCH(QString, text);
    QFETCH(QString, format);
    QFETCH(QString, result);
    // An "h" in either case marks a time pattern, as no date pattern of the rows has one. A new
    // date row must keep to that or it would be parsed as a time.
    if (format.contains(QLatin1Char('h')) || format.contains(QLatin1Char('H'))) {
        const QTime t = ParseCsvTime(text, format);
        // Milliseconds are written just when there are some, as in the rows' results. An invalid
        // value becomes QString(), which Qt treats as equal to the empty text in the row.
        QCOMPARE(t.isValid() ? t.toString(t.msec() ? QStringLiteral("HH:mm:ss.zzz")
                                                   : QStringLiteral("HH:mm:ss"))
                             : QString(),
                 result);
    } else {
        const QDate d = ParseCsvDate(text, format);
        QCOMPARE(d.isValid() ? d.toString(Qt::ISODate) : QString(), result);
    }
}

void TestCsv::reader_data()
{
    QTest::addColumn<QString>("text");
    // Each record as "line:field|field", a quoted field in [brackets]; "error N" for a refusal
    // naming line N.
    QTest::addColumn<QStringList>("records");
    QTest::newRow("CR LF, CR, LF") << "a\r\nb\rc\nd" << QStringList{"1:a", "2:b", "3:c", "4:d"};
    QTest::newRow("last break adds nothing") << "a\r\n" << QStringList{"1:a"};
    QTest::newRow("blank line: a record without fields")
        << "a\n\nb" << QStringList{"1:a", "2:", "3:b"};
    QTest::newRow("break inside quotes") << "\"x\ny\",1\nz" << QStringList{"1:[x\ny]|1", "3:z"};
    QTest::newRow("quote inside a field is a character")
        << "5\" screen,1\nnext" << QStringList{"1:5\" screen|1", "2:next"};
    QTest::newRow("doubled quotes") << "\"a\"\"\nb\",2\nc" << QStringList{"1:[a\"\nb]|2", "3:c"};
    QTest::newRow("quoted empty is text, unquoted empty none")
        << "\"\",,x" << QStringList{"1:[]||x"};
    QTest::newRow("blanks around go, inside quotes they stay")
        << "  a , \" b \",c" << QStringList{"1:a|[ b ]|c"};
    QTest::newRow("a blank after the closing quote keeps the quotes")
        << "\"x\" ,\"y\"z" << QStringList{"1:\"x\"|\"y\"z"};
    QTest::newRow("a delimiter at the end adds an empty field") << "a,b," << QStringList{"1:a|b|"};
    QTest::newRow("an unclosed quote names the line it opens on")
        << "a\nb,\"c\nd" << QStringList{"error 2"};
    QTest::newRow("byte order mark")
        << QString(QChar(0xFEFF)) + QStringLiteral("a,b") << QStringList{"1:a|b"};
    QTest::newRow("empty") << "" << QStringList{};
}

void TestCsv::reader()
{
    QFETCH(QString, text);
    QFETCH(QStringList, records);
    QStringList got;
    try {
        for (const Csv::Record &r : Csv::readAll(text, QLatin1Char(','))) {
            QStringList fields;
            for (const Csv::Field &f : r.fields)
                fields << (f.quoted ? QLatin1Char('[') + f.text + QLatin1Char(']') : f.text);
            got << QString::number(r.line) + QLatin1Char(':') + fields.join(QLatin1Char('|'));
        }
    } catch (const Csv::ReadError &e) {
        got = QStringList{QStringLiteral("error %1").arg(e.line())};
        QVERIFY(e.message().contains(QString::number(e.line())));
    }
    QCOMPARE(got, records);
}

// Writes three rows with and without titles and compares the bytes.
void TestCsv::workFile()
{
    const QStringList titles = {QStringLiteral("EmployeeID"), QString(), QStringLiteral("Level")};
    const QVector<QStringList> rows = {
        {QStringLiteral("Ann"), QString(), QStringLiteral("A")},
        {QString(), QString(), QString()},
        {QStringLiteral("Say \"hi\""), QStringLiteral(" "), QString()}};
    // Titles go out bare and values in quotes, with inner quotes doubled. An empty value is
    // written as nothing at all, while a single blank counts as a value and is quoted. The second
    // row has no values and is left out, so three rows give two lines.
    QCOMPARE(CsvWorkFileBytes(titles, rows, true),
             QByteArray("EmployeeID,,Level\r\n\"Ann\",,\"A\"\r\n\"Say \"\"hi\"\"\",\" \",\r\n"));
    QCOMPARE(CsvWorkFileBytes(titles, rows, false),
             QByteArray("\"Ann\",,\"A\"\r\n\"Say \"\"hi\"\"\",\" \",\r\n"));
}

// The main function made here sets up an application object without a GUI, so the tests run
// without a display.
QTEST_GUILESS_MAIN(TestCsv)
#include "tst_csv.moc"
