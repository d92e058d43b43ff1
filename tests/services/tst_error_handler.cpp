/*
 * Checks what happens when an exception escapes an event handler or start-up code: a modal dialog
 * reports it, and the program then goes on or ends. Each test arms a ModalDriver before the error
 * is raised. The driver's callback gets the open dialog, copies its texts with look() and answers
 * with press(), since nobody is there to click. Endings that finish the process cannot run inside
 * the test, so runChild() starts this same executable with a mode argument and judges its exit and
 * output. main() therefore has to recognise those modes before it sets up the tests.
 */
#include "data/engine/EngineError.h"
#include "support/ErrorHandler.h"
#include "support/ModalDriver.h"

#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

#include <iostream>
#include <stdexcept>

namespace {

// Copies of the dialog's texts, so that they can still be compared after the dialog has closed.
struct Seen
{
    QString title;
    QString text;
    QString informative;
    QString details;
    QStringList buttons;
};

// A null pointer or a widget that is no message box gives a Seen with empty fields, so a wrong
// dialog shows up as a failed comparison and not as a crash.
Seen look(QWidget *w)
{
    Seen s;
    auto *box = qobject_cast<QMessageBox *>(w);
    if (!box)
        return s;
    s.title = box->windowTitle();
    s.text = box->text();
    s.informative = box->informativeText();
    s.details = box->detailedText();
    for (QAbstractButton *b : box->buttons()) {
        // The details toggle has the action role. Leaving it out keeps the list to the answers a
        // user can give.
        if (box->buttonRole(b) != QMessageBox::ActionRole) // "Show Details..."
            s.buttons << b->text();
    }
    // Sorting frees the checks from the order in which the box returns its buttons. Expected lists
    // are therefore written alphabetically.
    s.buttons.sort();
    return s;
}

// The name is the button's object name, not its caption. If it is not found, only a warning is
// logged and the dialog stays open.
void press(QWidget *w, const char *name)
{
    auto *button = w->findChild<QPushButton *>(QString::fromLatin1(name));
    if (button)
        button->click();
    else
        qWarning("no button %s", name);
}

// The program as a separate process, for the endings that leave no process to test in.
int childCloseChoice(int argc, char *argv[])
{
    RostavoApplication app(argc, argv);
    ModalDriver driver;
    driver.then([](QWidget *w) {
        std::cout << "dialog: " << look(w).text.toStdString() << std::endl;
        press(w, "btnClose");
    });
    // The timer can fire only once exec() runs, so the exception is thrown during event delivery,
    // unlike the one in childTerminate().
    QTimer::singleShot(0, &app, []() { throw std::runtime_error("stock count went negative"); });
    const int rc = app.exec();
    std::cout << "exec returned " << rc << std::endl;
    return rc;
}

// Throws before exec() is reached, so the exception leaves main() and ends in std::terminate. The
// driver has to be armed by then, because the dialog appears on that path.
int childTerminate(int argc, char *argv[])
{
    RostavoApplication app(argc, argv);
    ModalDriver driver;
    driver.then([](QWidget *w) {
        const Seen s = look(w);
        // std::endl flushes before the button is pressed. The process ends abnormally after that,
        // and text still in the buffer would be lost to the parent.
        std::cout << "dialog: " << s.text.toStdString() << std::endl;
        std::cout << "buttons: " << s.buttons.join(QLatin1Char(',')).toStdString() << std::endl;
        press(w, "btnClose");
    });
    // Start-up code before the event loop: nothing catches this.
    throw std::logic_error("settings object missing");
}

} // namespace

class TestErrorHandler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void errorFromTimerShownAndProgramGoesOn_data();
    void errorFromTimerShownAndProgramGoesOn();
    void errorFromButtonClick();
    void noSecondDialogOverTheFirst();
    void closeChoiceEndsEventLoop();
    void lastResortOutsideEvents();

private:
    QProcess::ExitStatus runChild(const char *mode, int *code, QString *out, QString *err);
};

// "kind" selects what the timer throws, "text" must equal the dialog's main text, and "detail"
// need only occur somewhere in the detailed text.
void TestErrorHandler::errorFromTimerShownAndProgramGoesOn_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("detail");
    QTest::newRow("standard exception") << "std"
                                        << "disk full"
                                        << "Kind: std::runtime_error";
    // The code is expected as a number: EngineCode::RowLocked appears as 10241.
    QTest::newRow("engine error with its code") << "engine"
                                                << "The record is locked by another user."
                                                << "Kind: engine error, code 10241";
    QTest::newRow("not an exception class") << "int"
                                            << "An error of an unknown kind."
                                            << "Kind: unknown";
    // An exception whose what() is empty must still give the user a sentence to read.
    QTest::newRow("no message") << "empty"
                                << "An error without any description."
                                << "Kind: std::runtime_error";
}

