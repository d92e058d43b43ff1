#include "common/Clock.h"
#include "common/DateTimeConv.h"
#include "common/FolderPaths.h"
#include "common/LocaleFormats.h"
#include "common/Prompter.h"
#include "common/ShippedFiles.h"
#include "common/Translate.h"
#include "common/WaitCursor.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QtTest>

#include <stdexcept>

class TestCommon : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dayCountRoundTrip_data();
    void dayCountRoundTrip();
    void dayCountBeforeEpoch();
    void storageTexts();
    void storageParsingRejectsOtherForms_data();
    void storageParsingRejectsOtherForms();
    void storedFormsReadAsTheGeneralParserReads_data();
    void storedFormsReadAsTheGeneralParserReads();
    void taskDialogFlattensLineBreaks();
    void scriptedPrompterAnswersAsScripted();
    void waitCursorRestoredOnException();
    void fixedClock();
    void localeFormatsWidenTwoDigitYears();
    void shortDateNormalisedInEveryProcess();
    void translateReturnsArgument();
    void shippedFilesFolder_data();
    void shippedFilesFolder();
    void folderPaths_data();
    void folderPaths();
};

void TestCommon::dayCountRoundTrip_data()
{
    QTest::addColumn<QDateTime>("dt");
    QTest::addColumn<double>("days");
    QTest::newRow("epoch") << QDateTime(QDate(1899, 12, 30), QTime(0, 0)) << 0.0;
    // Day 0 is 30 December 1899, so 1 January 1900 is day 2, and 06:00 adds 6/24 = 0.25.
    QTest::newRow("1900-01-01 06:00") << QDateTime(QDate(1900, 1, 1), QTime(6, 0)) << 2.25;
    QTest::newRow("2024-05-06 noon") << QDateTime(QDate(2024, 5, 6), QTime(12, 0)) << 45418.5;
    // The last millisecond must not round up into the next day: the fraction is 86399999/86400000,
    // just below 1.
    QTest::newRow("last ms of day") << QDateTime(QDate(2000, 1, 1), QTime(23, 59, 59, 999))
                                    << 36526.0 + 86399999.0 / 86400000.0;
}

void TestCommon::dayCountRoundTrip()
{
    QFETCH(QDateTime, dt);
    QFETCH(double, days);
    // QCOMPARE allows doubles a relative difference of about 1e-12, which at day 36527 is some 3
    // ms; the comparisons of dates and times below hold the exact millisecond.
    QCOMPARE(DayCount::fromDateTime(dt), days);
    QCOMPARE(DayCount::toDateTime(days), dt);
    QCOMPARE(DayCount::toDate(days), dt.date());
    QCOMPARE(DayCount::toTime(days), dt.time());
}

void TestCommon::dayCountBeforeEpoch()
{
    // Before the epoch the fraction still counts forward from midnight.
    const QDateTime dt(QDate(1899, 12, 29), QTime(6, 0));
    // 29 December is day -1 and 06:00 is a quarter of a day, but the parts are not summed: the
    // sign belongs to the whole days, so the value is -1.25 and not -0.75.
    QCOMPARE(DayCount::fromDateTime(dt), -1.25);
    QCOMPARE(DayCount::toDateTime(-1.25), dt);
    QCOMPARE(DayCount::fromTime(QTime(18, 0)), 0.75);
    QCOMPARE(DayCount::toTime(0.75), QTime(18, 0));
}

void TestCommon::storageTexts()
{
    QCOMPARE(StorageText::date(QDate(2024, 3, 5)), QStringLiteral("2024-03-05"));
    QCOMPARE(StorageText::date(QDate(1, 1, 1)), QStringLiteral("0001-01-01"));
    QCOMPARE(StorageText::time(QTime(14, 15)), QStringLiteral("14:15:00"));
    QCOMPARE(StorageText::dateTime(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9, 12))),
             QStringLiteral("2024-03-05 07:08:09.012"));
    QCOMPARE(StorageText::parseDate(QStringLiteral("2024-03-05")), QDate(2024, 3, 5));
    QCOMPARE(StorageText::parseTime(QStringLiteral("14:15:00")), QTime(14, 15));
    QCOMPARE(StorageText::parseDateTime(QStringLiteral("2024-03-05 07:08:09.012")),
             QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9, 12)));
    // A date with no time part is read as midnight of that day.
    QCOMPARE(StorageText::parseDateTime(QStringLiteral("2024-03-05")),
             QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    QVERIFY(StorageText::date(QDate()).isEmpty());
}

