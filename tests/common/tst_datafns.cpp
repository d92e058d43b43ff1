#include "common/DataFns.h"

#include <QtTest>

#include <limits>

// 3 to 9 March 2024 run Sunday to Saturday.
static const QDate kSun(2024, 3, 3);
static const QDate kMon(2024, 3, 4);
static const QDate kTue(2024, 3, 5);
static const QDate kSat(2024, 3, 9);

class TestDataFns : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void dayNumber_data();
    void dayNumber();
    void dayNameAndAbbrev_data();
    void dayNameAndAbbrev();
    void dayOfWeekStartsOnSunday_data();
    void dayOfWeekStartsOnSunday();
    void daysOfText_data();
    void daysOfText();
    void daysHoldDay_data();
    void daysHoldDay();

    void sqlTextsIgnoreLocale_data();
    void sqlTextsIgnoreLocale();
    void sqlTextsOfInvalidValuesAreEmpty();
    void weekStart_data();
    void weekStart();
    void boolText();
    void uses24HourClock_data();
    void uses24HourClock();

    void csvField_data();
    void csvField();
    void csvFieldCount_data();
    void csvFieldCount();
    void replaceCsvField_data();
    void replaceCsvField();

    void joinNonEmpty_data();
    void joinNonEmpty();
    void firstInteger_data();
    void firstInteger();
    void digits_data();
    void digits();
    void posFrom_data();
    void posFrom();
    void replaceFirstNoCase_data();
    void replaceFirstNoCase();
    void deleteFirst_data();
    void deleteFirst();
    void trimBlanksAndIsBlank_data();
    void trimBlanksAndIsBlank();
    void indexOfEmployeeId_data();
    void indexOfEmployeeId();
    void wordAt_data();
    void wordAt();
};

void TestDataFns::cleanup()
{
    // Runs after each row, also one that failed and returned early, so a locale set by
    // sqlTextsIgnoreLocale does not reach the next test.
    QLocale::setDefault(QLocale::c());
}

// --- Weekdays and Days texts ---

void TestDataFns::dayNumber_data()
{
    // DayNumber looks for the two-letter codes Su, Mo, Tu, We, Th, Fr and Sa anywhere in the text
    // and minds their case; what else the text holds does not matter.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("day");
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("Tuesday") << "Tuesday" << 3;
    // Only Sa counts: the tu in the middle would be Tuesday, 3, if case were ignored.
    QTest::newRow("Saturday: lower-case tu is no code") << "Saturday" << 7;
    QTest::newRow("Thursday") << "Thursday" << 5;
    QTest::newRow("Sunday") << "Sunday" << 1;
    QTest::newRow("short name with date") << "Wed 06/03/2024" << 4;
    // With several codes the lowest day number wins, not the one written first: Tu is 3 and Mo is
    // 2, so the answer is 2.
    QTest::newRow("Mo and Tu give Mo") << "TuMo" << 2;
    QTest::newRow("Sa and Su give Su") << "SaSu" << 1;
    QTest::newRow("codes are case sensitive") << "mo tu" << 0;
    QTest::newRow("code inside a word") << "Frost" << 6;
    QTest::newRow("no code") << "Holiday" << 0;
}

void TestDataFns::dayNumber()
{
    QFETCH(QString, text);
    QFETCH(int, day);
    QCOMPARE(DayNumber(text), day);
}

