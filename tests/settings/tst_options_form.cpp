// The Options dialog's rules without the dialog: the checks of OK in their order, the live check
// of the number boxes, and what a form that passed stores into the settings.
#include "settings/Config.h"
#include "settings/OptionsForm.h"
#include "settings/Security.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

namespace {

// The checks get the current day as an argument, so the results do not hang on the clock. The
// rotation rows in checks_data() are built around this date: 8 May passes, 9 May is the future.
const QDate kToday(2024, 5, 8);

// A form every check passes, over an existing data folder.
OptionsForm validForm(const QString &dataPath)
{
    OptionsForm f;
    f.monthsPasswordExpires = QStringLiteral("1");
    f.beforeClockInWindow = QStringLiteral("0");
    f.afterClockInWindow = QStringLiteral("0");
    f.forgottenPunchOutHours = QStringLiteral("16");
    f.dataPath = dataPath;
    f.startTime = QTime(8, 0);
    f.endTime = QTime(21, 0);
    f.interval = QStringLiteral("30");
    f.dayLength = QStringLiteral("8");
    f.sidebarPosition = QStringLiteral("Left");
    f.bookingShape = QStringLiteral("Rectangle");
    f.minColWidth = QStringLiteral("40");
    f.minRowHeight = QStringLiteral("30");
    f.fontName = QStringLiteral("Tahoma");
    f.fontSize = 9;
    f.lastRotationDate = QDate(2024, 5, 1);
    f.rotationPeriod = QStringLiteral("0");
    return f;
}

// Applies "key=value;key=value" to a form. Times are hh:mm[:ss], the date ISO, flags 0/1.
void apply(OptionsForm &f, const QString &changes)
{
    for (const QString &change : changes.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString key = change.section(QLatin1Char('='), 0, 0);
        const QString value = change.section(QLatin1Char('='), 1);
        const QTime time = QTime::fromString(value, value.size() > 5 ? "hh:mm:ss" : "hh:mm");
        if (key == QLatin1String("start"))
            f.startTime = time;
        else if (key == QLatin1String("end"))
            f.endTime = time;
        else if (key == QLatin1String("interval"))
            f.interval = value;
        else if (key == QLatin1String("dayLength"))
            f.dayLength = value;
        else if (key == QLatin1String("sidebar"))
            f.sidebarPosition = value;
        else if (key == QLatin1String("shape"))
            f.bookingShape = value;
        else if (key == QLatin1String("dataPath"))
            f.dataPath = value;
        else if (key == QLatin1String("months"))
            f.monthsPasswordExpires = value;
        else if (key == QLatin1String("before"))
            f.beforeClockInWindow = value;
        else if (key == QLatin1String("after"))
            f.afterClockInWindow = value;
        else if (key == QLatin1String("hours"))
            f.forgottenPunchOutHours = value;
        else if (key == QLatin1String("lastRotation"))
            f.lastRotationDate = QDate::fromString(value, Qt::ISODate);
        else if (key == QLatin1String("rotate"))
            f.rotateShifts = value == QLatin1String("1");
        else if (key == QLatin1String("period"))
            f.rotationPeriod = value;
        else if (key == QLatin1String("minCol"))
            f.minColWidth = value;
        else if (key == QLatin1String("minRow"))
            f.minRowHeight = value;
        else
            QTest::qFail(qPrintable(QStringLiteral("unknown key ") + key), __FILE__, __LINE__);
    }
}

} // namespace

class TestOptionsForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void checks_data();
    void checks();
    void numberFix_data();
    void numberFix();
    void loadAndStoreKeepEverySetting();
    void storeTakesTheForm();
    void dataFolderForTheNextStart_data();
    void dataFolderForTheNextStart();
    void securityFileOnlyWhenTheFlagChanges_data();
    void securityFileOnlyWhenTheFlagChanges();
};

