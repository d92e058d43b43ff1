/*
 * Shows real message boxes and override cursors and checks their texts, answers and balance. A
 * modal box blocks the call that opens it, so a test that shows one first queues an action through
 * onNextBox; the box's own event loop runs that action, which reads the box and presses a button,
 * and then the call returns its answer. The printer check uses a scripted prompter instead and
 * adapts to the machine it runs on.
 */
#include "common/ui/MessageBoxPrompter.h"
#include "common/ui/OverrideWaitCursor.h"
#include "common/ui/Printing.h"
#include "support/ScriptedPrompter.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

class TestCommonUi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultPrinterCheck();
    void taskDialogLayout();
    void questionAnswers_data();
    void questionAnswers();
    void overrideCursorBalanced();
    void promptShowsNormalCursor();

private:
    // Runs `act` on the next modal message box once it is shown.
    void onNextBox(std::function<void(QMessageBox *)> act)
    {
        // A zero timer fires once an event loop runs, here the loop of the box being shown. The
        // action is copied into the timer's function because onNextBox has returned by then, and
        // it must be queued before the blocking call.
        QTimer::singleShot(0, this, [act]() {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            act(box);
        });
    }
};

void TestCommonUi::taskDialogLayout()
{
    MessageBoxPrompter p;
    QString text, info, title;
    // Capturing the locals by reference works because taskDialog does not return before the box is
    // closed.
    onNextBox([&](QMessageBox *box) {
        text = box->text();
        info = box->informativeText();
        title = box->windowTitle();
        box->button(QMessageBox::Yes)->click();
    });
    const auto a =
        p.taskDialog(QStringLiteral("Confirm Delete"), QStringLiteral("Delete work period"),
                     QStringLiteral("Are you sure\nyou want to?"), Prompter::Buttons::YesNo,
                     Prompter::Icon::Question);
    QCOMPARE(int(a), 6);
    QCOMPARE(title, QStringLiteral("Confirm Delete"));
    QCOMPARE(text, QStringLiteral("Delete work period"));
    // The line break is removed without a blank, so "sure" and "you" run together.
    QCOMPARE(info, QStringLiteral("Are you sureyou want to?"));
}

void TestCommonUi::questionAnswers_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("press");
    QTest::addColumn<int>("answer");
    QTest::newRow("yes") << int(Prompter::Buttons::YesNoCancel) << int(QMessageBox::Yes) << 6;
    QTest::newRow("no") << int(Prompter::Buttons::YesNoCancel) << int(QMessageBox::No) << 7;
    QTest::newRow("cancel") << int(Prompter::Buttons::YesNoCancel) << int(QMessageBox::Cancel) << 2;
    // -1 stands for closing the box with no button pressed; with Yes and No alone that counts as
    // No, 7.
    QTest::newRow("escape yes/no") << int(Prompter::Buttons::YesNo) << -1 << 7;
    QTest::newRow("ok") << int(Prompter::Buttons::Ok) << int(QMessageBox::Ok) << 1;
}

void TestCommonUi::questionAnswers()
{
    QFETCH(int, buttons);
    QFETCH(int, press);
    QFETCH(int, answer);
    MessageBoxPrompter p;
    onNextBox([press](QMessageBox *box) {
        // reject() is what the Escape key triggers in a dialog.
        if (press < 0)
            box->reject();
        else
            box->button(QMessageBox::StandardButton(press))->click();
    });
    Prompter::Prompt prompt;
    prompt.kind = Prompter::Kind::Question;
    prompt.buttons = Prompter::Buttons(buttons);
    prompt.caption = QStringLiteral("Confirmation");
    prompt.text = QStringLiteral("Go on?");
    QCOMPARE(int(p.show(prompt)), answer);
}

void TestCommonUi::overrideCursorBalanced()
{
    OverrideWaitCursor port;
    {
        WaitCursorGuard g(&port);
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    QVERIFY(!QApplication::overrideCursor());
}

void TestCommonUi::promptShowsNormalCursor()
{
    // A question asked in the middle of database work: the user sees the normal cursor over the
    // box, and the work's cursor again once it is answered.
    OverrideWaitCursor port;
    MessageBoxPrompter p;
    // -1 means no override cursor; the value is read while the box is open.
    int during = -1;
    onNextBox([&during](QMessageBox *box) {
        during = QApplication::overrideCursor() ? int(QApplication::overrideCursor()->shape()) : -1;
        box->button(QMessageBox::Yes)->click();
    });
    {
        WaitCursorGuard busy(&port);
        QCOMPARE(int(p.askYesNo(QStringLiteral("Delete?"), QStringLiteral("Confirm Delete"))), 6);
        QCOMPARE(during, int(Qt::ArrowCursor));
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    QVERIFY(!QApplication::overrideCursor());

    // Without work going on, the box leaves the cursor alone.
    onNextBox([&during](QMessageBox *box) {
        during = QApplication::overrideCursor() ? int(QApplication::overrideCursor()->shape()) : -1;
        box->button(QMessageBox::Ok)->click();
    });
    p.information(QStringLiteral("Done."));
    QCOMPARE(during, -1);
    QVERIFY(!QApplication::overrideCursor());
}

void TestCommonUi::defaultPrinterCheck()
{
    ScriptedPrompter prompter;
    // The expected answer depends on the machine: with a printer nothing is scripted, so a
    // question from the check would fail the test; without one the error has to appear.
    const bool printers = !QPrinterInfo::availablePrinterNames().isEmpty();
    // Without any printer the check refuses with its message, a blank line between the sentences.
    if (!printers) {
        prompter.expect(Prompter::Icon::Error, QString(),
                        QStringLiteral("You do not have a default printer defined.\n\nPlease "
                                       "select a printer before running a report."));
    }
    QCOMPARE(HasDefaultPrinter(prompter), printers);
    QVERIFY_PROMPTS(prompter);
}

// Message boxes and override cursors need a QApplication, which this macro creates when widgets
// are in use.
QTEST_MAIN(TestCommonUi)
#include "tst_common_ui.moc"