void TestDataFns::dayNameAndAbbrev_data()
{
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("abbrev");
    QTest::newRow("1 code") << 1 << 2 << "Sunday"
                            << "Su";
    QTest::newRow("4 short") << 4 << 3 << "Wednesday"
                             << "Wed";
    QTest::newRow("7 short") << 7 << 3 << "Saturday"
                             << "Sat";
    // DayAbbrev goes round once past Saturday: 8 - 7 = 1 gives Sun, and 13 - 7 = 6 gives Fr in the
    // next row.
    QTest::newRow("8 is Sunday again") << 8 << 3 << ""
                                       << "Sun";
    QTest::newRow("13 is Friday") << 13 << 2 << ""
                                  << "Fr";
    // The range ends before 14, although 14 - 7 = 7 would be Saturday.
    QTest::newRow("14 is nothing") << 14 << 3 << ""
                                   << "";
    QTest::newRow("0") << 0 << 3 << ""
                       << "";
    QTest::newRow("negative") << -1 << 3 << ""
                              << "";
    QTest::newRow("count beyond the name") << 3 << 20 << "Tuesday"
                                           << "Tuesday";
    QTest::newRow("count 0") << 2 << 0 << "Monday"
                             << "";
    QTest::newRow("negative count") << 2 << -1 << "Monday"
                                    << "";
}

void TestDataFns::dayNameAndAbbrev()
{
    QFETCH(int, day);
    QFETCH(int, count);
    QFETCH(QString, name);
    QFETCH(QString, abbrev);
    QCOMPARE(DayName(day), name);
    QCOMPARE(DayAbbrev(day, count), abbrev);
}

void TestDataFns::dayOfWeekStartsOnSunday_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("day");
    // kSun is a Sunday, so i days later is weekday i + 1; the row is named after that day.
    for (int i = 0; i < 7; ++i)
        QTest::addRow("%s", qPrintable(DayName(i + 1))) << kSun.addDays(i) << i + 1;
    QTest::newRow("invalid") << QDate() << 0;
}

void TestDataFns::dayOfWeekStartsOnSunday()
{
    QFETCH(QDate, date);
    QFETCH(int, day);
    QCOMPARE(DayOfWeek(date), day);
    // 23:59 shows that the time of day has no effect. The invalid row passes a default QDateTime,
    // so both overloads are asked for 0.
    QCOMPARE(DayOfWeek(date.isValid() ? QDateTime(date, QTime(23, 59)) : QDateTime()), day);
    // Day 0 has no name to read back; the others must survive the way through DayName and
    // DayNumber.
    if (day != 0)
        QCOMPARE(DayNumber(DayName(day)), day);
}

void TestDataFns::daysOfText_data()
{
    // DaysOfText cuts the text into pairs from the start and gives a number for each, in the order
    // written. It does not search as DayNumber does.
    QTest::addColumn<QString>("days");
    QTest::addColumn<QList<int>>("numbers");
    QTest::newRow("empty") << "" << QList<int>{};
    QTest::newRow("lone character") << "M" << QList<int>{};
    QTest::newRow("one code") << "Mo" << QList<int>{2};
    // The pairs are Mo and a leftover T; the half pair is dropped.
    QTest::newRow("three characters: Monday only") << "MoT" << QList<int>{2};
    QTest::newRow("Mon Wed Fri") << "MoWeFr" << QList<int>{2, 4, 6};
    QTest::newRow("order as written") << "SaMoSu" << QList<int>{7, 2, 1};
    QTest::newRow("whole week") << "SuMoTuWeThFrSa" << QList<int>{1, 2, 3, 4, 5, 6, 7};
    // An unknown pair still takes its place, as 0, so the list has one entry for each full pair.
    QTest::newRow("pair without a code") << "Moxx" << QList<int>{2, 0};
    // The pairs are xM and ox, so the Mo across the boundary is not seen.
    QTest::newRow("codes off the pair grid") << "xMox" << QList<int>{0, 0};
}

void TestDataFns::daysOfText()
{
    QFETCH(QString, days);
    QFETCH(QList<int>, numbers);
    QCOMPARE(DaysOfText(days), numbers);
}

