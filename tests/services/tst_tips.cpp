// The tip of the day: how it steps through the tips, and the start-up step over a real user
// settings file, answered as a user would.
#include "settings/Config.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolders.h"
#include "support/logic/TipsCore.h"
#include "support/tipbox.h"
#include "support/tipdlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

const QString FirstTip = QStringLiteral("Press the F1 key on any screen to get help.");

} // namespace

// The first tests call the stepping functions in TipsCore directly with plain numbers; the later
// ones run the dialog and the settings file together. Tips are numbered from 1, because entry 0 of
// the list is not a tip.
class TestTips : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void nextTip_data();
    void nextTip();
    void firstTip_data();
    void firstTip();
    void mainWindowTips();
    void startUp_data();
    void startUp();
    void tipsOffShowNothingAndWriteNothing();
    void executeLeavesTipsAloneWhenNotShown();

private:
    // The parts are simply joined, so m_user has to end with a separator.
    QString userIni() const { return m_user + QStringLiteral("Orvanta/Rostavo.Ini"); }
    std::unique_ptr<TConfig> startConfig();

    std::unique_ptr<TestFolder> m_folder;
    QString m_user;
    ScriptedPrompter *m_prompter = nullptr;
    std::unique_ptr<ScriptedPrompter> m_prompterOwner;
};

void TestTips::init()
{
    m_folder = std::make_unique<TestFolder>();
    m_user = m_folder->makeDir(QStringLiteral("user"));
    // Created up front so that a test can write its settings file before any settings object
    // exists.
    QVERIFY(QDir().mkpath(m_user + QStringLiteral("Orvanta")));
    m_prompterOwner = std::make_unique<ScriptedPrompter>();
    m_prompter = m_prompterOwner.get();
}

void TestTips::cleanup()
{
    m_prompter = nullptr;
    // The settings objects are locals of the tests, so they are gone before the prompter they
    // point to.
    m_prompterOwner.reset();
}

// Stands for one start of the program. A second call in the same test reads the same user folder
// again, and so sees what the first run stored.
std::unique_ptr<TConfig> TestTips::startConfig()
{
    auto config =
        std::make_unique<TConfig>(m_prompter, m_folder->makeDir(QStringLiteral("program")), m_user);
    config->Initialize();
    return config;
}

// The count includes entry 0, so a count of 33 means tips 1 to 32, and 32 is the last one before
// the wrap.
void TestTips::nextTip_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("next");
    QTest::newRow("first to second") << 1 << 33 << 2;
    QTest::newRow("to the last") << 31 << 33 << 32;
    QTest::newRow("the last wraps to 1") << 32 << 33 << 1;
    QTest::newRow("beyond the list") << 40 << 33 << 1;
    QTest::newRow("0 goes to 1") << 0 << 33 << 1;
    // 65535 + 1 becomes 0 in 16 bits. The count of 70000 is larger than any such index, so a check
    // against the end of the list alone would let that 0 through.
    QTest::newRow("16-bit wrap skips 0") << 65535 << 70000 << 1;
    // Two entries are entry 0 and one tip, so tip 1 is followed by itself.
    QTest::newRow("a single tip") << 1 << 2 << 1;
}

void TestTips::nextTip()
{
    QFETCH(int, index);
    QFETCH(int, count);
    QFETCH(int, next);
    QCOMPARE(TipsCore::NextTip(quint16(index), count), quint16(next));
}

void TestTips::firstTip_data()
{
    QTest::addColumn<int>("starting");
    QTest::addColumn<int>("first");
    QTest::newRow("0 starts at 1") << 0 << 1;
    QTest::newRow("40 starts at 1") << 40 << 1;
    // 33 equals the count and is the first index out of range; the row after it, 32, is the last
    // one kept.
    QTest::newRow("33 is past the last") << 33 << 1;
    QTest::newRow("32 stays") << 32 << 32;
    QTest::newRow("7 stays") << 7 << 7;
}

void TestTips::firstTip()
{
    QFETCH(int, starting);
    QFETCH(int, first);
    QCOMPARE(TipsCore::FirstTip(quint16(starting), 33), quint16(first));
}

void TestTips::mainWindowTips()
{
    const QStringList &tips = TipsCore::MainWindowTips();
    QCOMPARE(tips.size(), 33);
    // Entry 0 holds this word instead of a tip, which is why stepping and starting must both avoid
    // index 0.
    QCOMPARE(tips.at(0), QStringLiteral("True"));
    QCOMPARE(tips.at(1), FirstTip);
    // The texts stand as they are known, blanks and spelling included.
    QVERIFY(tips.at(7).contains(QStringLiteral("choose FIle | Change Password")));
    QVERIFY(tips.at(8).endsWith(QStringLiteral("at those times. ")));
    QVERIFY(tips.at(20).endsWith(QStringLiteral("pop up menu. ")));
    QCOMPARE(tips.at(32),
             QStringLiteral("To take someone off the schedule when they would ordinarily be "
                            "scheduled, right click on the schedule item on the schedule grid and "
                            "choose Delete Exception From Schedule from the pop up menu."));
    // No entry may contain two blanks in a row; the single trailing blanks checked above don't
    // count as such.
    QCOMPARE(tips.filter(QStringLiteral("  ")), QStringList());
}

