#include "common/LocaleFormats.h"
#include "settings/Config.h"
#include "settings/IniFile.h"
#include "settings/SettingKeys.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSet>
#include <QtTest>

#include <memory>

// Every test gets its own program folder, per-user data root and data folder, and a prompter that
// fails on any message it was not told to expect.
struct Env
{
    TestFolder program;
    TestFolder userRoot;
    TestFolder data;
    ScriptedPrompter prompter;

    // Only constructs the object; no file is read until Initialize. The object is given the
    // address of this Env's prompter, so the Env has to outlive it.
    std::unique_ptr<TConfig> make()
    {
        return std::make_unique<TConfig>(&prompter, program.path(), userRoot.path());
    }
    // A settings object after start-up, with its data folder pointed at `data`.
    std::unique_ptr<TConfig> started()
    {
        auto config = make();
        config->Initialize();
        // Comes after Initialize, which sets DataPath itself from the program folder, the user
        // file or the default and would overwrite a value given earlier.
        config->DataPath = data.path();
        return config;
    }
    // The folder paths end with a separator, so names are appended without one.
    QString userIni() const { return userRoot.path() + QStringLiteral("Orvanta/Rostavo.Ini"); }
    QString sharedIni() const { return data.file(QStringLiteral("Rostavo.Ini")); }
    void writeUserIni(const QByteArray &text) const
    {
        // Tests call this before Initialize, so the folder that Initialize would make does not
        // exist yet.
        QDir().mkpath(userRoot.path() + QStringLiteral("Orvanta"));
        QVERIFY(TestFolder::writeFile(userIni(), text));
    }
};

static bool setModified(const QString &path, const QDateTime &when)
{
    QFile f(path);
    // ReadWrite rather than WriteOnly, because WriteOnly would empty the file, and setFileTime
    // needs an open file.
    return f.open(QIODevice::ReadWrite) && f.setFileTime(when, QFileDevice::FileModificationTime);
}

// True when every line of `before` is still in `after`, byte for byte and in the same order.
static bool keepsLinesInOrder(const QByteArray &before, const QByteArray &after)
{
    const QList<QByteArray> want = before.split('\n');
    const QList<QByteArray> got = after.split('\n');
    qsizetype at = 0;
    for (const QByteArray &line : want) {
        // Takes the earliest match for each wanted line and skips added ones. With "a", "b" wanted
        // and "a", "x", "b" found, "a" matches at 0, "x" is passed over and "b" matches at 2.
        while (at < got.size() && got[at] != line)
            ++at;
        if (at == got.size())
            return false;
        // Moves past the matched line, so that a line occurring twice in `before` must also occur
        // twice in `after`.
        ++at;
    }
    return true;
}

// Root may write into read-only folders; such cases then cannot fail and are skipped.
static bool canCreateFileIn(const QString &folder)
{
    // Tries a real write, because the permission bits alone do not tell what the root account may
    // do.
    QFile probe(folder + QStringLiteral("probe"));
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.remove();
    return true;
}

class TestConfig : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanupTestCase();

    // The INI reader/writer.
    void parseInteger_data();
    void parseInteger();
    void iniReadsWindowsForms();
    void iniWriteChangesOnlyItsOwnLines();
    void iniKeepsCrLfAndBom();
    void iniTypedValues();

    // The settings object.
    void viewZoomKeysOfItsOwn();
    void constructionAndDefaults();
    void use24HourClock_data();
    void use24HourClock();
    void dataFolderBesideProgramWins();
    void dataPathFromUserFile_data();
    void dataPathFromUserFile();
    void exactTextWritten();
    void roundTripEveryKey_data();
    void roundTripEveryKey();
    void timesAndDatesReadAlikeInEveryRegion();
    void reportsPathRule_data();
    void reportsPathRule();
    void lastGridState_data();
    void lastGridState();
    void valuesOutOfFormGiveDefaults_data();
    void valuesOutOfFormGiveDefaults();
    void sharedFileReadOnlyWhenChanged();
    void anotherCopysSavedChangeStays();
    void anotherCopysUserChoicesStay();
    void keyTable();
    void sharedReadFailureIsThrown();
    void handEditedFileKeptOnWrite();
    void garbageFilesGiveDefaults();
    void unwritableUserFolderReportsWriteError_data();
    void unwritableUserFolderReportsWriteError();
    void unreadableUserFileReportsAndGoesOn();
    void sharedWriteFailureReported();
    void securityFlagAndInitialAdminPassword();
};

// Undoes the formats that use24HourClock and roundTripEveryKey set, since the expected texts in
// the other tests are written for these two.
void TestConfig::init()
{
    LocaleFormats::setLongTimeFormat(QStringLiteral("HH:mm:ss"));
    LocaleFormats::setShortDateFormat(QStringLiteral("dd/MM/yyyy"));
}

void TestConfig::cleanupTestCase()
{
    LocaleFormats::setLongTimeFormat(QString());
    LocaleFormats::setShortDateFormat(QString());
}

// In rows where ok is false, the value column is not compared.
void TestConfig::parseInteger_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");
    QTest::newRow("zero") << "0" << true << 0;
    QTest::newRow("decimal") << "42" << true << 42;
    QTest::newRow("leading zeros") << "007" << true << 7;
    QTest::newRow("negative") << "-7" << true << -7;
    QTest::newRow("plus") << "+5" << true << 5;
    QTest::newRow("blanks around") << "  12 " << true << 12;
    // 1 * 16 + 15 = 31.
    QTest::newRow("hex") << "0x1F" << true << 31;
    QTest::newRow("hex upper prefix") << "0XfF" << true << 255;
    QTest::newRow("negative hex") << "-0x10" << true << -16;
    QTest::newRow("int max") << "2147483647" << true << 2147483647;
    // Written as a subtraction because 2147483648 does not fit an int, so the plain literal with a
    // minus sign would have a wider type.
    QTest::newRow("int min") << "-2147483648" << true << int(-2147483647 - 1);
    QTest::newRow("hex max") << "0x7FFFFFFF" << true << 2147483647;
    QTest::newRow("one past max") << "2147483648" << false << 0;
    QTest::newRow("one past min") << "-2147483649" << false << 0;
    // This is 2147483648, one past the largest value. Hex text is held to the same signed range as
    // decimal text and does not wrap to a negative number.
    QTest::newRow("hex past max") << "0x80000000" << false << 0;
    QTest::newRow("huge") << "99999999999999999999999999" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("sign only") << "-" << false << 0;
    QTest::newRow("prefix only") << "0x" << false << 0;
    QTest::newRow("trailing letter") << "12a" << false << 0;
    QTest::newRow("inner blank") << "1 2" << false << 0;
    // Hex digits count only after the 0x prefix.
    QTest::newRow("hex digit in decimal") << "1F" << false << 0;
    QTest::newRow("decimal point") << "1.5" << false << 0;
    QTest::newRow("double sign") << "--1" << false << 0;
    // The sign belongs before the prefix, as in the "negative hex" row.
    QTest::newRow("sign after prefix") << "0x-1" << false << 0;
    QTest::newRow("word") << "true" << false << 0;
    // Arabic-Indic one and two. Unicode classes them as digits, so a parser that relied on
    // QChar::isDigit would let them through.
    QTest::newRow("other digits") << QString::fromUtf8("\u0661\u0662") << false << 0;
}

void TestConfig::parseInteger()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, value);
    const std::optional<qint32> got = IniFile::parseInteger(text);
    QCOMPARE(got.has_value(), ok);
    // An empty optional must not be dereferenced, so the number is compared only for rows that
    // should parse.
    if (ok)
        QCOMPARE(*got, value);
}

