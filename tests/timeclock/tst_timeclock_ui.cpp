// The Time Clock and Messages windows offscreen over real data folders, with the test clock, and
// the main window's punch-clock loop and messages after a log-in. Modal windows are answered by
// ModalDriver; every message box is a scripted prompt.

#include "scheduling/SchedulingFixture.h"

#include "accounts/ui/fLogin.h"
#include "schedule_window/fMain.h"
#include "scheduling/StaffMessages.h"
#include "support/ModalDriver.h"
#include "timeclock/ui/fMessages.h"
#include "timeclock/ui/fTimeClock.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

#include <memory>

using Icon = Prompter::Icon;

namespace {

const QDate Monday(2024, 5, 6); // weekday 2 of the weekly template

QDateTime at(int h, int m = 0)
{
    return QDateTime(Monday, QTime(h, m));
}

// A data folder with the settings a start-up reads, and the main window over it.
struct Terminal : DataFolder
{
    std::unique_ptr<TfrmMain> window;

    explicit Terminal(const QDateTime &now = at(9)) : DataFolder(now)
    {
        config->Initialize();
        config->DataPath = data.path();
        config->ReadSharedSettings();
    }
    ~Terminal() { window.reset(); }

    TfrmMain &main()
    {
        if (!window) {
            window = std::make_unique<TfrmMain>(*config, *dm, &prompter);
            window->ReloadPersonList();
        }
        return *window;
    }
    void loginOn()
    {
        config->Secure.Enabled = true;
        config->Secure.CreateSecurityFile(data.path(), prompter);
    }
    void message(const QString &to, const QDateTime &stamp, const QString &text, bool read)
    {
        add("Messages", {{QStringLiteral("EmployeeID"), to},
                         {QStringLiteral("MessageTimeStamp"), stamp},
                         {QStringLiteral("Message"), text},
                         {QStringLiteral("Read"), read}});
    }
    QStringList punches()
    {
        return rows(
            QStringLiteral("SELECT EmployeeID, StartTime, EndTime FROM EmployeeTime ORDER BY ID"));
    }
};

QString iso(const QDateTime &dt)
{
    return dt.toString(Qt::ISODateWithMs);
}

template <typename T> T *as(QWidget *w)
{
    auto *t = qobject_cast<T *>(w);
    if (!t)
        qWarning("a %s came where a %s was expected", w->metaObject()->className(),
                 T::staticMetaObject.className());
    return t;
}

// Driver steps. Each closes its window; should a check in it fail first, the window is closed
// here all the same, so that the test goes on to report instead of waiting for ever.
struct Script : ModalDriver
{
    Script &step(Step step)
    {
        then([step](QWidget *w) {
            const QPointer<QWidget> window(w);
            step(w);
            if (auto *dialog = qobject_cast<QDialog *>(window.data());
                dialog && dialog->isVisible())
                dialog->reject();
        });
        return *this;
    }
};

ModalDriver::Step logIn(const QString &id, const QString &password = QString())
{
    return [id, password](QWidget *w) {
        auto *dialog = as<TfrmLogin>(w);
        QVERIFY(dialog);
        dialog->LoginID->setEditText(id);
        dialog->edtPassword->setText(password);
        dialog->btnOK->click();
    };
}

ModalDriver::Step cancelLogIn()
{
    return [](QWidget *w) {
        auto *dialog = as<TfrmLogin>(w);
        QVERIFY(dialog);
        dialog->btnCancel->click();
    };
}

// Presses Enter where the keyboard is: the punch button there is to press.
ModalDriver::Step pressEnterOnClock(const QString &employee, bool clockedIn)
{
    return [employee, clockedIn](QWidget *w) {
        auto *clock = as<TfrmTimeClock>(w);
        QVERIFY(clock);
        QCOMPARE(clock->lblEmployee->text(), employee);
        QCOMPARE(clock->btnOut->isEnabled(), clockedIn);
        QCOMPARE(clock->focusWidget(), clockedIn ? clock->btnOut : clock->btnIn);
        QTest::keyClick(clock->focusWidget(), Qt::Key_Return);
    };
}

// The last step of a script: a window nobody expected. It is closed, so the test goes on, and
// fails the test.
ModalDriver::Step unexpectedWindow()
{
    return [](QWidget *w) {
        QTest::qFail(qPrintable(QStringLiteral("unexpected window %1 \"%2\"")
                                    .arg(QString::fromLatin1(w->metaObject()->className()),
                                         w->windowTitle())),
                     __FILE__, __LINE__);
        if (auto *d = qobject_cast<QDialog *>(w))
            d->reject();
        else
            w->close();
    };
}

QStringList gridTexts(QTableWidget *grid, int column)
{
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << grid->item(r, column)->text();
    return out;
}

QStringList gridTexts(QTableView *grid, int column)
{
    QStringList out;
    const QAbstractItemModel *m = grid->model();
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, column).data().toString();
    return out;
}

