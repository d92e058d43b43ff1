#pragma once

#include <QMainWindow>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QTextBrowser;
class QTreeWidget;

// "Rostavo Help": the help pages in a browser, with the contents list and a full-text search on
// the left and back, forward and contents on the tool bar. Links to web and mail addresses open
// in the system's programs.
class THelpWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit THelpWindow(QWidget *parent = nullptr);

    // Shows a page ("login.html", or with an anchor "common-questions.html#contact").
    void showPage(const QString &page);
    // Brings the search tab forward with `text` as the query, the box focused.
    void showSearch(const QString &text = QString());
    void runSearch();

    // The page file shown ("" when none).
    QString currentPage() const;

    QTabWidget *tabs;
    QTreeWidget *tvContents;
    QLineEdit *edtSearch;
    QListWidget *lstResults;
    QLabel *lblSearchStatus;
    QTextBrowser *browser;
    QAction *actBack;
    QAction *actForward;
    QAction *actContents;

private:
    void openResult(int row);
    void selectInContents(const QUrl &url);

    QString m_lastQuery;
};