void TestConfig::iniReadsWindowsForms()
{
    // The path is not used here: setBytes supplies the text directly, and the test neither loads
    // nor saves.
    IniFile ini(QStringLiteral("unused"));
    ini.setBytes("Orphan=before any section\n"
                 "; a comment=with an equals sign\n"
                 "  [ options ]  \n"
                 "  DataPath  =   /srv/rota/   \n"
                 "dataPATH=second one loses\n"
                 "Quoted=\"  padded  \"\n"
                 "Single='x'\n"
                 "Unbalanced=\"x\n"
                 "Empty=\n"
                 "=no name\n"
                 "no equals sign\n"
                 "[Options]\n"
                 "Later=from a repeated section\n"
                 "[Broken\n"
                 "K=v\n");
    // Section and key names match in any case, and blanks inside the brackets and around key and
    // value are dropped. Of two equal keys the first counts, so the dataPATH line has no effect.
    QCOMPARE(ini.readString("OPTIONS", "datapath"), QStringLiteral("/srv/rota/"));
    // A matching pair of quotes is taken off, and the blanks inside it survive the trimming.
    QCOMPARE(ini.readString("Options", "Quoted"), QStringLiteral("  padded  "));
    QCOMPARE(ini.readString("Options", "Single"), QStringLiteral("x"));
    // A quote without its partner is part of the value.
    QCOMPARE(ini.readString("Options", "Unbalanced"), QStringLiteral("\"x"));
    // A present but empty value is the empty text, not the default.
    QVERIFY(ini.contains("Options", "Empty"));
    QCOMPARE(ini.readString("Options", "Empty", "default"), QString(""));
    QCOMPARE(ini.readString("Options", "Missing", "default"), QStringLiteral("default"));
    // The Orphan line stands above the first header, so it belongs to no section, not even to the
    // one that follows.
    QCOMPARE(ini.readString("Options", "Orphan", "default"), QStringLiteral("default"));
    // The comment line contains an equals sign but must not turn into a key.
    QCOMPARE(ini.readString("Options", "; a comment", "default"), QStringLiteral("default"));
    // The first of two equal sections is the one that counts.
    QCOMPARE(ini.readString("Options", "Later", "default"), QStringLiteral("default"));
    // A header without its closing bracket still opens a section. Otherwise K would fall into the
    // section above it.
    QCOMPARE(ini.readString("Broken", "K"), QStringLiteral("v"));
    QCOMPARE(ini.readString("Nowhere", "K", "d"), QStringLiteral("d"));
}

void TestConfig::iniWriteChangesOnlyItsOwnLines()
{
    IniFile ini(QStringLiteral("unused"));
    // The literal is split before "e" because a hex escape takes in all hex digits that follow,
    // and \xDFe would be one escape. The two bytes are Latin-1 and not valid UTF-8, so the line
    // survives only if untouched lines are kept as raw bytes.
    const QByteArray latin1Line = "Name=Gr\xFC\xDF"
                                  "e";
    ini.setBytes("; kept as it is\n"
                 "[defaults]\n"
                 "SHOWTIPS = 1\n"
                 "Extra=keep me\n" +
                 latin1Line +
                 "\n"
                 "\n"
                 "; belongs to the next section\n"
                 "[Other]\n"
                 "A=1");
    // The key is found in spite of its different case, and only the text after the equals sign
    // changes. The spelling SHOWTIPS and the blanks around the sign stay.
    ini.writeString("Defaults", "ShowTips", "0");
    // A new key goes below the last entry of its section, before the blank line and the comment
    // that lead into the next one. It is stored as UTF-8.
    ini.writeString("Defaults", "LastPerson", "Zoë");
    // The text above ends without a line break, so one has to be added after A=1 or both entries
    // would run together.
    ini.writeString("Other", "B", "2");
    // The line break in the value becomes a blank, as "lines" would otherwise stand on a line of
    // its own and be lost when reading. A section that does not exist yet is added at the end,
    // after a blank line.
    ini.writeString("New", "Key", "two\nlines");
    QCOMPARE(ini.toBytes(), QByteArray("; kept as it is\n"
                                       "[defaults]\n"
                                       "SHOWTIPS = 0\n"
                                       "Extra=keep me\n" +
                                       latin1Line +
                                       "\n"
                                       "LastPerson=Zo\xC3\xAB\n"
                                       "\n"
                                       "; belongs to the next section\n"
                                       "[Other]\n"
                                       "A=1\n"
                                       "B=2\n"
                                       "\n"
                                       "[New]\n"
                                       "Key=two lines\n"));
    QCOMPARE(ini.readString("DEFAULTS", "showtips"), QStringLiteral("0"));
    QCOMPARE(ini.readString("Defaults", "LastPerson"), QStringLiteral("Zoë"));

    // An empty section gets its first key right below the header.
    ini.setBytes("[Empty]\n\n[Next]\n");
    ini.writeString("Empty", "K", "v");
    QCOMPARE(ini.toBytes(), QByteArray("[Empty]\nK=v\n\n[Next]\n"));
}

void TestConfig::iniKeepsCrLfAndBom()
{
    Env env;
    const QString path = env.data.file("t.ini");
    // The file starts with the UTF-8 byte order mark. It must not be taken as part of the first
    // header, or [Options] would not be found, and it has to be back in place after saving.
    QVERIFY(TestFolder::writeFile(path, "\xEF\xBB\xBF[Options]\r\nA=1\r\n"));
    IniFile ini(path);
    QVERIFY(ini.load());
    QCOMPARE(ini.readString("Options", "A"), QStringLiteral("1"));
    // The new line has to end in CR LF like the others in this file, not in a bare line feed.
    ini.writeString("Options", "B", "2");
    QVERIFY(ini.save());
    QCOMPARE(TestFolder::readFile(path), QByteArray("\xEF\xBB\xBF[Options]\r\nA=1\r\nB=2\r\n"));
}

void TestConfig::iniTypedValues()
{
    IniFile ini(QStringLiteral("unused"));
    ini.setBytes("[S]\n"
                 "Two=2\nZeroHex=0x0\nMinus=-1\nYes=yes\n"
                 "Time=07:05:09\nBadTime=25:00:00\nDate=29/02/2024\nBadDate=30/02/2024\n");
    QCOMPARE(ini.readBool("S", "Two", false), true);
    QCOMPARE(ini.readBool("S", "ZeroHex", true), false);
    QCOMPARE(ini.readBool("S", "Minus", false), true);
    QCOMPARE(ini.readBool("S", "Yes", false), false);
    QCOMPARE(ini.readBool("S", "Yes", true), true);
    QCOMPARE(ini.readTime("S", "Time", QTime(8, 0)), QTime(7, 5, 9));
    QCOMPARE(ini.readTime("S", "BadTime", QTime(8, 0)), QTime(8, 0));
    QCOMPARE(ini.readDate("S", "Date", QDate(1, 1, 1)), QDate(2024, 2, 29));
    QCOMPARE(ini.readDate("S", "BadDate", QDate(1, 1, 1)), QDate(1, 1, 1));

    ini.writeBool("S", "Two", true);
    ini.writeTime("S", "Time", QTime(23, 4, 5));
    ini.writeDate("S", "Date", QDate(1, 1, 1));
    QCOMPARE(ini.readString("S", "Two"), QStringLiteral("1"));
    QCOMPARE(ini.readString("S", "Time"), QStringLiteral("23:04:05"));
    QCOMPARE(ini.readString("S", "Date"), QStringLiteral("0001-01-01"));
    QCOMPARE(ini.readDate("S", "Date", QDate()), QDate(1, 1, 1));
}

