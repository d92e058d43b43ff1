#pragma once

#include "reports/ReportRun.h"
#include "reports/ReportTemplate.h"

#include <QDialog>

#include <functional>

class Database;
class Prompter;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTextBrowser;
class QTimer;

// The report designer: a form over one template (title, orientation, the SQL of both data sets,
// each for both engines and for a PostgreSQL server, with a test button, the timesheet flag, the
// text bands, groups, and the columns with their expression, caption, width, alignment, format and
// total) and, beside it, a live preview of the report on the chosen dates that follows every
// change.
class TfrmReportDesigner : public QDialog
{
    Q_OBJECT

public:
    // `path` empty: a new template, saved under a name the user gives.
    TfrmReportDesigner(const ReportTemplate &report, const QString &path,
                       const QString &reportsFolder, Database &db, const ReportRequest &request,
                       Prompter &prompter, QWidget *parent = nullptr);

    // The template as the form holds it now.
    ReportTemplate currentTemplate() const;
    QString path() const { return m_path; }
    // Lays the report out anew now (the form also does it a moment after each change).
    void refreshPreview();
    QString previewHtml() const { return m_previewHtml; }
    // "&Test SQL": runs the SQL and says how many rows and which fields it gives.
    void btnTestSqlClick();
    // Saves to the template's file, asking for a name first for a new one; false when not saved.
    bool save();
    // Where "Save As" asks for a file name (tests answer it); empty: cancelled.
    std::function<QString(QWidget *parent, const QString &folder)> chooseSaveFile;

    QLineEdit *edtTitle = nullptr;
    QComboBox *cboOrientation = nullptr;
    // The statements, on tabs: the main data set's and the second's ("SubSQL"), each for both
    // engines and as a PostgreSQL server's variant. The tab of the statement this folder runs is
    // the one shown first and is marked as running.
    QTabWidget *tabSql = nullptr;
    QPlainTextEdit *edtSql = nullptr;
    QPlainTextEdit *edtServerSql = nullptr;
    QPlainTextEdit *edtSubSql = nullptr;
    QPlainTextEdit *edtServerSubSql = nullptr;
    QPushButton *btnTestSql = nullptr;
    QCheckBox *chkTimesheet = nullptr;
    QPlainTextEdit *edtReportTitle = nullptr;
    QPlainTextEdit *edtPageHeader = nullptr;
    QPlainTextEdit *edtSummary = nullptr;
    QCheckBox *chkSummaryTotals = nullptr;
    QPlainTextEdit *edtPageFooter = nullptr;
    QTableWidget *grdGroups = nullptr;
    QTableWidget *grdColumns = nullptr;
    QPushButton *btnAddColumn = nullptr;
    QPushButton *btnRemoveColumn = nullptr;
    QPushButton *btnColumnUp = nullptr;
    QPushButton *btnColumnDown = nullptr;
    QPushButton *btnAddGroup = nullptr;
    QPushButton *btnRemoveGroup = nullptr;
    QTextBrowser *txtPreview = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnSaveAs = nullptr;
    QPushButton *btnClose = nullptr;

protected:
    void reject() override;

private:
    void load(const ReportTemplate &report);
    void addColumnRow(const ReportColumn &column);
    void addGroupRow(const ReportGroup &group);
    void moveColumn(int by);
    void changed();
    void markRunningSql();
    bool saveAs();
    bool writeTo(const QString &path);

    QString m_path;
    QString m_folder;
    Database &m_db;
    ReportRequest m_request;
    Prompter &m_prompter;
    ReportTemplate m_base; // keeps what the form does not show (other variables)
    QTimer *m_previewTimer;
    QString m_previewHtml;
    bool m_dirty = false;
    bool m_loading = false;
};