QList<bool> gridChecks(QTableWidget *grid, int column)
{
    QList<bool> out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << (grid->item(r, column)->checkState() == Qt::Checked);
    return out;
}

void doubleClickRow(QTableWidget *grid, int row)
{
    // As a mouse sends it: a click, then the second press as a double-click, then its release.
    const QPoint at = grid->visualRect(grid->model()->index(row, 1)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

} // namespace

class TestTimeClockUi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void clockedOut();
    void clockedIn();
    void forgottenPunchOut_data();
    void forgottenPunchOut();
    void punchInWindow_data();
    void punchInWindow();

    void messagesWindow();
    void messagesCommand();

    void punchClockTerminal();
    void administratorKeepsTheMainWindow();
    void messagesAfterLogIn_data();
    void messagesAfterLogIn();
};

void TestTimeClockUi::cleanup()
{
    // A main window that closed told the application to quit, which ends every event loop that
    // starts afterwards (the next modal window's too) until the application's own loop has run
    // once: let it run, and quit at once.
    QTimer::singleShot(0, qApp, []() { QCoreApplication::exit(0); });
    QApplication::exec();
}

void TestTimeClockUi::clockedOut()
{
    Terminal f(at(8, 58));
    f.add("EmployeeTime", {{"EmployeeID", "Bob"}, {"StartTime", at(7)}, {"EndTime", at(8)}});
    f.add("EmployeeTime", {{"EmployeeID", "Ann"}, {"StartTime", at(6)}, {"EndTime", at(7)}});
    f.config->CurrentLoginID = QStringLiteral("Ann");
    {
        TfrmTimeClock clock(*f, f.prompter);
        QCOMPARE(clock.windowTitle(), QStringLiteral("Time Clock"));
        QVERIFY(clock.btnIn->isEnabled() && clock.edtIn->isEnabled());
        QVERIFY(!clock.btnOut->isEnabled() && !clock.edtOut->isEnabled());
        QVERIFY(clock.btnIn->isDefault() && !clock.btnOut->isDefault());
        QCOMPARE(clock.btnIn->toolTip(), QStringLiteral("Start billing"));
        QCOMPARE(clock.btnOut->toolTip(), QStringLiteral("Stop billing"));
        QVERIFY(clock.edtIn->text().isEmpty());
        // Every employee's punches, on the last row.
        QCOMPARE(gridTexts(clock.DBGrid1, 1), QStringList({"Bob", "Ann"}));
        QCOMPARE(clock.DBGrid1->model()->index(1, 2).data().toString(), PunchTimeText(at(6)));
        QCOMPARE(clock.DBGrid1->currentIndex().row(), 1);
        // Large enough to read from a step away.
        QVERIFY(clock.btnIn->font().pointSizeF() > clock.btnCancel->font().pointSizeF() * 1.4);

        Script driver;
        driver.step([](QWidget *w) { as<TfrmTimeClock>(w)->btnCancel->click(); });
        QCOMPARE(clock.exec(), int(QDialog::Rejected));
    }
    QCOMPARE(f.punches().size(), 2);

    TfrmTimeClock clock(*f, f.prompter);
    Script driver;
    driver.step(pressEnterOnClock(QStringLiteral("Ann"), false));
    QCOMPARE(clock.exec(), int(QDialog::Accepted));
    QVERIFY(driver.done());
    QCOMPARE(clock.edtIn->text(), PunchTimeText(at(8, 58)));
    QCOMPARE(f.punches().last(), "Ann|" + iso(at(8, 58)) + "|NULL");
}