void TestConfig::constructionAndDefaults()
{
    Env env;
    auto config = env.make();
    QCOMPARE(config->ProgramFolder, env.program.path());
    // Before Initialize, the user's folder and the data folder are not known, and the fields
    // checked here hold empty or zero values rather than the defaults.
    QVERIFY(config->UserFolder.isEmpty());
    QVERIFY(config->DataPath.isEmpty());
    QVERIFY(!config->ShowTips);
    QCOMPARE(config->StartingTip, quint16(0));
    QCOMPARE(config->CurrentLevel, QChar());
    QVERIFY(config->Language.isEmpty());

    config->Initialize();
    const QString userFolder = env.userRoot.path() + QStringLiteral("Orvanta/");
    QCOMPARE(config->UserFolder, userFolder);
    // Initialize makes this folder itself. It does not write the settings file, as checked further
    // down.
    QVERIFY(QFileInfo(userFolder).isDir());
    QCOMPARE(config->LocalIniPath, userFolder + QStringLiteral("Rostavo.Ini"));
    QCOMPARE(config->DataPath, userFolder + QStringLiteral("Rostavo/"));
    QCOMPARE(config->ShowTips, true);
    QCOMPARE(config->StartingTip, quint16(1));
    QCOMPARE(config->LastPerson, QString());
    QCOMPARE(config->LastGridState, QStringLiteral("N"));
    QCOMPARE(config->LastTable, quint16(0));
    QCOMPARE(config->LastTableTab, quint16(0));
    // With Secure.Enabled false, Initialize sets the level to 'A'.
    // securityFlagAndInitialAdminPassword covers the other case.
    QCOMPARE(config->CurrentLevel, QLatin1Char('A'));
    QVERIFY(!config->ReportDateFrom.isValid());
    QVERIFY(!config->ReportDateTo.isValid());
    QVERIFY(!QFile::exists(config->LocalIniPath)); // reading creates nothing

    // No shared file: every default, and the read counts as done.
    config->DataPath = env.data.path();
    config->ReadSharedSettings();
    // A missing file differs from an unreadable one: in sharedReadFailureIsThrown the stamp stays
    // invalid.
    QVERIFY(config->SharedIniStamp.isValid());
    QCOMPARE(config->ExpirePassword, false);
    QCOMPARE(config->MonthsPasswordExpires, quint16(1));
    QCOMPARE(config->UseTimeClock, false);
    QCOMPARE(config->BeforeClockInWindow, quint16(0));
    QCOMPARE(config->AfterClockInWindow, quint16(0));
    QCOMPARE(config->StartTime, QTime(8, 0));
    QCOMPARE(config->EndTime, QTime(21, 0));
    QCOMPARE(config->Interval, quint16(30));
    QCOMPARE(config->DayLength, quint16(8));
    QCOMPARE(config->SidebarPosition, quint16(0));
    QCOMPARE(config->BookingShape, quint16(0));
    QCOMPARE(config->ShowCurrentTime, false);
    QCOMPARE(config->MoveToCurrentTime, false);
    QCOMPARE(config->MinColWidth, quint16(40));
    QCOMPARE(config->MinRowHeight, quint16(30));
    QCOMPARE(config->AutomaticallyFillVacancies, true);
    QCOMPARE(config->SchedFontSize, quint16(9));
    QCOMPARE(config->SchedFont, QStringLiteral("Tahoma"));
    QCOMPARE(config->SchedFontStyle, quint16(0));
    QCOMPARE(config->SchedFontColor, 0);
    QCOMPARE(config->RotateShifts, false);
    QCOMPARE(config->LastRotationDate, QDate(1, 1, 1));
    QCOMPARE(config->RotationPeriod, quint16(0));
    // In memory the default is a full path below the program folder, although the file holds an
    // empty value for it.
    QCOMPARE(config->ReportsPath, env.program.path() + QStringLiteral("Reports/"));
    QCOMPARE(config->ProductWebAddress, QStringLiteral("https://www.orvanta.example/rostavo/"));
    QCOMPARE(config->MakerWebAddress, QStringLiteral("https://www.orvanta.example/"));
    QCOMPARE(config->SupportEmail, QStringLiteral("support@orvanta.example"));
    QVERIFY_PROMPTS(env.prompter);
}

void TestConfig::use24HourClock_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("twentyFour");
    QTest::newRow("24-hour") << "HH:mm:ss" << true;
    QTest::newRow("AM/PM") << "h:mm:ss AP" << false;
    QTest::newRow("am/pm lower") << "h:mm ap" << false;
    // The "a" in 'that' is quoted text and no AM/PM marker, so a plain search for the letter would
    // give the wrong answer.
    QTest::newRow("quoted a is literal") << "HH:mm 'that'" << true;
}

void TestConfig::use24HourClock()
{
    QFETCH(QString, format);
    QFETCH(bool, twentyFour);
    // Must come before make(), because the constructor already works out Use24HourClock from the
    // format; Initialize is not called here.
    LocaleFormats::setLongTimeFormat(format);
    Env env;
    QCOMPARE(env.make()->Use24HourClock, twentyFour);
}

void TestConfig::dataFolderBesideProgramWins()
{
    Env env;
    // A folder named Data in the program folder takes precedence over the user's file, which names
    // a different folder on the next line to prove it.
    const QString besideProgram = env.program.makeDir(QStringLiteral("Data"));
    env.writeUserIni("[Options]\nDataPath=/somewhere/else/\n");
    auto config = env.make();
    config->Initialize();
    QCOMPARE(config->DataPath, besideProgram);

    config->WriteLocalSettings();
    IniFile ini(env.userIni());
    QVERIFY(ini.load());
    // The folder in use replaces /somewhere/else/ in the user's file.
    QCOMPARE(ini.readString("Options", "DataPath"), besideProgram);
    QVERIFY_PROMPTS(env.prompter);
}

void TestConfig::dataPathFromUserFile_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("expected");
    QTest::newRow("with separator") << QByteArray("DataPath=/srv/rota/") << "/srv/rota/";
    // Code that appends file names to DataPath relies on the separator at its end, so one is added
    // when the file lacks it.
    QTest::newRow("separator added") << QByteArray("DataPath=/srv/rota") << "/srv/rota/";
    // An empty value would otherwise make the file-system root the data folder.
    QTest::newRow("empty gives default") << QByteArray("DataPath=") << "<default>";
    QTest::newRow("missing gives default") << QByteArray("Other=1") << "<default>";
}

void TestConfig::dataPathFromUserFile()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, expected);
    Env env;
    env.writeUserIni("[Options]\n" + line + "\n");
    auto config = env.make();
    config->Initialize();
    // The real path contains this run's temporary folder, which the data table cannot know, so the
    // marker is resolved here.
    if (expected == QLatin1String("<default>"))
        expected = env.userRoot.path() + QStringLiteral("Orvanta/Rostavo/");
    QCOMPARE(config->DataPath, expected);
    QVERIFY_PROMPTS(env.prompter);
}