// The stored tip is the one after the last tip seen, not after the first. In "next tip twice" the
// window shows 30, 31 and 32, so 1 is stored.
void TestTips::startUp_data()
{
    QTest::addColumn<QByteArray>("settings"); // the user settings file before; empty: none
    QTest::addColumn<QString>("actions");     // comma-separated: next, untick, ok, escape
    QTest::addColumn<QList<int>>("shown");    // the tips seen, in order
    QTest::addColumn<int>("storedTip");
    QTest::addColumn<bool>("storedShowTips");

    QTest::newRow("first start") << QByteArray() << "ok" << QList<int>{1} << 2 << true;
    QTest::newRow("32 wraps to 1")
        << QByteArray("[Defaults]\nStartingTip=32\n") << "ok" << QList<int>{32} << 1 << true;
    QTest::newRow("0 starts at 1")
        << QByteArray("[Defaults]\nStartingTip=0\n") << "ok" << QList<int>{1} << 2 << true;
    QTest::newRow("40 starts at 1")
        << QByteArray("[Defaults]\nStartingTip=40\n") << "ok" << QList<int>{1} << 2 << true;
    QTest::newRow("next tip twice") << QByteArray("[Defaults]\nStartingTip=30\n") << "next,next,ok"
                                    << QList<int>{30, 31, 32} << 1 << true;
    QTest::newRow("escape answers as OK")
        << QByteArray("[Defaults]\nStartingTip=5\n") << "escape" << QList<int>{5} << 6 << true;
    // Turning the tips off does not stop the count: tip 1 was seen, so 2 is still stored.
    QTest::newRow("switched off") << QByteArray() << "untick,ok" << QList<int>{1} << 2 << false;
}

void TestTips::startUp()
{
    QFETCH(QByteArray, settings);
    QFETCH(QString, actions);
    QFETCH(QList<int>, shown);
    QFETCH(int, storedTip);
    QFETCH(bool, storedShowTips);
    if (!settings.isEmpty())
        QVERIFY(TestFolder::writeFile(userIni(), settings));
    auto config = startConfig();
    QVERIFY(config->ShowTips);

    const QStringList &tips = TipsCore::MainWindowTips();
    // The step only looks and clicks; the checks follow once the window is gone, so a failed
    // one never leaves it open.
    QStringList seen;
    QStringList looks;
    bool checkedBox = false;
    ModalDriver driver;
    driver.then([&](QWidget *w) {
        auto *form = qobject_cast<TTipOfTheDayForm *>(w);
        if (!form) {
            w->close();
            return;
        }
        looks << form->windowTitle() << form->NextTipButton->text() << form->ShowOnStartup->text()
              << form->findChild<QLabel *>("lblHeading")->text();
        if (form->OKButton->isDefault())
            looks << QStringLiteral("OK is the default");
        if (!(form->windowFlags() & Qt::WindowCloseButtonHint))
            looks << QStringLiteral("no close button");
        checkedBox = form->ShowOnStartup->isChecked();
        seen << form->Tip->text();
        for (const QString &action : actions.split(QLatin1Char(','))) {
            if (action == QLatin1String("next")) {
                form->NextTipButton->click();
                seen << form->Tip->text();
            } else if (action == QLatin1String("untick")) {
                form->ShowOnStartup->click();
            } else if (action == QLatin1String("ok")) {
                form->OKButton->click();
            } else {
                QTest::keyClick(form, Qt::Key_Escape);
            }
        }
    });
    ShowTipOfTheDayAtStart(*config);
    QVERIFY(driver.done());
    QCOMPARE(looks, (QStringList{"Tip of the Day", "&Next Tip", "Show Tips at Startup",
                                 "Did you know...", "OK is the default", "no close button"}));
    QVERIFY(checkedBox);
    QStringList expected;
    for (int i : shown)
        expected << tips.at(i);
    QCOMPARE(seen, expected);

    // What the next start reads from the file.
    const QByteArray file = TestFolder::readFile(userIni());
    QVERIFY(file.contains(QByteArray("\nStartingTip=" + QByteArray::number(storedTip) + "\n")));
    // The tips switched off are written; left on, the file keeps what it said.
    QCOMPARE(file.contains("\nShowTips=0\n"), !storedShowTips);
    auto next = startConfig();
    QCOMPARE(next->StartingTip, quint16(storedTip));
    QCOMPARE(next->ShowTips, storedShowTips);
    QVERIFY_PROMPTS(*m_prompter);
}

void TestTips::tipsOffShowNothingAndWriteNothing()
{
    // The comment line is there to expose a rewrite: the file is compared byte for byte
    // afterwards.
    const QByteArray before = "[Defaults]\nShowTips=0\nStartingTip=9\n; kept as written\n";
    QVERIFY(TestFolder::writeFile(userIni(), before));
    auto config = startConfig();
    QVERIFY(!config->ShowTips);
    // A tip window, if one came, would be closed here and counted.
    ModalDriver driver;
    driver.then([](QWidget *w) { w->close(); });
    ShowTipOfTheDayAtStart(*config);
    // Gives a window that opens late the time to appear before the steps are counted.
    QTest::qWait(50);
    // The one queued step is still waiting, so no window came.
    QCOMPARE(driver.stepsLeft(), 1);
    QCOMPARE(TestFolder::readFile(userIni()), before);
    QCOMPARE(config->StartingTip, quint16(9));
    QVERIFY_PROMPTS(*m_prompter);
}

void TestTips::executeLeavesTipsAloneWhenNotShown()
{
    TTipOfTheDayDlg dlg;
    dlg.Tips = QStringList{QStringLiteral("zero"), QStringLiteral("one")};
    // Lies far beyond the two entries, so any correction or step forward would change it and be
    // noticed.
    dlg.StartingTip = 40;
    dlg.Execute(); // ShowOnStart is off: nothing is shown and nothing changes
    QCOMPARE(dlg.StartingTip, quint16(40));
    QVERIFY(!dlg.ShowOnStart);
}

QTEST_MAIN(TestTips)
#include "tst_tips.moc"
