// "Rostavo Options", offscreen: its texts, the enable rules, the live checks of the number boxes,
// the checks of OK with the page and control they point at, the font button, and what OK and
// Cancel leave in the settings files and the log-in flag file.
#include "common/Clock.h"
#include "common/LocaleFormats.h"
#include "common/ui/FolderEdit.h"
#include "settings/Config.h"
#include "settings/IniFile.h"
#include "settings/Security.h"
#include "settings/ui/ScheduleFontDialog.h"
#include "settings/ui/SplitDateTimePicker.h"
#include "settings/ui/fConfig.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolders.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include <memory>

using Icon = Prompter::Icon;

namespace {

// The fixture's clock stands at 09:00 on this day, so the date rules don't depend on when the
// tests run. The rotation date 2024-05-09 used in okChecks_data is therefore exactly one day
// ahead, and the fixture's own 1 May is a week back.
const QDate kToday(2024, 5, 8);

// A program folder, a user folder and a data folder with the settings as a new installation
// reads them, and the dialog over them.
struct Fixture
{
    // The order of these members matters. The dialog is built over config, prompter and clock, and
    // config holds a pointer to the prompter; members are destroyed in reverse order, so the
    // dialog goes first and the folder with the files last.
    TestFolder folder;
    QString data;
    ScriptedPrompter prompter;
    FixedClock clock{QDateTime(kToday, QTime(9, 0))};
    std::unique_ptr<TConfig> config;
    std::unique_ptr<TfrmConfig> dialog;

    explicit Fixture(const std::function<void(TConfig &)> &settings = {})
    {
        data = folder.makeDir(QStringLiteral("data"));
        config = std::make_unique<TConfig>(&prompter, folder.makeDir(QStringLiteral("program")),
                                           folder.makeDir(QStringLiteral("user")));
        config->Initialize();
        config->DataPath = data;
        config->ReadSharedSettings();
        config->LastRotationDate = QDate(2024, 5, 1);
        config->Secure.CreateSecurityFile(data, prompter);
        if (settings)
            settings(*config);
        // Saved, as another session would have: the dialog reads the file again when it opens.
        config->WriteSharedSettings();
        sharedBefore = TestFolder::readFile(sharedIni());
        dialog = std::make_unique<TfrmConfig>(*config, prompter, clock);
    }
    QByteArray sharedBefore; // the shared file as the dialog found it

    // Shown and active, so that the focus can be looked at.
    bool show()
    {
        // Returns false if the window doesn't become active in time. Callers wrap it in QVERIFY,
        // because a QVERIFY in here could not end the test that called it.
        dialog->show();
        return QTest::qWaitForWindowActive(dialog.get());
    }

    QString sharedIni() const { return data + TConfig::settingsFileName(); }
    QString userIni() const { return config->LocalIniPath; }
};

// Applies "key=value;key=value" to the dialog's controls as the user would leave them.
void apply(TfrmConfig &d, const QString &changes)
{
    for (const QString &change : changes.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString key = change.section(QLatin1Char('='), 0, 0);
        const QString value = change.section(QLatin1Char('='), 1);
        if (key == QLatin1String("start"))
            d.dtpStartTime->setTime(QTime::fromString(value, "hh:mm"));
        else if (key == QLatin1String("end"))
            d.dtpEndTime->setTime(QTime::fromString(value, "hh:mm"));
        else if (key == QLatin1String("interval"))
            d.edtInterval->setText(value);
        else if (key == QLatin1String("dayLength"))
            d.edtDayLength->setText(value);
        else if (key == QLatin1String("sidebar"))
            d.cboSidebarPosition->setEditText(value);
        else if (key == QLatin1String("dataPath"))
            d.diredtDataPath->setText(value);
        else if (key == QLatin1String("lastRotation"))
            d.dtpLastRotationDate->setDate(QDate::fromString(value, Qt::ISODate));
        else if (key == QLatin1String("rotate")) {
            if (d.chkRotateShifts->isChecked() != (value == QLatin1String("1")))
                d.chkRotateShifts->click();
        } else if (key == QLatin1String("period"))
            d.edtRotationPeriod->setText(value);
        else if (key == QLatin1String("minRow"))
            d.edtMinRowHeight->setText(value);
        else if (key == QLatin1String("minCol"))
            d.edtMinCol->setText(value);
        else if (key == QLatin1String("months"))
            d.edtMonthsPasswordExpires->setText(value);
        else if (key == QLatin1String("before"))
            d.edtBeforeClockInWindow->setText(value);
        else if (key == QLatin1String("after"))
            d.edtAfterClockInWindow->setText(value);
        else if (key == QLatin1String("forgotten"))
            d.edtForgottenPunchOutHours->setText(value);
        else
            QTest::qFail(qPrintable(QStringLiteral("unknown key ") + key), __FILE__, __LINE__);
    }
}

} // namespace

class TestOptionsUi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textsAndItems_data();
    void textsAndItems();
    void splitPicker();
    void enableRulesOnOpening_data();
    void enableRulesOnOpening();
    void enableRulesOnClicks();
    void liveChecks_data();
    void liveChecks();
    void okChecks_data();
    void okChecks();
    void okWritesBothFiles();
    void okKeepsTheRotationDateAnotherCopyAdvanced();
    void openingShowsAndOkKeepsAnotherCopysOptions();
    void cancelWritesNothing();
    void fontButton();
    void helpTopics();
};

