#include "reports/ui/fReports.h"

#include "accounts/Accounts.h"
#include "common/Clock.h"
#include "common/DataFns.h"
#include "common/LocaleFormats.h"
#include "common/Prompter.h"
#include "common/Translate.h"
#include "common/WaitCursor.h"
#include "common/ui/Printing.h"
#include "data/engine/EngineError.h"
#include "data/fDM.h"
#include "reports/ReportExport.h"
#include "reports/ReportRun.h"
#include "reports/ui/ReportPainter.h"
#include "reports/ui/fReportDesigner.h"
#include "settings/Config.h"
#include "settings/IniFile.h"
#include "support/Lang.h"
#include "support/Launch.h"
#include "support/fDownloadDialog.h"
#include "support/logic/LangCore.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryFile>
#include <QToolBar>
#include <QVBoxLayout>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

namespace {

// The owner becomes the action's parent and so deletes it; callers keep plain pointers. The name
// is read as Latin-1, so it must not hold UTF-8 text.
QAction *makeAction(QObject *owner, const char *name, const QString &text)
{
    auto *a = new QAction(text, owner);
    a->setObjectName(QLatin1String(name));
    return a;
}

} // namespace

TfrmReports::TfrmReports(TConfig &config, TDM &dm, Prompter &prompter, QWidget *parent)
    : QDialog(parent), m_config(config), m_dm(dm), m_prompter(prompter),
      m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("frmReports"));
    setWindowTitle(QStringLiteral("Time Reporting"));
    SelectDefaultPrinter(*m_printer);

    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    File1 = MainMenu1->addMenu(QStringLiteral("&File"));
    File1->setObjectName(QStringLiteral("File1"));
    PrintSetup1 = makeAction(this, "PrintSetup1", QStringLiteral("Print &Setup"));
    Print1 = makeAction(this, "Print1", QStringLiteral("&Print"));
    PrintPreview1 = makeAction(this, "PrintPreview1", QStringLiteral("Print Pre&view"));
    Close1 = makeAction(this, "Close1", QStringLiteral("&Close"));
    Close1->setShortcut(QKeySequence(Qt::Key_Escape));
    File1->addActions({PrintSetup1, Print1, PrintPreview1});
    File1->addSeparator();
    File1->addAction(Close1);
    Reports1 = MainMenu1->addMenu(QStringLiteral("Custom &Reports"));
    Reports1->setObjectName(QStringLiteral("Reports1"));
    NewReport1 = makeAction(this, "NewReport1", QStringLiteral("&New Report"));
    EditReport1 = makeAction(this, "EditReport1", QStringLiteral("&Edit Report"));
    PrintReport1 = makeAction(this, "PrintReport1", QStringLiteral("&Print Report"));
    PrintReport1->setVisible(false);
    PreviewReport1 = makeAction(this, "PreviewReport1", QStringLiteral("Pre&view Report"));
    Reports1->addActions({NewReport1, EditReport1, PrintReport1, PreviewReport1});
    Help1 = MainMenu1->addMenu(QStringLiteral("&Help"));
    Help1->setObjectName(QStringLiteral("Help1"));
    Rep1 = makeAction(this, "Rep1", QStringLiteral("&Reporting"));
    GettingStarted1 = makeAction(this, "GettingStarted1",
                                 QStringLiteral("Getting &Started with Custom Reporting"));
    ReportDesigner1 = makeAction(this, "ReportDesigner1", QStringLiteral("Report &Designer"));
    Help1->addActions({Rep1, GettingStarted1, ReportDesigner1});

    rgReport = new QGroupBox(QStringLiteral("Choose Report"), this);
    rgReport->setObjectName(QStringLiteral("rgReport"));
    m_reportLayout = new QVBoxLayout(rgReport);
    m_reports = new QButtonGroup(this);

    GroupBox1 = new QGroupBox(QStringLiteral("Filters"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    Label1 = new QLabel(QStringLiteral("Date From:"), GroupBox1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("Date To:"), GroupBox1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3 = new QLabel(QStringLiteral("Employee"), GroupBox1);
    Label3->setObjectName(QStringLiteral("Label3"));
    dedtFrom = new QDateEdit(GroupBox1);
    dedtFrom->setObjectName(QStringLiteral("dedtFrom"));
    dedtTo = new QDateEdit(GroupBox1);
    dedtTo->setObjectName(QStringLiteral("dedtTo"));
    for (QDateEdit *e : {dedtFrom, dedtTo}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(LocaleFormats::shortDateFormat());
    }
    cboEmployee = new QComboBox(GroupBox1);
    cboEmployee->setObjectName(QStringLiteral("cboEmployee"));
    cboEmployee->setEditable(true);
    cboEmployee->setInsertPolicy(QComboBox::NoInsert);
    cboEmployee->completer()->setCompletionMode(QCompleter::InlineCompletion);
    Label1->setBuddy(dedtFrom);
    Label2->setBuddy(dedtTo);
    Label3->setBuddy(cboEmployee);
    auto *filters = new QGridLayout(GroupBox1);
    filters->addWidget(Label1, 0, 0);
    filters->addWidget(dedtFrom, 0, 1);
    filters->addWidget(Label2, 1, 0);
    filters->addWidget(dedtTo, 1, 1);
    filters->addWidget(Label3, 2, 0);
    filters->addWidget(cboEmployee, 2, 1);
    filters->setRowStretch(3, 1);

    btnCancel = new QPushButton(QStringLiteral("&Print"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setToolTip(QStringLiteral("Print selected report"));
    btnCancel->setAutoDefault(false);
    btnOK = new QPushButton(QStringLiteral("Pre&view"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setToolTip(QStringLiteral("Preview selected report"));
    btnOK->setDefault(true);
    btnHelp = new QPushButton(QStringLiteral("&Help"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->setAutoDefault(false);

    auto *list = new QScrollArea(this);
    list->setFocusPolicy(Qt::NoFocus); // Tab goes to the reports in it; it scrolls to them
    list->setWidgetResizable(true);
    list->setFrameShape(QFrame::NoFrame);
    list->setWidget(rgReport);
    auto *top = new QHBoxLayout;
    top->addWidget(list, 3);
    top->addWidget(GroupBox1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnHelp);
    // Tab in the order the buttons stand.
    setTabOrder(btnOK, btnCancel);
    setTabOrder(btnCancel, btnHelp);
    auto *column = new QVBoxLayout(this);
    column->setMenuBar(MainMenu1);
    column->addLayout(top, 1);
    column->addLayout(buttons);
    resize(620, 380);

    connect(m_reports, &QButtonGroup::idClicked, this, [this](int) { rgReportClick(); });
    connect(btnOK, &QPushButton::clicked, this, &TfrmReports::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmReports::btnCancelClick);
    connect(Print1, &QAction::triggered, this, &TfrmReports::btnCancelClick);
    connect(PrintPreview1, &QAction::triggered, this, &TfrmReports::btnOKClick);
    connect(PrintSetup1, &QAction::triggered, this, &TfrmReports::PrintSetup1Click);
    connect(Close1, &QAction::triggered, this, &QDialog::reject);
    connect(NewReport1, &QAction::triggered, this, &TfrmReports::NewReport1Click);
    connect(EditReport1, &QAction::triggered, this, &TfrmReports::EditReport1Click);
    connect(PreviewReport1, &QAction::triggered, this, &TfrmReports::PreviewReport1Click);
    connect(ReportDesigner1, &QAction::triggered, this, &TfrmReports::ReportDesigner1Click);
    const auto help = [this](int topic) {
        if (m_services.showHelpTopic)
            m_services.showHelpTopic(topic);
    };
    connect(btnHelp, &QPushButton::clicked, this, [help]() { help(HelpTopic); });
    connect(Rep1, &QAction::triggered, this, [help]() { help(HelpTopic); });
    connect(GettingStarted1, &QAction::triggered, this, [help]() { help(GettingStartedTopic); });

    // Creation: the translation (not for the built-in English texts), the employees.
    Language1 = AttachTranslator(this, LangCore::ReportsWindowKeys(), QString());
    if (m_config.Language != QLatin1String("English")) {
        Language1->LanguageFile =
            LangCore::LanguageFilePath(m_config.ProgramFolder, m_config.Language);
        Language1->Translate();
    }
    QStringList ids;
    try {
        ListEmployeeIDs(m_dm.tblEmployees, m_prompter, ids, m_config.InitialAdminPassword);
    } catch (const std::exception &e) {
        m_prompter.error(QString::fromUtf8(e.what()));
    }
    cboEmployee->addItems(ids);
    cboEmployee->setCurrentIndex(-1);
    cboEmployee->setEditText(QString());
}

// Defined here because the unique_ptr to the printer needs the complete QPrinter type to delete
// it.
TfrmReports::~TfrmReports() = default;

void TfrmReports::setServices(const Services &services)
{
    m_services = services;
}

// Qt sends a show event each time the window reappears, for example after being hidden; m_shown
// limits the set-up to the first, so dates the user has changed are not reset.
void TfrmReports::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
        // Once, as the window opens: restoring on every activation would throw back a window
        // the user has just moved.
        RestoreFormPlacement(this, m_config.LocalIniPath);
    }
}

// The stored range is used when its From date is valid; only that date is tested, as FormClose
// stores the two together. Otherwise the range is the seven days from the start of the current
// week, both ends included, hence addDays(6). The clock comes from the data module, not from the
// system directly.
void TfrmReports::FormShow()
{
    raise();
    activateWindow();
    if (m_config.ReportDateFrom.isValid()) {
        dedtFrom->setDate(m_config.ReportDateFrom);
        dedtTo->setDate(m_config.ReportDateTo);
    } else {
        const QDate monday = WeekStart(2, m_dm.clock().now().date());
        dedtFrom->setDate(monday);
        dedtTo->setDate(monday.addDays(6));
    }
    fillReportList();
}

// Only the last suffix is cut off, so a template whose name has a dot in it, such as "Week.Short",
// keeps its full name and reportPath can rebuild the file name. The files come sorted by name,
// which sets the order of the buttons.
QStringList TfrmReports::reportNames() const
{
    QStringList names;
    const QStringList files =
        QDir(m_config.ReportsPath)
            .entryList({QLatin1Char('*') + ReportTemplate::Extension}, QDir::Files, QDir::Name);
    for (const QString &f : files)
        names << QFileInfo(f).completeBaseName();
    return names;
}

// Rebuilds the radio buttons from the folder, so the earlier selection is lost and the first
// report becomes the selected one. A button's id is its index in the names, which makes button(0)
// exist whenever the list is not empty.
void TfrmReports::fillReportList()
{
    // buttons() returns a list of its own, so taking buttons out of the group does not disturb the
    // loop. Deleting a button also takes it out of the layout.
    for (QAbstractButton *b : m_reports->buttons()) {
        m_reports->removeButton(b);
        delete b;
    }
    const QStringList names = reportNames();
    for (int i = 0; i < names.size(); ++i) {
        auto *b = new QRadioButton(names.at(i), rgReport);
        b->setObjectName(QStringLiteral("report%1").arg(i));
        m_reportLayout->addWidget(b);
        m_reports->addButton(b, i);
    }
    m_reportLayout->addStretch(1);
    if (!names.isEmpty()) {
        m_reports->button(0)->setChecked(true);
        rgReportClick();
    }
}

// The parts are joined without a separator, so ReportsPath must already end with one.
QString TfrmReports::reportPath(const QString &name) const
{
    return m_config.ReportsPath + name + ReportTemplate::Extension;
}

void TfrmReports::rgReportClick()
{
    QAbstractButton *b = m_reports->checkedButton();
    if (!b)
        return;
    const QString path = reportPath(b->text().remove(QLatin1Char('&')));
    if (!QFileInfo::exists(path)) {
        m_prompter.information(TranslateText(QStringLiteral("Missing report file:")) +
                               QLatin1Char(' ') + path + QLatin1Char('.'));
        return;
    }
    // The box serves the templates whose result can be filtered by employee (it has an
    // EmployeeID column, or the SQL takes :EmployeeID), on the engine the folder uses.
    bool takesEmployee = false;
    try {
        takesEmployee = TemplateTakesEmployee(m_dm.DB, ReportTemplate::load(path));
    } catch (const ReportError &) {
        takesEmployee = false; // a template that does not read has no SQL
    }
    cboEmployee->setEnabled(takesEmployee);
}

// Gives an empty string when there is nothing to run, and has told the user why by then, so
// callers just stop without a message of their own.
QString TfrmReports::SelectedReportFile()
{
    QAbstractButton *b = m_reports->checkedButton();
    if (!b) {
        m_prompter.information(TranslateText(QStringLiteral("There are no reports to print.")));
        return QString();
    }
    const QString path = reportPath(b->text().remove(QLatin1Char('&')));
    if (!QFileInfo::exists(path)) {
        m_prompter.information(TranslateText(QStringLiteral("Missing report file:")) +
                               QLatin1Char(' ') + path + QLatin1Char('.'));
        return QString();
    }
    return path;
}

void TfrmReports::btnOKClick()
{
    const QString path = SelectedReportFile();
    if (!path.isEmpty())
        RunReport(path, true);
}

void TfrmReports::btnCancelClick()
{
    const QString path = SelectedReportFile();
    if (!path.isEmpty())
        RunReport(path, false);
}

bool TfrmReports::prepare(const ReportTemplate &report)
{
    QString failure;
    {
        WaitCursorGuard wait(m_dm.cursor());
        try {
            const ReportRequest request{
                dedtFrom->date(), dedtTo->date(),
                cboEmployee->isEnabled() ? cboEmployee->currentText().trimmed() : QString(),
                m_dm.clock().now(), &m_dm};
            m_lastReport = RunReportTemplate(m_dm.DB, report, request);
        } catch (const EngineError &e) {
            failure = e.message();
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
    }
    if (failure.isEmpty())
        return true;
    m_prompter.error(failure);
    return false;
}

// The checks run from cheap to costly: dates, file, template, then the query. Equal dates pass,
// giving a report on a single day. Each failed step shows its own message and ends the run before
// any print or preview window opens.
void TfrmReports::RunReport(const QString &path, bool preview)
{
    if (dedtFrom->date() > dedtTo->date()) {
        m_prompter.information(
            TranslateText(QStringLiteral("The From date should be earlier than the To date.")));
        return;
    }
    if (!QFileInfo(path).isFile()) {
        m_prompter.information(path + QLatin1Char(' ') +
                               TranslateText(QStringLiteral("does not exist.")));
        return;
    }
    ReportTemplate report;
    try {
        report = ReportTemplate::load(path);
    } catch (const ReportError &e) {
        m_prompter.error(e.message());
        return;
    }
    if (!prepare(report))
        return;
    if (preview) {
        showPreview(report.title.isEmpty() ? QFileInfo(path).completeBaseName() : report.title);
        return;
    }
    // Printing: the printer set-up with every printer and "Print to File (PDF)"; a real printer
    // must be there.
    ReportPainter::setUpPage(*m_printer, m_lastReport);
    QPrintDialog dialog(m_printer.get(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The dialog may have switched the printer to PDF output, which needs no installed printer, so
    // the check is made only for native output and only after the dialog is accepted.
    if (m_printer->outputFormat() == QPrinter::NativeFormat && !HasDefaultPrinter(m_prompter))
        return;
    ReportPainter::paint(m_lastReport, *m_printer);
}

// Shows m_lastReport, so prepare must have succeeded just before. The preview can ask for painting
// repeatedly, for instance after a page setting changes; each time the stored result is painted
// again without running the SQL.
void TfrmReports::showPreview(const QString &title)
{
    ReportPainter::setUpPage(*m_printer, m_lastReport);
    // The printer outlives this call and may still be set to PDF from an earlier print. The
    // preview runs on native output, and the former format is put back once it closes.
    const QPrinter::OutputFormat format = m_printer->outputFormat();
    m_printer->setOutputFormat(QPrinter::NativeFormat);
    QPrintPreviewDialog preview(m_printer.get(), this);
    preview.setObjectName(QStringLiteral("frmPreview"));
    preview.setWindowTitle(title);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter *printer) { ReportPainter::paint(m_lastReport, *printer); });
    if (auto *bar = preview.findChild<QToolBar *>()) {
        bar->addSeparator();
        QAction *exportAction = bar->addAction(QStringLiteral("Export..."));
        exportAction->setObjectName(QStringLiteral("actExport"));
        exportAction->setToolTip(QStringLiteral("Save the report as PDF, HTML, CSV or ODT"));
        // The slot holds a reference to a local variable. That works because exec() blocks until
        // the preview closes, and because the preview is the connection's context object, which
        // ends the connection with it.
        connect(exportAction, &QAction::triggered, &preview,
                [this, &preview]() { exportReport(&preview); });
    }
    preview.resize(900, 700);
    preview.exec();
    m_printer->setOutputFormat(format);
}

// The suffix alone decides the writer: "pdf" in any letter case goes to the painter, anything else
// to ReportExport. A failure is shown here, so a caller may ignore the result.
bool TfrmReports::exportLastReport(const QString &path)
{
    QString error;
    const bool ok = QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0
                        ? ReportPainter::writePdf(m_lastReport, path, &error)
                        : ReportExport::writeFile(m_lastReport, path, &error);
    if (!ok)
        m_prompter.error(error);
    return ok;
}

void TfrmReports::exportReport(QWidget *parent)
{
    QString filter = QStringLiteral("PDF file (*.pdf)");
    const QString path = QFileDialog::getSaveFileName(
        parent, QStringLiteral("Export Report"), QDir::homePath(),
        QStringLiteral("PDF file (*.pdf);;Web page (*.html);;CSV file, \";\" between fields "
                       "(*.csv);;OpenDocument text (*.odt)"),
        &filter);
    if (path.isEmpty())
        return;
    QString target = path;
    if (QFileInfo(target).suffix().isEmpty()) {
        // Takes the suffix from the chosen filter. In "PDF file (*.pdf)", 16 characters long, the
        // last "*." is at 10, so mid(11, 4) gives ".pdf". Searching from the end skips the
        // description, and the 2 taken off the length stands for the star and the closing bracket.
        // New filters must end with a single pattern in brackets.
        const int open = int(filter.lastIndexOf(QLatin1String("*.")));
        target += filter.mid(open + 1, filter.size() - open - 2);
    }
    exportLastReport(target);
}

// The dialog changes the shared printer directly, so nothing has to be copied back; setUpPage
// still runs on that printer before each preview or print.
void TfrmReports::PrintSetup1Click()
{
    QPageSetupDialog dialog(m_printer.get(), this);
    dialog.exec();
}

// An installed service replaces the file dialog altogether. Either way an empty string means that
// the user cancelled.
QString TfrmReports::chooseFile()
{
    if (m_services.chooseTemplateFile)
        return m_services.chooseTemplateFile(this, m_config.ReportsPath);
    return QFileDialog::getOpenFileName(this, QStringLiteral("Open"), m_config.ReportsPath,
                                        ReportTemplate::FileFilter);
}

void TfrmReports::openDesigner(const ReportTemplate &report, const QString &path)
{
    const ReportRequest request{dedtFrom->date(), dedtTo->date(),
                                cboEmployee->isEnabled() ? cboEmployee->currentText().trimmed()
                                                         : QString(),
                                m_dm.clock().now(), &m_dm};
    TfrmReportDesigner designer(report, path, m_config.ReportsPath, m_dm.DB, request, m_prompter,
                                this);
    designer.exec();
    fillReportList(); // a template saved as a new file joins the list
}

void TfrmReports::NewReport1Click()
{
    ReportTemplate report;
    report.title = QStringLiteral("New Report");
    // The table's name as the schema spells it, quoted, so the statement runs on either engine.
    report.setVariable(QStringLiteral("SQL"), QStringLiteral("SELECT * FROM \"EmployeeTime\""));
    report.setVariable(QStringLiteral("Timesheet"), QStringLiteral("false"));
    report.reportTitle << QStringLiteral("New Report");
    report.columns << ReportColumn{QStringLiteral("Employee"),
                                   QStringLiteral("EmployeeID"),
                                   14,
                                   ColumnAlign::Left,
                                   QString(),
                                   QString()}
                   << ReportColumn{QStringLiteral("Start"), QStringLiteral("StartTime"), 16,
                                   ColumnAlign::Left,       QStringLiteral("datetime"),  QString()}
                   << ReportColumn{QStringLiteral("End"), QStringLiteral("EndTime"),  16,
                                   ColumnAlign::Left,     QStringLiteral("datetime"), QString()};
    openDesigner(report, QString());
}

void TfrmReports::EditReport1Click()
{
    const QString path = chooseFile();
    if (path.isEmpty())
        return;
    try {
        // The template is loaded before openDesigner is entered, so one that cannot be read gives
        // an error message and no designer window.
        openDesigner(ReportTemplate::load(path), path);
    } catch (const ReportError &e) {
        m_prompter.error(e.message());
    }
}

void TfrmReports::PreviewReport1Click()
{
    const QString path = chooseFile();
    if (!path.isEmpty())
        RunReport(path, true);
}

void TfrmReports::ReportDesigner1Click()
{
    // The manual is one of our help pages; a download address in the shared settings fetches
    // the maker's manual instead.
    if (!m_config.DesignerManualAddress.isEmpty()) {
        DownloadDesignerManual();
        return;
    }
    if (m_services.showHelpPage)
        m_services.showHelpPage(QStringLiteral("report-templates.html"));
}

// Downloads only if the manual is not in the program folder yet; later calls go straight to
// opening it. Declining the question ends the call, while a failed download or extraction falls
// through to the last check.
void TfrmReports::DownloadDesignerManual()
{
    const QString manual = m_config.ProgramFolder + QStringLiteral("UserManual-en.pdf");
    if (!QFileInfo::exists(manual)) {
        const Prompter::Answer answer = m_prompter.taskDialog(
            TranslateText(QStringLiteral("Confirm Download")),
            TranslateText(QStringLiteral("Download Report Designer manual")),
            TranslateText(QStringLiteral(
                "You need to download the Report Designer manual from the Orvanta web site. This "
                "file is about 2.87 MB. Connect to the Internet now?")),
            Prompter::Buttons::YesNo, Prompter::Icon::Question);
        if (answer != Prompter::Yes)
            return;
        // Qt replaces the XXXXXX with characters that make the name unique. The name exists only
        // after open(), which is why the file is opened and closed before its name is passed on.
        // The file is deleted when archive goes out of scope.
        QTemporaryFile archive(QDir::tempPath() + QStringLiteral("/_TCXXXXXX.Zip"));
        if (!archive.open())
            return;
        archive.close();
        if (DownloadFile(m_config.DesignerManualAddress, archive.fileName(), m_prompter, this)) {
            // Only the manual itself is written, flat, into the program folder.
            bool extracted = false;
            QuaZip zip(archive.fileName());
            if (zip.open(QuaZip::mdUnzip) &&
                zip.setCurrentFile(QStringLiteral("UserManual-en.pdf"), QuaZip::csInsensitive)) {
                QuaZipFile entry(&zip);
                // QSaveFile puts the manual in place only on commit(). If reading the entry
                // reports an error, commit() is not reached and no partial file is left, which
                // would otherwise count as already downloaded next time.
                QSaveFile out(manual);
                if (entry.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly)) {
                    out.write(entry.readAll());
                    extracted = entry.getZipError() == 0 && out.commit();
                }
            }
            if (!extracted) {
                m_prompter.error(TranslateText(QStringLiteral("Could not extract")) +
                                     QStringLiteral(": ") + archive.fileName() + QLatin1Char('.'),
                                 TranslateText(QStringLiteral("Extract Error")));
            }
        }
    }
    if (QFileInfo::exists(manual))
        LaunchFile(manual, m_prompter);
}

// QDialog's own handler rejects a visible dialog, which leads on to done, so closing by the title
// bar reaches FormClose twice; m_closed lets only the first call store anything.
void TfrmReports::closeEvent(QCloseEvent *event)
{
    FormClose();
    QDialog::closeEvent(event);
}

// Covers the ways out that send no close event, such as Escape or the Close action. The placement
// is stored before QDialog::done hides the window.
void TfrmReports::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TfrmReports::FormClose()
{
    if (m_closed)
        return;
    m_closed = true;
    m_config.ReportDateFrom = dedtFrom->date();
    m_config.ReportDateTo = dedtTo->date();
    SaveFormPlacement(this, m_config.LocalIniPath, m_prompter);
}

// Applies the placement stored under the window's object name; if the ini file does not load, the
// window stays as it is. Missing sizes fall back to the current ones, while a missing position
// becomes -1, which the last test rejects, so a window without a stored position is not moved.
void RestoreFormPlacement(QWidget *window, const QString &iniPath)
{
    IniFile ini(iniPath);
    if (!ini.load())
        return;
    const QString section = window->objectName();
    const int height = ini.readInteger(section, QStringLiteral("Height"), window->height());
    int left = ini.readInteger(section, QStringLiteral("Left"), -1);
    int top = ini.readInteger(section, QStringLiteral("Top"), -1);
    const int width = ini.readInteger(section, QStringLiteral("Width"), window->width());
    const bool maximized =
        ini.readBool(section, QStringLiteral("Maximized"), window->isMaximized());
    const QRect screen = window->screen() ? window->screen()->availableGeometry() : QRect();
    if (screen.isValid()) {
        // Pulls the window back when it would run past the bottom or right edge. With 1080 usable
        // rows, top 700 and height 500 reach 1200, so top becomes 580. A height of 1200 would give
        // top -120, and the stored geometry is then not applied.
        if (top + height > screen.height())
            top = screen.height() - height;
        if (left + width > screen.width())
            left = screen.width() - width;
    }
    if (maximized)
        window->showMaximized();
    else if (left >= 0 && top >= 0 && width >= 0 && height >= 0)
        window->setGeometry(left, top, width, height);
}

// Counterpart of RestoreFormPlacement, with the same section and key names; change them together.
// If the ini file cannot be loaded, nothing is written to it. Both failures are shown to the user
// as well as returned.
bool SaveFormPlacement(QWidget *window, const QString &iniPath, Prompter &prompter)
{
    IniFile ini(iniPath);
    if (!ini.load()) {
        prompter.error(ini.errorString());
        return false;
    }
    const QString section = window->objectName();
    // For a maximized window the geometry it had before is stored, so that the full-screen size is
    // not recorded as its normal size; the Maximized flag is kept separately.
    const QRect g = window->isMaximized() ? window->normalGeometry() : window->geometry();
    ini.writeInteger(section, QStringLiteral("Height"), g.height());
    ini.writeInteger(section, QStringLiteral("Left"), g.left());
    ini.writeInteger(section, QStringLiteral("Top"), g.top());
    ini.writeInteger(section, QStringLiteral("Width"), g.width());
    ini.writeBool(section, QStringLiteral("Maximized"), window->isMaximized());
    if (!ini.save()) {
        prompter.error(ini.errorString());
        return false;
    }
    return true;
}