void TestTimeClockUi::clockedIn()
{
    Terminal f(at(17, 3));
    f.add("EmployeeTime", {{"EmployeeID", "Ann"}, {"StartTime", at(9)}});
    f.config->CurrentLoginID = QStringLiteral("Ann");
    // A punch-in window with nothing scheduled: punching out is never refused.
    f.config->BeforeClockInWindow = 15;
    TfrmTimeClock clock(*f, f.prompter);
    QCOMPARE(clock.edtIn->text(), PunchTimeText(at(9)));
    QVERIFY(!clock.btnIn->isEnabled() && !clock.edtIn->isEnabled());
    QVERIFY(clock.btnOut->isEnabled() && clock.btnOut->isDefault());

    Script driver;
    driver.step(pressEnterOnClock(QStringLiteral("Ann"), true));
    QCOMPARE(clock.exec(), int(QDialog::Accepted));
    QCOMPARE(clock.edtOut->text(), PunchTimeText(at(17, 3)));
    QCOMPARE(f.punches(), QStringList("Ann|" + iso(at(9)) + "|" + iso(at(17, 3))));
}

void TestTimeClockUi::forgottenPunchOut_data()
{
    // Ann punched in on Monday at 09:00 and comes to punch out on Tuesday at noon.
    QTest::addColumn<bool>("scheduled"); // her Monday shift 09:00-17:00 in the template
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("end"); // "17" the shift's end, "now", "" still open
    QTest::newRow("closed at the shift's end") << true << int(Prompter::Yes) << "17";
    QTest::newRow("punched out now") << true << int(Prompter::No) << "now";
    QTest::newRow("cancelled") << true << int(Prompter::Cancel) << "";
    QTest::newRow("no shift: out now all the same") << false << int(Prompter::Yes) << "now";
    QTest::newRow("no shift: left open") << false << int(Prompter::No) << "";
}

void TestTimeClockUi::forgottenPunchOut()
{
    QFETCH(bool, scheduled);
    QFETCH(int, answer);
    QFETCH(QString, end);
    const QDateTime now(Monday.addDays(1), QTime(12, 0));
    Terminal f(now);
    f.employee(QStringLiteral("Ann"), 0, 40);
    if (scheduled) {
        f.shift(QStringLiteral("Day"), tv(9), tv(17));
        f.schedule(1, QStringLiteral("Day"), QStringLiteral("MoTu"), 1);
        f.place(1, QStringLiteral("Ann"), 2);
    }
    f.add("EmployeeTime", {{"EmployeeID", "Ann"}, {"StartTime", at(9)}});
    f.config->CurrentLoginID = QStringLiteral("Ann");
    const QString asked = QStringLiteral("You punched in at ") + PunchTimeText(at(9)) +
                          QStringLiteral(", more than 16 hours ago. Did you forget to punch out? ");
    if (scheduled)
        f.prompter.expect(Icon::Question, QStringLiteral("Forgotten punch-out?"),
                          asked +
                              QStringLiteral("Yes closes that punch at the end of its shift, ") +
                              PunchTimeText(at(17)) + QStringLiteral("; No punches out now."),
                          Prompter::Answer(answer));
    else
        f.prompter.expect(Icon::Question, QStringLiteral("Forgotten punch-out?"),
                          asked + QStringLiteral("No scheduled shift tells when it ended. Punch "
                                                 "out now all the same?"),
                          Prompter::Answer(answer));

    TfrmTimeClock clock(*f, f.prompter);
    QVERIFY(clock.btnOut->isEnabled());
    clock.show();
    clock.btnOut->click();
    QVERIFY_PROMPTS(f.prompter);
    const QString stored =
        end.isEmpty() ? QStringLiteral("NULL") : iso(end == QLatin1String("now") ? now : at(17));
    QCOMPARE(f.punches(), QStringList("Ann|" + iso(at(9)) + "|" + stored));
    // Left open, the window stays for another try; otherwise it has closed with OK.
    QCOMPARE(clock.isVisible(), end.isEmpty());
    if (!end.isEmpty())
        QCOMPARE(clock.result(), int(QDialog::Accepted));
}