void TestOptionsForm::checks_data()
{
    // "<data>" is an existing folder, "<missing>" one that is not there. check 0: all pass.
    QTest::addColumn<QString>("changes");
    QTest::addColumn<int>("check");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("field");
    using P = OptionsPage;
    using F = OptionsField;
    const auto row = [](const char *name, const char *changes, int check, const char *message,
                        P page, F field) {
        QTest::newRow(name) << QString::fromUtf8(changes) << check << QString::fromUtf8(message)
                            << int(page) << int(field);
    };
    const auto pass = [](const char *name, const char *changes) {
        QTest::newRow(name) << QString::fromUtf8(changes) << 0 << QString() << 0 << 0;
    };
    const char *startEnd = "The schedule Start Time cannot be later than or equal to the End Time.";
    pass("the defaults", "");
    row("end before start", "start=09:00;end=08:00", 1, startEnd, P::Schedule, F::StartTime);
    row("end equal to start", "start=08:00;end=08:00", 1, startEnd, P::Schedule, F::StartTime);
    row("interval zero", "interval=0", 2, "0 is not a valid schedule interval.", P::Schedule,
        F::Interval);
    row("interval not digits", "interval=1 5", 2, "1 5 is not a valid schedule interval.",
        P::Schedule, F::Interval);
    row("interval longer than the span", "start=08:00;end=08:20;interval=30", 3,
        "30 is not a valid schedule interval.", P::Schedule, F::Interval);
    pass("interval as long as the span", "start=08:00;end=08:20;interval=20");
    pass("span rounded to whole minutes", "start=08:00;end=08:20:30;interval=21");
    row("day length 25", "dayLength=25", 4, "The Day Length cannot exceed 24 hours.", P::Schedule,
        F::DayLength);
    row("day length over 24 inside text", "dayLength=x25", 4,
        "The Day Length cannot exceed 24 hours.", P::Schedule, F::DayLength);
    pass("day length 24", "dayLength=24");
    row("day length 0", "dayLength=0", 5, "0 is not a valid Day Length.", P::Schedule,
        F::DayLength);
    row("day length negative", "dayLength=-30", 5, "-30 is not a valid Day Length.", P::Schedule,
        F::DayLength);
    pass("sidebar in other letter case", "sidebar=leftRIGHT");
    row("unknown sidebar", "sidebar=Middle", 6, "Middle is not a valid sidebar position.",
        P::Schedule, F::SidebarPosition);
    row("no sidebar", "sidebar=", 6, " is not a valid sidebar position.", P::Schedule,
        F::SidebarPosition);
    row("unknown booking shape", "shape=Oval", 7, "Oval is not a valid booking shape.", P::Schedule,
        F::BookingShape);
    row("missing folder", "dataPath=<missing>", 8, "<missing> is not a valid data path.",
        P::General, F::DataPath);
    row("empty folder", "dataPath=", 8, " is not a valid data path.", P::General, F::DataPath);
    pass("folder with blanks around", "dataPath=  <data>  ");
    row("months empty", "months=", 9, " is not a valid number of months.", P::General,
        F::MonthsPasswordExpires);
    pass("months 0", "months=0");
    row("minutes before", "before=1.5", 10, "1.5 is not a valid number of minutes.", P::General,
        F::BeforeClockInWindow);
    row("minutes after", "after=-1", 11, "-1 is not a valid number of minutes.", P::General,
        F::AfterClockInWindow);
    row("rotation date tomorrow", "lastRotation=2024-05-09", 12,
        "The last rotation date cannot be in the future.", P::Shift, F::LastRotationDate);
    pass("rotation date today", "lastRotation=2024-05-08");
    row("rotation period 0 while rotating", "rotate=1;period=0", 13,
        "0 is not a valid rotation period.", P::Shift, F::RotationPeriod);
    pass("rotation period 0 while not rotating", "rotate=0;period=0");
    pass("rotation period text while not rotating", "rotate=0;period=x");
    pass("rotation period 7 while rotating", "rotate=1;period=7");
    row("min column width empty", "minCol=", 14, " is not a valid Minimum Column Width.",
        P::Schedule, F::MinColWidth);
    row("min column width 0", "minCol=0", 14, "0 is not a valid Minimum Column Width.", P::Schedule,
        F::MinColWidth);
    row("min row height text", "minRow=abc", 15, "abc is not a valid Minimum Row Height.",
        P::Schedule, F::MinRowHeight);
    row("min row height with a number in it", "minRow=30px", 15,
        "30px is not a valid Minimum Row Height.", P::Schedule, F::MinRowHeight);
    // Every number keeps to its setting's limits, with its check's message: nothing is stored
    // cut to 16 bits, which would make 65536 months 0 and 70000 pixels 4464.
    row("months 65536", "months=65536", 9, "65536 is not a valid number of months.", P::General,
        F::MonthsPasswordExpires);
    pass("months 65535", "months=65535");
    row("minutes before 65536", "before=65536", 10, "65536 is not a valid number of minutes.",
        P::General, F::BeforeClockInWindow);
    row("minutes after past an int", "after=99999999999", 11,
        "99999999999 is not a valid number of minutes.", P::General, F::AfterClockInWindow);
    row("forgotten punch-out hours 65536", "hours=65536", 16,
        "65536 is not a valid number of hours.", P::General, F::ForgottenPunchOutHours);
    row("forgotten punch-out hours text", "hours=12h", 16, "12h is not a valid number of hours.",
        P::General, F::ForgottenPunchOutHours);
    pass("forgotten punch-out never asked", "hours=0");
    row("interval longer than a day", "start=00:00;end=23:59;interval=65536", 2,
        "65536 is not a valid schedule interval.", P::Schedule, F::Interval);
    row("rotation period 65536 while rotating", "rotate=1;period=65536", 13,
        "65536 is not a valid rotation period.", P::Shift, F::RotationPeriod);
    row("rotation period 70000 while not rotating", "rotate=0;period=70000", 13,
        "70000 is not a valid rotation period.", P::Shift, F::RotationPeriod);
    pass("rotation period 65535 while rotating", "rotate=1;period=65535");
    row("min column width 70000", "minCol=70000", 14, "70000 is not a valid Minimum Column Width.",
        P::Schedule, F::MinColWidth);
    pass("min column width 65535", "minCol=65535");
    row("min row height past an int", "minRow=99999999999", 15,
        "99999999999 is not a valid Minimum Row Height.", P::Schedule, F::MinRowHeight);
    // The first failing check in order is the one reported.
    row("several failures", "minRow=0;dataPath=<missing>;dayLength=0;rotate=1;period=0", 5,
        "0 is not a valid Day Length.", P::Schedule, F::DayLength);
}