void TestOptionsUi::textsAndItems_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("expected");
    // The row's tag becomes "object.property", for example "frmConfig.windowTitle". textsAndItems
    // compares the current tag with that very text, so the format of the tag is part of the test
    // and not just a label.
    const auto row = [](const char *object, const char *property, const char *expected) {
        QTest::newRow(
            qPrintable(QStringLiteral("%1.%2").arg(QLatin1String(object), QLatin1String(property))))
            << QString::fromLatin1(object) << QString::fromLatin1(property)
            << QString::fromUtf8(expected);
    };
    // This row also carries the checks that textsAndItems makes once. If the object or property
    // were renamed here alone, those checks would be skipped without any failure from them.
    row("frmConfig", "windowTitle", "Rostavo Options");
    row("grpProgramOptions", "title", "Program options");
    row("chkShowTipsAtStartUp", "text", "Show tips at start up");
    row("chkShowTipsAtStartUp", "toolTip", "Show helpful tips on program start");
    row("grpSecurityOptions", "title", "Security options");
    row("chkEnableSecurity", "text", "Enable security");
    row("chkEnableSecurity", "toolTip", "Enable Security");
    row("chkExpirePassword", "text", "Expire password after");
    row("chkExpirePassword", "toolTip", "Expire password");
    row("lblMonths", "text", "month(s)");
    row("grpTimeClockOptions", "title", "Time Clock Options");
    row("chkUseTImeClock", "text", "Use time clock");
    row("chkUseTImeClock", "toolTip", "Use Time Clock");
    row("lblClockInWindow", "text", "Start time clock in window:");
    row("lblMinutesBefore", "text", "minutes before");
    row("lblMinutesAfter", "text", "minutes after");
    row("grpDataOptions", "title", "Data options");
    row("lblDataPath", "text", "Data location:");
    row("diredtDataPath", "toolTip", "Location of data folder");
    row("grpScheduleTimePeriod", "title", "Schedule Time Period");
    row("lblStartTime", "text", "Start time:");
    row("lblEndTime", "text", "End time:");
    row("lblInterval", "text", "Interval:");
    row("lblDayLength", "text", "Day length:");
    row("lblHours", "text", "hours");
    row("chkShowCurrentTime", "text", "Show current time");
    row("chkShowCurrentTime", "toolTip", "Highlights current time in schedule");
    row("chkMoveToCurrentTime", "text", "Move to current time");
    row("chkMoveToCurrentTime", "toolTip", "Highlights active bookings in current time");
    row("grpScheduleOptions", "title", "Schedule Options");
    row("lblSidebarPosition", "text", "Sidebar position:");
    row("cboSidebarPosition", "toolTip", "Determines location of schedule sidebar");
    row("lblBookingShape", "text", "Booking shape:");
    row("cboBookingShape", "toolTip", "Determines shape of schedule items");
    row("lblMinCol", "text", "Min column width:");
    row("edtMinCol", "toolTip", "Minimum width of schedule columns");
    row("lblMinRowHeight", "text", "Min row height:");
    row("edtMinRowHeight", "toolTip", "Minimum height of schedule grid line rows");
    row("chkAutomaticallyFillVacancies", "text", "Automatically fill vacancies");
    row("grpScheduleFont", "title", "Schedule Font");
    row("btnFont", "toolTip", "Change Font");
    row("grpShiftOptions", "title", "Shift Options");
    row("chkRotateShifts", "text", "Rotate shifts");
    row("chkRotateShifts", "toolTip", "Rotate shifts");
    row("lblLastRotationDate", "text", "Last rotation date:");
    row("lblRotationPeriod", "text", "Rotation period:");
    row("lblDays", "text", "day(s)");
    row("btnOK", "text", "OK");
    row("btnCancel", "text", "Cancel");
    // The text property keeps the ampersand that marks the shortcut letter, so it belongs in the
    // expected text.
    row("btnHelp", "text", "&Help");
}

void TestOptionsUi::textsAndItems()
{
    QFETCH(QString, object);
    QFETCH(QString, property);
    QFETCH(QString, expected);
    Fixture f;
    // findChild looks only at descendants, so the dialog's own name has to be matched separately
    // for the window title row.
    QObject *o =
        object == f.dialog->objectName() ? f.dialog.get() : f.dialog->findChild<QObject *>(object);
    QVERIFY2(o, qPrintable(object));
    // Reading through the property system lets one comparison serve window titles, group titles,
    // texts and tool tips. A property the object doesn't have gives an invalid QVariant, which
    // reads as an empty string and fails against the texts in the table.
    QCOMPARE(o->property(qPrintable(property)).toString(), expected);

    // Once: the pages, the items, the picker kinds and the defaults of the buttons.
    if (QTest::currentDataTag() != QLatin1String("frmConfig.windowTitle"))
        return;
    TfrmConfig &d = *f.dialog;
    QCOMPARE(d.PageControl1->count(), 3);
    QCOMPARE(d.PageControl1->tabText(0), QStringLiteral("General"));
    QCOMPARE(d.PageControl1->tabText(1), QStringLiteral("Schedule"));
    QCOMPARE(d.PageControl1->tabText(2), QStringLiteral("Shift"));
    QCOMPARE(d.PageControl1->currentWidget(), d.tsGeneral);
    // Collects the items by index, so that the comparison covers their order as well as their
    // texts.
    const auto items = [](QComboBox *box) {
        QStringList list;
        for (int i = 0; i < box->count(); ++i)
            list << box->itemText(i);
        return list;
    };
    // The order counts because the position is what gets stored: okWritesBothFiles enters "right"
    // and reads back 2, the index of "Right" in this list. The booking shape is stored by its
    // index in the same way.
    QCOMPARE(items(d.cboSidebarPosition), QStringList({"Left", "LeftRight", "Right", "Top"}));
    QCOMPARE(items(d.cboBookingShape), QStringList({"Rectangle", "Round", "Hexagon"}));
    QCOMPARE(d.dtpStartTime->kind(), TSplitDateTimePicker::Kind::Time);
    QCOMPARE(d.dtpEndTime->kind(), TSplitDateTimePicker::Kind::Time);
    QCOMPARE(d.diredtDataPath->dialogTitle(), QStringLiteral("Select Directory"));
    QVERIFY(d.diredtDataPath->browseAction());
    QVERIFY(d.edtFont->isReadOnly());
    QVERIFY(d.btnOK->isDefault());
    QVERIFY_PROMPTS(f.prompter);
}

