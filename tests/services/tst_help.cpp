#include "support/Help.h"
#include "support/HelpTopics.h"
#include "support/HelpWindow.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Returns the first capture group of each match, so the pattern needs one pair of parentheses. The
// dot does not match a line break, so a title or heading must stand on one line to be found.
QStringList matches(const QString &text, const QString &pattern)
{
    QStringList found;
    auto it =
        QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption).globalMatch(text);
    while (it.hasNext())
        found << it.next().captured(1);
    return found;
}

// The warning only explains a failure. Null is still returned, so callers check the result before
// using it.
THelpWindow *window()
{
    THelpWindow *w = HelpWindow();
    if (!w)
        qWarning("no help window");
    return w;
}

} // namespace

class TestHelp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void topicMap_data();
    void topicMap();
    void everyPageShippedAndTitled();
    void everyLinkLeadsSomewhere();
    void search_data();
    void search();

    void topicOpensWindowAtPage();
    void backForwardAndContents();
    void linkFollowedFromKeyboard();
    void searchBox();
    void oneWindowAndClosing();
};

// QtTest runs this after each test function and data row, even a failed one, so a broken test
// leaves no window to the next.
void TestHelp::cleanup()
{
    CloseHelpWindows();
    // Polled while events run, because the window need not be gone when CloseHelpWindows()
    // returns.
    QTRY_VERIFY(!HelpWindow());
}

void TestHelp::topicMap_data()
{
    QTest::addColumn<int>("topic");
    QTest::addColumn<QString>("page");
    QTest::newRow("main window") << 50 << "schedule-window.html";
    QTest::newRow("change password") << HelpTopics::ChangePassword << "schedule-window.html";
    QTest::newRow("log-in") << 295 << "login.html";
    QTest::newRow("time clock") << 110 << "time-clock.html#time-clock";
    QTest::newRow("messages") << 108 << "time-clock.html#messages";
    QTest::newRow("common questions") << 300 << "common-questions.html";
    QTest::newRow("options") << 260 << "options.html";
    QTest::newRow("options, general page") << 270 << "options.html#general";
    QTest::newRow("options, schedule page") << 280 << "options.html#schedule";
    QTest::newRow("options, shift page") << 292 << "options.html#shift";
    QTest::newRow("options, working-time page") << 294 << "options.html#working-time";
    QTest::newRow("unknown") << 12345 << "index.html";
    QTest::newRow("no topic") << 0 << "index.html";
    QTest::newRow("negative") << -1 << "index.html";
}

void TestHelp::topicMap()
{
    QFETCH(int, topic);
    QFETCH(QString, page);
    QCOMPARE(HelpTopics::pageForTopic(topic), page);
}

void TestHelp::everyPageShippedAndTitled()
{
    QCOMPARE(HelpTopics::contentsPage(), QStringLiteral("index.html"));
    QSet<QString> files;
    for (const HelpTopics::Page &page : HelpTopics::pages()) {
        // A file listed twice would appear twice in the page list, so names must be unique.
        QVERIFY2(!files.contains(page.file), qPrintable(page.file));
        files << page.file;
        const QString html = HelpTopics::html(page.file);
        QVERIFY2(!html.isEmpty(), qPrintable(page.file));
        // value(0) gives an empty string when there is no title, so a page without one fails the
        // comparison and not the list access.
        QCOMPARE(matches(html, QStringLiteral("<title>(.*)</title>")).value(0), page.title);
        QCOMPARE(matches(html, QStringLiteral("<h1>(.*)</h1>")).size(), 1);
        // File name to address and back must give the same name, since the window works with
        // addresses and the tables with file names.
        QCOMPARE(HelpTopics::fileOf(HelpTopics::urlOf(page.file)), page.file);
    }
    for (const auto &entry : HelpTopics::topicMap()) {
        // For "time-clock.html#messages" the sections are "time-clock.html" and "messages".
        // Without a '#' the second one is empty and the anchor check is skipped.
        const QString file = entry.second.section(QLatin1Char('#'), 0, 0);
        const QString anchor = entry.second.section(QLatin1Char('#'), 1);
        QVERIFY2(files.contains(file), qPrintable(entry.second));
        if (!anchor.isEmpty())
            QVERIFY2(HelpTopics::html(file).contains(QStringLiteral("name=\"%1\"").arg(anchor)),
                     qPrintable(entry.second));
    }
    QVERIFY(HelpTopics::html(QStringLiteral("missing.html")).isEmpty());
    QCOMPARE(HelpTopics::fileOf(QUrl(QStringLiteral("https://www.orvanta.example/"))), QString());
}