// Builds a valid form, applies the row's changes and compares the one failure reported, or its
// absence, with the row.
void TestOptionsForm::checks()
{
    QFETCH(QString, changes);
    QFETCH(int, check);
    QFETCH(QString, message);
    QFETCH(int, page);
    QFETCH(int, field);
    // Made anew for each row and declared before the form, so the data folder exists while the
    // check looks for it.
    TestFolder folder;
    const QString data = folder.makeDir(QStringLiteral("data"));
    // This path is only put together and never created. It needs no separator because path()
    // already ends with one.
    const QString missing = folder.path() + QStringLiteral("gone");
    // The markers must be replaced before apply() runs, or the form would get the literal marker
    // as its path.
    changes.replace(QLatin1String("<data>"), data).replace(QLatin1String("<missing>"), missing);
    message.replace(QLatin1String("<missing>"), missing);

    OptionsForm form = validForm(data);
    apply(form, changes);
    const std::optional<OptionsFailure> failure = OptionsRules::check(form, kToday);
    if (check == 0) {
        // The condition inside the message argument keeps an empty result from being dereferenced
        // when the argument is evaluated.
        QVERIFY2(!failure, qPrintable(failure ? failure->message : QString()));
        return;
    }
    // Leaves the test if nothing was reported, so the dereferences below are valid.
    QVERIFY(failure);
    QCOMPARE(failure->check, check);
    QCOMPARE(failure->message, message);
    QCOMPARE(int(failure->page), page);
    QCOMPARE(int(failure->field), field);
}