void TestOptionsUi::splitPicker()
{
    // Each half is written without touching the other.
    TSplitDateTimePicker picker(TSplitDateTimePicker::Kind::Time);
    // The starting time of 14:30 differs from the times set later, so a setTime that did nothing
    // would be noticed.
    picker.setDateTime(QDateTime(QDate(2024, 5, 8), QTime(14, 30)));
    picker.setTime(QTime(6, 15, 20));
    QCOMPARE(picker.Date(), QDate(2024, 5, 8));
    QCOMPARE(picker.Time(), QTime(6, 15, 20));
    picker.setDate(QDate(2023, 1, 2));
    QCOMPARE(picker.Date(), QDate(2023, 1, 2));
    QCOMPARE(picker.Time(), QTime(6, 15, 20));
    // The same rule holds when a half is written by its property name: the date set just before
    // must survive a new time.
    picker.setProperty("Time", QTime(23, 59));
    QCOMPARE(picker.property("Date").toDate(), QDate(2023, 1, 2));
    // A picker of the Time kind takes its format from the locale helper, so the test compares with
    // the helper and not with a fixed pattern.
    QCOMPARE(picker.displayFormat(), LocaleFormats::longTimeFormat());
}

// The first three columns are the settings the dialog opens with, the last three the enabled
// states expected from them.
void TestOptionsUi::enableRulesOnOpening_data()
{
    QTest::addColumn<bool>("security");
    QTest::addColumn<bool>("expire");
    QTest::addColumn<bool>("rotate");
    QTest::addColumn<bool>("expireEnabled");
    QTest::addColumn<bool>("monthsEnabled");
    QTest::addColumn<bool>("rotationEnabled");
    QTest::newRow("all off") << false << false << false << false << false << false;
    // The months box follows "Expire password after" alone, even while that box is greyed.
    QTest::newRow("expiry on, security off") << false << true << false << false << true << false;
    // With expiry off the months box opens disabled, although security is on. Ticking "Enable
    // security" by hand in the same state enables it; enableRulesOnClicks holds that other half of
    // the rule.
    QTest::newRow("security on, expiry off") << true << false << true << true << false << true;
    QTest::newRow("all on") << true << true << true << true << true << true;
}

void TestOptionsUi::enableRulesOnOpening()
{
    QFETCH(bool, security);
    QFETCH(bool, expire);
    QFETCH(bool, rotate);
    // The values are put into the settings before the dialog exists, so this tests the state set
    // up on opening and not the reaction to clicks.
    Fixture f([&](TConfig &c) {
        c.Secure.Enabled = security;
        c.ExpirePassword = expire;
        c.RotateShifts = rotate;
    });
    TfrmConfig &d = *f.dialog;
    QCOMPARE(d.chkEnableSecurity->isChecked(), security);
    // QTEST compares with the column named in its second argument, so the expected states need no
    // QFETCH of their own.
    QTEST(d.chkExpirePassword->isEnabled(), "expireEnabled");
    QTEST(d.edtMonthsPasswordExpires->isEnabled(), "monthsEnabled");
    QTEST(d.dtpLastRotationDate->isEnabled(), "rotationEnabled");
    // The rotation date and the period share one column because they are enabled and disabled
    // together.
    QTEST(d.edtRotationPeriod->isEnabled(), "rotationEnabled");
    QVERIFY_PROMPTS(f.prompter);
}

// The steps build on each other: each click starts from the state the one before it left. The
// fixture opens with security, expiry and rotation off, so the first click on each box turns it
// on.
void TestOptionsUi::enableRulesOnClicks()
{
    Fixture f;
    TfrmConfig &d = *f.dialog;
    d.chkEnableSecurity->click(); // on
    QVERIFY(d.chkExpirePassword->isEnabled());
    QVERIFY(d.edtMonthsPasswordExpires->isEnabled()); // with security, whatever expiry says
    d.chkExpirePassword->click();                     // on
    QVERIFY(d.edtMonthsPasswordExpires->isEnabled());
    d.chkExpirePassword->click(); // off
    QVERIFY(!d.edtMonthsPasswordExpires->isEnabled());
    // Expiry is already unticked here and the months box disabled. What is new is that the expiry
    // box is greyed too, and that switching security off doesn't enable the months box again.
    d.chkEnableSecurity->click(); // off
    QVERIFY(!d.chkExpirePassword->isEnabled());
    QVERIFY(!d.edtMonthsPasswordExpires->isEnabled());
    d.chkRotateShifts->click();
    QVERIFY(d.dtpLastRotationDate->isEnabled() && d.edtRotationPeriod->isEnabled());
    d.chkRotateShifts->click();
    QVERIFY(!d.dtpLastRotationDate->isEnabled() && !d.edtRotationPeriod->isEnabled());
    QVERIFY_PROMPTS(f.prompter);
}