void TestConfig::exactTextWritten()
{
    Env env;
    auto config = env.started();
    config->ReadSharedSettings();
    config->WriteLocalSettings();
    QVERIFY(config->WriteSharedSettings());
    // Of both files only what changed since they were read: the data folder of the user's.
    QCOMPARE(TestFolder::readFile(env.userIni()),
             QByteArray("[Options]\nDataPath=" + env.data.path().toUtf8() + "\n"));
    // Nothing of the shared settings changed: the file is not made.
    QVERIFY(!QFileInfo::exists(env.sharedIni()));

    // A change writes its own key alone; another change adds its key and leaves the first.
    config->ShowTips = false;
    config->MinColWidth = 55;
    config->WriteLocalSettings();
    QVERIFY(config->WriteSharedSettings());
    QCOMPARE(TestFolder::readFile(env.userIni()),
             QByteArray("[Options]\nDataPath=" + env.data.path().toUtf8() +
                        "\n\n[Defaults]\nShowTips=0\n"));
    QCOMPARE(TestFolder::readFile(env.sharedIni()), QByteArray("[Options]\nMinColWidth=55\n"));
    config->StartTime = QTime(7, 0);
    config->RotateShifts = true;
    QVERIFY(config->WriteSharedSettings());
    QCOMPARE(TestFolder::readFile(env.sharedIni()), QByteArray("[Options]\n"
                                                               "MinColWidth=55\n"
                                                               "RotateShifts=1\n"
                                                               "\n"
                                                               "[Scheduler]\n"
                                                               "StartTime=07:00:00\n"));
    // A value back at its built-in default is stored empty: a later default reaches the folder.
    config->MinColWidth = 40;
    config->StartTime = QTime(8, 0);
    QVERIFY(config->WriteSharedSettings());
    QCOMPARE(TestFolder::readFile(env.sharedIni()), QByteArray("[Options]\n"
                                                               "MinColWidth=\n"
                                                               "RotateShifts=1\n"
                                                               "\n"
                                                               "[Scheduler]\n"
                                                               "StartTime=\n"));
    auto again = env.started();
    again->ReadSharedSettings();
    QCOMPARE(again->MinColWidth, quint16(40));
    QCOMPARE(again->StartTime, QTime(8, 0));
    QCOMPARE(again->RotateShifts, true);
    QVERIFY_PROMPTS(env.prompter);
}

void TestConfig::roundTripEveryKey_data()
{
    QTest::addColumn<QString>("timeFormat");
    QTest::addColumn<QString>("dateFormat");
    QTest::newRow("24-hour, day first") << "HH:mm:ss"
                                        << "dd/MM/yyyy";
    // Here the end time 23:45:10 is stored as 11:45:10 with a PM marker, so reading it back
    // depends on that marker being understood.
    QTest::newRow("12-hour, month first") << "h:mm:ss AP"
                                          << "M/d/yyyy";
    QTest::newRow("ISO-like") << "HH.mm.ss"
                              << "yyyy-MM-dd";
}

void TestConfig::roundTripEveryKey()
{
    QFETCH(QString, timeFormat);
    QFETCH(QString, dateFormat);
    LocaleFormats::setLongTimeFormat(timeFormat);
    LocaleFormats::setShortDateFormat(dateFormat);
    Env env;
    const QString reports = env.data.makeDir(QStringLiteral("My Reports"));
    {
        auto w = env.started();
        w->ShowTips = false;
        w->StartingTip = 17;
        w->LastPerson = QStringLiteral("O'Brien, Zoë");
        w->LastGridState = QStringLiteral("M");
        w->LastTable = 7;
        w->LastTableTab = 65535;
        w->ExpirePassword = true;
        w->MonthsPasswordExpires = 6;
        w->UseTimeClock = true;
        w->BeforeClockInWindow = 15;
        w->AfterClockInWindow = 20;
        w->StartTime = QTime(6, 30);
        w->EndTime = QTime(23, 45, 10);
        w->Interval = 15;
        w->DayLength = 10;
        w->SidebarPosition = 3;
        w->BookingShape = 2;
        w->ShowCurrentTime = true;
        w->MoveToCurrentTime = true;
        w->MinColWidth = 120;
        w->MinRowHeight = 44;
        w->AutomaticallyFillVacancies = false;
        w->SchedFontSize = 12;
        w->SchedFont = QStringLiteral("DejaVu Sans");
        w->SchedFontStyle = 15;
        w->SchedFontColor = -16777201; // a system colour value
        w->RotateShifts = true;
        w->LastRotationDate = QDate(2024, 12, 31);
        w->RotationPeriod = 14;
        w->ReportsPath = reports;
        w->ProductWebAddress = QStringLiteral("https://rostavo.example/?from=app&v=2");
        w->MakerWebAddress = QStringLiteral("http://intranet.local/software");
        w->SupportEmail = QStringLiteral("it-desk@harbour-lane.example");
        w->VersionFileAddress = QStringLiteral("https://updates.harbour-lane.example/v.ini");
        w->DownloadWebAddress = QStringLiteral("https://updates.harbour-lane.example/setup/");
        w->WriteLocalSettings();
        w->WriteSharedSettings();
    }
    auto r = env.make();
    r->Initialize();
    QCOMPARE(r->DataPath, env.data.path());
    r->ReadSharedSettings();
    QCOMPARE(r->ShowTips, false);
    QCOMPARE(r->StartingTip, quint16(17));
    QCOMPARE(r->LastPerson, QStringLiteral("O'Brien, Zoë"));
    QCOMPARE(r->LastGridState, QStringLiteral("M"));
    QCOMPARE(r->LastTable, quint16(7));
    QCOMPARE(r->LastTableTab, quint16(65535));
    QCOMPARE(r->ExpirePassword, true);
    QCOMPARE(r->MonthsPasswordExpires, quint16(6));
    QCOMPARE(r->UseTimeClock, true);
    QCOMPARE(r->BeforeClockInWindow, quint16(15));
    QCOMPARE(r->AfterClockInWindow, quint16(20));
    QCOMPARE(r->StartTime, QTime(6, 30));
    QCOMPARE(r->EndTime, QTime(23, 45, 10));
    QCOMPARE(r->Interval, quint16(15));
    QCOMPARE(r->DayLength, quint16(10));
    QCOMPARE(r->SidebarPosition, quint16(3));
    QCOMPARE(r->BookingShape, quint16(2));
    QCOMPARE(r->ShowCurrentTime, true);
    QCOMPARE(r->MoveToCurrentTime, true);
    QCOMPARE(r->MinColWidth, quint16(120));
    QCOMPARE(r->MinRowHeight, quint16(44));
    QCOMPARE(r->AutomaticallyFillVacancies, false);
    QCOMPARE(r->SchedFontSize, quint16(12));
    QCOMPARE(r->SchedFont, QStringLiteral("DejaVu Sans"));
    QCOMPARE(r->SchedFontStyle, quint16(15));
    QCOMPARE(r->SchedFontColor, -16777201);
    QCOMPARE(r->RotateShifts, true);
    QCOMPARE(r->LastRotationDate, QDate(2024, 12, 31));
    QCOMPARE(r->RotationPeriod, quint16(14));
    QCOMPARE(r->ReportsPath, reports);
    QCOMPARE(r->ProductWebAddress, QStringLiteral("https://rostavo.example/?from=app&v=2"));
    QCOMPARE(r->MakerWebAddress, QStringLiteral("http://intranet.local/software"));
    QCOMPARE(r->SupportEmail, QStringLiteral("it-desk@harbour-lane.example"));
    QCOMPARE(r->VersionFileAddress, QStringLiteral("https://updates.harbour-lane.example/v.ini"));
    QCOMPARE(r->DownloadWebAddress, QStringLiteral("https://updates.harbour-lane.example/setup/"));

    const QByteArray shared = TestFolder::readFile(env.sharedIni());
    // One form for every region: copies in other locales share the file.
    QVERIFY(shared.contains("\nStartTime=06:30:00\n"));
    QVERIFY(shared.contains("\nLastRotationDate=2024-12-31\n"));
    QVERIFY_PROMPTS(env.prompter);
}