void TestDataFns::daysHoldDay_data()
{
    QTest::addColumn<QString>("days");
    QTest::addColumn<int>("day");
    QTest::addColumn<bool>("holds");
    QTest::newRow("Wed in MoWeFr") << "MoWeFr" << 4 << true;
    QTest::newRow("Tue not in MoWeFr") << "MoWeFr" << 3 << false;
    QTest::newRow("Sat last") << "SuSa" << 7 << true;
    QTest::newRow("empty") << "" << 1 << false;
    QTest::newRow("day 0") << "MoWeFr" << 0 << false;
    // 8 does not go round to Sunday here, as it does in DayAbbrev, although Su is in the text.
    QTest::newRow("day 8") << "SuMo" << 8 << false;
    QTest::newRow("case sensitive") << "mo" << 2 << false;
}

void TestDataFns::daysHoldDay()
{
    QFETCH(QString, days);
    QFETCH(int, day);
    QFETCH(bool, holds);
    QCOMPARE(DaysHoldDay(days, day), holds);
}

// --- Dates and times ---

void TestDataFns::sqlTextsIgnoreLocale_data()
{
    // The locales are picked for what could leak into the text: other digits, another calendar, or
    // a dot between hours and minutes.
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("C") << QLocale::c();
    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany);
    QTest::newRow("ar_EG native digits") << QLocale(QLocale::Arabic, QLocale::Egypt);
    QTest::newRow("fa_IR other calendar") << QLocale(QLocale::Persian, QLocale::Iran);
    QTest::newRow("fi_FI dot time separator") << QLocale(QLocale::Finnish, QLocale::Finland);
}

void TestDataFns::sqlTextsIgnoreLocale()
{
    QFETCH(QLocale, locale);
    // Set as the default because the functions take no locale; cleanup puts C back.
    QLocale::setDefault(locale);
    const QDate date(2024, 3, 5);
    const QTime quarterPastTwo(14, 15);
    QCOMPARE(SqlDateText(date), QStringLiteral("2024-03-05"));
    QCOMPARE(SqlDateText(QDateTime(date, quarterPastTwo)), QStringLiteral("2024-03-05"));
    QCOMPARE(SqlTimeText(quarterPastTwo), QStringLiteral("14:15:00"));
    QCOMPARE(SqlTimeText(QDateTime(date, quarterPastTwo)), QStringLiteral("14:15:00"));
    // Seconds are cut, not rounded: 09:05:07.999 is still second 7.
    QCOMPARE(SqlTimeText(QTime(9, 5, 7, 999)), QStringLiteral("09:05:07"));
    QCOMPARE(SqlTimeText(QTime(0, 0)), QStringLiteral("00:00:00"));
}

void TestDataFns::sqlTextsOfInvalidValuesAreEmpty()
{
    QCOMPARE(SqlDateText(QDate()), QString());
    QCOMPARE(SqlDateText(QDateTime()), QString());
    QCOMPARE(SqlTimeText(QTime()), QString());
    QCOMPARE(SqlTimeText(QDateTime()), QString());
}

void TestDataFns::weekStart_data()
{
    // The distance back is (day - first + 7) % 7 days, counting days from Sunday as 1. A Sunday in
    // a week starting on Monday gives (1 - 2 + 7) % 7 = 6 days.
    QTest::addColumn<int>("first");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QDate>("start");
    QTest::newRow("Sunday week, Sunday") << 1 << kSun << kSun;
    QTest::newRow("Sunday week, Saturday") << 1 << kSat << kSat.addDays(-6);
    QTest::newRow("Monday week, Monday") << 2 << kMon << kMon;
    QTest::newRow("Monday week, Sunday") << 2 << kSun << kSun.addDays(-6);
    QTest::newRow("Saturday week, Sunday") << 7 << kSun << kSun.addDays(-1);
    // Tuesday is 3, so (3 - 4 + 7) % 7 = 6 days back from 5 March; with 29 February in between
    // that is 28 February.
    QTest::newRow("Wednesday week, Tuesday over a month end") << 4 << kTue << QDate(2024, 2, 28);
    QTest::newRow("over a year end") << 2 << QDate(2025, 1, 1) << QDate(2024, 12, 30);
}

