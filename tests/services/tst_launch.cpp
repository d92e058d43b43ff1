#include "settings/Config.h"
#include "support/Help.h"
#include "support/HelpWindow.h"
#include "support/Launch.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolders.h"

#include <QDesktopServices>
#include <QTextBrowser>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

using Icon = Prompter::Icon;

namespace {

const QString LaunchError = QStringLiteral("Launch Error");
const QString Confirmation = QStringLiteral("Confirmation");

// Takes the addresses the program hands to the system, as the system's handlers would.
class Opened : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public Q_SLOTS:
    // QDesktopServices calls this slot by the name given in initTestCase, so renaming it or
    // changing its parameter still compiles and fails only at run time.
    void open(const QUrl &url) { urls << url; }
};

} // namespace

class TestLaunch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void webAddress_data();
    void webAddress();
    void invalidAddressReported();
    void onlyWebAddressesFromTheSettings_data();
    void onlyWebAddressesFromTheSettings();
    void emailFeedback_data();
    void emailFeedback();
    void productPageWithoutAsking();
    void makerSite_data();
    void makerSite();
    void launchFile();
    void launchWithParameters();

private:
    Opened m_opened;
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<TConfig> m_config;
    // Borrowed from m_prompterOwner and valid only between init and cleanup; the settings object
    // is given this same pointer.
    ScriptedPrompter *m_prompter = nullptr;
    std::unique_ptr<ScriptedPrompter> m_prompterOwner;
};