// The expected replacement is the first run of digits in the text, or "0" if there is none. Rows
// without a fix leave it empty, and it is not compared.
void TestOptionsForm::numberFix_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("emptyAllowed");
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<QString>("replacement");
    QTest::newRow("digits") << "42" << false << false << QString();
    // Leading zeros are accepted as typed and not tidied up.
    QTest::newRow("leading zeros") << "007" << false << false << QString();
    QTest::newRow("emptied") << "" << false << true << "0";
    // The flag only makes the empty text acceptable; as the negative row below shows, other bad
    // text is still fixed.
    QTest::newRow("emptied where allowed") << "" << true << false << QString();
    QTest::newRow("pasted negative") << "-3" << false << true << "3";
    QTest::newRow("negative where empty is allowed") << "-3" << true << true << "3";
    QTest::newRow("trailing letters") << "12abc" << false << true << "12";
    QTest::newRow("no number") << "abc" << false << true << "0";
    // The minus and the blank are skipped, so the digit after them is what remains.
    QTest::newRow("lone minus then blank") << "- 5" << false << true << "5";
    // Without its sign this number is one more than the largest int, 2147483647, so the digits
    // must come through without being squeezed into a signed int.
    QTest::newRow("smallest int") << "-2147483648" << false << true << "2147483648";
}

// Checks first whether a fix is offered at all, then its message and the text that is to replace
// the input.
void TestOptionsForm::numberFix()
{
    QFETCH(QString, text);
    QFETCH(bool, emptyAllowed);
    QFETCH(bool, fixed);
    QFETCH(QString, replacement);
    const std::optional<NumberFix> fix = OptionsRules::numberFix(text, emptyAllowed);
    QCOMPARE(bool(fix), fixed);
    if (!fix)
        return;
    // The message quotes the text as it was typed, not the replacement: "12abc" is named in full
    // though "12" takes its place.
    QCOMPARE(fix->message, text + QStringLiteral(" is not an unsigned integer value."));
    QCOMPARE(fix->text, replacement);
}

void TestOptionsForm::loadAndStoreKeepEverySetting()
{
    // Opening and confirming without a change leaves every setting as it was.
    TestFolder folder;
    ScriptedPrompter prompter;
    TConfig config(&prompter, folder.makeDir(QStringLiteral("program")),
                   folder.makeDir(QStringLiteral("user")));
    config.DataPath = folder.makeDir(QStringLiteral("data"));
    config.ShowTips = true;
    config.ExpirePassword = true;
    config.MonthsPasswordExpires = 6;
    config.UseTimeClock = true;
    config.BeforeClockInWindow = 15;
    config.AfterClockInWindow = 20;
    config.ForgottenPunchOutHours = 0;
    config.StartTime = QTime(6, 30, 15);
    config.EndTime = QTime(23, 45);
    config.Interval = 15;
    config.DayLength = 10;
    config.SidebarPosition = 3;
    config.BookingShape = 2;
    config.ShowCurrentTime = true;
    config.MoveToCurrentTime = true;
    config.MinColWidth = 120;
    config.MinRowHeight = 44;
    config.AutomaticallyFillVacancies = true;
    config.SchedFont = QStringLiteral("DejaVu Sans");
    config.SchedFontStyle = 5;
    config.SchedFontSize = 12;
    config.SchedFontColor = 0x800000;
    config.RotateShifts = true;
    config.LastRotationDate = QDate(1, 1, 1); // never rotated
    config.RotationPeriod = 14;

    const OptionsForm form = OptionsRules::load(config);
    QCOMPARE(form.sidebarPosition, QStringLiteral("Top"));
    QCOMPARE(form.bookingShape, QStringLiteral("Hexagon"));
    QCOMPARE(form.monthsPasswordExpires, QStringLiteral("6"));
    QVERIFY(!form.lastRotationDateChanged);
    QVERIFY(!OptionsRules::check(form, kToday));

    TConfig stored(&prompter, config.ProgramFolder, folder.path());
    stored.DataPath = config.DataPath;
    OptionsRules::store(form, stored, prompter);
    QCOMPARE(stored.DataPath, config.DataPath);
    QCOMPARE(stored.NextDataPath, QString()); // the open folder: nothing changes at the next start
    QCOMPARE(stored.ShowTips, true);
    QCOMPARE(stored.ExpirePassword, true);
    QCOMPARE(stored.MonthsPasswordExpires, quint16(6));
    QCOMPARE(stored.UseTimeClock, true);
    QCOMPARE(stored.BeforeClockInWindow, quint16(15));
    QCOMPARE(stored.AfterClockInWindow, quint16(20));
    QCOMPARE(stored.ForgottenPunchOutHours, quint16(0));
    QCOMPARE(stored.StartTime, QTime(6, 30, 15));
    QCOMPARE(stored.EndTime, QTime(23, 45));
    QCOMPARE(stored.Interval, quint16(15));
    QCOMPARE(stored.DayLength, quint16(10));
    QCOMPARE(stored.SidebarPosition, quint16(3));
    QCOMPARE(stored.BookingShape, quint16(2));
    QCOMPARE(stored.ShowCurrentTime, true);
    QCOMPARE(stored.MoveToCurrentTime, true);
    QCOMPARE(stored.MinColWidth, quint16(120));
    QCOMPARE(stored.MinRowHeight, quint16(44));
    QCOMPARE(stored.AutomaticallyFillVacancies, true);
    QCOMPARE(stored.SchedFont, QStringLiteral("DejaVu Sans"));
    QCOMPARE(stored.SchedFontStyle, quint16(5));
    QCOMPARE(stored.SchedFontSize, quint16(12));
    QCOMPARE(stored.SchedFontColor, 0x800000);
    QCOMPARE(stored.RotateShifts, true);
    QCOMPARE(stored.RotationPeriod, quint16(14));
    // An untouched rotation date is not the form's to set.
    stored.LastRotationDate = QDate(2024, 5, 6);
    OptionsRules::store(form, stored, prompter);
    QCOMPARE(stored.LastRotationDate, QDate(2024, 5, 6));

    // A coded value outside the items names no item; the check asks for one.
    config.SidebarPosition = 7;
    const std::optional<OptionsFailure> failure =
        OptionsRules::check(OptionsRules::load(config), kToday);
    QVERIFY(failure);
    QCOMPARE(failure->message, QStringLiteral(" is not a valid sidebar position."));
}