void TestDataFns::weekStart()
{
    QFETCH(int, first);
    QFETCH(QDate, date);
    QFETCH(QDate, start);
    QCOMPARE(WeekStart(first, date), start);
    QCOMPARE(DayOfWeek(WeekStart(first, date)), first);
    const QTime time(14, 15, 30);
    // The overload for a date with time moves the date and keeps the time of day.
    QCOMPARE(WeekStart(first, QDateTime(date, time)), QDateTime(start, time));
}

void TestDataFns::boolText()
{
    QCOMPARE(BoolText(true), QStringLiteral("True"));
    QCOMPARE(BoolText(false), QStringLiteral("False"));
}

void TestDataFns::uses24HourClock_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("twentyFour");
    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << false;
    QTest::newRow("ko_KR marker in front")
        << QLocale(QLocale::Korean, QLocale::SouthKorea) << false;
    QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << true;
    QTest::newRow("en_GB") << QLocale(QLocale::English, QLocale::UnitedKingdom) << true;
    QTest::newRow("ja_JP") << QLocale(QLocale::Japanese, QLocale::Japan) << true;
    // "Bh:mm:ss": a day period before a 12-hour hour, written with the AM/PM markers, as the
    // settings, the exports and the schedule's labels take it.
    QTest::newRow("zh_TW day period") << QLocale(QLocale::Chinese, QLocale::Taiwan) << false;
}

void TestDataFns::uses24HourClock()
{
    QFETCH(QLocale, locale);
    QFETCH(bool, twentyFour);
    QCOMPARE(Uses24HourClock(locale), twentyFour);
    // Without an argument the system's locale is asked, not the default that QLocale::setDefault
    // changes.
    QCOMPARE(Uses24HourClock(), Uses24HourClock(QLocale::system()));
}

// --- CSV lines ---

void TestDataFns::csvField_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QChar>("delimiter");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("field");
    // A field counts as quoted if its first character is a quote. Delimiters inside are then text,
    // a doubled quote is one quote, and the outer quotes go. Trimming comes last.
    const QChar comma(u',');
    const QString quotedComma = QStringLiteral("Ann,\"Main St, 5\",Ely");
    QTest::newRow("quoted comma: first") << quotedComma << comma << 0 << "Ann";
    QTest::newRow("quoted comma: middle") << quotedComma << comma << 1 << "Main St, 5";
    QTest::newRow("quoted comma: last") << quotedComma << comma << 2 << "Ely";
    QTest::newRow("quoted comma: one past") << quotedComma << comma << 3 << "";
    QTest::newRow("quoted comma: index 5") << quotedComma << comma << 5 << "";
    QTest::newRow("doubled quotes") << "\"say \"\"hi\"\"\",x" << comma << 0 << "say \"hi\"";
    QTest::newRow("after doubled quotes") << "\"say \"\"hi\"\"\",x" << comma << 1 << "x";
    // The raw field is "a""": the first two quotes after a make one quote, and the third closes
    // the field, leaving a".
    QTest::newRow("quote at field end") << "\"a\"\"\",b" << comma << 0 << "a\"";
    QTest::newRow("lone doubled quote") << "\"\"\"\",b" << comma << 0 << "\"";
    QTest::newRow("empty quoted") << "x,\"\",y" << comma << 1 << "";
    // The carriage return goes too, so a line read with a Windows ending leaves no trace of it in
    // its last field.
    QTest::newRow("blanks trimmed") << " a ,\t b \r" << comma << 1 << "b";
    // The blanks lie inside the quotes and are still trimmed, which shows that trimming follows
    // unquoting.
    QTest::newRow("blanks inside quotes trimmed") << "\" a \"" << comma << 0 << "a";
    // The blank comes first, so the quote does not open a quoted field and both quotes stay as
    // text.
    QTest::newRow("quotes behind a blank stay") << "x, \"b\" ,y" << comma << 1 << "\"b\"";
    // A leading no-break space stays here, while TrimBlanks removes one; the two trim by different
    // rules.
    QTest::newRow("no-break space kept")
        << QStringLiteral("\u00a0a,b") << comma << 0 << QStringLiteral("\u00a0a");
    QTest::newRow("empty last field") << "a," << comma << 1 << "";
    QTest::newRow("empty line") << "" << comma << 0 << "";
    QTest::newRow("tab delimiter") << "a\tb c\td" << QChar(u'\t') << 1 << "b c";
    QTest::newRow("blank delimiter") << "05/03/2024 14:15" << QChar(u' ') << 0 << "05/03/2024";
    // With no closing quote the rest of the line is one field, comma included, and the opening
    // quote is kept.
    QTest::newRow("unclosed quote runs on") << "a,\"b,c" << comma << 1 << "\"b,c";
}

