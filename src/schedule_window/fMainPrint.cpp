// "&Schedule Report": the current view on paper or in a PDF file, as the grid draws it, with one
// header line saying which dates and people it covers.
#include "schedule_window/fMain.h"

#include "common/Prompter.h"
#include "common/ui/Printing.h"
#include "schedule_window/grid/MonthCalendar.h"
#include "schedule_window/grid/TimeGrid.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>

namespace {

// The set-up dialog's answer for its "Pre&view" button.
constexpr int PreviewChosen = 2;

} // namespace

QString TfrmMain::scheduleReportHeader() const
{
    return ViewLogic::scheduleReportHeader(gridState(), selectedDate(), selectedPerson());
}

int TfrmMain::printScheduleReport(QPrinter *printer)
{
    const QString header = scheduleReportHeader();
    if (gridState() == ViewLogic::GridState::Month) {
        // Exactly one header line, however often the month is printed.
        PlannerMonthView1->setPrintHeader({header});
        PlannerMonthView1->print(printer);
        return 1;
    }
    // Paper shows every person.
    fillAllPeople();
    Planner1->setPrintHeader({header});
    return Planner1->print(printer);
}

void TfrmMain::ScheduleReport1Click()
{
    QPrinter printer(QPrinter::HighResolution);
    SelectDefaultPrinter(printer);
    printer.setPageOrientation(Planner1->printOrientation());
    printer.setDocName(QStringLiteral("Rostavo schedule"));

    // The printer set-up: every printer of the system and "Print to File (PDF)", which needs no
    // printer, plus a preview.
    QPrintDialog setup(&printer, this);
    setup.setWindowTitle(QStringLiteral("Print Schedule"));
    if (auto *box = setup.findChild<QDialogButtonBox *>()) {
        QPushButton *preview =
            box->addButton(QStringLiteral("Pre&view"), QDialogButtonBox::ActionRole);
        preview->setObjectName(QStringLiteral("btnPreview"));
        connect(preview, &QPushButton::clicked, &setup, [&setup]() { setup.done(PreviewChosen); });
    }
    const int answer = setup.exec();
    if (answer == QDialog::Rejected)
        return;
    Planner1->setPrintOrientation(printer.pageLayout().orientation());
    if (answer == PreviewChosen) {
        printer.setOutputFormat(QPrinter::NativeFormat);
        QPrintPreviewDialog preview(&printer, this);
        preview.setWindowTitle(QStringLiteral("Schedule Report"));
        connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *p) {
            Planner1->setPrintOrientation(p->pageLayout().orientation());
            printScheduleReport(p);
        });
        preview.exec();
        return;
    }
    if (printer.outputFormat() == QPrinter::NativeFormat && !HasDefaultPrinter(*m_prompter))
        return;
    printScheduleReport(&printer);
}
