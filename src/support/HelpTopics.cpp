#include "support/HelpTopics.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTextDocument>

#include <algorithm>

// Outside any namespace, as Q_INIT_RESOURCE requires: the pages live in a static library, whose
// resources are registered only when something asks for them.
static void initHelpResources()
{
    // A static's initializer runs once, even with several threads, so callers may ask as often as
    // they like.
    static const bool done = [] {
        Q_INIT_RESOURCE(help);
        return true;
    }();
    Q_UNUSED(done);
}

namespace HelpTopics {

namespace {

const QString Root = QStringLiteral("qrc:/help/");

// The plain text of every page, made once: the search reads it on every key press.
const QHash<QString, QString> &plainTexts()
{
    // A page that cannot be read gets an empty text here, so the search never finds it.
    static const QHash<QString, QString> texts = [] {
        QHash<QString, QString> t;
        for (const Page &page : pages()) {
            QTextDocument doc;
            doc.setHtml(html(page.file));
            t.insert(page.file, doc.toPlainText());
        }
        return t;
    }();
    return texts;
}

QString excerptAround(const QString &text, qsizetype at)
{
    // Takes 110 characters, starting 40 before the hit. A hit at 100 shows 60 to 169, with dots in
    // front, and behind if the text goes on past 170; a hit at 10 starts at 0 without leading
    // dots. Line breaks become single spaces.
    const qsizetype start = qMax<qsizetype>(0, at - 40);
    QString excerpt = text.mid(start, 110).simplified();
    if (start > 0)
        excerpt.prepend(QStringLiteral("..."));
    if (start + 110 < text.size())
        excerpt.append(QStringLiteral("..."));
    return excerpt;
}

} // namespace

const QList<Page> &pages()
{
    // The first entry serves as the contents page, and the order decides between search hits of
    // equal score.
    static const QList<Page> list = {
        {QStringLiteral("index.html"), QStringLiteral("Rostavo Help")},
        {QStringLiteral("getting-started.html"),
         QStringLiteral("Getting started with the demo caf\u00e9")},
        {QStringLiteral("schedule-window.html"), QStringLiteral("The schedule window")},
        {QStringLiteral("schedule-views.html"), QStringLiteral("The schedule views")},
        {QStringLiteral("auto-scheduling.html"), QStringLiteral("Automatic scheduling")},
        {QStringLiteral("login.html"), QStringLiteral("Log-in and user levels")},
        {QStringLiteral("time-clock.html"), QStringLiteral("Punch clock and staff messages")},
        {QStringLiteral("options.html"), QStringLiteral("The options")},
        {QStringLiteral("data-folder.html"),
         QStringLiteral("Your data folder, settings and backups")},
        {QStringLiteral("data-manager.html"), QStringLiteral("The Data Manager")},
        {QStringLiteral("sql-dialect.html"), QStringLiteral("The SQL that Rostavo understands")},
        {QStringLiteral("reports.html"), QStringLiteral("Reports")},
        {QStringLiteral("custom-reports.html"),
         QStringLiteral("Getting started with custom reports")},
        {QStringLiteral("report-templates.html"), QStringLiteral("Report templates")},
        {QStringLiteral("command-line.html"), QStringLiteral("The command line")},
        {QStringLiteral("common-questions.html"), QStringLiteral("Common questions")},
    };
    return list;
}

QString contentsPage()
{
    return pages().constFirst().file;
}

// Compares the whole name, so one with an anchor is not found. The empty result also tells fileOf
// that a page is unknown, so each page needs a title.
QString titleOf(const QString &file)
{
    for (const Page &page : pages()) {
        if (page.file == file)
            return page.title;
    }
    return QString();
}

QList<QPair<int, QString>> topicMap()
{
    return {
        {MainWindow, QStringLiteral("schedule-window.html")},
        {Login, QStringLiteral("login.html")},
        {TimeClock, QStringLiteral("time-clock.html#time-clock")},
        {Messages, QStringLiteral("time-clock.html#messages")},
        {CommonQuestions, QStringLiteral("common-questions.html")},
        {Options, QStringLiteral("options.html")},
        {OptionsGeneral, QStringLiteral("options.html#general")},
        {OptionsSchedule, QStringLiteral("options.html#schedule")},
        {OptionsShift, QStringLiteral("options.html#shift")},
        {OptionsWorkingTime, QStringLiteral("options.html#working-time")},
        {DataManager, QStringLiteral("data-manager.html")},
        {DataManagerWindow, QStringLiteral("data-manager.html#window")},
        {SqlDialect, QStringLiteral("sql-dialect.html")},
        {Reports, QStringLiteral("reports.html")},
        {CustomReports, QStringLiteral("custom-reports.html")},
    };
}

// The result may carry an anchor, as in "options.html#shift".
QString pageForTopic(int topic)
{
    for (const auto &entry : topicMap()) {
        if (entry.first == topic)
            return entry.second;
    }
    return contentsPage();
}

QUrl urlOf(const QString &file)
{
    // The string is parsed as a URL, so an anchor in it becomes the fragment.
    return QUrl(Root + file);
}

QString fileOf(const QUrl &url)
{
    // Without the fragment, "qrc:/help/options.html#shift" gives "options.html", which the page
    // list knows.
    const QString text = url.toString(QUrl::RemoveFragment | QUrl::RemoveQuery);
    if (!text.startsWith(Root))
        return QString();
    const QString file = text.mid(Root.size());
    return titleOf(file).isEmpty() ? QString() : file;
}

QString html(const QString &file)
{
    // Must come before the open, which would otherwise not find the page.
    initHelpResources();
    QFile f(QStringLiteral(":/help/") + file);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

QList<SearchHit> search(const QString &query)
{
    const QStringList words =
        query.toLower().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    QList<SearchHit> hits;
    if (words.isEmpty())
        return hits;
    for (const Page &page : pages()) {
        const QString text = plainTexts().value(page.file);
        const QString lower = text.toLower();
        const QString title = page.title.toLower();
        SearchHit hit{page.file, page.title, 0, QString()};
        bool all = true;
        for (const QString &word : words) {
            // Counts parts of words too: "shift" also matches "shifts". Every query word must
            // occur in the page's text; a match in the title alone is not enough.
            const int inText = int(lower.count(word));
            if (inText == 0) {
                all = false;
                break;
            }
            // A match in the title weighs five times one in the text: three in the text and one in
            // the title give 8.
            hit.score += inText + 5 * int(title.count(word));
        }
        if (!all)
            continue;
        // Only the first query word picks the place of the excerpt, wherever the others stand.
        hit.excerpt = excerptAround(text, lower.indexOf(words.constFirst()));
        hits << hit;
    }
    // Highest score first; the stable sort keeps pages of equal score in list order.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const SearchHit &a, const SearchHit &b) { return a.score > b.score; });
    return hits;
}

} // namespace HelpTopics