void TestDataFns::csvField()
{
    QFETCH(QString, line);
    QFETCH(QChar, delimiter);
    QFETCH(int, index);
    QFETCH(QString, field);
    QCOMPARE(CsvField(line, delimiter, index), field);
}

void TestDataFns::csvFieldCount_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("count");
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("one") << "a" << 1;
    QTest::newRow("blank only") << " " << 1;
    QTest::newRow("three") << "a,b,c" << 3;
    QTest::newRow("quoted comma") << "Ann,\"Main St, 5\",Ely" << 3;
    QTest::newRow("trailing delimiter") << "a," << 2;
    // The doubled quotes on both sides of the first comma do not close the field, so that comma is
    // text and the second one separates.
    QTest::newRow("doubled quotes") << "\"x\"\",\"\"y\",z" << 2;
    QTest::newRow("unclosed quote") << "a,\"b,c" << 2;
}

void TestDataFns::csvFieldCount()
{
    QFETCH(QString, line);
    QFETCH(int, count);
    QCOMPARE(CsvFieldCount(line, QChar(u',')), count);
}

void TestDataFns::replaceCsvField_data()
{
    // ReplaceCsvField finds its place by counting delimiters: the field at an index begins after
    // that many of them and runs to the next or to the end.
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("result");
    QTest::newRow("first") << "a,b,c"
                           << "X" << 0 << "X,b,c";
    QTest::newRow("middle") << "a,bb,c"
                            << "X" << 1 << "a,X,c";
    QTest::newRow("last") << "a,b,c"
                          << "X" << 2 << "a,b,X";
    QTest::newRow("empty value") << "a,b,c"
                                 << "" << 1 << "a,,c";
    QTest::newRow("empty field") << "a,,c"
                                 << "1.50" << 1 << "a,1.50,c";
    QTest::newRow("after trailing delimiter") << "a,b,"
                                              << "X" << 2 << "a,b,X";
    // Index 3 needs three delimiters and the line has two. The value is put at the end with no
    // delimiter added, so it joins the last field: cX.
    QTest::newRow("too few delimiters: appended") << "a,b,c"
                                                  << "X" << 3 << "a,b,cX";
    QTest::newRow("far too few") << "a,b,c"
                                 << "X" << 9 << "a,b,cX";
    QTest::newRow("empty line") << ""
                                << "X" << 0 << "X";
    // Quotes do not hide commas here, so the fields are "p, q" and r, and index 1 is q". CsvField
    // takes the quoted part as one field, so the same index can mean another field there.
    QTest::newRow("quotes ignored") << "\"p,q\",r"
                                    << "X" << 1 << "\"p,X,r";
}

void TestDataFns::replaceCsvField()
{
    QFETCH(QString, line);
    QFETCH(QString, value);
    QFETCH(int, index);
    QFETCH(QString, result);
    QCOMPARE(ReplaceCsvField(line, value, QChar(u','), index), result);
}

// --- Text ---

void TestDataFns::joinNonEmpty_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("joined");
    QTest::newRow("both") << "A=1"
                          << "B=2"
                          << "A=1 AND B=2";
    QTest::newRow("first empty") << ""
                                 << "B=2"
                                 << "B=2";
    QTest::newRow("second empty") << "A=1"
                                  << ""
                                  << "A=1";
    QTest::newRow("both empty") << ""
                                << ""
                                << "";
}