void TestCommon::storageParsingRejectsOtherForms_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("locale date") << QStringLiteral("5/3/2024");
    QTest::newRow("no zero padding") << QStringLiteral("2024-3-5");
    QTest::newRow("garbage") << QStringLiteral("tomorrow");
    QTest::newRow("month 13") << QStringLiteral("2024-13-01");
}

void TestCommon::storageParsingRejectsOtherForms()
{
    QFETCH(QString, text);
    QVERIFY(!StorageText::parseDate(text).isValid());
}

void TestCommon::storedFormsReadAsTheGeneralParserReads_data()
{
    // The stored forms are read digit by digit; whatever the text, the answer is the general
    // parser's.
    QTest::addColumn<QString>("text");
    for (const char *text : {"2024-03-05",
                             "0001-01-01",
                             "2024-02-29",
                             "2023-02-29",
                             "2024-00-10",
                             "2024-12-32",
                             "0000-01-01",
                             "2024-03-05 ",
                             " 2024-03-05",
                             "2024/03/05",
                             "2024-03-0x",
                             "07:08:09",
                             "07:08:09.012",
                             "23:59:59.999",
                             "24:00:00",
                             "12:60:00",
                             "12:00:60",
                             "7:08:09",
                             "07:08:09.1",
                             "07:08:09,012",
                             " 07:08:09",
                             "07:08:09 ",
                             "2024-03-05 07:08:09",
                             "2024-03-05 07:08:09.012",
                             "2024-03-05 24:00:00.000",
                             "2024-02-30 08:00:00.000",
                             "2024-03-05T07:08:09",
                             "2024-03-05  07:08:09",
                             "2024-03-05 07:08",
                             ""})
        QTest::newRow(text) << QString::fromLatin1(text);
}