// Copies of the program in other regions share one folder's settings: what one writes, the
// other reads as the same time and date, and a file written in a regional form still reads.
void TestConfig::timesAndDatesReadAlikeInEveryRegion()
{
    Env env;
    const auto region = [](const char *date, const char *time) {
        LocaleFormats::setShortDateFormat(QString::fromLatin1(date));
        LocaleFormats::setLongTimeFormat(QString::fromLatin1(time));
    };
    const auto cleanup = qScopeGuard([&] { region("", ""); });
    region("dd.MM.yyyy", "HH:mm:ss");
    {
        auto w = env.started();
        w->StartTime = QTime(6, 30);
        w->EndTime = QTime(22, 15, 5);
        w->LastRotationDate = QDate(2024, 3, 4);
        w->WriteSharedSettings();
    }
    region("M/d/yyyy", "h:mm:ss AP");
    auto r = env.started();
    r->ReadSharedSettings();
    QCOMPARE(r->StartTime, QTime(6, 30));
    QCOMPARE(r->EndTime, QTime(22, 15, 5));
    QCOMPARE(r->LastRotationDate, QDate(2024, 3, 4));

    QVERIFY(TestFolder::writeFile(env.sharedIni(), "[Scheduler]\nStartTime=7:45:00 AM\n"
                                                   "[Options]\nLastRotationDate=3/5/2024\n"));
    r->ReadSharedSettings();
    QCOMPARE(r->StartTime, QTime(7, 45));
    QCOMPARE(r->LastRotationDate, QDate(2024, 3, 5));
    QVERIFY_PROMPTS(env.prompter);
}

void TestConfig::reportsPathRule_data()
{
    QTest::addColumn<QByteArray>("line");  // in [Options] of the shared file; empty: none
    QTest::addColumn<QString>("expected"); // "<P>" stands for the program folder
    QTest::addColumn<QByteArray>("writtenBack");
    // Loading gives the full default path, and writing turns it back into an empty value. The file
    // therefore does not name the program folder, and the default keeps following it when the
    // program is moved.
    QTest::newRow("missing") << QByteArray() << "<P>Reports/" << QByteArray("");
    QTest::newRow("empty") << QByteArray("ReportsPath=") << "<P>Reports/" << QByteArray("");
    // The separator is added first, giving <P>Reports/, which equals the default and is written
    // back as empty.
    QTest::newRow("default spelled out")
        << QByteArray("ReportsPath=<P>Reports") << "<P>Reports/" << QByteArray("");
    QTest::newRow("own folder, separator added")
        << QByteArray("ReportsPath=/srv/reports") << "/srv/reports/" << QByteArray("/srv/reports/");
    // Only an exact match with the default follows the program folder.
    QTest::newRow("default in other case")
        << QByteArray("ReportsPath=<P>reports/") << "<P>reports/" << QByteArray("<P>reports/");
}

void TestConfig::reportsPathRule()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, expected);
    QFETCH(QByteArray, writtenBack);
    Env env;
    const QByteArray program = env.program.path().toUtf8();
    line.replace("<P>", program);
    expected.replace(QLatin1String("<P>"), env.program.path());
    writtenBack.replace("<P>", program);
    QVERIFY(TestFolder::writeFile(env.sharedIni(), "[Options]\n" + line + "\n"));

    auto config = env.started();
    config->ReadSharedSettings();
    QCOMPARE(config->ReportsPath, expected);
    // Written as the user's own choice once it changes; read back as it was read.
    const QString read = config->ReportsPath;
    config->ReportsPath = env.data.path();
    QVERIFY(config->WriteSharedSettings());
    config->ReportsPath = read;
    QVERIFY(config->WriteSharedSettings());
    IniFile ini(env.sharedIni());
    QVERIFY(ini.load());
    QVERIFY(ini.contains("Options", "ReportsPath"));
    QCOMPARE(ini.readString("Options", "ReportsPath").toUtf8(), writtenBack);
    QVERIFY_PROMPTS(env.prompter);
}

void TestConfig::lastGridState_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("expected");
    // The field holds one character at most, so the rest of the text is dropped.
    QTest::newRow("first character kept") << QByteArray("LastGridState=WX") << "W";
    QTest::newRow("one letter") << QByteArray("LastGridState=M") << "M";
    // An empty value counts as given here. DataPath and the web addresses treat it differently and
    // fall back to their defaults.
    QTest::newRow("empty gives empty") << QByteArray("LastGridState=") << "";
    QTest::newRow("missing gives N") << QByteArray("Other=1") << "N";
}

void TestConfig::lastGridState()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, expected);
    Env env;
    env.writeUserIni("[Defaults]\n" + line + "\n");
    auto config = env.make();
    config->Initialize();
    QCOMPARE(config->LastGridState, expected);
    QVERIFY_PROMPTS(env.prompter);
}

void TestConfig::valuesOutOfFormGiveDefaults_data()
{
    QTest::addColumn<QByteArray>("text"); // the shared file
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected"); // the field's value as text
    // A number outside its setting's limits is no value of it, never one cut to 16 bits.
    QTest::newRow("70000 past the limit")
        << QByteArray("[Options]\nMinColWidth=70000") << "MinColWidth"
        << "40";
    QTest::newRow("-1 below the limit") << QByteArray("[Options]\nMinColWidth=-1") << "MinColWidth"
                                        << "40";
    QTest::newRow("0x10000 past the limit")
        << QByteArray("[Options]\nMinColWidth=0x10000") << "MinColWidth"
        << "40";
    QTest::newRow("0 below the limit") << QByteArray("[Options]\nMinColWidth=0") << "MinColWidth"
                                       << "40";
    QTest::newRow("65535 at the limit")
        << QByteArray("[Options]\nMinColWidth=65535") << "MinColWidth"
        << "65535";
    QTest::newRow("interval 0") << QByteArray("[Scheduler]\nInterval=0") << "Interval"
                                << "30";
    QTest::newRow("day length 25") << QByteArray("[Scheduler]\nDayLength=25") << "DayLength"
                                   << "8";
    QTest::newRow("sidebar position 4")
        << QByteArray("[Options]\nSidebarPosition=4") << "SidebarPosition"
        << "0";
    QTest::newRow("rotation period 65536")
        << QByteArray("[Options]\nRotationPeriod=65536") << "RotationPeriod"
        << "0";
    QTest::newRow("font empty") << QByteArray("[Options]\nSchedFont=") << "SchedFont"
                                << "Tahoma";
    QTest::newRow("forgotten punch-out default")
        << QByteArray("[Options]\nOther=1") << "ForgottenPunchOutHours"
        << "16";
    QTest::newRow("past 32 bits") << QByteArray("[Options]\nMinColWidth=4294967296")
                                  << "MinColWidth"
                                  << "40";
    QTest::newRow("word") << QByteArray("[Options]\nMinColWidth=wide") << "MinColWidth"
                          << "40";
    QTest::newRow("hex colour") << QByteArray("[Options]\nSchedFontColor=0xFFFFFF")
                                << "SchedFontColor"
                                << "16777215";
    QTest::newRow("start not a time") << QByteArray("[Scheduler]\nStartTime=early") << "StartTime"
                                      << "08:00:00";
    QTest::newRow("start 25 o'clock")
        << QByteArray("[Scheduler]\nStartTime=25:00:00") << "StartTime"
        << "08:00:00";
    QTest::newRow("end empty") << QByteArray("[Scheduler]\nEndTime=") << "EndTime"
                               << "21:00:00";
    QTest::newRow("rotation date not a date")
        << QByteArray("[Options]\nLastRotationDate=31/02/2024") << "LastRotationDate"
        << "0001-01-01";
    QTest::newRow("boolean any non-zero")
        << QByteArray("[Options]\nExpirePassword=2") << "ExpirePassword"
        << "true";
    QTest::newRow("boolean hex zero")
        << QByteArray("[Options]\nAutomaticallyFillVacancies=0x0") << "AutomaticallyFillVacancies"
        << "false";
    QTest::newRow("boolean word gives default")
        << QByteArray("[Options]\nAutomaticallyFillVacancies=no") << "AutomaticallyFillVacancies"
        << "true";
    QTest::newRow("key in wrong section")
        << QByteArray("[Scheduler]\nMinColWidth=99") << "MinColWidth"
        << "40";
    // An address that says nothing would open nothing: the default stands in.
    QTest::newRow("support address empty")
        << QByteArray("[Options]\nSupportEmail=   ") << "SupportEmail"
        << "support@orvanta.example";
    QTest::newRow("product page empty")
        << QByteArray("[Options]\nProductWebAddress=") << "ProductWebAddress"
        << "https://www.orvanta.example/rostavo/";
    QTest::newRow("maker site set")
        << QByteArray("[options]\nmakerwebaddress = https://x.example/ ") << "MakerWebAddress"
        << "https://x.example/";
    QTest::newRow("version file empty")
        << QByteArray("[Options]\nVersionFileAddress= ") << "VersionFileAddress"
        << "https://www.orvanta.example/rostavo/versions.ini";
}