void TestOptionsUi::liveChecks_data()
{
    // action: "empty" clears the box with Backspace, "paste:T" pastes T over it, "type:T" types T
    // after what is there. An empty message: none expected.
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("message");
    // The text expected in the box after the action, including any correction the dialog makes.
    QTest::addColumn<QString>("left");
    // The message quotes the offending text in front of its fixed wording. Here that text is
    // empty, which is why the expected message begins with a space. The box then falls back to 0.
    QTest::newRow("months emptied") << "edtMonthsPasswordExpires"
                                    << "empty"
                                    << " is not an unsigned integer value."
                                    << "0";
    // The message quotes the whole pasted text, while the box keeps what is left without the sign:
    // "-3" becomes "3".
    QTest::newRow("rotation period pasted -3") << "edtRotationPeriod"
                                               << "paste:-3"
                                               << "-3 is not an unsigned integer value."
                                               << "3";
    // The box starts with 0. Typing 5 gives "05", which is accepted; the x gives "05x", which is
    // reported. The correction drops the letter and the leading zero as well, leaving "5".
    QTest::newRow("minutes before, letter typed") << "edtBeforeClockInWindow"
                                                  << "type:5x"
                                                  << "05x is not an unsigned integer value."
                                                  << "5";
    // Nothing in "ten" can be kept as a number, so the box ends at 0, as it does when emptied.
    QTest::newRow("minutes after pasted text") << "edtAfterClockInWindow"
                                               << "paste:ten"
                                               << "ten is not an unsigned integer value."
                                               << "0";
    QTest::newRow("day length pasted -3") << "edtDayLength"
                                          << "paste:-3"
                                          << "-3 is not an unsigned integer value."
                                          << "3";
    // Unlike the months box, this one may be empty: no message, and no 0 put in. The next row
    // shows that it still rejects a sign.
    QTest::newRow("min column width emptied") << "edtMinCol"
                                              << "empty" << QString() << "";
    QTest::newRow("min column width pasted -5") << "edtMinCol"
                                                << "paste:-5"
                                                << "-5 is not an unsigned integer value."
                                                << "5";
    // The interval and the row height have no live check, so whatever is entered stays as it is;
    // okChecks_data has cases where OK rejects a value in them.
    QTest::newRow("interval unwatched") << "edtInterval"
                                        << "paste:abc" << QString() << "abc";
    QTest::newRow("row height unwatched") << "edtMinRowHeight"
                                          << "empty" << QString() << "";
}

void TestOptionsUi::liveChecks()
{
    QFETCH(QString, box);
    QFETCH(QString, action);
    QFETCH(QString, message);
    QFETCH(QString, left);
    // Every box enabled.
    Fixture f([](TConfig &c) {
        // The months box and the rotation period depend on these flags. A disabled box takes
        // neither the focus nor key strokes, so the action would leave its text unchanged.
        c.Secure.Enabled = true;
        c.ExpirePassword = true;
        c.RotateShifts = true;
    });
    QVERIFY(f.show());
    auto *edit = f.dialog->findChild<QLineEdit *>(box);
    QVERIFY(edit);
    // A box on a hidden tab page can't take the focus, so the page that contains it is brought to
    // the front first.
    for (QWidget *page : {f.dialog->tsGeneral, f.dialog->tsSchedule, f.dialog->tsShift}) {
        if (page->isAncestorOf(edit))
            f.dialog->PageControl1->setCurrentWidget(page);
    }
    edit->setFocus();
    // Must be set up before the keys are sent, because the check answers while the text is
    // changing.
    if (!message.isEmpty())
        f.prompter.expect(Icon::Information, QString(), message);

    if (action == QLatin1String("empty")) {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
    } else if (action.startsWith(QLatin1String("paste:"))) {
        // Drops the six characters of "paste:", so "paste:-3" puts "-3" on the clipboard. The text
        // then goes in through the shortcut, as it would for a user, and replaces the selected
        // contents.
        QGuiApplication::clipboard()->setText(action.mid(6));
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    } else {
        // Moves the cursor to the end without selecting anything; with a selection the first key
        // would replace the old text, and "05x" could not come about.
        edit->end(false);
        // Drops the five characters of "type:". The keys arrive one at a time, so the text is
        // checked after each of them and one message is expected, for the key that spoils it.
        QTest::keyClicks(edit, action.mid(5));
    }
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(edit->text(), left);
    // A corrected text must leave the cursor at its end, so that the user can go on typing there.
    QCOMPARE(edit->cursorPosition(), int(left.size()));
}

