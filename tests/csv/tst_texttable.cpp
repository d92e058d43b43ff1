#include "csv/TextTable.h"
#include "support/TestFolders.h"

#include <QtTest>

class TestTextTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void gridLoadsNamesAndRows_data();
    void gridLoadsNamesAndRows();
    void gridRowsAndTags();
    void opensAndBrowses();
    void emptySecondLineMeansNoRecords();
    void editsAreWrittenAtClose();
    void valuesAreCutToTheFieldWidth();
    void recordNumberAndBookmarks();
    void missingFile();
    void keepDataUsesRowsInMemory();
    void noRecordsRaises();
};

namespace {
// The file name is fixed, so two calls with one folder give the same path.
// keepDataUsesRowsInMemory makes its second table that way, after the first is closed and its file
// removed.
QString tableFile(const TestFolder &f, const QByteArray &bytes)
{
    const QString file = f.file(QStringLiteral("t.txt"));
    TestFolder::writeFile(file, bytes);
    return file;
}
} // namespace

void TestTextTable::gridLoadsNamesAndRows_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("cells"); // rows joined by "/", cells by "|"
    QTest::newRow("tab, CR LF") << QByteArray("A\tB\r\n1\t2\r\n3\t4\r\n") << "A|B/1|2/3|4";
    QTest::newRow("LF and CR endings") << QByteArray("A\tB\n1\t2\r3\t4") << "A|B/1|2/3|4";
    QTest::newRow("trailing separator adds a name")
        << QByteArray("A\tB\t\r\n1\t2\t3\r\n") << "A|B|/1|2|3";
    QTest::newRow("missing values empty, extra dropped")
        << QByteArray("A\tB\tC\r\n1\r\n1\t2\t3\t4\r\n") << "A|B|C/1||/1|2|3";
    QTest::newRow("first empty line ends the table") << QByteArray("A\r\n1\r\n\r\n2\r\n") << "A/1";
    QTest::newRow("quotes enclose a value holding the separator")
        << QByteArray("A\tB\r\n\"x\ty\"\t2\r\n") << "A|B/x\ty|2";
    QTest::newRow("a quote inside a value is text")
        << QByteArray("A\tB\r\n5\" screen\t2\r\n") << "A|B/5\" screen|2";
    QTest::newRow("empty file") << QByteArray() << "";
}

void TestTextTable::gridLoadsNamesAndRows()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, cells);
    TStrGrid grid;
    grid.loadFromText(QString::fromUtf8(bytes));
    QStringList rows;
    // Row 0 is the names line, so the names are compared along with the data.
    for (int r = 0; r < grid.RowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < grid.ColCount(); ++c)
            row << grid.cell(c, r);
        rows << row.join(QLatin1Char('|'));
    }
    QCOMPARE(rows.join(QLatin1Char('/')), cells);
}

void TestTextTable::gridRowsAndTags()
{
    TStrGrid grid;
    grid.DivChar = QLatin1Char(';');
    grid.loadFromText(QStringLiteral("A;B\r\n1;2\r\n"));
    grid.setRowTag(1, 7);
    grid.insertRow(1, 9);
    grid.setCell(0, 1, QStringLiteral("x"));
    grid.insertRow(grid.RowCount(), 11);
    QCOMPARE(grid.RowCount(), 4);
    QCOMPARE(grid.findRow(7), 2);
    QCOMPARE(grid.findRow(11), 3);
    QCOMPARE(grid.findRow(5), -1);
    grid.deleteRow(1);
    QCOMPARE(grid.saveToText(), QStringLiteral("A;B\r\n1;2\r\n;\r\n"));
    // A line is read whole, however long.
    grid.loadFromText(QStringLiteral("A\r\n") + QString(5000, QLatin1Char('x')));
    QCOMPARE(grid.cell(0, 1).size(), 5000);
    // Values holding the separator, a quote, a line break or outer blanks come back as written.
    const QStringList values{QStringLiteral("a;b"), QStringLiteral("say \"hi\""),
                             QStringLiteral("two\r\nlines"), QStringLiteral(" padded ")};
    TStrGrid out;
    out.DivChar = QLatin1Char(';');
    out.loadFromText(QStringLiteral("A;B;C;D\r\n"));
    out.insertRow(1, 1);
    for (int c = 0; c < values.size(); ++c)
        out.setCell(c, 1, values.at(c));
    TStrGrid back;
    back.DivChar = QLatin1Char(';');
    back.loadFromText(out.saveToText());
    QCOMPARE(back.RowCount(), 2);
    for (int c = 0; c < values.size(); ++c)
        QCOMPARE(back.cell(c, 1), values.at(c));
}