void TestConfig::valuesOutOfFormGiveDefaults()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    Env env;
    QVERIFY(TestFolder::writeFile(env.sharedIni(), text + "\n"));
    auto c = env.started();
    c->ReadSharedSettings();
    const QMap<QString, QString> got{
        {"MinColWidth", QString::number(c->MinColWidth)},
        {"Interval", QString::number(c->Interval)},
        {"DayLength", QString::number(c->DayLength)},
        {"SidebarPosition", QString::number(c->SidebarPosition)},
        {"RotationPeriod", QString::number(c->RotationPeriod)},
        {"SchedFont", c->SchedFont},
        {"ForgottenPunchOutHours", QString::number(c->ForgottenPunchOutHours)},
        {"SchedFontColor", QString::number(c->SchedFontColor)},
        {"StartTime", c->StartTime.toString("HH:mm:ss")},
        {"EndTime", c->EndTime.toString("HH:mm:ss")},
        {"LastRotationDate", c->LastRotationDate.toString(Qt::ISODate)},
        {"ExpirePassword", c->ExpirePassword ? "true" : "false"},
        {"AutomaticallyFillVacancies", c->AutomaticallyFillVacancies ? "true" : "false"},
        {"SupportEmail", c->SupportEmail},
        {"ProductWebAddress", c->ProductWebAddress},
        {"MakerWebAddress", c->MakerWebAddress},
        {"VersionFileAddress", c->VersionFileAddress},
    };
    QVERIFY(got.contains(field));
    QCOMPARE(got.value(field), expected);
    QVERIFY_PROMPTS(env.prompter);
}

void TestConfig::sharedFileReadOnlyWhenChanged()
{
    Env env;
    QVERIFY(TestFolder::writeFile(env.sharedIni(), "[Options]\nMinColWidth=50\n"));
    // Lies a minute back, so that the time five seconds later used below is still in the past.
    const QDateTime first = QDateTime::currentDateTime().addSecs(-60);
    // Has to follow the write, which sets the modification time to the present.
    QVERIFY(setModified(env.sharedIni(), first));

    auto config = env.started();
    config->ReadSharedSettings();
    QCOMPARE(config->MinColWidth, quint16(50));
    // Compared with what the file system reports and not with `first`, since a file system may
    // store times less finely than QDateTime does.
    QCOMPARE(config->SharedIniStamp, QFileInfo(env.sharedIni()).lastModified());

    // Same modification time: nothing is read, so a field changed in memory stays.
    QVERIFY(TestFolder::writeFile(env.sharedIni(), "[Options]\nMinColWidth=60\n"));
    // The new text says 60, but the time is set back to that of the first read. Only the time
    // decides whether the file is read.
    QVERIFY(setModified(env.sharedIni(), first));
    // Differs from both the 50 and the 60 in the files, so any reading of the file would show.
    config->MinColWidth = 1;
    config->ReadSharedSettings();
    QCOMPARE(config->MinColWidth, quint16(1));

    // A later modification time: read again.
    QVERIFY(setModified(env.sharedIni(), first.addSecs(5)));
    config->ReadSharedSettings();
    QCOMPARE(config->MinColWidth, quint16(60));
    QVERIFY_PROMPTS(env.prompter);
}

void TestConfig::anotherCopysSavedChangeStays()
{
    // Two running copies on one folder, each holding what it read at its start.
    Env env;
    QVERIFY(TestFolder::writeFile(env.sharedIni(), "; the business's settings\n"
                                                   "[Options]\nMinRowHeight=35\nCustom=kept\n"));
    auto a = env.started();
    a->ReadSharedSettings();
    auto b = env.started();
    b->ReadSharedSettings();
    b->MinRowHeight = 44;
    b->RotationPeriod = 7;
    QVERIFY(b->WriteSharedSettings());

    // The first copy saves a change of its own: the other copy's changes stay, and it now holds
    // them too.
    a->MinColWidth = 55;
    QVERIFY(a->WriteSharedSettings());
    QCOMPARE(TestFolder::readFile(env.sharedIni()), QByteArray("; the business's settings\n"
                                                               "[Options]\n"
                                                               "MinRowHeight=44\n"
                                                               "Custom=kept\n"
                                                               "RotationPeriod=7\n"
                                                               "MinColWidth=55\n"));
    QCOMPARE(a->MinRowHeight, quint16(44));
    QCOMPARE(a->RotationPeriod, quint16(7));
    QVERIFY(!a->sharedKeyChanged(QStringLiteral("MinColWidth")));

    // Read again whatever the file's time says: a copy on a share with coarse file times may
    // have saved within the same second.
    b->MinRowHeight = 50;
    QVERIFY(b->WriteSharedSettings());
    QVERIFY(setModified(env.sharedIni(), a->SharedIniStamp));
    a->ReadSharedSettings();
    QCOMPARE(a->MinRowHeight, quint16(44));
    a->ReadSharedSettings(TConfig::SharedRead::Always);
    QCOMPARE(a->MinRowHeight, quint16(50));
    QVERIFY_PROMPTS(env.prompter);
}

void TestConfig::anotherCopysUserChoicesStay()
{
    // Two running copies of one user share the user settings file too: one chooses a new data
    // location and switches the tips off; the other, closed later, writes its last person.
    Env env;
    TestFolder other;
    env.writeUserIni("[Options]\nDataPath=" + env.data.path().toUtf8() + "\n");
    auto a = env.make();
    a->Initialize();
    auto b = env.make();
    b->Initialize();
    a->NextDataPath = other.path();
    a->ShowTips = false;
    a->WriteLocalSettings();
    b->LastPerson = QStringLiteral("TomBaker");
    b->WriteLocalSettings();

    // The next start opens the new location, without tips, on the other copy's last person.
    auto next = env.make();
    next->Initialize();
    QCOMPARE(next->DataPath, other.path());
    QCOMPARE(next->ShowTips, false);
    QCOMPARE(next->LastPerson, QStringLiteral("TomBaker"));
    // A copy's own change goes on being written, also back to what the file held first.
    a->ShowTips = true;
    a->WriteLocalSettings();
    next->Initialize();
    QCOMPARE(next->ShowTips, true);
    QVERIFY_PROMPTS(env.prompter);
}

