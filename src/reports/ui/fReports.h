#pragma once

#include "reports/ReportEngine.h"
#include "reports/ReportTemplate.h"

#include <QDialog>
#include <QList>

#include <functional>
#include <memory>

class Prompter;
class QAction;
class QButtonGroup;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPrinter;
class QPushButton;
class QRadioButton;
class QVBoxLayout;
class TConfig;
class TDM;
class TLanguage;

// "Time Reporting": the report templates of the reports folder, a date range and optionally one
// employee; preview (with export to PDF, HTML, CSV and ODT), print, and the designer for new and
// existing templates.
class TfrmReports : public QDialog
{
    Q_OBJECT

public:
    static constexpr int HelpTopic = 70;
    static constexpr int GettingStartedTopic = 105;

    // What the window asks of the rest of the program; unset hooks leave their commands idle.
    struct Services
    {
        std::function<void(int topic)> showHelpTopic;
        std::function<void(const QString &page)> showHelpPage;
        // The file chooser of "&Edit Report" and "Pre&view Report"; empty when cancelled.
        std::function<QString(QWidget *parent, const QString &folder)> chooseTemplateFile;
    };

    TfrmReports(TConfig &config, TDM &dm, Prompter &prompter, QWidget *parent = nullptr);
    ~TfrmReports() override;
    void setServices(const Services &services);

    // The commands.
    QString SelectedReportFile();
    void RunReport(const QString &path, bool preview);
    void rgReportClick();  // choosing a report in the list
    void btnOKClick();     // "Pre&view"
    void btnCancelClick(); // "&Print"
    void PrintSetup1Click();
    void NewReport1Click();
    void EditReport1Click();
    void PreviewReport1Click();
    void ReportDesigner1Click();
    // Writes the last laid-out report to a PDF, HTML, CSV or ODT file (the preview's "Export...");
    // false after a message.
    bool exportLastReport(const QString &path);
    QStringList reportNames() const;

    // What the last run laid out (also for the tests).
    const RenderedReport &lastReport() const { return m_lastReport; }

    // Controls, named as the language files refer to them.
    QMenuBar *MainMenu1 = nullptr;
    QMenu *File1 = nullptr;
    QAction *PrintSetup1 = nullptr;
    QAction *Print1 = nullptr;
    QAction *PrintPreview1 = nullptr;
    QAction *Close1 = nullptr;
    QMenu *Reports1 = nullptr;
    QAction *NewReport1 = nullptr;
    QAction *EditReport1 = nullptr;
    QAction *PrintReport1 = nullptr;
    QAction *PreviewReport1 = nullptr;
    QMenu *Help1 = nullptr;
    QAction *Rep1 = nullptr;
    QAction *GettingStarted1 = nullptr;
    QAction *ReportDesigner1 = nullptr;
    QGroupBox *rgReport = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QDateEdit *dedtFrom = nullptr;
    QDateEdit *dedtTo = nullptr;
    QComboBox *cboEmployee = nullptr;
    QPushButton *btnCancel = nullptr; // "&Print"
    QPushButton *btnOK = nullptr;     // "Pre&view"
    QPushButton *btnHelp = nullptr;
    TLanguage *Language1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;

private:
    void FormShow();
    void FormClose();
    void fillReportList();
    QString reportPath(const QString &name) const;
    QString chooseFile();
    // Lays the template out for the dates and employee chosen; false after a message.
    bool prepare(const ReportTemplate &report);
    void showPreview(const QString &title);
    void exportReport(QWidget *parent);
    void openDesigner(const ReportTemplate &report, const QString &path);
    // The maker's designer manual, when the shared settings give its address.
    void DownloadDesignerManual();

    TConfig &m_config;
    TDM &m_dm;
    Prompter &m_prompter;
    Services m_services;
    QButtonGroup *m_reports = nullptr;
    QVBoxLayout *m_reportLayout = nullptr;
    std::unique_ptr<QPrinter> m_printer;
    RenderedReport m_lastReport;
    bool m_shown = false;
    bool m_closed = false;
};

// The window's placement in the user settings file, in the section named after the window.
// Restoring keeps it on the screen; a failure to save is shown with its own text.
void RestoreFormPlacement(QWidget *window, const QString &iniPath);
bool SaveFormPlacement(QWidget *window, const QString &iniPath, Prompter &prompter);
