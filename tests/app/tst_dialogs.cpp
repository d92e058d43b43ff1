// Every window and dialog of the program as a keyboard and screen-reader user meets it, offscreen:
// Tab reaches each control in reading order and leaves each one again, every control has a name a
// screen reader can say (its own text, a label that names it as its buddy, or an accessible
// name), and every dialog has a default button.
#include "schedule_window/EditingFixture.h"

#include "accounts/Accounts.h"
#include "accounts/ui/fChangePassword.h"
#include "accounts/ui/fLogin.h"
#include "calendar/ui/fExportCalendar.h"
#include "csv/ui/fImportCsv.h"
#include "data_manager/ui/fDaySelect.h"
#include "data_manager/ui/fTables.h"
#include "reports/ReportTemplate.h"
#include "reports/ui/fReportDesigner.h"
#include "reports/ui/fReports.h"
#include "schedule_window/fDataMissing.h"
#include "schedule_window/fException.h"
#include "schedule_window/fMain.h"
#include "scheduling/ui/fExplanation.h"
#include "settings/ui/ScheduleFontDialog.h"
#include "settings/ui/fConfig.h"
#include "support/About.h"
#include "support/HelpWindow.h"
#include "support/WindowChecks.h"
#include "support/fDownloadDialog.h"
#include "support/tipbox.h"
#include "timeclock/ui/fMessages.h"
#include "timeclock/ui/fTimeClock.h"

#include <QTabWidget>
#include <QtTest>

#include <functional>
#include <memory>

using EditingFixture::Fixture;

namespace {

// The windows, each made over one data folder.
struct Windows
{
    Fixture f;
    QString loginId = QStringLiteral("Administrator");
    QChar level = QLatin1Char('A');
    std::unique_ptr<Table> employees;
    std::unique_ptr<EmployeeAccounts> accounts;

    Windows()
    {
        f.config->ReadSharedSettings();
        employees = std::make_unique<Table>(f.dm->DB, QStringLiteral("Employees"));
        accounts = std::make_unique<EmployeeAccounts>(*employees, *f.config, f.prompter, f.clock);
    }