void TestOptionsForm::storeTakesTheForm()
{
    TestFolder folder;
    ScriptedPrompter prompter;
    TConfig config(&prompter, folder.makeDir(QStringLiteral("program")),
                   folder.makeDir(QStringLiteral("user")));
    const QString data = folder.makeDir(QStringLiteral("data"));
    config.DataPath = data;

    OptionsForm form =
        validForm(QStringLiteral("  ") + folder.makeDir(QStringLiteral("other")).chopped(1) +
                  QStringLiteral("  "));
    form.monthsPasswordExpires = QStringLiteral("65535");
    form.minColWidth = QStringLiteral("00070");
    form.minRowHeight = QStringLiteral("65535");
    form.forgottenPunchOutHours = QStringLiteral("8");
    form.interval = QStringLiteral("015");
    form.sidebarPosition = QStringLiteral("top");
    form.bookingShape = QStringLiteral("ROUND");
    form.rotateShifts = false;
    form.rotationPeriod = QStringLiteral("x"); // stored while rotation is off: 0
    form.fontStyle = 0x1A;                     // only the four style bits count
    form.lastRotationDate = QDate(2024, 4, 30);
    form.lastRotationDateChanged = true;
    QVERIFY(!OptionsRules::check(form, kToday));
    OptionsRules::store(form, config, prompter);

    // The open folder stays in use; the other one is for the next start.
    QCOMPARE(config.DataPath, data);
    QCOMPARE(config.NextDataPath, folder.path() + QStringLiteral("other/"));
    QCOMPARE(config.dataPathForNextStart(), folder.path() + QStringLiteral("other/"));
    QCOMPARE(config.MonthsPasswordExpires, quint16(65535));
    QCOMPARE(config.MinColWidth, quint16(70));
    QCOMPARE(config.MinRowHeight, quint16(65535));
    QCOMPARE(config.ForgottenPunchOutHours, quint16(8));
    QCOMPARE(config.Interval, quint16(15));
    QCOMPARE(config.SidebarPosition, quint16(3));
    QCOMPARE(config.BookingShape, quint16(1));
    QCOMPARE(config.RotationPeriod, quint16(0));
    QCOMPARE(config.SchedFontStyle, quint16(0xA));
    QCOMPARE(config.LastRotationDate, QDate(2024, 4, 30));
    // No settings file is written by the store itself.
    QVERIFY(!QFileInfo::exists(data + TConfig::settingsFileName()));
    QVERIFY_PROMPTS(prompter);
}