void TestOptionsUi::okChecks_data()
{
    // The defaults of a new installation with the changes applied; "<missing>" is a folder that
    // is not there. No message: OK is accepted.
    QTest::addColumn<QString>("changes");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("control");
    QTest::newRow("interval 30 in 20 minutes") << "start=08:00;end=08:20;interval=30"
                                               << "30 is not a valid schedule interval."
                                               << "tsSchedule"
                                               << "edtInterval";
    QTest::newRow("interval 20 in 20 minutes")
        << "start=08:00;end=08:20;interval=20" << QString() << QString() << QString();
    QTest::newRow("start after end")
        << "start=10:00;end=09:00"
        << "The schedule Start Time cannot be later than or equal to the End Time."
        << "tsSchedule"
        << "dtpStartTime";
    QTest::newRow("day length 25") << "dayLength=25"
                                   << "The Day Length cannot exceed 24 hours."
                                   << "tsSchedule"
                                   << "edtDayLength";
    QTest::newRow("day length 0") << "dayLength=0"
                                  << "0 is not a valid Day Length."
                                  << "tsSchedule"
                                  << "edtDayLength";
    QTest::newRow("unknown sidebar") << "sidebar=Middle"
                                     << "Middle is not a valid sidebar position."
                                     << "tsSchedule"
                                     << "cboSidebarPosition";
    QTest::newRow("missing folder") << "dataPath=<missing>"
                                    << "<missing> is not a valid data path."
                                    << "tsGeneral"
                                    << "diredtDataPath";
    QTest::newRow("future rotation date") << "rotate=1;period=7;lastRotation=2024-05-09"
                                          << "The last rotation date cannot be in the future."
                                          << "tsShift"
                                          << "dtpLastRotationDate";
    QTest::newRow("rotation period 0 while rotating") << "rotate=1;period=0"
                                                      << "0 is not a valid rotation period."
                                                      << "tsShift"
                                                      << "edtRotationPeriod";
    QTest::newRow("rotation period 0 while not rotating")
        << "rotate=0;period=0" << QString() << QString() << QString();
    QTest::newRow("row height 0") << "minRow=0"
                                  << "0 is not a valid Minimum Row Height."
                                  << "tsSchedule"
                                  << "edtMinRowHeight";
    // Above its setting's limit, a number is refused with its check's message: never stored cut
    // to 16 bits (65536 would become 0, 70000 4464).
    QTest::newRow("months 65536") << "months=65536"
                                  << "65536 is not a valid number of months."
                                  << "tsGeneral"
                                  << "edtMonthsPasswordExpires";
    QTest::newRow("months 65535") << "months=65535" << QString() << QString() << QString();
    QTest::newRow("minutes before 65536") << "before=65536"
                                          << "65536 is not a valid number of minutes."
                                          << "tsGeneral"
                                          << "edtBeforeClockInWindow";
    QTest::newRow("minutes after 99999999999") << "after=99999999999"
                                               << "99999999999 is not a valid number of minutes."
                                               << "tsGeneral"
                                               << "edtAfterClockInWindow";
    QTest::newRow("forgotten punch-out 65536") << "forgotten=65536"
                                               << "65536 is not a valid number of hours."
                                               << "tsGeneral"
                                               << "edtForgottenPunchOutHours";
    QTest::newRow("forgotten punch-out 0") << "forgotten=0" << QString() << QString() << QString();
    QTest::newRow("interval longer than a day") << "start=00:00;end=23:59;interval=65536"
                                                << "65536 is not a valid schedule interval."
                                                << "tsSchedule"
                                                << "edtInterval";
    QTest::newRow("rotation period 65536 while rotating") << "rotate=1;period=65536"
                                                          << "65536 is not a valid rotation period."
                                                          << "tsShift"
                                                          << "edtRotationPeriod";
    QTest::newRow("rotation period 70000 while not rotating")
        << "rotate=0;period=70000"
        << "70000 is not a valid rotation period."
        << "tsShift"
        << "edtRotationPeriod";
    QTest::newRow("column width 70000") << "minCol=70000"
                                        << "70000 is not a valid Minimum Column Width."
                                        << "tsSchedule"
                                        << "edtMinCol";
    QTest::newRow("column width 65535") << "minCol=65535" << QString() << QString() << QString();
    QTest::newRow("row height 65536") << "minRow=65536"
                                      << "65536 is not a valid Minimum Row Height."
                                      << "tsSchedule"
                                      << "edtMinRowHeight";
}

void TestOptionsUi::okChecks()
{
    QFETCH(QString, changes);
    QFETCH(QString, message);
    QFETCH(QString, page);
    QFETCH(QString, control);
    Fixture f;
    const QString missing = f.folder.path() + QStringLiteral("gone");
    changes.replace(QLatin1String("<missing>"), missing);
    message.replace(QLatin1String("<missing>"), missing);
    QVERIFY(f.show());
    TfrmConfig &d = *f.dialog;
    apply(d, changes);
    // The check of OK runs on whichever page is shown.
    d.PageControl1->setCurrentWidget(d.tsShift);

    if (message.isEmpty()) {
        d.btnOK->click();
        QVERIFY_PROMPTS(f.prompter);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(!d.isVisible());
        return;
    }
    f.prompter.expect(Icon::Information, QString(), message);
    d.btnOK->click();
    QVERIFY_PROMPTS(f.prompter);
    QVERIFY(d.isVisible());
    QCOMPARE(d.PageControl1->currentWidget()->objectName(), page);
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus);
    auto *target = d.findChild<QWidget *>(control);
    // A disabled box cannot take the focus; its page is shown.
    if (target->isEnabled())
        QVERIFY(focus == target || target->isAncestorOf(focus));
    if (auto *edit = qobject_cast<QLineEdit *>(focus); edit && control != "diredtDataPath")
        QCOMPARE(edit->selectedText(), edit->text());
    if (auto *picker = qobject_cast<QAbstractSpinBox *>(target))
        QVERIFY(picker->findChild<QLineEdit *>()->hasSelectedText());
    // Nothing was stored.
    QCOMPARE(TestFolder::readFile(f.sharedIni()), f.sharedBefore);
    QCOMPARE(f.config->MinColWidth, quint16(40));
    QCOMPARE(f.config->MonthsPasswordExpires, quint16(1));
}

