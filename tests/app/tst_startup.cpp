/*
 * Runs the start-up steps one at a time and checks what they leave behind. Several of them change
 * state of the whole process, so the tests read it back through LocaleFormats, QApplication and
 * RunningMutexesHeld. The date format is replaced after each test in cleanup, which QtTest calls
 * by itself. The dialog test has to work in reverse order: the answer to the dialog is queued
 * first, because the call that opens it does not return until the dialog is closed.
 */
#include "app/RunningMutexes.h"
#include "app/Startup.h"
#include "common/Clock.h"
#include "common/LocaleFormats.h"
#include "data/fDM.h"
#include "schedule_window/Splash.h"
#include "schedule_window/fDataMissing.h"
#include "settings/Config.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolders.h"

#include <QApplication>
#include <QtTest>

namespace {

// Counts the paint events the splash picture receives.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter is installed on the application and so sees events of other objects too; the
        // cast leaves those out of the count.
        if (event->type() == QEvent::Paint && qobject_cast<TSplashPicture *>(watched))
            ++paints;
        // False lets the event go on to its receiver, so counting does not stop the picture from
        // painting.
        return false;
    }
};

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void normaliseShortDateFormat_data();
    void normaliseShortDateFormat();
    void shortDateFormatApplied();
    void splashShownPaintedAndClosed();
    void applicationTitle();
    void runningMutexes();
    void dataFolderPromptInstalled();
};

void TestStartup::cleanup()
{
    // The format is shared by the process, and shortDateFormatApplied changes it; without this the
    // change would reach the tests that follow.
    LocaleFormats::setShortDateFormat(QString());
}

void TestStartup::normaliseShortDateFormat_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    QTest::newRow("abbreviated month") << "dd-MMM-yyyy"
                                       << "dd-MM-yyyy";
    QTest::newRow("full month name") << "MMMM d, yyyy"
                                     << "MM d, yyyy";
    QTest::newRow("full name, day first") << "d. MMMM yyyy"
                                          << "d. MM yyyy";
    QTest::newRow("abbreviation first") << "MMM d yyyy"
                                        << "MM d yyyy";
    QTest::newRow("numeric month untouched") << "dd/MM/yyyy"
                                             << "dd/MM/yyyy";
    QTest::newRow("single M untouched") << "M/d/yyyy"
                                        << "M/d/yyyy";
    QTest::newRow("ISO untouched") << "yyyy-MM-dd"
                                   << "yyyy-MM-dd";
    // Five letters: the run of four loses two, the three left lose one.
    QTest::newRow("five letters") << "MMMMM yyyy"
                                  << "MM yyyy";
    QTest::newRow("empty") << ""
                           << "";
}

void TestStartup::normaliseShortDateFormat()
{
    QFETCH(QString, format);
    QFETCH(QString, expected);
    QCOMPARE(NormaliseShortDateFormat(format), expected);
}

void TestStartup::shortDateFormatApplied()
{
    // Read before the override below, which would otherwise be what this call returns.
    const QString system = LocaleFormats::shortDateFormat();
    // Whatever was set before, the system's own format is the one normalised.
    LocaleFormats::setShortDateFormat(QStringLiteral("dd-MMM-yyyy"));
    const QString applied = Startup::applyShortDateFormat();
    QCOMPARE(applied, NormaliseShortDateFormat(system));
    QCOMPARE(LocaleFormats::shortDateFormat(), applied);
    QVERIFY(!applied.contains(QLatin1String("MMM")));
    // Dates written with it read back.
    const QDate date(2024, 12, 31);
    // Day 31 cannot be taken for a month, so a format that swapped the two on reading would not
    // pass.
    QCOMPARE(LocaleFormats::parseShortDate(LocaleFormats::formatShortDate(date)), date);
}

void TestStartup::splashShownPaintedAndClosed()
{
    PaintCounter counter;
    qApp->installEventFilter(&counter);
    // The QPointer turns null when the splash is deleted, which the checks after closeSplash rely
    // on.
    QPointer<TfrmSplash> splash = Startup::showSplash();
    // Painted before any event loop runs: start-up keeps the loop busy for a while.
    const int paintedAtOnce = counter.paints;
    // Taken off before the checks, since a failing QVERIFY leaves the function at once.
    qApp->removeEventFilter(&counter);
    QVERIFY(splash);
    QVERIFY(splash->isVisible());
    QVERIFY(paintedAtOnce > 0);

    Startup::closeSplash(splash);
    QVERIFY(!splash || !splash->isVisible());
    // Deletion may wait for the event loop; QTRY_VERIFY keeps the loop running until the pointer
    // is null or its time is up.
    QTRY_VERIFY(splash.isNull());
    Startup::closeSplash(nullptr); // nothing to close is no error
}

void TestStartup::applicationTitle()
{
    Startup::setApplicationTitle();
    QCOMPARE(QApplication::applicationName(), QStringLiteral("Rostavo"));
    QCOMPARE(QApplication::applicationDisplayName(), QStringLiteral("Rostavo"));
}

void TestStartup::runningMutexes()
{
    Startup::createRunningMutexes();
    QVERIFY(RunningMutexesHeld().contains(QStringLiteral("RostavoMutex")));
    QVERIFY(RunningMutexesHeld().contains(QStringLiteral("Global\\RostavoMutex")));
}

void TestStartup::dataFolderPromptInstalled()
{
    TestFolder folder;
    ScriptedPrompter prompter;
    FixedClock clock;
    TConfig config(&prompter, folder.makeDir(QStringLiteral("program")),
                   folder.makeDir(QStringLiteral("user")));
    config.Initialize();
    config.DataPath = folder.makeDir(QStringLiteral("empty"));
    TDM dm(config, Ports{&prompter, &clock, nullptr});
    bool closed = false;
    dm.closeMainWindow = [&]() { closed = true; };
    QWidget owner;
    Startup::installDataFolderPrompt(dm, &owner);

    QWidget *parentSeen = nullptr;
    ModalDriver driver;
    // Queued before DataModuleCreate, which blocks while the dialog is open. A QVERIFY that fails
    // in here leaves only the lambda, not the test.
    driver.then([&](QWidget *w) {
        QVERIFY(qobject_cast<TfrmDataMissing *>(w));
        // Noted while the dialog still exists and compared after it has gone.
        parentSeen = w->parentWidget();
        QTest::keyClick(w, Qt::Key_Escape);
    });
    QVERIFY(!dm.DataModuleCreate());
    QVERIFY(driver.done());
    QVERIFY(closed);
    QCOMPARE(parentSeen, &owner);
    QVERIFY_PROMPTS(prompter);
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