void TestTimeClockUi::punchInWindow_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::addColumn<QList<int>>("shiftStarts"); // hours of the shifts Ann works today
    QTest::addColumn<QTime>("now");
    QTest::addColumn<bool>("allowed");

    const QList<int> nine{9}, twoShifts{9, 14}, none;
    QTest::newRow("15 before: 08:44 too early") << 15 << 0 << nine << QTime(8, 44) << false;
    QTest::newRow("15 before: 08:46") << 15 << 0 << nine << QTime(8, 46) << true;
    QTest::newRow("15 before, none after: late in the day")
        << 15 << 0 << nine << QTime(16, 30) << true;
    QTest::newRow("10 after, none before: early") << 0 << 10 << nine << QTime(6, 0) << true;
    QTest::newRow("10 after: 09:09") << 0 << 10 << nine << QTime(9, 9) << true;
    QTest::newRow("10 after: 09:11 too late") << 0 << 10 << nine << QTime(9, 11) << false;
    QTest::newRow("two shifts: 13:50 before the second")
        << 15 << 10 << twoShifts << QTime(13, 50) << true;
    QTest::newRow("two shifts: between the windows")
        << 15 << 10 << twoShifts << QTime(11, 0) << false;
    QTest::newRow("one side set, nothing scheduled") << 15 << 0 << none << QTime(9, 0) << false;
    QTest::newRow("no window, nothing scheduled") << 0 << 0 << none << QTime(3, 0) << true;
}

void TestTimeClockUi::punchInWindow()
{
    QFETCH(int, before);
    QFETCH(int, after);
    QFETCH(QList<int>, shiftStarts);
    QFETCH(QTime, now);
    QFETCH(bool, allowed);
    Terminal f(QDateTime(Monday, now));
    f.employee(QStringLiteral("Ann"), 0, 40);
    for (int i = 0; i < shiftStarts.size(); ++i) {
        const QString shift = QStringLiteral("S%1").arg(i);
        f.shift(shift, tv(shiftStarts.at(i)), tv(shiftStarts.at(i) + 4));
        f.schedule(i + 1, shift, QStringLiteral("MoTu"), 1);
        f.place(i + 1, QStringLiteral("Ann"), 2);
    }
    // Scheduled on another weekday only: that shift does not count today.
    f.shift(QStringLiteral("Other"), tv(3), tv(5));
    f.schedule(9, QStringLiteral("Other"), QStringLiteral("We"), 1);
    f.place(9, QStringLiteral("Ann"), 4);
    f.config->BeforeClockInWindow = quint16(before);
    f.config->AfterClockInWindow = quint16(after);
    f.config->CurrentLoginID = QStringLiteral("Ann");
    if (!allowed)
        f.prompter.expect(Icon::Information, QString(),
                          QStringLiteral("Sorry you are outside the punch in window."));

    TfrmTimeClock clock(*f, f.prompter);
    Script driver;
    driver.step([](QWidget *w) { as<TfrmTimeClock>(w)->btnIn->click(); });
    QCOMPARE(clock.exec(), int(allowed ? QDialog::Accepted : QDialog::Rejected));
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(f.punches(),
             allowed ? QStringList("Ann|" + iso(QDateTime(Monday, now)) + "|NULL") : QStringList());
}