// Follows the links in the page text itself, so a renamed page or a removed anchor is noticed even
// where no topic number points to it.
void TestHelp::everyLinkLeadsSomewhere()
{
    QSet<QString> linkedFromContents;
    for (const HelpTopics::Page &page : HelpTopics::pages()) {
        const QString html = HelpTopics::html(page.file);
        for (const QString &href : matches(html, QStringLiteral("href=\"([^\"]*)\""))) {
            const QUrl url(href);
            // Links that leave the help are not opened. Only their scheme is checked, so the test
            // needs no network.
            if (!url.isRelative()) {
                QVERIFY2(url.scheme() == QLatin1String("https") ||
                             url.scheme() == QLatin1String("mailto"),
                         qPrintable(page.file + QStringLiteral(": ") + href));
                continue;
            }
            const QString file = href.section(QLatin1Char('#'), 0, 0);
            const QString anchor = href.section(QLatin1Char('#'), 1);
            // The style sheet is linked like a page but has no entry to look up, so it is handled
            // before the title check.
            if (file == QLatin1String("help.css")) {
                QVERIFY(!HelpTopics::html(file).isEmpty());
                continue;
            }
            // A non-empty title serves as the sign that the file is one of the known pages.
            QVERIFY2(!HelpTopics::titleOf(file).isEmpty(),
                     qPrintable(page.file + QStringLiteral(" links to ") + href));
            if (!anchor.isEmpty())
                QVERIFY2(HelpTopics::html(file).contains(QStringLiteral("name=\"%1\"").arg(anchor)),
                         qPrintable(page.file + QStringLiteral(" links to ") + href));
            if (page.file == HelpTopics::contentsPage())
                linkedFromContents << file;
        }
    }
    // Every page can be reached from the contents page.
    for (const HelpTopics::Page &page : HelpTopics::pages()) {
        // Only direct links were gathered, so a new page needs its own link on the contents page.
        // A link through another page is not enough.
        if (page.file != HelpTopics::contentsPage())
            QVERIFY2(linkedFromContents.contains(page.file), qPrintable(page.file));
    }
}

// "first" must be the top hit, while "alsoFound" may stand anywhere in the list. Both depend on
// the wording of the shipped pages.
void TestHelp::search_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("first"); // "" for no hit at all
    QTest::addColumn<QString>("alsoFound");
    QTest::newRow("one word") << "rotation"
                              << "auto-scheduling.html"
                              << "";
    QTest::newRow("any case") << "ROTATION"
                              << "auto-scheduling.html"
                              << "";
    // The word occurs in this page's title, which must lift it above pages that have it only in
    // their text.
    QTest::newRow("title words count most") << "backups"
                                            << "data-folder.html"
                                            << "";
    QTest::newRow("every word must be there") << "password expire"
                                              << "login.html"
                                              << "";
    QTest::newRow("accented word") << "demo café"
                                   << "getting-started.html"
                                   << "index.html";
    QTest::newRow("no such word") << "xyzzy"
                                  << ""
                                  << "";
    // "rotation" alone has hits, as the first row shows, but "xyzzy" has none. Words are joined by
    // "and", so nothing may be found.
    QTest::newRow("words found apart only") << "rotation xyzzy"
                                            << ""
                                            << "";
    QTest::newRow("blank") << "   "
                           << ""
                           << "";
}