void TestErrorHandler::errorFromTimerShownAndProgramGoesOn()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QString, detail);
    QObject receiver;
    Seen seen;
    ModalDriver driver;
    driver.then([&](QWidget *w) {
        seen = look(w);
        press(w, "btnContinue");
    });
    // A timer of the program's own, as the data module's and the main window's are.
    QTimer timer;
    timer.setSingleShot(true);
    // Runs inside the timer's own event delivery, which is why the details name QTimer as the
    // place and not the receiver.
    connect(&timer, &QTimer::timeout, &receiver, [kind]() {
        if (kind == QLatin1String("std"))
            throw std::runtime_error("disk full");
        if (kind == QLatin1String("engine"))
            throw EngineError(EngineCode::RowLocked,
                              QStringLiteral("The record is locked by another user."));
        if (kind == QLatin1String("empty"))
            throw std::runtime_error("");
        // Reached by the "int" row. An int has no what(), so the dialog has neither a message nor
        // a type to show.
        throw 42;
    });
    timer.start(1);
    // Runs the event loop while it waits. The timer fires, and the dialog opens and is answered,
    // within this line.
    QTRY_VERIFY(driver.done());
    QCOMPARE(seen.title, QStringLiteral("Unexpected error"));
    QCOMPARE(seen.text, text);
    QVERIFY(seen.informative.contains(QLatin1String("You can go on working")));
    QCOMPARE(seen.buttons,
             (QStringList{QStringLiteral("Close Rostavo"), QStringLiteral("Continue")}));
    QVERIFY2(seen.details.contains(detail), qPrintable(seen.details));
    QVERIFY(seen.details.contains(QLatin1String("Where: QTimer handling Timer")));
    QVERIFY(seen.details.contains(QStringLiteral("Program: Rostavo " ROSTAVO_VERSION)));
    // Polled, because the dialog may still be closing when the driver reports that it is done.
    QTRY_VERIFY(!UnexpectedErrorDialog());

    // The program goes on: events are delivered as before.
    bool later = false;
    QTimer::singleShot(0, &receiver, [&later]() { later = true; });
    QTRY_VERIFY(later);
}

void TestErrorHandler::errorFromButtonClick()
{
    QWidget window;
    auto *button = new QPushButton(QStringLiteral("Assign"), &window);
    int clicks = 0;
    connect(button, &QPushButton::clicked, &window, [&clicks]() {
        ++clicks;
        throw std::runtime_error("assignment failed");
    });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The second round shows that an answered error leaves both the handler and the button usable.
    // The click count must read 1, then 2.
    for (int round = 1; round <= 2; ++round) {
        QString shown;
        ModalDriver driver;
        driver.then([&](QWidget *w) {
            shown = look(w).text;
            press(w, "btnContinue");
        });
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(driver.done());
        QCOMPARE(shown, QStringLiteral("assignment failed"));
        QCOMPARE(clicks, round);
        // The exception cuts through the button's release handling, which must not leave it
        // looking pressed.
        QVERIFY(!button->isDown());
        QVERIFY(window.isVisible());
    }
}

void TestErrorHandler::noSecondDialogOverTheFirst()
{
    QObject receiver;
    // Starts as false, so only a true result from ShowUnexpectedError() can pass the check below.
    bool secondGoesOn = false;
    QMessageBox *first = nullptr;
    QMessageBox *duringSecond = nullptr;
    ModalDriver driver;
    driver.then([&](QWidget *w) {
        first = qobject_cast<QMessageBox *>(w);
        // An error reported while the dialog is open goes to standard error only.
        secondGoesOn = ShowUnexpectedError({QStringLiteral("second"), QString()});
        duringSecond = UnexpectedErrorDialog();
        press(w, "btnContinue");
    });
    QTimer::singleShot(0, &receiver, []() { throw std::runtime_error("first"); });
    QTRY_VERIFY(driver.done());
    QVERIFY(first);
    QVERIFY(secondGoesOn);
    // Only addresses are compared here. The dialog may be gone by now, so neither pointer may be
    // dereferenced.
    QCOMPARE(duringSecond, first);
}

// The mode is the only argument passed, which matches the argc == 2 test in main(). Results come
// back through the pointers, and none of them may be null.
QProcess::ExitStatus TestErrorHandler::runChild(const char *mode, int *code, QString *out,
                                                QString *err)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(mode)});
    // A child stuck on an unanswered dialog is killed after 60 seconds. The second wait lets the
    // process finish before its exit code and output are read.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
    }
    *code = p.exitCode();
    *out = QString::fromUtf8(p.readAllStandardOutput());
    *err = QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus();
}

void TestErrorHandler::closeChoiceEndsEventLoop()
{
    int code = 0;
    QString out, err;
    QCOMPARE(runChild("--close-choice", &code, &out, &err), QProcess::NormalExit);
    // The 1 is seen twice: the child prints what exec() returned and then returns the same value
    // from main().
    QCOMPARE(code, 1);
    QVERIFY2(out.contains(QLatin1String("dialog: stock count went negative\n")), qPrintable(out));
    QVERIFY(out.contains(QLatin1String("exec returned 1\n")));
    QVERIFY2(err.contains(QLatin1String("Rostavo: unexpected error: stock count went negative\n")),
             qPrintable(err));
}

void TestErrorHandler::lastResortOutsideEvents()
{
    int code = 0;
    QString out, err;
    // std::terminate ends in an abort, which QProcess reports as a crash. The exit code has no
    // meaning then and is not compared.
    QCOMPARE(runChild("--terminate", &code, &out, &err), QProcess::CrashExit);
    QVERIFY2(out.contains(QLatin1String("dialog: settings object missing\n")), qPrintable(out));
    // The program cannot go on from there: closing is the only choice.
    QVERIFY(out.contains(QLatin1String("buttons: Close Rostavo\n")));
    QVERIFY2(err.contains(QLatin1String("Rostavo: unexpected error: settings object missing\n")),
             qPrintable(err));
    QVERIFY(err.contains(QLatin1String("Kind: std::logic_error")));
    QVERIFY(err.contains(QLatin1String("Where: outside any command")));
}

int main(int argc, char *argv[])
{
    // The child modes come first because each creates its own application object, and only one may
    // exist in a process. Any other arguments go on to QtTest.
    if (argc == 2 && qstrcmp(argv[1], "--close-choice") == 0)
        return childCloseChoice(argc, argv);
    if (argc == 2 && qstrcmp(argv[1], "--terminate") == 0)
        return childTerminate(argc, argv);
    RostavoApplication app(argc, argv);
    TestErrorHandler test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_error_handler.moc"