void TestConfig::keyTable()
{
    // Every key once; each number's default lies within its limits; the Options dialog's numbers
    // say what they are.
    QSet<QString> names;
    for (const SettingKeys::Key &key : SettingKeys::all()) {
        QVERIFY2(!names.contains(key.keyName().toLower()), key.name);
        names.insert(key.keyName().toLower());
        QCOMPARE(SettingKeys::find(key.keyName().toUpper()), &key);
        if (key.type == SettingKeys::Type::Word || key.type == SettingKeys::Type::Integer) {
            QVERIFY2(SettingKeys::inLimits(key, key.defaultValue.toLongLong()), key.name);
            QVERIFY2(key.maximum <= (key.type == SettingKeys::Type::Word ? 65535 : 2147483647),
                     key.name);
        }
    }
    for (const char *boxed :
         {"MonthsPasswordExpires", "BeforeClockInWindow", "AfterClockInWindow", "Interval",
          "DayLength", "MinColWidth", "MinRowHeight", "RotationPeriod", "ForgottenPunchOutHours"})
        QVERIFY2(SettingKeys::key(boxed).what, boxed);
    QVERIFY(!SettingKeys::find(QStringLiteral("NoSuchKey")));

    // A stored text: outside the limits or not of the type is nothing; the default is stored
    // as the empty text in the shared file only.
    Env env;
    auto config = env.started();
    const SettingKeys::Key &width = SettingKeys::key("MinColWidth");
    QCOMPARE(SettingKeys::parse(width, QStringLiteral("0x20")), QVariant::fromValue(quint16(32)));
    QVERIFY(!SettingKeys::parse(width, QStringLiteral("65536")));
    QVERIFY(!SettingKeys::parse(width, QString()));
    QCOMPARE(SettingKeys::format(width, QVariant::fromValue(quint16(40)), *config), QString());
    QCOMPARE(SettingKeys::format(width, QVariant::fromValue(quint16(41)), *config),
             QStringLiteral("41"));
    const SettingKeys::Key &tips = SettingKeys::key("ShowTips");
    QCOMPARE(SettingKeys::format(tips, true, *config), QStringLiteral("1"));
    const SettingKeys::Key &grid = SettingKeys::key("LastGridState");
    QCOMPARE(SettingKeys::parse(grid, QString()), QVariant(QString()));
    QCOMPARE(SettingKeys::parse(grid, QStringLiteral("WX")), QVariant(QStringLiteral("W")));
}

void TestConfig::sharedReadFailureIsThrown()
{
    Env env;
    // A folder where the file should be cannot be read, by anyone.
    QVERIFY(QDir().mkpath(env.sharedIni()));
    auto config = env.started();
    // Neither the default 40 nor the 50 written later, so it shows that a failed read leaves the
    // fields alone and does not reset them.
    config->MinColWidth = 1;
    // A failed read of the shared file goes to the caller as an exception, and the prompter shows
    // nothing. A failed write is shown as a message instead, see sharedWriteFailureReported.
    QVERIFY_THROWS_EXCEPTION(SettingsError, config->ReadSharedSettings());
    QCOMPARE(config->MinColWidth, quint16(1));
    // The stamp stays invalid, so the next call does not take the file for one already read.
    QVERIFY(!config->SharedIniStamp.isValid());

    // Once the file is readable the next call reads it.
    QVERIFY(QDir().rmdir(env.sharedIni()));
    QVERIFY(TestFolder::writeFile(env.sharedIni(), "[Options]\nMinColWidth=50\n"));
    config->ReadSharedSettings();
    QCOMPARE(config->MinColWidth, quint16(50));
    QVERIFY_PROMPTS(env.prompter);
}

void TestConfig::handEditedFileKeptOnWrite()
{
    Env env;
    env.writeUserIni("; my notes about this machine\n"
                     "[OPTIONS]\n"
                     "datapath = " +
                     env.data.path().toUtf8() +
                     "\n"
                     "\n"
                     "[defaults]\n"
                     "# shown at start\n"
                     "showtips = 0\n"
                     "LASTPERSON=Ann\n"
                     "Colour=blue\n"
                     "language = de\n"
                     "\n"
                     "[frmReports]\n"
                     "Height=400\n"
                     "Maximized=1\n");
    auto config = env.make();
    config->Initialize();
    QCOMPARE(config->DataPath, env.data.path());
    QCOMPARE(config->ShowTips, false);
    QCOMPARE(config->LastPerson, QStringLiteral("Ann"));
    QCOMPARE(config->Language, QStringLiteral("de")); // read, never written

    config->LastPerson = QStringLiteral("Bob");
    config->LastTable = 3;
    config->WriteLocalSettings();
    QCOMPARE(TestFolder::readFile(env.userIni()), QByteArray("; my notes about this machine\n"
                                                             "[OPTIONS]\n"
                                                             "datapath = " +
                                                             env.data.path().toUtf8() +
                                                             "\n"
                                                             "\n"
                                                             "[defaults]\n"
                                                             "# shown at start\n"
                                                             "showtips = 0\n"
                                                             "LASTPERSON=Bob\n"
                                                             "Colour=blue\n"
                                                             "language = de\n"
                                                             "LastTable=3\n"
                                                             "\n"
                                                             "[frmReports]\n"
                                                             "Height=400\n"
                                                             "Maximized=1\n"));
    QVERIFY_PROMPTS(env.prompter);
}

void TestConfig::garbageFilesGiveDefaults()
{
    Env env;
    // The length is passed because the text starts with a zero byte, at which a constructor
    // without a length would stop.
    QByteArray garbage("\x00\xFF\xFE[[[]]\n=\n==\n[Options\nMinColWidth\n\x01\x02=\x03\r\r\n", 40);
    // One very long line, then broken headers. The last header still counts as [Defaults], so its
    // StartingTip is found, but "0x" has no digits.
    garbage += QByteArray(100000, 'x') + "\n[\n]\n[Defaults]]]\nStartingTip=0x\n";
    env.writeUserIni(garbage);
    QVERIFY(TestFolder::writeFile(env.sharedIni(), garbage));

    auto config = env.started();
    // The key exists but does not parse, so the default 1 is used.
    QCOMPARE(config->StartingTip, quint16(1));
    QCOMPARE(config->LastGridState, QStringLiteral("N"));
    QCOMPARE(config->DataPath, env.data.path());
    config->ReadSharedSettings();
    // The garbage contains the word MinColWidth on a line without an equals sign, which does not
    // count as a key.
    QCOMPARE(config->MinColWidth, quint16(40));
    QCOMPARE(config->StartTime, QTime(8, 0));

    // Writing adds the keys and keeps the garbage; the values then read back.
    config->StartingTip = 5;
    config->MinColWidth = 77;
    config->WriteLocalSettings();
    config->WriteSharedSettings();
    // None of the shared keys has a usable line in the garbage, so all its lines must come back
    // unchanged, with the new ones between or after them.
    QVERIFY(keepsLinesInOrder(garbage, TestFolder::readFile(env.sharedIni())));
    QByteArray userGarbage = garbage;
    userGarbage.replace("StartingTip=0x", "StartingTip=5"); // its own line, changed in place
    QVERIFY(keepsLinesInOrder(userGarbage, TestFolder::readFile(env.userIni())));
    // A new object, so that the values can only come from the files just written.
    auto again = env.started();
    QCOMPARE(again->StartingTip, quint16(5));
    again->ReadSharedSettings();
    QCOMPARE(again->MinColWidth, quint16(77));
    QVERIFY_PROMPTS(env.prompter);
}