void TestDataFns::joinNonEmpty()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, joined);
    QCOMPARE(JoinNonEmpty(first, QStringLiteral(" AND "), second), joined);
}

void TestDataFns::firstInteger_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    // FirstInteger reads the first run of digits, or gives up at the first minus that leads to no
    // number; 0 also means nothing found.
    constexpr int maxInt = std::numeric_limits<int>::max();
    constexpr int minInt = std::numeric_limits<int>::min();
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("no digits") << "none at all" << 0;
    QTest::newRow("plain") << "42" << 42;
    QTest::newRow("leading zeros") << "007" << 7;
    QTest::newRow("negative inside words") << "width -12 px" << -12;
    // One blank or tab may follow the minus, but then the sign is lost: the result is 5, not -5.
    QTest::newRow("minus, blank, 5") << "- 5" << 5;
    QTest::newRow("minus, tab, 5") << "-\t5" << 5;
    QTest::newRow("lone minus") << "-" << 0;
    QTest::newRow("minus at end") << "abc-" << 0;
    QTest::newRow("first run only") << "12 and 34" << 12;
    QTest::newRow("minus inside ends") << "3-4" << 3;
    QTest::newRow("double minus") << "--5" << 0;
    // The minus decides although it stands between letters; the 7 behind it is not reached.
    QTest::newRow("minus then letter stops the search") << "a-b 7" << 0;
    QTest::newRow("minus, two blanks") << "-  5" << 0;
    QTest::newRow("largest int") << "2147483647" << maxInt;
    // 2147483648 alone is beyond the largest int, so the sign has to be taken into account before
    // the limit is applied.
    QTest::newRow("smallest int") << "-2147483648" << minInt;
    // Out-of-range numbers stop at the nearest limit and do not wrap; this one is too long for 64
    // bits as well.
    QTest::newRow("too large saturates") << "99999999999999999999999" << maxInt;
    QTest::newRow("too small saturates") << "-99999999999" << minInt;
    // U+0663 is the Arabic-Indic digit three; digits mean 0 to 9 alone.
    QTest::newRow("native digits are no digits") << QStringLiteral("\u0663") << 0;
}

void TestDataFns::firstInteger()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(FirstInteger(text), value);
}

void TestDataFns::digits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("allDigits");
    QTest::newRow("empty") << "" << false;
    QTest::newRow("digits") << "0123456789" << true;
    QTest::newRow("letter") << "12a" << false;
    QTest::newRow("blank") << "1 " << false;
    QTest::newRow("minus") << "1-" << false;
    // The slash and the colon stand directly before 0 and after 9 in ASCII, so these two rows
    // catch a range that is one too wide.
    QTest::newRow("neighbour below 0") << "1/" << false;
    QTest::newRow("neighbour above 9") << "9:" << false;
    // QChar::isDigit accepts these, so it cannot take the place of the check.
    QTest::newRow("native digits") << QStringLiteral("\u0661\u0662") << false;
}

void TestDataFns::digits()
{
    QFETCH(QString, text);
    QFETCH(bool, allDigits);
    QCOMPARE(IsAllDigits(text), allDigits);
    // Each row ends in the character that decides it.
    if (!text.isEmpty())
        QCOMPARE(IsDigitChar(text.back()), allDigits);
}