void TestOptionsForm::dataFolderForTheNextStart_data()
{
    // "<root>" is the current folder, holding "data" (open) and "other".
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("next"); // empty: the open folder stays for the next start too
    QTest::newRow("another folder") << "<root>other"
                                    << "<root>other/";
    QTest::newRow("relative, stored absolute") << "other"
                                               << "<root>other/";
    QTest::newRow("relative with dots") << "./data/../other/"
                                        << "<root>other/";
    QTest::newRow("the open folder") << "<root>data/"
                                     << "";
    QTest::newRow("the open folder, spelled otherwise") << " data/. "
                                                        << "";
}

void TestOptionsForm::dataFolderForTheNextStart()
{
    QFETCH(QString, typed);
    QFETCH(QString, next);
    TestFolder folder;
    ScriptedPrompter prompter;
    TConfig config(&prompter, folder.makeDir(QStringLiteral("program")),
                   folder.makeDir(QStringLiteral("user")));
    config.DataPath = folder.makeDir(QStringLiteral("data"));
    folder.makeDir(QStringLiteral("other"));
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder.path()));
    typed.replace(QLatin1String("<root>"), folder.path());
    next.replace(QLatin1String("<root>"), folder.path());
    OptionsForm form = validForm(typed);
    const bool passed = !OptionsRules::check(form, kToday);
    OptionsRules::store(form, config, prompter);
    QDir::setCurrent(before);
    QVERIFY(passed);
    QCOMPARE(config.DataPath, folder.path() + QStringLiteral("data/"));
    QCOMPARE(config.NextDataPath, next);
    // What the user settings file will name.
    QCOMPARE(config.dataPathForNextStart(), next.isEmpty() ? config.DataPath : next);
    QVERIFY_PROMPTS(prompter);
}

// Covers the four combinations of the flag in the settings before storing and the flag in the
// form.
void TestOptionsForm::securityFileOnlyWhenTheFlagChanges_data()
{
    QTest::addColumn<bool>("before");
    QTest::addColumn<bool>("after");
    QTest::newRow("switched on") << false << true;
    QTest::newRow("switched off") << true << false;
    QTest::newRow("left on") << true << true;
    QTest::newRow("left off") << false << false;
}

void TestOptionsForm::securityFileOnlyWhenTheFlagChanges()
{
    QFETCH(bool, before);
    QFETCH(bool, after);
    TestFolder folder;
    ScriptedPrompter prompter;
    TConfig config(&prompter, folder.makeDir(QStringLiteral("program")),
                   folder.makeDir(QStringLiteral("user")));
    const QString data = folder.makeDir(QStringLiteral("data"));
    const QString other = folder.makeDir(QStringLiteral("other"));
    config.DataPath = data;
    // This is the value the form's flag is compared with to decide whether the file is written;
    // the file's own content plays no part.
    config.Secure.Enabled = before;
    // The flag file stands as the flag was (6 bytes, flag last); an unchanged flag leaves it be,
    // also when it disagrees.
    QByteArray record = freshSecurityRecord();
    record[5] = char(before ? 0 : 1);
    QVERIFY(TestFolder::writeFile(securityFilePath(data), record));

    OptionsForm form = validForm(other); // a new data folder: the flag goes to the old one
    form.enableSecurity = after;
    // The store also changes the data path, so the security file's place must be taken from the
    // old path.
    OptionsRules::store(form, config, prompter);
    QCOMPARE(config.Secure.Enabled, after);
    const QByteArray written = TestFolder::readFile(securityFilePath(data));
    // For "left on" the byte starts as 0 although the flag is on, and it must still be 0
    // afterwards; a needless write would turn it into 1. "left off" is the mirror case, with the
    // byte staying 1.
    QCOMPARE(int(written.at(5)), before == after ? (before ? 0 : 1) : (after ? 1 : 0));
    // The new data folder must not receive a security file, even though it is the data path after
    // storing.
    QVERIFY(!QFileInfo::exists(securityFilePath(other)));
    QVERIFY_PROMPTS(prompter);
}

// The form is plain data and the rules need no widgets, so an application object without a GUI is
// enough and the tests run without a display.
QTEST_GUILESS_MAIN(TestOptionsForm)
#include "tst_options_form.moc"