void TestOptionsUi::okWritesBothFiles()
{
    Fixture f;
    TfrmConfig &d = *f.dialog;
    const QString other = f.folder.makeDir(QStringLiteral("other"));
    d.chkShowTipsAtStartUp->setChecked(false);
    d.chkEnableSecurity->click();
    d.chkExpirePassword->click();
    d.edtMonthsPasswordExpires->setText(QStringLiteral("65535"));
    d.chkUseTImeClock->setChecked(true);
    d.edtBeforeClockInWindow->setText(QStringLiteral("15"));
    d.edtAfterClockInWindow->setText(QStringLiteral("20"));
    d.edtForgottenPunchOutHours->setText(QStringLiteral("12"));
    d.diredtDataPath->setText(QStringLiteral(" ") + other.chopped(1) + QStringLiteral(" "));
    d.dtpStartTime->setTime(QTime(6, 30));
    d.dtpEndTime->setTime(QTime(23, 0));
    d.edtInterval->setText(QStringLiteral("15"));
    d.edtDayLength->setText(QStringLiteral("10"));
    d.chkShowCurrentTime->setChecked(true);
    d.chkMoveToCurrentTime->setChecked(true);
    d.cboSidebarPosition->setEditText(QStringLiteral("right"));
    d.cboBookingShape->setCurrentIndex(2);
    d.edtMinCol->setText(QStringLiteral("65535"));
    d.edtMinRowHeight->setText(QStringLiteral("44"));
    d.chkAutomaticallyFillVacancies->setChecked(false);
    d.chkRotateShifts->click();
    d.dtpLastRotationDate->setDate(QDate(2024, 4, 29));
    d.edtRotationPeriod->setText(QStringLiteral("14"));
    // The new folder is for the next start; OK says so.
    f.prompter.expect(Icon::Information, QString(),
                      QStringLiteral("The new data location takes effect the next time Rostavo "
                                     "starts: ") +
                          QDir::toNativeSeparators(other) +
                          QStringLiteral(". Until then Rostavo keeps using ") +
                          QDir::toNativeSeparators(f.data) + QLatin1Char('.'));
    d.btnOKClick();
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(d.result(), int(QDialog::Accepted));

    // The log-in flag went to the folder in use when OK was pressed, at once.
    TSecure flag;
    flag.LoadSecurity(f.data, f.prompter);
    QVERIFY(flag.Enabled);

    // The user file names the new folder; the shared settings went to the open one, and the new
    // folder was not touched at all.
    IniFile user(f.userIni());
    QVERIFY(user.load());
    QCOMPARE(user.readString("Options", "DataPath"), other);
    QCOMPARE(user.readString("Defaults", "ShowTips"), QStringLiteral("0"));
    QCOMPARE(QDir(other).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
    TConfig read(&f.prompter, f.config->ProgramFolder, f.folder.path() + QStringLiteral("user"));
    read.Initialize();
    QCOMPARE(read.DataPath, other);
    read.DataPath = f.data;
    read.ReadSharedSettings();
    QCOMPARE(read.ExpirePassword, true);
    QCOMPARE(read.MonthsPasswordExpires, quint16(65535));
    QCOMPARE(read.UseTimeClock, true);
    QCOMPARE(read.BeforeClockInWindow, quint16(15));
    QCOMPARE(read.AfterClockInWindow, quint16(20));
    QCOMPARE(read.ForgottenPunchOutHours, quint16(12));
    QCOMPARE(read.StartTime, QTime(6, 30));
    QCOMPARE(read.EndTime, QTime(23, 0));
    QCOMPARE(read.Interval, quint16(15));
    QCOMPARE(read.DayLength, quint16(10));
    QCOMPARE(read.ShowCurrentTime, true);
    QCOMPARE(read.MoveToCurrentTime, true);
    QCOMPARE(read.SidebarPosition, quint16(2));
    QCOMPARE(read.BookingShape, quint16(2));
    QCOMPARE(read.MinColWidth, quint16(65535));
    QCOMPARE(read.MinRowHeight, quint16(44));
    QCOMPARE(read.AutomaticallyFillVacancies, false);
    QCOMPARE(read.SchedFont, QStringLiteral("Tahoma"));
    QCOMPARE(read.SchedFontSize, quint16(9));
    QCOMPARE(read.RotateShifts, true);
    QCOMPARE(read.LastRotationDate, QDate(2024, 4, 29));
    QCOMPARE(read.RotationPeriod, quint16(14));
    // Only what the user changed is in the file: no font, no reports folder, no addresses.
    const QByteArray shared = TestFolder::readFile(f.sharedIni());
    for (const char *untouched : {"SchedFont", "ReportsPath", "WebAddress", "SupportEmail"})
        QVERIFY2(!shared.contains(untouched), untouched);
    // The running settings keep the open folder until the next start.
    QCOMPARE(f.config->DataPath, f.data);
    QCOMPARE(f.config->NextDataPath, other);
    QCOMPARE(f.config->MinColWidth, quint16(65535));
    QCOMPARE(f.config->Secure.Enabled, true);

    // Opened again, the dialog shows the folder of the next start; going back to the open one
    // takes nothing more to say, and the user settings name it again.
    TfrmConfig again(*f.config, f.prompter, f.clock);
    QCOMPARE(again.diredtDataPath->text(), other);
    again.diredtDataPath->setText(f.data);
    again.btnOKClick();
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(f.config->NextDataPath, QString());
    QVERIFY(user.load());
    QCOMPARE(user.readString("Options", "DataPath"), f.data);
}

void TestOptionsUi::okKeepsTheRotationDateAnotherCopyAdvanced()
{
    // This copy read 1 May; another copy rotated since and wrote 8 May. Confirming the options
    // without touching the date must not set the shared date back.
    Fixture f([](TConfig &c) {
        c.RotateShifts = true;
        c.RotationPeriod = 7;
    });
    TConfig other(&f.prompter, f.config->ProgramFolder, f.folder.path() + QStringLiteral("user"));
    other.DataPath = f.data;
    other.ReadSharedSettings();
    other.LastRotationDate = kToday;
    QVERIFY(other.WriteSharedRotationDate());

    f.dialog->edtInterval->setText(QStringLiteral("60"));
    f.dialog->btnOKClick();
    QVERIFY_PROMPTS(f.prompter);
    IniFile shared(f.sharedIni());
    QVERIFY(shared.load());
    QCOMPARE(shared.readDate("Options", "LastRotationDate", QDate()), kToday);
    QCOMPARE(shared.readInteger("Scheduler", "Interval", 0), 60);
    QCOMPARE(f.config->LastRotationDate, kToday);

    // A date the user sets is written, under the rotation lock.
    Fixture g([](TConfig &c) {
        c.RotateShifts = true;
        c.RotationPeriod = 7;
    });
    g.dialog->dtpLastRotationDate->setDate(QDate(2024, 5, 3));
    g.dialog->btnOKClick();
    QVERIFY_PROMPTS(g.prompter);
    IniFile written(g.sharedIni());
    QVERIFY(written.load());
    QCOMPARE(written.readDate("Options", "LastRotationDate", QDate()), QDate(2024, 5, 3));
}

void TestOptionsUi::openingShowsAndOkKeepsAnotherCopysOptions()
{
    // Another running copy on the same folder saves its options after this copy started.
    Fixture f;
    const auto otherCopy = [&f](const std::function<void(TConfig &)> &change) {
        TConfig other(&f.prompter, f.config->ProgramFolder,
                      f.folder.path() + QStringLiteral("user"));
        other.DataPath = f.data;
        other.ReadSharedSettings();
        change(other);
        QVERIFY(other.WriteSharedSettings());
    };
    otherCopy([](TConfig &c) { c.MinRowHeight = 44; });
    // Opening reads the file again: the dialog shows the other copy's value.
    TfrmConfig reopened(*f.config, f.prompter, f.clock);
    QCOMPARE(reopened.edtMinRowHeight->text(), QStringLiteral("44"));

    // While this dialog is open the other copy saves again; OK writes only what was changed
    // here, and this copy then holds the other's values too.
    otherCopy([](TConfig &c) {
        c.Interval = 15;
        c.UseTimeClock = true;
    });
    reopened.edtMinCol->setText(QStringLiteral("55"));
    reopened.btnOKClick();
    QVERIFY_PROMPTS(f.prompter);
    TConfig fresh(&f.prompter, f.config->ProgramFolder, f.folder.path() + QStringLiteral("user"));
    fresh.DataPath = f.data;
    fresh.ReadSharedSettings();
    QCOMPARE(fresh.MinColWidth, quint16(55));
    QCOMPARE(fresh.MinRowHeight, quint16(44));
    QCOMPARE(fresh.Interval, quint16(15));
    QCOMPARE(fresh.UseTimeClock, true);
    QCOMPARE(f.config->Interval, quint16(15));
    QCOMPARE(f.config->UseTimeClock, true);
}

void TestOptionsUi::cancelWritesNothing()
{
    // Both files are written before the dialog opens, so there are real contents to compare byte
    // for byte after Cancel.
    Fixture f([](TConfig &c) {
        c.WriteLocalSettings();
        c.WriteSharedSettings();
    });
    const QByteArray user = TestFolder::readFile(f.userIni());
    const QByteArray shared = TestFolder::readFile(f.sharedIni());
    const QByteArray flag = TestFolder::readFile(securityFilePath(f.data));
    TfrmConfig &d = *f.dialog;
    d.chkEnableSecurity->click();
    d.edtInterval->setText(QStringLiteral("15"));
    // The folder is really created, so this is an entry OK would have accepted; only Cancel keeps
    // it out of the settings.
    d.diredtDataPath->setText(f.folder.makeDir(QStringLiteral("other")));
    d.chkRotateShifts->click();
    d.dtpLastRotationDate->setDate(QDate(2024, 4, 1));
    d.btnCancel->click();
    QCOMPARE(d.result(), int(QDialog::Rejected));
    QCOMPARE(TestFolder::readFile(f.userIni()), user);
    QCOMPARE(TestFolder::readFile(f.sharedIni()), shared);
    QCOMPARE(TestFolder::readFile(securityFilePath(f.data)), flag);
    // The running settings are checked as well as the files, since a value copied into them too
    // early would not show on disk.
    QCOMPARE(f.config->Interval, quint16(30));
    QCOMPARE(f.config->DataPath, f.data);
    QCOMPARE(f.config->Secure.Enabled, false);
    QCOMPARE(f.config->RotateShifts, false);
    QCOMPARE(f.config->LastRotationDate, QDate(2024, 5, 1));
    QVERIFY_PROMPTS(f.prompter);
}

void TestOptionsUi::fontButton()
{
    // The families are taken from the system because the fonts installed differ between machines;
    // the test names none of them itself.
    const QStringList families = QFontDatabase::families();
    QVERIFY(!families.isEmpty());
    Fixture f;
    TfrmConfig &d = *f.dialog;
    QCOMPARE(d.edtFont->text(), QStringLiteral("Tahoma"));

    // Cancelled at once: the name shown stays the settings' one.
    ModalDriver driver;
    QFont shownAtStart;
    // The handler is registered before the click, because the click opens a modal dialog and
    // returns only when the handler has closed it. done() then shows that the handler was reached.
    driver.then([&](QWidget *w) {
        auto *font = qobject_cast<TScheduleFontDialog *>(w);
        QVERIFY(font);
        shownAtStart = font->currentFont();
        QVERIFY(font->btnApply->isVisible());
        font->btnCancel->click();
    });
    d.btnFont->click();
    QVERIFY(driver.done());
    QCOMPARE(d.edtFont->text(), QStringLiteral("Tahoma"));
    QCOMPARE(shownAtStart.pointSize(), 9);

    // Chosen and confirmed.
    QFont chosen;
    driver.then([&](QWidget *w) {
        auto *font = qobject_cast<TScheduleFontDialog *>(w);
        QVERIFY(font);
        QFont want(families.constFirst(), 14);
        want.setBold(true);
        font->setCurrentFont(want);
        font->cboColor->setCurrentText(QStringLiteral("Navy"));
        // Read back from the dialog instead of using "want", since the dialog may settle on a font
        // that differs from the one it was given.
        chosen = font->currentFont();
        font->btnOK->click();
    });
    d.btnFont->click();
    QVERIFY(driver.done());
    QCOMPARE(d.edtFont->text(), chosen.family());

    // Applied, then cancelled: the applied font is the one the dialog holds.
    QFont applied;
    driver.then([&](QWidget *w) {
        auto *font = qobject_cast<TScheduleFontDialog *>(w);
        QVERIFY(font);
        // This opening must start from what the last one confirmed. The colour has blue in its
        // highest byte and red in its lowest: Navy, with blue 128, is 0x800000, and the Red stored
        // at the end is 0x0000FF.
        QCOMPARE(font->currentColor(), 0x800000);
        QFont other(families.constLast(), 11);
        font->setCurrentFont(other);
        font->cboColor->setCurrentText(QStringLiteral("Red"));
        applied = font->currentFont();
        font->btnApply->click();
        // Changed after Apply and then cancelled, so the 20 points must not reach the settings;
        // the checks below expect the font noted before Apply.
        font->setCurrentFont(QFont(families.constFirst(), 20));
        font->btnCancel->click();
    });
    d.btnFont->click();
    QVERIFY(driver.done());
    QCOMPARE(d.edtFont->text(), applied.family());

    d.btnOKClick();
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(f.config->SchedFont, applied.family());
    QCOMPARE(f.config->SchedFontSize, quint16(applied.pointSize()));
    // The style is a set of bits: 1 for bold and 2 for italic, so bold italic would be 3.
    QCOMPARE(f.config->SchedFontStyle,
             quint16((applied.bold() ? 1 : 0) | (applied.italic() ? 2 : 0)));
    QCOMPARE(f.config->SchedFontColor, 0x0000FF);
}

void TestOptionsUi::helpTopics()
{
    Fixture f;
    QVERIFY(f.show());
    TfrmConfig &d = *f.dialog;
    // Has to be listening before the first request, since the order of all four is compared.
    QSignalSpy topics(&d, &TfrmConfig::helpRequested);
    d.btnHelp->click();
    for (QWidget *page : {d.tsGeneral, d.tsSchedule, d.tsShift}) {
        d.PageControl1->setCurrentWidget(page);
        // F1 goes to the dialog itself, so the topic depends on the page shown and not on which
        // control has the focus.
        QTest::keyClick(&d, Qt::Key_F1);
    }
    QList<int> asked;
    for (const QList<QVariant> &args : topics)
        asked << args.at(0).toInt();
    // The first number comes from the Help button, pressed while the dialog was on its opening
    // page; the other three come from F1 on General, Schedule and Shift, in that order.
    QCOMPARE(asked, (QList<int>{260, 270, 280, 292}));
    QVERIFY_PROMPTS(f.prompter);
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestOptionsUi)
#include "tst_options_ui.moc"