void TestTimeClockUi::messagesWindow()
{
    Terminal f;
    const QString tom = QStringLiteral("Tom");
    f.message(tom, at(8), QStringLiteral("old unread"), false);
    f.message(tom, at(10), QStringLiteral("read one"), true);
    f.message(tom, at(9), QStringLiteral("new unread"), false);
    f.message(QStringLiteral("Ann"), at(9), QStringLiteral("for Ann"), false);
    f.config->CurrentLoginID = tom;
    const QString readFlags = QStringLiteral(
        "SELECT Message, Read FROM Messages WHERE EmployeeID = 'Tom' ORDER BY MessageTimeStamp");

    TfrmMessages window(*f);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.windowTitle(), QStringLiteral("Messages"));
    QTableWidget *grid = window.DBGrid1;
    QCOMPARE(gridTexts(grid, 1), QStringList({"new unread", "old unread", "read one"}));
    QCOMPARE(gridChecks(grid, 2), QList<bool>({false, false, true}));
    QCOMPARE(grid->item(0, 0)->text(), PunchTimeText(at(9)));

    // Opening an unread message shows it and marks it read in the table; the list stays as it
    // was shown.
    doubleClickRow(grid, 1);
    QCOMPARE(window.edtTimeStamp->text(), PunchTimeText(at(8)));
    QCOMPARE(window.memMessage->toPlainText(), QStringLiteral("old unread"));
    QVERIFY(window.chkRead->isChecked());
    QCOMPARE(f.rows(readFlags),
             QStringList({"old unread|true", "new unread|false", "read one|true"}));
    QCOMPARE(gridTexts(grid, 1), QStringList({"new unread", "old unread", "read one"}));
    QCOMPARE(gridChecks(grid, 2), QList<bool>({false, false, true}));

    // A read message is shown as read.
    doubleClickRow(grid, 2);
    QCOMPARE(window.memMessage->toPlainText(), QStringLiteral("read one"));
    QVERIFY(window.chkRead->isChecked());

    // Enter on the list opens the current message, as a double-click does.
    grid->setCurrentCell(0, 1);
    QTest::keyClick(grid, Qt::Key_Return);
    QVERIFY(window.isVisible());
    QCOMPARE(window.memMessage->toPlainText(), QStringLiteral("new unread"));
    QCOMPARE(f.rows(readFlags),
             QStringList({"old unread|true", "new unread|true", "read one|true"}));
    QCOMPARE(f.scalar(QStringLiteral("SELECT Read FROM Messages WHERE EmployeeID = 'Ann'")),
             QVariant(false));
}

void TestTimeClockUi::messagesCommand()
{
    // Log-in off: nobody is logged in, so the command lists the messages addressed to nobody.
    Terminal f;
    f.message(QString(), at(8), QStringLiteral("to nobody"), false);
    f.message(QStringLiteral("Tom"), at(8), QStringLiteral("to Tom"), false);
    TfrmMain &w = f.main();
    w.ApplyDisplaySettings();
    QVERIFY(w.Messages1->isEnabled());
    QVERIFY(!TfrmMain::notBuiltYet().contains(QStringLiteral("Messages1")));
    QList<int> topics;
    TfrmMain::Services services;
    services.showHelpTopic = [&topics](int topic) { topics << topic; };
    w.setServices(services);

    Script driver;
    driver
        .step([](QWidget *win) {
            auto *messages = as<TfrmMessages>(win);
            QVERIFY(messages);
            QCOMPARE(gridTexts(messages->DBGrid1, 1), QStringList("to nobody"));
            QTest::keyClick(messages, Qt::Key_F1);
            messages->reject();
        })
        .step(unexpectedWindow());
    w.Messages1->trigger();
    QCOMPARE(driver.stepsLeft(), 1);
    QCOMPARE(topics, QList<int>{108});
}

void TestTimeClockUi::punchClockTerminal()
{
    // Time clock on, log-in off: Ann and Tom punch at the log-in screen one after another; Tom,
    // a manager, reads his understaffing message on the way; Cancel ends the program.
    Terminal f(at(8, 50));
    f.config->UseTimeClock = true;
    f.employee(QStringLiteral("Ann"), 0, 40);
    f.add("Employees", {{"EmployeeID", "Tom"}, {"Level", "M"}, {"Password", "chef1"}});
    const QString shortage = UnderstaffedMessage(QStringLiteral("Kitchen"), 2, 2, 1);
    f.message(QStringLiteral("Tom"), at(7), shortage, false);
    TfrmMain &w = f.main();

    Script driver;
    driver.step(logIn(QStringLiteral("Ann")))
        .step(pressEnterOnClock(QStringLiteral("Ann"), false))
        .step(logIn(QStringLiteral("Tom"), QStringLiteral("chef1")))
        .step([](QWidget *win) {
            auto *messages = as<TfrmMessages>(win);
            QVERIFY(messages);
            QCOMPARE(messages->DBGrid1->rowCount(), 1);
            messages->DBGrid1->setCurrentCell(0, 1);
            QTest::keyClick(messages->DBGrid1, Qt::Key_Return);
            messages->reject();
        })
        .step(pressEnterOnClock(QStringLiteral("Tom"), false))
        .step([&f](QWidget *win) {
            f.clock.set(at(17)); // Ann comes back at the end of her day
            logIn(QStringLiteral("Ann"))(win);
        })
        .step(pressEnterOnClock(QStringLiteral("Ann"), true))
        .step(cancelLogIn())
        .step(unexpectedWindow());
    w.Login1Click();
    QCOMPARE(driver.stepsLeft(), 1);
    QVERIFY(w.wasClosed());
    QCOMPARE(f.punches(), QStringList({"Ann|" + iso(at(8, 50)) + "|" + iso(at(17)),
                                       "Tom|" + iso(at(8, 50)) + "|NULL"}));
    QCOMPARE(f.scalar(QStringLiteral("SELECT Read FROM Messages WHERE EmployeeID = 'Tom'")),
             QVariant(true));
    QVERIFY_PROMPTS(f.prompter);
}

