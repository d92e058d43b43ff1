#include "support/HelpWindow.h"

#include "support/HelpTopics.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

THelpWindow::THelpWindow(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Rostavo Help"));
    resize(900, 640);

    browser = new QTextBrowser(this);
    browser->setObjectName(QStringLiteral("browser"));
    browser->setOpenExternalLinks(true);
    browser->setSearchPaths({QStringLiteral(":/help")});
    // Makes sure the pages' resources are registered before the first page is asked for.
    HelpTopics::html(HelpTopics::contentsPage());

    tvContents = new QTreeWidget(this);
    tvContents->setObjectName(QStringLiteral("tvContents"));
    tvContents->setHeaderHidden(true);
    tvContents->setRootIsDecorated(false);
    for (const HelpTopics::Page &page : HelpTopics::pages()) {
        auto *item = new QTreeWidgetItem(tvContents, {page.title});
        item->setData(0, Qt::UserRole, page.file);
    }

    edtSearch = new QLineEdit(this);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    edtSearch->setPlaceholderText(QStringLiteral("Type words to find"));
    edtSearch->setClearButtonEnabled(true);
    lblSearchStatus = new QLabel(this);
    lblSearchStatus->setObjectName(QStringLiteral("lblSearchStatus"));
    lblSearchStatus->setWordWrap(true);
    lstResults = new QListWidget(this);
    lstResults->setObjectName(QStringLiteral("lstResults"));
    lstResults->setWordWrap(true);
    auto *searchPage = new QWidget(this);
    auto *searchLayout = new QVBoxLayout(searchPage);
    searchLayout->addWidget(edtSearch);
    searchLayout->addWidget(lblSearchStatus);
    searchLayout->addWidget(lstResults, 1);

    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    tabs->addTab(tvContents, QStringLiteral("Contents"));
    tabs->addTab(searchPage, QStringLiteral("Search"));

    auto *splitter = new QSplitter(this);
    splitter->addWidget(tabs);
    splitter->addWidget(browser);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 640});
    setCentralWidget(splitter);

    auto *bar = addToolBar(QStringLiteral("Navigation"));
    bar->setObjectName(QStringLiteral("tbNavigation"));
    bar->setMovable(false);
    actBack = bar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("Back"));
    actBack->setShortcut(QKeySequence::Back);
    actForward =
        bar->addAction(style()->standardIcon(QStyle::SP_ArrowForward), QStringLiteral("Forward"));
    actForward->setShortcut(QKeySequence::Forward);
    actContents =
        bar->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon), QStringLiteral("Contents"));
    actBack->setEnabled(false);
    actForward->setEnabled(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    // No label names these for a screen reader; and Tab reads the left side before the page,
    // which was made first.
    tvContents->setAccessibleName(QStringLiteral("Contents"));
    edtSearch->setAccessibleName(QStringLiteral("Words to find"));
    lstResults->setAccessibleName(QStringLiteral("Pages found"));
    browser->setAccessibleName(QStringLiteral("Help page"));
    setTabOrder(tabs, tvContents);
    setTabOrder(tvContents, edtSearch);
    setTabOrder(edtSearch, lstResults);
    setTabOrder(lstResults, browser);

    connect(actBack, &QAction::triggered, browser, &QTextBrowser::backward);
    connect(actForward, &QAction::triggered, browser, &QTextBrowser::forward);
    connect(actContents, &QAction::triggered, this,
            [this]() { showPage(HelpTopics::contentsPage()); });
    connect(browser, &QTextBrowser::backwardAvailable, actBack, &QAction::setEnabled);
    connect(browser, &QTextBrowser::forwardAvailable, actForward, &QAction::setEnabled);
    connect(browser, &QTextBrowser::sourceChanged, this, &THelpWindow::selectInContents);
    connect(tvContents, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem *item) { showPage(item->data(0, Qt::UserRole).toString()); });
    connect(tvContents, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { showPage(item->data(0, Qt::UserRole).toString()); });
    connect(edtSearch, &QLineEdit::textChanged, this, &THelpWindow::runSearch);
    connect(lstResults, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { openResult(lstResults->row(item)); });
    connect(lstResults, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { openResult(lstResults->row(item)); });

    runSearch();
}

void THelpWindow::showPage(const QString &page)
{
    // Titles are looked up by plain file name, so the anchor is cut off for the check only:
    // "common-questions.html#contact" is checked as "common-questions.html" but passed on whole. A
    // page without a title falls back to the contents page.
    const QString file = page.section(QLatin1Char('#'), 0, 0);
    const QString shown = HelpTopics::titleOf(file).isEmpty() ? HelpTopics::contentsPage() : page;
    // The comparison includes the anchor, so another part of the page already shown is still
    // scrolled to, while the very same address is not loaded again.
    if (browser->source() != HelpTopics::urlOf(shown))
        browser->setSource(HelpTopics::urlOf(shown));
}

void THelpWindow::showSearch(const QString &text)
{
    // Index 1 is the Search tab because the constructor adds it second; the number must follow if
    // the tabs are reordered.
    tabs->setCurrentIndex(1);
    edtSearch->setText(text);
    // setText emits textChanged only when the text differs, so an unchanged query would not be
    // searched again without this call. After a real change the search just runs twice.
    runSearch();
    edtSearch->setFocus();
    edtSearch->selectAll();
}

void THelpWindow::runSearch()
{
    // Kept in step with the list: openResult takes its word from here, not from the box.
    m_lastQuery = edtSearch->text().trimmed();
    lstResults->clear();
    if (m_lastQuery.isEmpty()) {
        lblSearchStatus->setText(QStringLiteral("Type one or more words; pages holding all of "
                                                "them are listed."));
        return;
    }
    const QList<HelpTopics::SearchHit> hits = HelpTopics::search(m_lastQuery);
    for (const HelpTopics::SearchHit &hit : hits) {
        auto *item = new QListWidgetItem(hit.title, lstResults);
        item->setData(Qt::UserRole, hit.file);
        item->setToolTip(hit.excerpt);
    }
    lblSearchStatus->setText(hits.isEmpty() ? QStringLiteral("No page holds all of those words.")
                             : hits.size() == 1
                                 ? QStringLiteral("1 page found.")
                                 : QStringLiteral("%1 pages found.").arg(hits.size()));
}

void THelpWindow::openResult(int row)
{
    // item() gives null for a row outside the list, such as -1.
    QListWidgetItem *item = lstResults->item(row);
    if (!item)
        return;
    showPage(item->data(Qt::UserRole).toString());
    // Show where the first word is, as a reader would look for it.
    const QString first = m_lastQuery.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    // find() searches forward from the cursor, so it has to start at the top. For the query "time
    // clock" the word sought is "time", in any letter case; if the text lacks it, the page stays
    // at its start.
    browser->moveCursor(QTextCursor::Start);
    if (!first.isEmpty())
        browser->find(first);
}

QString THelpWindow::currentPage() const
{
    return HelpTopics::fileOf(browser->source());
}

// Setting the current item emits neither itemClicked nor itemActivated, so this does not call
// showPage again. A page that is not in the tree leaves the selection as it was.
void THelpWindow::selectInContents(const QUrl &url)
{
    const QString file = HelpTopics::fileOf(url);
    for (int i = 0; i < tvContents->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = tvContents->topLevelItem(i);
        if (item->data(0, Qt::UserRole).toString() == file) {
            tvContents->setCurrentItem(item);
            return;
        }
    }
}