    using Make = std::function<std::unique_ptr<QWidget>(Windows &)>;
    static const QList<QPair<const char *, Make>> &all()
    {
        static const QList<QPair<const char *, Make>> list{
            {"schedule window",
             [](Windows &w) {
                 auto main = std::make_unique<TfrmMain>(*w.f.config, *w.f.dm, &w.f.prompter);
                 main->ReloadPersonList();
                 return std::unique_ptr<QWidget>(std::move(main));
             }},
            {"schedule exception",
             [](Windows &w) { return std::make_unique<TfrmException>(*w.f.dm); }},
            {"log-in",
             [](Windows &w) {
                 return std::make_unique<TfrmLogin>(*w.accounts, LoginSession{w.loginId, w.level},
                                                    w.f.prompter);
             }},
            {"change password",
             [](Windows &w) {
                 return std::make_unique<TfrmChangePassword>(
                     *w.accounts, LoginSession{w.loginId, w.level}, w.f.prompter);
             }},
            {"options",
             [](Windows &w) {
                 return std::make_unique<TfrmConfig>(*w.f.config, w.f.prompter, w.f.clock);
             }},
            {"schedule font", [](Windows &) { return std::make_unique<TScheduleFontDialog>(); }},
            {"data manager",
             [](Windows &w) {
                 return std::make_unique<TfrmTables>(*w.f.config, *w.f.dm, w.f.prompter,
                                                     DataManagerServices{});
             }},
            {"day select", [](Windows &) { return std::make_unique<TfrmDaySelect>(); }},
            {"import wizard",
             [](Windows &w) { return std::make_unique<TfrmImportCSV>(w.f.dm->DB, w.f.prompter); }},
            {"export calendar",
             [](Windows &w) {
                 return std::make_unique<TfrmExportCalendar>(*w.f.dm, w.f.prompter);
             }},
            {"explanation",
             [](Windows &) {
                 return std::make_unique<TfrmExplanation>(QStringLiteral("Explain Week"),
                                                          QStringLiteral("Ann"),
                                                          QList<PlacementExplanation::Section>{});
             }},
            {"reports",
             [](Windows &w) {
                 return std::make_unique<TfrmReports>(*w.f.config, *w.f.dm, w.f.prompter);
             }},
            {"report designer",
             [](Windows &w) {
                 return std::make_unique<TfrmReportDesigner>(
                     ReportTemplate(), QString(), w.f.config->ReportsPath, w.f.dm->DB,
                     ReportRequest{EditingFixture::Today, EditingFixture::Today, QString(), {}},
                     w.f.prompter);
             }},
            {"time clock",
             [](Windows &w) { return std::make_unique<TfrmTimeClock>(*w.f.dm, w.f.prompter); }},
            {"messages", [](Windows &w) { return std::make_unique<TfrmMessages>(*w.f.dm); }},
            {"data missing",
             [](Windows &w) { return std::make_unique<TfrmDataMissing>(w.f.prompter); }},
            {"about",
             [](Windows &w) { return std::make_unique<TAboutBox>(*w.f.config, w.f.prompter); }},
            {"download", [](Windows &) { return std::make_unique<TfrmDownloadDialog>(); }},
            {"tip of the day", [](Windows &) { return std::make_unique<TTipOfTheDayForm>(); }},
            {"help", [](Windows &) { return std::make_unique<THelpWindow>(); }},
        };
        return list;
    }
};

// A picture of each window for the people who review the look (at a scale factor, say), when
// they ask for one.
void keepShot(QWidget *window)
{
    const QString dir = qEnvironmentVariable("ROSTAVO_DIALOG_SHOTS");
    if (!dir.isEmpty())
        window->grab().save(dir + QLatin1Char('/') + WindowChecks::nameOf(window) +
                            QStringLiteral(".png"));
}

// The window's faults on each page of each of its tab widgets.
QString checked(QWidget *window, bool needsDefaultButton)
{
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        return QStringLiteral("the window never became active");
    keepShot(window);
    QStringList faults = WindowChecks::faults(window, needsDefaultButton);
    for (QTabWidget *tabs : window->findChildren<QTabWidget *>()) {
        if (!tabs->isVisibleTo(window))
            continue;
        for (int page = 0; page < tabs->count(); ++page) {
            tabs->setCurrentIndex(page);
            for (const QString &fault : WindowChecks::faults(window, needsDefaultButton))
                faults << tabs->tabText(page) + QLatin1String(": ") + fault;
        }
    }
    return faults.join(QLatin1Char('\n'));
}

} // namespace

class TestDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keyboardAndScreenReader_data();
    void keyboardAndScreenReader();
    void dataManagerFindAndReplace();
};

void TestDialogs::keyboardAndScreenReader_data()
{
    QTest::addColumn<int>("window");
    for (int i = 0; i < Windows::all().size(); ++i)
        QTest::newRow(Windows::all().at(i).first) << i;
}

void TestDialogs::keyboardAndScreenReader()
{
    QFETCH(int, window);
    Windows w;
    const std::unique_ptr<QWidget> shown = Windows::all().at(window).second(w);
    const QString faults = checked(shown.get(), qobject_cast<QDialog *>(shown.get()) != nullptr);
    // Each fault on a line of its own: a long list would be cut in one message.
    for (const QString &fault : faults.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        qWarning("%s", qPrintable(fault));
    QVERIFY(faults.isEmpty());
}

void TestDialogs::dataManagerFindAndReplace()
{
    Windows w;
    for (bool replace : {false, true}) {
        TfrmTables tables(*w.f.config, *w.f.dm, w.f.prompter, DataManagerServices{});
        tables.show();
        QDialog *dialog = replace ? tables.ReplaceDialog1 : tables.FindDialog1;
        const QString faults = checked(dialog, true);
        QVERIFY2(faults.isEmpty(),
                 qPrintable(WindowChecks::nameOf(dialog) + QLatin1String(": ") + faults));
    }
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