void TestHelp::search()
{
    QFETCH(QString, query);
    QFETCH(QString, first);
    QFETCH(QString, alsoFound);
    const QList<HelpTopics::SearchHit> hits = HelpTopics::search(query);
    if (first.isEmpty()) {
        QVERIFY(hits.isEmpty());
        return;
    }
    QVERIFY(!hits.isEmpty());
    QCOMPARE(hits.first().file, first);
    QCOMPARE(hits.first().title, HelpTopics::titleOf(first));
    // For "demo café" this is "demo". The excerpt must show at least the first word, in any letter
    // case, since the query may be written in capitals.
    const QString word = query.section(QLatin1Char(' '), 0, 0);
    QVERIFY2(hits.first().excerpt.contains(word, Qt::CaseInsensitive),
             qPrintable(hits.first().excerpt));
    // Scores may be equal but must not rise from one hit to the next.
    for (int i = 1; i < hits.size(); ++i)
        QVERIFY(hits[i - 1].score >= hits[i].score);
    if (!alsoFound.isEmpty()) {
        bool found = false;
        for (const auto &hit : hits)
            found = found || hit.file == alsoFound;
        QVERIFY(found);
    }
}

void TestHelp::topicOpensWindowAtPage()
{
    // Asking for the window must not create it. Only the Show functions do.
    QVERIFY(!HelpWindow());
    ShowHelpTopic(HelpTopics::Login);
    THelpWindow *w = window();
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QCOMPARE(w->windowTitle(), QStringLiteral("Rostavo Help"));
    QVERIFY(!w->parentWidget()); // owned by no other window
    QCOMPARE(w->currentPage(), QStringLiteral("login.html"));
    QVERIFY(w->browser->toPlainText().contains(QLatin1String("The three levels")));
    // The contents tree has to follow the page shown, even when the page was not picked there.
    QCOMPARE(w->tvContents->currentItem()->text(0), QStringLiteral("Log-in and user levels"));

    // The same window pointer stays in use from here on: later requests change the page and open
    // no second window. An unknown topic falls back to the contents.
    ShowHelpTopic(9999);
    QCOMPARE(w->currentPage(), QStringLiteral("index.html"));
    // currentPage() leaves out the anchor, so the place within the page is read from the browser's
    // address.
    ShowHelpPage(QStringLiteral("common-questions.html#contact"));
    QCOMPARE(w->currentPage(), QStringLiteral("common-questions.html"));
    QCOMPARE(w->browser->source().fragment(), QStringLiteral("contact"));
    ShowHelpPage(QStringLiteral("nonsense.html"));
    QCOMPARE(w->currentPage(), QStringLiteral("index.html"));
}

void TestHelp::backForwardAndContents()
{
    ShowHelpContents();
    THelpWindow *w = window();
    QVERIFY(w);
    QCOMPARE(w->currentPage(), QStringLiteral("index.html"));
    // The first page shown must not leave an empty entry behind it that Back could reach.
    QVERIFY(!w->actBack->isEnabled());

    ShowHelpTopic(HelpTopics::CommonQuestions);
    // Picking a page in the contents list shows it.
    QTreeWidgetItem *views =
        w->tvContents->findItems(QStringLiteral("The schedule views"), Qt::MatchExactly).value(0);
    QVERIFY(views);
    // The item's rectangle is in viewport coordinates, so the click has to go to the viewport and
    // not to the tree widget.
    const QRect r = w->tvContents->visualItemRect(views);
    QTest::mouseClick(w->tvContents->viewport(), Qt::LeftButton, {}, r.center());
    QCOMPARE(w->currentPage(), QStringLiteral("schedule-views.html"));

    QVERIFY(w->actBack->isEnabled());
    // The history is now index, common-questions, schedule-views. Two steps back reach the first
    // entry, where Back must be disabled, and one step forward returns to the middle one.
    w->actBack->trigger();
    QCOMPARE(w->currentPage(), QStringLiteral("common-questions.html"));
    w->actBack->trigger();
    QCOMPARE(w->currentPage(), QStringLiteral("index.html"));
    QVERIFY(!w->actBack->isEnabled());
    QVERIFY(w->actForward->isEnabled());
    w->actForward->trigger();
    QCOMPARE(w->currentPage(), QStringLiteral("common-questions.html"));
    w->actContents->trigger();
    QCOMPARE(w->currentPage(), QStringLiteral("index.html"));
    QCOMPARE(w->tvContents->currentItem()->text(0), QStringLiteral("Rostavo Help"));
}