void TestDataFns::posFrom_data()
{
    // PosFrom counts from 1 for both the start and the result, and 0 means not found. The result
    // is a position in the whole text, not one relative to start.
    QTest::addColumn<QString>("sought");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("pos");
    QTest::newRow("start 0 counts as 1") << "b"
                                         << "abcabc" << 0 << 2;
    QTest::newRow("start 1") << "b"
                             << "abcabc" << 1 << 2;
    QTest::newRow("start on it") << "b"
                                 << "abcabc" << 2 << 2;
    QTest::newRow("start after first") << "b"
                                       << "abcabc" << 3 << 5;
    QTest::newRow("none after start") << "b"
                                      << "abcabc" << 6 << 0;
    QTest::newRow("start past end") << "c"
                                    << "abc" << 4 << 0;
    QTest::newRow("at last character") << "c"
                                       << "abc" << 3 << 3;
    QTest::newRow("case sensitive") << "B"
                                    << "abc" << 1 << 0;
    QTest::newRow("empty sought") << ""
                                  << "abc" << 1 << 0;
    QTest::newRow("longer than text") << "abcd"
                                      << "abc" << 1 << 0;
}

void TestDataFns::posFrom()
{
    QFETCH(QString, sought);
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, pos);
    QCOMPARE(PosFrom(sought, text, start), pos);
}

void TestDataFns::replaceFirstNoCase_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("oldText");
    QTest::addColumn<QString>("newText");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("result");
    QTest::newRow("case ignored, rest kept") << "Hello WORLD, world"
                                             << "world"
                                             << "There" << 1 << "Hello There, world";
    // Position 2 is inside the first abc, so the match is ABC at position 4 and the text before it
    // is kept.
    QTest::newRow("start skips first") << "abcABC"
                                       << "abc"
                                       << "x" << 2 << "abcx";
    QTest::newRow("start 0 counts as 1") << "abcABC"
                                         << "ABC"
                                         << "x" << 0 << "xABC";
    QTest::newRow("absent") << "abc"
                            << "zz"
                            << "x" << 1 << "abc";
    QTest::newRow("empty old") << "abc"
                               << ""
                               << "x" << 1 << "abc";
    QTest::newRow("start past end") << "abc"
                                    << "c"
                                    << "x" << 4 << "abc";
    QTest::newRow("match at end") << "abc"
                                  << "C"
                                  << "x" << 3 << "abx";
    // Case is ignored for A to Z alone; Qt::CaseInsensitive would also match these two letters.
    QTest::newRow("only A to Z fold") << QStringLiteral("\u00c4rger") << QStringLiteral("\u00e4")
                                      << "a" << 1 << QStringLiteral("\u00c4rger");
    // The try at position 1 fails on its second character, and the search must go on from position
    // 2, not 3, to find aX.
    QTest::newRow("overlapping start") << "aaXa"
                                       << "ax"
                                       << "Y" << 1 << "aYa";
}

void TestDataFns::replaceFirstNoCase()
{
    QFETCH(QString, text);
    QFETCH(QString, oldText);
    QFETCH(QString, newText);
    QFETCH(int, start);
    QFETCH(QString, result);
    QCOMPARE(ReplaceFirstNoCase(text, oldText, newText, start), result);
}

void TestDataFns::deleteFirst_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sought");
    QTest::addColumn<QString>("result");
    QTest::newRow("first word and blank") << "05/03/2024 14:15 PM"
                                          << "05/03/2024 "
                                          << "14:15 PM";
    QTest::newRow("first of several") << "a-b-c"
                                      << "-"
                                      << "ab-c";
    QTest::newRow("absent") << "abc"
                            << "z"
                            << "abc";
    QTest::newRow("case sensitive") << "abc"
                                    << "B"
                                    << "abc";
    QTest::newRow("empty sought") << "abc"
                                  << ""
                                  << "abc";
    QTest::newRow("whole text") << "abc"
                                << "abc"
                                << "";
}

void TestDataFns::deleteFirst()
{
    QFETCH(QString, text);
    QFETCH(QString, sought);
    QFETCH(QString, result);
    QCOMPARE(DeleteFirst(text, sought), result);
}