void TestCommon::storedFormsReadAsTheGeneralParserReads()
{
    QFETCH(QString, text);
    const QString t = text.trimmed();
    QCOMPARE(StorageText::parseDate(text), QDate::fromString(t, QStringLiteral("yyyy-MM-dd")));
    QTime time = QTime::fromString(t, QStringLiteral("HH:mm:ss"));
    if (!time.isValid())
        time = QTime::fromString(t, QStringLiteral("HH:mm:ss.zzz"));
    QCOMPARE(StorageText::parseTime(text), time);
    QDateTime dateTime = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (!dateTime.isValid())
        dateTime = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dateTime.isValid() && QDate::fromString(t, QStringLiteral("yyyy-MM-dd")).isValid())
        dateTime = QDateTime(QDate::fromString(t, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    QCOMPARE(StorageText::parseDateTime(text), dateTime);
}

void TestCommon::taskDialogFlattensLineBreaks()
{
    ScriptedPrompter p;
    p.expectTask(Prompter::Icon::Question, QStringLiteral("Confirm Delete"),
                 QStringLiteral("Delete work period"), QStringLiteral("Are you sure?Really"),
                 Prompter::Yes);
    // The carriage return and line feed are dropped with nothing put in their place, so the
    // scripted text has "sure?Really" without a blank.
    const auto a =
        p.taskDialog(QStringLiteral("Confirm Delete"), QStringLiteral("Delete work period"),
                     QStringLiteral("Are you sure?\r\nReally"), Prompter::Buttons::YesNo,
                     Prompter::Icon::Question);
    QCOMPARE(int(a), 6);
    QVERIFY_PROMPTS(p);
    // Yes is 6, checked above; these are the values that Windows message boxes return for the same
    // buttons.
    QCOMPARE(int(Prompter::No), 7);
    QCOMPARE(int(Prompter::Ok), 1);
    QCOMPARE(int(Prompter::Cancel), 2);
}

void TestCommon::scriptedPrompterAnswersAsScripted()
{
    // Its faults fail the test they happen in; tst_scripted_prompter runs them one by one.
    ScriptedPrompter p;
    p.expect(Prompter::Icon::Question, QStringLiteral("Confirmation"), QStringLiteral("Go on?"),
             Prompter::No)
        .expect(Prompter::Icon::Error, QStringLiteral("Error"), QStringLiteral("Boom*"));
    // Questions are answered in the order they were scripted; the star in the second text matches
    // the rest of the message, here " here".
    QCOMPARE(p.askYesNo(QStringLiteral("Go on?"), QStringLiteral("Confirmation")), Prompter::No);
    p.error(QStringLiteral("Boom here"), QStringLiteral("Error"));
    QVERIFY(p.done());
    QCOMPARE(p.seen().size(), 2);
    QVERIFY(p.failures().isEmpty());
}

void TestCommon::waitCursorRestoredOnException()
{
    CountingCursor cursor;
    try {
        WaitCursorGuard guard(&cursor);
        QCOMPARE(cursor.depth, 1);
        // The guard goes out of scope through the exception, so its destructor is what has to give
        // the cursor back.
        throw std::runtime_error("engine failed");
    } catch (const std::exception &) {
    }
    // One wait and one restore; the depth alone would also be 0 if the guard had done nothing.
    QCOMPARE(cursor.waits, 1);
    QCOMPARE(cursor.restores, 1);
    QCOMPARE(cursor.depth, 0);
    WaitCursorGuard headless(nullptr); // no port: nothing happens, nothing crashes
}

void TestCommon::fixedClock()
{
    FixedClock c(QDateTime(QDate(2024, 2, 28), QTime(23, 30)));
    // 3,600,000 ms after 23:30 is 00:30 the next day, which in the leap year 2024 is 29 February.
    c.advanceMSecs(60 * 60 * 1000);
    QCOMPARE(c.today(), QDate(2024, 2, 29));
    SystemClock s;
    QVERIFY(qAbs(s.now().secsTo(QDateTime::currentDateTime())) < 5);
}

void TestCommon::localeFormatsWidenTwoDigitYears()
{
    // An empty format puts the system's own back, in normalised form.
    LocaleFormats::setShortDateFormat(QString());
    QVERIFY(LocaleFormats::shortDateFormat().contains(QLatin1String("yyyy")));
    // In Qt format strings t stands for the time zone, which a plain QTime does not have.
    QVERIFY(!LocaleFormats::longTimeFormat().contains(QLatin1Char('t')));
    LocaleFormats::setShortDateFormat(QStringLiteral("dd.MM.yyyy"));
    // Year 1 shows whether the century survives: with two digits it could come back as 1901 or
    // 2001.
    QCOMPARE(LocaleFormats::formatShortDate(QDate(1, 1, 1)), QStringLiteral("01.01.0001"));
    QCOMPARE(LocaleFormats::parseShortDate(QStringLiteral("01.01.0001")), QDate(1, 1, 1));
    // Undoes the format set above, which would otherwise stay in force after this test.
    LocaleFormats::setShortDateFormat(QString());
    const QTime t(14, 15, 16);
    QCOMPARE(LocaleFormats::parseLongTime(LocaleFormats::formatLongTime(t)), t);
}

void TestCommon::shortDateNormalisedInEveryProcess()
{
    // Without the program's start-up having run: the normalised form already.
    LocaleFormats::setShortDateFormat(QString());
    const QString format = LocaleFormats::shortDateFormat();
    QCOMPARE(format, NormaliseShortDateFormat(LocaleFormats::systemShortDateFormat()));
    QVERIFY2(!format.contains(QLatin1String("MMM")), qPrintable(format));
    const QDate date(2026, 12, 16);
    QCOMPARE(LocaleFormats::parseShortDate(LocaleFormats::formatShortDate(date)), date);
    // What earlier builds wrote in the system's own form still reads.
    QCOMPARE(LocaleFormats::parseShortDate(
                 QLocale::system().toString(date, LocaleFormats::systemShortDateFormat())),
             date);
    QVERIFY(!LocaleFormats::parseShortDate(QStringLiteral("16 Decembre")).isValid());
}

void TestCommon::translateReturnsArgument()
{
    QCOMPARE(TranslateText(QStringLiteral("Write error")), QStringLiteral("Write error"));
}

void TestCommon::shippedFilesFolder_data()
{
    // Folders (ending in "/") and files made under a scratch root, the program's folder in it and
    // the folder expected to hold the shipped files.
    QTest::addColumn<QStringList>("layout");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("expected");
    // The share folder exists but holds no rostavo folder, so the program's own folder is the
    // answer.
    QTest::newRow("build folder") << QStringList{"build/bin/", "build/share/"} << "build/bin"
                                  << "build/bin/";
    QTest::newRow("installed") << QStringList{"usr/bin/", "usr/share/rostavo/"} << "usr/bin"
                               << "usr/share/rostavo/";
    QTest::newRow("installed, folder given with separator")
        << QStringList{"opt/r/bin/", "opt/r/share/rostavo/"} << "opt/r/bin/"
        << "opt/r/share/rostavo/";
    // The .. does not appear in the result: usr/lib/../bin is taken as usr/bin.
    QTest::newRow("installed, folder given through ..")
        << QStringList{"usr/bin/", "usr/lib/", "usr/share/rostavo/"} << "usr/lib/../bin"
        << "usr/share/rostavo/";
    // The name exists but is a file, so a test for mere existence would choose wrongly.
    QTest::newRow("share/rostavo is a file")
        << QStringList{"usr/bin/", "usr/share/", "usr/share/rostavo"} << "usr/bin"
        << "usr/bin/";
    QTest::newRow("another program's share folder")
        << QStringList{"usr/bin/", "usr/share/other/"} << "usr/bin"
        << "usr/bin/";
}

void TestCommon::shippedFilesFolder()
{
    QFETCH(QStringList, layout);
    QFETCH(QString, program);
    QFETCH(QString, expected);
    TestFolder root;
    for (const QString &entry : layout) {
        if (entry.endsWith(QLatin1Char('/')))
            root.makeDir(entry);
        else
            QVERIFY(TestFolder::writeFile(root.file(entry), "not a folder"));
    }
    // path() is joined without a separator, so it has to end in one. The result is compared in the
    // platform's own separators.
    QCOMPARE(ShippedFiles::folderFor(root.path() + program),
             QDir::toNativeSeparators(root.path() + expected));
}

void TestCommon::folderPaths_data()
{
    // "<cwd>" is the current folder, which holds "data".
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("absolute");
    QTest::addColumn<bool>("isData"); // the same place as "<cwd>data/"
    QTest::newRow("absolute, separator added") << "<cwd>data"
                                               << "<cwd>data/" << true;
    QTest::newRow("relative") << "data"
                              << "<cwd>data/" << true;
    QTest::newRow("blanks and dots") << "  ./other/../data/.  "
                                     << "<cwd>data/" << true;
    QTest::newRow("another folder") << "other"
                                    << "<cwd>other/" << false;
    QTest::newRow("empty stays empty") << "   "
                                       << "" << false;
}

void TestCommon::folderPaths()
{
    QFETCH(QString, typed);
    QFETCH(QString, absolute);
    QFETCH(bool, isData);
    TestFolder folder;
    const QString data = folder.makeDir(QStringLiteral("data"));
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder.path()));
    typed.replace(QLatin1String("<cwd>"), folder.path());
    absolute.replace(QLatin1String("<cwd>"), folder.path());
    const QString made = FolderPaths::absoluteFolder(typed);
    const bool same = FolderPaths::sameFolder(typed, data);
    QDir::setCurrent(before);
    QCOMPARE(made, absolute);
    QCOMPARE(same, isData);
    QCOMPARE(FolderPaths::withSeparator(QString()), QString());
    QCOMPARE(FolderPaths::withSeparator(QStringLiteral("/a/")), QStringLiteral("/a/"));
    QCOMPARE(FolderPaths::withSeparator(QStringLiteral("/a")), QStringLiteral("/a/"));
}

QTEST_GUILESS_MAIN(TestCommon)
#include "tst_common.moc"