void TestConfig::unwritableUserFolderReportsWriteError_data()
{
    QTest::addColumn<bool>("rootIsFile");
    // Here the folder exists but takes no new files. In the other row its parent is a plain file,
    // so the folder cannot even be made.
    QTest::newRow("read-only folder") << false;
    QTest::newRow("no folder can be made") << true;
}

void TestConfig::unwritableUserFolderReportsWriteError()
{
    QFETCH(bool, rootIsFile);
    Env env;
    QString root = env.userRoot.path();
    const QString orvanta = root + QStringLiteral("Orvanta/");
    if (rootIsFile) {
        root = env.userRoot.file(QStringLiteral("plain-file"));
        QVERIFY(TestFolder::writeFile(root, "not a folder"));
    } else {
        QVERIFY(QDir().mkpath(orvanta));
        QVERIFY(QFile::setPermissions(orvanta, QFile::ReadOwner | QFile::ExeOwner));
        if (canCreateFileIn(orvanta)) {
            QFile::setPermissions(orvanta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QSKIP("this account writes into read-only folders");
        }
    }

    TConfig config(&env.prompter, env.program.path(), root);
    config.Initialize(); // a missing file is no failure
    QCOMPARE(config.ShowTips, true);
    env.prompter.expect(Prompter::Icon::Error, QStringLiteral("Write error"),
                        QStringLiteral("Cannot write \"") +
                            QDir::toNativeSeparators(config.LocalIniPath) + QStringLiteral("\"*"));
    config.ShowTips = false;
    config.WriteLocalSettings();
    QVERIFY(!QFile::exists(config.LocalIniPath));
    QCOMPARE(config.ShowTips, false);

    // The program goes on: the shared file is written as usual.
    config.DataPath = env.data.path();
    config.MinColWidth = 50;
    QVERIFY(config.WriteSharedSettings());
    QVERIFY(QFile::exists(env.sharedIni()));
    if (!rootIsFile)
        QFile::setPermissions(orvanta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY_PROMPTS(env.prompter);
}

void TestConfig::unreadableUserFileReportsAndGoesOn()
{
    Env env;
    QVERIFY(QDir().mkpath(env.userIni())); // a folder in the file's place
    // Stands before Initialize, which already shows this message. A failed read has the same
    // "Write error" title as a failed write; only the text tells them apart.
    env.prompter.expect(Prompter::Icon::Error, QStringLiteral("Write error"),
                        QStringLiteral("Cannot read*"));
    auto config = env.make();
    config->Initialize();
    // The defaults, so that the program still has a data folder to work with.
    QCOMPARE(config->DataPath, env.userRoot.path() + QStringLiteral("Orvanta/Rostavo/"));
    QCOMPARE(config->StartingTip, quint16(1));
    QCOMPARE(config->CurrentLevel, QLatin1Char('A'));
    QVERIFY_PROMPTS(env.prompter);

    // Writing does not replace what could not be read.
    env.prompter.expect(Prompter::Icon::Error, QStringLiteral("Write error"),
                        QStringLiteral("Cannot read*"));
    // Writing loads the present file first in order to keep its other lines. As that fails, the
    // message is again about reading, and nothing is saved.
    config->WriteLocalSettings();
    QVERIFY(QFileInfo(env.userIni()).isDir());
    QVERIFY_PROMPTS(env.prompter);
}

void TestConfig::sharedWriteFailureReported()
{
    Env env;
    auto config = env.started();
    config->DataPath = env.data.path() + QStringLiteral("missing/");
    config->MinColWidth = 50;
    env.prompter.expect(Prompter::Icon::Error, QStringLiteral("Write error"),
                        QStringLiteral("Cannot write*"));
    QVERIFY(!config->WriteSharedSettings());
    // No folder was made in its place, and the change stays for a later write.
    QVERIFY(!QFileInfo::exists(config->DataPath));
    QVERIFY(config->sharedKeyChanged(QStringLiteral("MinColWidth")));
    QVERIFY_PROMPTS(env.prompter);
}

void TestConfig::securityFlagAndInitialAdminPassword()
{
    Env env;
    auto config = env.make();
    QCOMPARE(config->Secure.Enabled, false);
    config->Secure.Enabled = true; // as if loaded before a second Initialize
    config->Initialize();
    // With the flag set, Initialize leaves the level empty and does not give 'A'.
    QCOMPARE(config->CurrentLevel, QChar());

    config->DataPath = env.data.path();
    config->ReadSharedSettings();
    QCOMPARE(config->InitialAdminPassword, QString());

    // An installer puts the password into the shared file; writing the settings keeps that line.
    QVERIFY(TestFolder::writeFile(env.sharedIni(), "[Options]\nInitialAdminPassword= St4rt \n"));
    // The first read, without a file, already left a valid stamp. Clearing it makes sure the next
    // call reads the file whatever its modification time is.
    config->SharedIniStamp = QDateTime();
    config->ReadSharedSettings();
    // The blanks around the value are dropped when reading, but they stay in the file.
    QCOMPARE(config->InitialAdminPassword, QStringLiteral("St4rt"));
    // WriteSharedSettings does not write this field, so the changed value must not reach the file.
    // Only the start of the file is compared, because the other keys are added after this line.
    config->InitialAdminPassword = QStringLiteral("changed");
    config->WriteSharedSettings();
    QVERIFY(TestFolder::readFile(env.sharedIni())
                .startsWith("[Options]\nInitialAdminPassword= St4rt \n"));
    QVERIFY_PROMPTS(env.prompter);
}

void TestConfig::viewZoomKeysOfItsOwn()
{
    // Only views with a zoom of their own get a key; one the file names keeps it, back at the
    // default; every other line of the file stays as it was.
    IniFile ini(QString{});
    ini.setBytes("[Zoom]\r\nMonth=150\r\nUnknown=7\r\nWeek=abc\r\n");
    ViewZoom zoom;
    zoom.read(ini);
    QCOMPARE(zoom.percent(QLatin1Char('M')), 150);
    QCOMPARE(zoom.percent(QLatin1Char('W')), ViewZoom::Default); // unreadable
    QCOMPARE(zoom.percent(QLatin1Char('P')), ViewZoom::Default); // missing
    zoom.setPercent(QLatin1Char('E'), 200);
    zoom.setPercent(QLatin1Char('M'), 100);
    zoom.setPercent(QLatin1Char('X'), 300); // no such view
    zoom.write(ini);
    QCOMPARE(ini.toBytes(),
             QByteArray("[Zoom]\r\nMonth=100\r\nUnknown=7\r\nWeek=100\r\nPeopleWeek=200\r\n"));
    QCOMPARE(ViewZoom::key(QLatin1Char('N')), QStringLiteral("Day"));
    QVERIFY(ViewZoom::key(QLatin1Char('X')).isEmpty());
}

// Runs with a QCoreApplication and no GUI, which is enough because the font and colour settings
// are plain names and numbers. The class is declared in a source file, so the moc output is
// included below.
QTEST_GUILESS_MAIN(TestConfig)
#include "tst_config.moc"