void TestDataFns::trimBlanksAndIsBlank_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("trimmed");
    QTest::addColumn<bool>("blank");
    // The no-break space is treated differently at the two ends: TrimBlanks removes it in front,
    // unless it is the last character, and keeps it behind. Characters up to 32 go at both ends.
    const QString nbsp = QStringLiteral("\u00a0");
    QTest::newRow("empty") << ""
                           << "" << true;
    QTest::newRow("blanks both ends") << "  a b  "
                                      << "a b" << false;
    // The x ends the \x01 escape because it is no hexadecimal digit. Character 1 and character 31
    // are trimmed like blanks.
    QTest::newRow("control characters") << "\t\r\n\x01x\x1f"
                                        << "x" << false;
    QTest::newRow("leading no-break spaces") << nbsp + nbsp + "x"
                                             << "x" << false;
    QTest::newRow("trailing no-break space kept") << "x" + nbsp << "x" + nbsp << false;
    QTest::newRow("blank behind no-break space") << "x" + nbsp + " "
                                                 << "x" + nbsp << false;
    QTest::newRow("one blank") << " "
                               << "" << true;
    QTest::newRow("only blanks") << " \t "
                                 << "" << true;
    QTest::newRow("lone no-break space stays") << nbsp << nbsp << false;
    // Leading trimming stops at the last character: the blank and the first no-break space go, the
    // second stays.
    QTest::newRow("last no-break space stays") << " " + nbsp + nbsp << nbsp << false;
    QTest::newRow("no-break space then blank") << nbsp + " "
                                               << "" << false;
    QTest::newRow("character 33 is no blank") << "!"
                                              << "!" << false;
}

void TestDataFns::trimBlanksAndIsBlank()
{
    QFETCH(QString, text);
    QFETCH(QString, trimmed);
    QFETCH(bool, blank);
    QCOMPARE(TrimBlanks(text), trimmed);
    QCOMPARE(IsBlank(text), blank);
}

void TestDataFns::indexOfEmployeeId_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    const QStringList both{"ANN", "Administrator", "Ann", "Bob"};
    // An exact match further on beats an earlier one that differs in case: 2, not 0.
    QTest::newRow("exact, after one differing in case") << both << "Ann" << 2;
    QTest::newRow("exact, the first") << both << "ANN" << 0;
    // With no exact match the first entry that differs in case alone is taken, so 0 and not 2.
    QTest::newRow("no exact: the first in other case") << both << "ann" << 0;
    QTest::newRow("no exact, one candidate") << both << "bOB" << 3;
    QTest::newRow("unknown") << both << "Zed" << -1;
    QTest::newRow("empty text") << both << "" << -1;
    QTest::newRow("empty list") << QStringList() << "Ann" << -1;
}

void TestDataFns::indexOfEmployeeId()
{
    QFETCH(QStringList, ids);
    QFETCH(QString, text);
    QFETCH(int, index);
    QCOMPARE(IndexOfEmployeeId(ids, text), index);
}

void TestDataFns::wordAt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("word");
    // WordAt skips blanks from the start position and takes the characters up to the next blank or
    // the end.
    QTest::newRow("first word") << "12:30 PM" << 1 << "12:30";
    QTest::newRow("blanks skipped") << "12:30   PM x" << 6 << "PM";
    QTest::newRow("inside a word") << "12:30 PM" << 2 << "2:30";
    QTest::newRow("start 0 counts as 1") << "ab cd" << 0 << "ab";
    // The text has 8 characters and a start has to lie before the last one: 7 gives PM, 8 gives
    // nothing.
    QTest::newRow("at last character is empty") << "12:30 PM" << 8 << "";
    QTest::newRow("one before last") << "12:30 PM" << 7 << "PM";
    QTest::newRow("past the end") << "12:30 PM" << 20 << "";
    QTest::newRow("only blanks follow") << "ab   " << 3 << "";
    QTest::newRow("single character") << "a" << 1 << "";
    QTest::newRow("empty") << "" << 1 << "";
}

void TestDataFns::wordAt()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(QString, word);
    QCOMPARE(WordAt(text, start), word);
}

QTEST_GUILESS_MAIN(TestDataFns)
#include "tst_datafns.moc"