void TestTextTable::opensAndBrowses()
{
    TestFolder f;
    TTextTable t;
    t.FileName = tableFile(f, "Name\tHours\r\nAnn\t8\r\nBob\t12\r\n");
    t.open();
    QVERIFY(t.isOpen());
    QCOMPARE(t.fieldNames(), (QStringList{QStringLiteral("Name"), QStringLiteral("Hours")}));
    // A field is five characters wider than its name: 9 for "Name" and 10 for "Hours".
    QCOMPARE(t.fieldWidth(0), 4 + 5);
    QCOMPARE(t.fieldWidth(1), 5 + 5);
    QCOMPARE(t.recordCount(), 2);
    // Field names are matched without regard to case.
    QCOMPARE(t.value(QStringLiteral("name")), QStringLiteral("Ann"));
    t.next();
    QCOMPARE(t.value(1), QStringLiteral("12"));
    // Running past the end raises eof() but leaves the position on Bob, which is why one prior()
    // reaches Ann. The second prior() then has nowhere to go and sets bof().
    t.next();
    QVERIFY(t.eof());
    t.prior();
    QCOMPARE(t.value(0), QStringLiteral("Ann"));
    t.prior();
    QVERIFY(t.bof());
    t.last();
    QCOMPARE(t.value(0), QStringLiteral("Bob"));
    t.close();
    QVERIFY(!t.isOpen());
    // Nothing was changed: the file stays as it was.
    QCOMPARE(TestFolder::readFile(t.FileName), QByteArray("Name\tHours\r\nAnn\t8\r\nBob\t12\r\n"));
}

void TestTextTable::emptySecondLineMeansNoRecords()
{
    TestFolder f;
    TTextTable t;
    t.FileName = tableFile(f, "A\tB\r\n\r\nlost\tline\r\n");
    t.open();
    QVERIFY(t.isOpen());
    QCOMPARE(t.recordCount(), 0);
    // With no records both ends are reported at once, and the record number is 0 rather than 1.
    QVERIFY(t.eof() && t.bof());
    QCOMPARE(t.recNo(), 0);
    // Lines after the first empty one are gone once the table has been changed and closed.
    t.appendRecord({QStringLiteral("1"), QStringLiteral("2")});
    t.close();
    QCOMPARE(TestFolder::readFile(t.FileName), QByteArray("A\tB\r\n1\t2\r\n"));
}

void TestTextTable::editsAreWrittenAtClose()
{
    TestFolder f;
    TTextTable t;
    // The rows go 1,3; then 1,x,3; then 1,x,3,end. After that "1" becomes "one", "x" and "end" are
    // deleted, and "i" goes in before "3", which leaves one,i,3.
    t.FileName = tableFile(f, "A\tB\r\n1\t2\r\n3\t4\r\n");
    t.open();
    t.next(); // on "3"
    t.insert();
    t.setValue(QStringLiteral("A"), QStringLiteral("x"));
    t.post(); // before the current row
    QCOMPARE(t.recNo(), 2);
    t.append();
    t.setValue(1, QStringLiteral("end"));
    t.post();
    QCOMPARE(t.recNo(), 4);
    t.first();
    t.edit();
    t.setValue(0, QStringLiteral("one"));
    t.next();         // moving posts
    t.deleteRecord(); // the "x" row
    QCOMPARE(t.value(0), QStringLiteral("3"));
    t.last();
    t.deleteRecord(); // the last row: the position moves back one
    QCOMPARE(t.value(0), QStringLiteral("3"));
    // The table has two fields, so the third value is ignored. No post() is needed after
    // insertRecord().
    t.insertRecord({QStringLiteral("i"), QStringLiteral("j"), QStringLiteral("dropped")});
    t.first();
    // A cancelled insert leaves no row behind, and the changes posted earlier still count as
    // modifications.
    t.insert();
    t.cancel();
    QVERIFY(t.isModified());
    t.close();
    QCOMPARE(TestFolder::readFile(t.FileName), QByteArray("A\tB\r\none\t2\r\ni\tj\r\n3\t4\r\n"));
}