void TestLaunch::initTestCase()
{
    // No browser or mail program is started by these tests: the schemes go to the recorder.
    for (const char *scheme : {"https", "http", "mailto", "file"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_opened, "open");
}

// The handlers point at m_opened, so they are removed while it still exists. The list of schemes
// must match the one in initTestCase.
void TestLaunch::cleanupTestCase()
{
    for (const char *scheme : {"https", "http", "mailto", "file"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void TestLaunch::init()
{
    // QtTest runs init before every data row too, so an address opened by one row can't satisfy
    // the next.
    m_opened.urls.clear();
    m_folder = std::make_unique<TestFolder>();
    m_prompterOwner = std::make_unique<ScriptedPrompter>();
    m_prompter = m_prompterOwner.get();
    // The folder and the prompter must exist first, since the settings object takes its paths from
    // one and a pointer to the other.
    m_config = std::make_unique<TConfig>(m_prompter, m_folder->makeDir(QStringLiteral("program")),
                                         m_folder->makeDir(QStringLiteral("user")));
    m_config->Initialize();
    // Set before the shared settings are read, so that they are read with this test's own data
    // folder in place.
    m_config->DataPath = m_folder->makeDir(QStringLiteral("data"));
    m_config->ReadSharedSettings();
}

void TestLaunch::cleanup()
{
    // The prompter goes with the test: a question it still expects fails this test.
    m_prompter = nullptr;
    m_prompterOwner.reset();
    CloseHelpWindows();
    // Closing may finish only once events are processed, so this polls. A help window left over
    // would upset the check in makerSite that none is open.
    QTRY_VERIFY(!HelpWindow());
}

void TestLaunch::webAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("askFirst");
    QTest::addColumn<int>("answer");     // when asked
    QTest::addColumn<QString>("opened"); // "" for nothing
    QTest::newRow("no question") << "https://www.orvanta.example/rostavo/" << false << 0
                                 << "https://www.orvanta.example/rostavo/";
    QTest::newRow("asked, yes") << "https://www.orvanta.example/" << true << int(Prompter::Yes)
                                << "https://www.orvanta.example/";
    QTest::newRow("asked, no") << "https://www.orvanta.example/" << true << int(Prompter::No) << "";
    QTest::newRow("bare host name")
        << "www.orvanta.example" << false << 0 << "http://www.orvanta.example";
}

void TestLaunch::webAddress()
{
    QFETCH(QString, address);
    QFETCH(bool, askFirst);
    QFETCH(int, answer);
    QFETCH(QString, opened);
    // The question is queued only for rows that ask. In the others the answer column is a 0 that
    // is never used.
    if (askFirst)
        m_prompter->expect(Icon::Question, Confirmation,
                           QStringLiteral("Connect to the Internet now?"),
                           Prompter::Answer(answer));
    // The result must agree with what was opened: answering No gives false and an empty recorder.
    QCOMPARE(OpenWebAddress(address, *m_prompter, askFirst), !opened.isEmpty());
    QVERIFY_PROMPTS(*m_prompter);
    if (opened.isEmpty())
        QVERIFY(m_opened.urls.isEmpty());
    else
        QCOMPARE(m_opened.urls, QList<QUrl>{QUrl(opened)});
}

void TestLaunch::invalidAddressReported()
{
    m_prompter->expect(Icon::Error, LaunchError,
                       QStringLiteral("Could not start your Internet browser"));
    // The bracket of the IPv6 host is never closed, so QUrl can't parse the address. Only the
    // error message is queued, so a question beforehand is not expected either.
    QVERIFY(!OpenWebAddress(QStringLiteral("https://[::1"), *m_prompter));
    QVERIFY_PROMPTS(*m_prompter);
    QVERIFY(m_opened.urls.isEmpty());
}

void TestLaunch::onlyWebAddressesFromTheSettings_data()
{
    // Each setting that names a web address, given something else in the shared file.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("address");
    QTest::newRow("a local file as the product page") << "ProductWebAddress"
                                                      << "file:///etc/passwd";
    QTest::newRow("a program path as the maker site") << "MakerWebAddress"
                                                      << "/usr/bin/xterm";
    QTest::newRow("a script") << "ProductWebAddress"
                              << "javascript:alert(1)";
    QTest::newRow("a mail as the maker site") << "MakerWebAddress"
                                              << "mailto:someone@example.com";
    QTest::newRow("ftp") << "ProductWebAddress"
                         << "ftp://files.example/rostavo/";
}

void TestLaunch::onlyWebAddressesFromTheSettings()
{
    QFETCH(QString, key);
    QFETCH(QString, address);
    QVERIFY(TestFolder::writeFile(m_config->sharedIniPath(),
                                  "[Options]\n" + key.toUtf8() + "=" + address.toUtf8() + "\n"));
    m_config->ReadSharedSettings(TConfig::SharedRead::Always);
    // Refused before anything is asked or opened.
    m_prompter->expect(Icon::Error, LaunchError,
                       QLatin1Char('"') + address +
                           QStringLiteral("\" is not a web address (http or https), so it was "
                                          "not opened."));
    const bool opened = key == QLatin1String("ProductWebAddress")
                            ? OpenProductWebPage(*m_config, *m_prompter)
                            : OpenWebAddress(m_config->MakerWebAddress, *m_prompter, true);
    QVERIFY(!opened);
    QVERIFY_PROMPTS(*m_prompter);
    QVERIFY(m_opened.urls.isEmpty());
}

void TestLaunch::emailFeedback_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("supportEmail"); // "" keeps the default
    QTest::addColumn<QString>("to");
    QTest::newRow("searched first: mail") << int(Prompter::Yes) << ""
                                          << "support@orvanta.example";
    QTest::newRow("own support address") << int(Prompter::Yes) << "help@harbour-lane.example"
                                         << "help@harbour-lane.example";
    QTest::newRow("not searched: nothing") << int(Prompter::No) << ""
                                           << "";
    QTest::newRow("written as a mailto address") << int(Prompter::Yes) << "mailto:it@shop.example"
                                                 << "it@shop.example";
    // A setting that would add recipients, headers or attachments opens no mail.
    QTest::newRow("with an attachment")
        << int(Prompter::Yes) << "help@shop.example?attach=/etc/passwd"
        << "<refused>";
    QTest::newRow("two recipients") << int(Prompter::Yes) << "a@shop.example,b@evil.example"
                                    << "<refused>";
    QTest::newRow("no mailbox") << int(Prompter::Yes) << "support"
                                << "<refused>";
}

void TestLaunch::emailFeedback()
{
    QFETCH(int, answer);
    QFETCH(QString, supportEmail);
    QFETCH(QString, to);
    if (!supportEmail.isEmpty()) {
        // Set in the shared settings file, as an administrator would.
        QVERIFY(TestFolder::writeFile(m_config->sharedIniPath(),
                                      "[Options]\nSupportEmail=" + supportEmail.toUtf8() + "\n"));
        m_config->SharedIniStamp = QDateTime();
        m_config->ReadSharedSettings();
    }
    m_prompter->expectTask(
        Icon::Question, QStringLiteral("Email Feedback"),
        QStringLiteral("Have you searched for help"),
        QStringLiteral("Have you searched the help and web site before requesting support?"),
        Prompter::Answer(answer));
    if (to == QLatin1String("<refused>"))
        m_prompter->expect(Icon::Error, LaunchError,
                           QStringLiteral("The support address \"") + supportEmail +
                               QStringLiteral("\" is not a mail address, so no mail was opened."));
    QCOMPARE(EmailFeedback(*m_config, *m_prompter), !to.isEmpty() && to != "<refused>");
    QVERIFY_PROMPTS(*m_prompter);
    QCOMPARE(m_prompter->seen().value(0).buttons, Prompter::Buttons::YesNo);
    if (to.isEmpty() || to == QLatin1String("<refused>")) {
        QVERIFY(m_opened.urls.isEmpty());
        return;
    }
    QCOMPARE(m_opened.urls.size(), 1);
    const QUrl mail = m_opened.urls.first();
    QCOMPARE(mail.scheme(), QStringLiteral("mailto"));
    QCOMPARE(mail.path(), to);
    QCOMPARE(QUrlQuery(mail).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
             QStringLiteral("Rostavo Feedback"));
    QCOMPARE(mail.toString(QUrl::FullyEncoded),
             QStringLiteral("mailto:") + to + QStringLiteral("?subject=Rostavo%20Feedback"));
}

void TestLaunch::productPageWithoutAsking()
{
    QCOMPARE(m_config->ProductWebAddress, QStringLiteral("https://www.orvanta.example/rostavo/"));
    // Changed after the default has been checked, which shows that the page comes from the
    // settings and not from a fixed address.
    m_config->ProductWebAddress = QStringLiteral("https://rostavo.example/news");
    QVERIFY(OpenProductWebPage(*m_config, *m_prompter));
    QVERIFY_PROMPTS(*m_prompter);
    QCOMPARE(m_opened.urls, QList<QUrl>{QUrl(QStringLiteral("https://rostavo.example/news"))});
}

void TestLaunch::makerSite_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("yes opens the site") << int(Prompter::Yes);
    QTest::newRow("no shows the help page instead") << int(Prompter::No);
}

void TestLaunch::makerSite()
{
    QFETCH(int, answer);
    m_prompter->expect(Icon::Question, Confirmation, QStringLiteral("Connect to the Internet now?"),
                       Prompter::Answer(answer));
    // Kept in a variable so that the prompts are checked before the result, and a wrong question
    // is reported as such.
    const bool opened = OpenMakerWebSite(*m_config, *m_prompter);
    QVERIFY_PROMPTS(*m_prompter);
    if (answer == Prompter::Yes) {
        QVERIFY(opened);
        QCOMPARE(m_opened.urls, QList<QUrl>{QUrl(m_config->MakerWebAddress)});
        QVERIFY(!HelpWindow());
    } else {
        QVERIFY(!opened);
        QVERIFY(m_opened.urls.isEmpty());
        // Must come before the next two checks, which dereference the window.
        QVERIFY(HelpWindow());
        QCOMPARE(HelpWindow()->currentPage(), QStringLiteral("common-questions.html"));
        QCOMPARE(HelpWindow()->browser->source().fragment(), QStringLiteral("contact"));
    }
}

void TestLaunch::launchFile()
{
    // The blank in the name checks that the path reaches the handler as a proper file URL.
    const QString file = m_folder->file(QStringLiteral("week 19.csv"));
    QVERIFY(TestFolder::writeFile(file, "a,b\n"));
    QVERIFY(LaunchFile(file, *m_prompter));
    QCOMPARE(m_opened.urls, QList<QUrl>{QUrl::fromLocalFile(file)});

    // With an empty path the message ends right after its trailing blank, as there is no name to
    // add.
    m_prompter->expect(Icon::Error, LaunchError, QStringLiteral("Could not launch "));
    QVERIFY(!LaunchFile(QString(), *m_prompter));
    QVERIFY_PROMPTS(*m_prompter);
}

void TestLaunch::launchWithParameters()
{
    // A real program, started detached: it leaves its mark in a file.
    const QString mark = m_folder->file(QStringLiteral("started"));
    // After "sh -c script", the further arguments become $0 and $1: here "with spaces" and the
    // mark file. If the arguments were split at blanks, $1 would be "spaces" and the mark file
    // would never appear.
    QVERIFY(LaunchWithParameters(QStringLiteral("/bin/sh"),
                                 {QStringLiteral("-c"), QStringLiteral("echo \"$0\" > \"$1\""),
                                  QStringLiteral("with spaces"), mark},
                                 *m_prompter));
    // The program runs on its own after the call returns, so the file is polled for; echo supplies
    // the newline.
    QTRY_COMPARE(TestFolder::readFile(mark), QByteArray("with spaces\n"));

    // The folder is new for this test, so nothing can exist under this name.
    const QString missing = m_folder->file(QStringLiteral("no such program"));
    m_prompter->expect(Icon::Error, LaunchError, QStringLiteral("Could not launch ") + missing);
    QVERIFY(!LaunchWithParameters(missing, {}, *m_prompter));
    QVERIFY_PROMPTS(*m_prompter);
}

QTEST_MAIN(TestLaunch)
#include "tst_launch.moc"
