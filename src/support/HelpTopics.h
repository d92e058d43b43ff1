#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// The help pages shipped with the program (resources/help) and the topic numbers by which windows
// ask for them.
namespace HelpTopics {

constexpr int MainWindow = 50;
constexpr int ChangePassword = 50;
constexpr int Login = 295;
constexpr int TimeClock = 110;
constexpr int Messages = 108;
constexpr int CommonQuestions = 300;
constexpr int Options = 260;
constexpr int OptionsGeneral = 270;
constexpr int OptionsSchedule = 280;
constexpr int OptionsShift = 292;
constexpr int OptionsWorkingTime = 294;
constexpr int DataManager = 120;
constexpr int DataManagerWindow = 130;
constexpr int SqlDialect = 121;
constexpr int Reports = 70;
constexpr int CustomReports = 105;

struct Page
{
    QString file;  // e.g. "login.html"
    QString title; // as the page's own <title> and the contents list show it
};

// Every page in contents order; the first is the contents page.
const QList<Page> &pages();
QString contentsPage();
// The title of a page file ("" for one that is not a help page).
QString titleOf(const QString &file);

// The page for a topic number, with an "#anchor" where the topic is a part of its page; an unknown
// topic gives the contents page.
QString pageForTopic(int topic);
// The topic numbers that have a page of their own, with their pages (and anchors).
QList<QPair<int, QString>> topicMap();

// "qrc:/help/<file>", keeping an "#anchor".
QUrl urlOf(const QString &file);
// The page file a help URL shows ("" when it is not a help page).
QString fileOf(const QUrl &url);
// The page's HTML as shipped ("" when missing).
QString html(const QString &file);

struct SearchHit
{
    QString file;
    QString title;
    int score = 0;
    QString excerpt; // a line of text around the first match
};

// Full-text search over every page: a page matches when it holds every word of the query
// (without regard to case). Best first: words in the title count more than words in the text.
// An empty query finds nothing.
QList<SearchHit> search(const QString &query);

} // namespace HelpTopics