void TestTimeClockUi::administratorKeepsTheMainWindow()
{
    // Log-in on as well: the Administrator leaves the loop for the main window, which stays as
    // it is; even with an unread message, no Messages window opens for that account.
    Terminal f;
    f.loginOn();
    f.config->UseTimeClock = true;
    f.add("Employees", {{"EmployeeID", "Ann"}, {"Password", "latte1"}});
    f.message(QStringLiteral("Administrator"), at(8), QStringLiteral("for the admin"), false);
    TfrmMain &w = f.main();
    const QString caption = w.windowTitle();

    {
        Script driver;
        driver.step(logIn(QStringLiteral("Ann"), QStringLiteral("latte1")))
            .step([](QWidget *win) { as<TfrmTimeClock>(win)->btnCancel->click(); })
            .step(logIn(QStringLiteral("Administrator")))
            .step(unexpectedWindow());
        w.Login1Click();
        QCOMPARE(driver.stepsLeft(), 1);
    }
    QVERIFY(!w.wasClosed());
    QCOMPARE(w.windowTitle(), caption);
    QCOMPARE(f.config->CurrentLoginID, QStringLiteral("Administrator"));
    QVERIFY(f.punches().isEmpty()); // Ann cancelled her punch
    QVERIFY(w.Logout1->isEnabled());

    // Log-out returns to the punch-clock loop, not to the plain log-in.
    Script again;
    again.step(logIn(QStringLiteral("Ann"), QStringLiteral("latte1")))
        .step(pressEnterOnClock(QStringLiteral("Ann"), false))
        .step(cancelLogIn())
        .step(unexpectedWindow());
    w.Logout1->trigger();
    QCOMPARE(again.stepsLeft(), 1);
    QVERIFY(w.wasClosed());
    QCOMPARE(f.punches().size(), 1);
    QVERIFY_PROMPTS(f.prompter);
}

void TestTimeClockUi::messagesAfterLogIn_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<bool>("unread");
    QTest::addColumn<bool>("window");

    QTest::newRow("unread message") << "Ann" << true << true;
    QTest::newRow("only read messages") << "Ann" << false << false;
    QTest::newRow("Administrator") << "Administrator" << true << false;
    QTest::newRow("ID with a single quote") << "O'Brien" << true << true;
}

void TestTimeClockUi::messagesAfterLogIn()
{
    QFETCH(QString, account);
    QFETCH(bool, unread);
    QFETCH(bool, window);
    Terminal f;
    f.loginOn();
    f.add("Employees", {{"EmployeeID", "Ann"}});
    f.add("Employees", {{"EmployeeID", "O'Brien"}});
    f.message(account, at(8), QStringLiteral("first"), true);
    f.message(account, at(9), QStringLiteral("second"), !unread);
    f.message(QStringLiteral("Bob"), at(9), QStringLiteral("for Bob"), false);
    TfrmMain &w = f.main();

    Script driver;
    driver.step(logIn(account));
    if (window)
        driver.step([](QWidget *win) {
            auto *messages = as<TfrmMessages>(win);
            QVERIFY(messages);
            QCOMPARE(gridTexts(messages->DBGrid1, 1), QStringList({"second", "first"}));
            messages->reject();
        });
    driver.step(unexpectedWindow());
    w.Login1Click();
    QCOMPARE(driver.stepsLeft(), 1);
    QCOMPARE(f.config->CurrentLoginID, account);
    QVERIFY(!w.wasClosed());
    QVERIFY_PROMPTS(f.prompter);
}

QTEST_MAIN(TestTimeClockUi)
#include "tst_timeclock_ui.moc"