void TestTextTable::valuesAreCutToTheFieldWidth()
{
    TestFolder f;
    TTextTable t;
    t.FileName = tableFile(f, "Code\r\nab\r\n");
    t.open();
    QCOMPARE(t.fieldWidth(0), 9);
    t.edit();
    // The 13 characters are cut to the width of 9 by setValue() itself, so the short value can be
    // read before post().
    t.setValue(0, QStringLiteral("0123456789ABC"));
    QCOMPARE(t.value(0), QStringLiteral("012345678"));
    t.post();
    t.close();
    QCOMPARE(TestFolder::readFile(t.FileName), QByteArray("Code\r\n012345678\r\n"));
}

void TestTextTable::recordNumberAndBookmarks()
{
    TestFolder f;
    TTextTable t;
    t.FileName = tableFile(f, "A\r\n1\r\n2\r\n3\r\n");
    t.open();
    QCOMPARE(t.recNo(), 1);
    t.setRecNo(3);
    QCOMPARE(t.value(0), QStringLiteral("3"));
    // The mark finds its row again after the position has moved. Once that row is deleted, going
    // to it raises an error instead of stopping on a neighbour.
    const int mark = t.bookmark();
    t.setRecNo(0); // outside 1..count: nothing changes
    t.setRecNo(4);
    QCOMPARE(t.recNo(), 3);
    t.first();
    t.gotoBookmark(mark);
    QCOMPARE(t.value(0), QStringLiteral("3"));
    t.deleteRecord();
    try {
        t.gotoBookmark(mark);
        QFAIL("a deleted row's bookmark was found");
    } catch (const TextTableError &e) {
        QCOMPARE(e.message(), QStringLiteral("Bookmark not found"));
    }
}

void TestTextTable::missingFile()
{
    TestFolder f;
    TTextTable t;
    // Without kept rows a missing file has nothing to stand in for it. close() must also accept a
    // table that never opened.
    t.KeepData = false;
    t.FileName = f.file(QStringLiteral("none.txt"));
    t.open(); // no error, and no table
    QVERIFY(!t.isOpen());
    t.close();
}

void TestTextTable::keepDataUsesRowsInMemory()
{
    TestFolder f;
    TTextTable t;
    t.FileName = tableFile(f, "A\r\n1\r\n");
    t.open();
    // KeepData stays at its default here, so both the loaded row and this one outlive close().
    t.appendRecord({QStringLiteral("2")});
    t.close();
    QFile::remove(t.FileName);
    t.open(); // the file is gone: the rows kept in memory stand in
    QCOMPARE(t.recordCount(), 2);
    t.close();

    TTextTable dropping;
    dropping.KeepData = false;
    dropping.FileName = tableFile(f, "A\r\n1\r\n");
    dropping.open();
    dropping.close();
    QFile::remove(dropping.FileName);
    dropping.open();
    QVERIFY(!dropping.isOpen());
}

void TestTextTable::noRecordsRaises()
{
    TestFolder f;
    TTextTable t;
    t.FileName = tableFile(f, "A\r\n");
    t.open();
    try {
        // Editing needs a current record and raises without one, while reading a value in the same
        // state just gives an empty string.
        t.edit();
        QFAIL("edit without records passed");
    } catch (const TextTableError &e) {
        QCOMPARE(e.message(), QStringLiteral("No Records"));
    }
    QCOMPARE(t.value(0), QString());
}

QTEST_GUILESS_MAIN(TestTextTable)
#include "tst_texttable.moc"