void TestHelp::linkFollowedFromKeyboard()
{
    ShowHelpContents();
    THelpWindow *w = window();
    QVERIFY(w);
    // Keyboard focus needs a window that is really on screen, so this wait comes before
    // setFocus().
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // The first link of the contents page is "Getting started".
    w->browser->setFocus();
    // In a text browser Tab moves to the next link and Return follows it.
    QTest::keyClick(w->browser, Qt::Key_Tab);
    QTest::keyClick(w->browser, Qt::Key_Return);
    QCOMPARE(w->currentPage(), QStringLiteral("getting-started.html"));
    // The accented letter also shows that the page was read in the right encoding.
    QVERIFY(w->browser->toPlainText().contains(QStringLiteral("Harbour Lane Café")));
}

void TestHelp::searchBox()
{
    ShowHelpSearch();
    THelpWindow *w = window();
    QVERIFY(w);
    // Index 1 is the search tab.
    QCOMPARE(w->tabs->currentIndex(), 1);
    QCOMPARE(w->edtSearch->text(), QString());
    QCOMPARE(w->lstResults->count(), 0);
    QCOMPARE(w->currentPage(), QStringLiteral("index.html"));

    // Return is never pressed, so the results must follow the typing.
    QTest::keyClicks(w->edtSearch, QStringLiteral("backups"));
    QVERIFY(w->lstResults->count() >= 1);
    QCOMPARE(w->lstResults->item(0)->text(),
             QStringLiteral("Your data folder, settings and backups"));
    QVERIFY(w->lblSearchStatus->text().contains(QLatin1String("found")));
    QListWidgetItem *top = w->lstResults->item(0);
    QTest::mouseClick(w->lstResults->viewport(), Qt::LeftButton, {},
                      w->lstResults->visualItemRect(top).center());
    QCOMPARE(w->currentPage(), QStringLiteral("data-folder.html"));
    // Opening a hit also selects the word searched for, so the reader sees where it stands.
    QCOMPARE(w->browser->textCursor().selectedText().toLower(), QStringLiteral("backups"));

    // Typed behind the text already there, so the query becomes "backups xyzzy".
    QTest::keyClicks(w->edtSearch, QStringLiteral(" xyzzy"));
    QCOMPARE(w->lstResults->count(), 0);
    QCOMPARE(w->lblSearchStatus->text(), QStringLiteral("No page holds all of those words."));

    // Asking for the search again starts it empty, on the page being read.
    ShowHelpSearch();
    QCOMPARE(HelpWindow(), w);
    QCOMPARE(w->edtSearch->text(), QString());
    QCOMPARE(w->currentPage(), QStringLiteral("data-folder.html"));
}

void TestHelp::oneWindowAndClosing()
{
    ShowHelpContents();
    THelpWindow *first = window();
    ShowHelpTopic(HelpTopics::MainWindow);
    QCOMPARE(HelpWindow(), first);
    // A minimised window counts as open. Asking for help again must bring it back rather than
    // leave it in the task bar.
    first->showMinimized();
    ShowHelpContents();
    QVERIFY(!first->isMinimized());

    CloseHelpWindows();
    // The window must really be gone before the next steps, which test closing with none open and
    // then opening a new one.
    QTRY_VERIFY(!HelpWindow());
    CloseHelpWindows(); // none open: nothing happens
    ShowHelpContents();
    QVERIFY(HelpWindow());
    QVERIFY(HelpWindow()->isVisible());
}

QTEST_MAIN(TestHelp)
#include "tst_help.moc"
