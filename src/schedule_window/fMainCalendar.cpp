// The schedule window's calendar export and placement explanations: File > Export calendar...,
// Person > Explain week and the empty cell's "Why is nobody placed here?". The work is done by
// CalendarExport and PlacementExplanation; this file gathers what the window knows for them.
#include "schedule_window/fMain.h"

#include "calendar/ui/fExportCalendar.h"
#include "common/DataFns.h"
#include "common/LocaleFormats.h"
#include "common/Prompter.h"
#include "common/WaitCursor.h"
#include "data/fDM.h"
#include "schedule_window/grid/TimeGrid.h"
#include "scheduling/PlacementExplanation.h"
#include "scheduling/ui/fExplanation.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>

// Adds its commands to menus made elsewhere, so File1, Exit1, Help1 and popGrid must exist before
// it runs; Help1 and popGrid are dereferenced here without a check. The actions and the Person
// menu have the window as parent, which deletes them.
void TfrmMain::createCalendarCommands()
{
    ExportCalendar1 = new QAction(QStringLiteral("Export &calendar…"), this);
    ExportCalendar1->setObjectName(QStringLiteral("ExportCalendar1"));
    // Both inserts go directly before Exit1, so calling them in this order gives Export,
    // separator, Exit.
    File1->insertAction(Exit1, ExportCalendar1);
    File1->insertSeparator(Exit1);

    Person1 = new QMenu(QStringLiteral("&Person"), this);
    Person1->setObjectName(QStringLiteral("Person1"));
    ExplainWeek1 = new QAction(QStringLiteral("&Explain week"), this);
    ExplainWeek1->setObjectName(QStringLiteral("ExplainWeek1"));
    Person1->addAction(ExplainWeek1);
    // A menu is placed in the bar through its menuAction(), here just before Help so that Help
    // stays last of the two.
    menuBar()->insertMenu(Help1->menuAction(), Person1);

    WhyNobodyPlaced1 = new QAction(QStringLiteral("Why is nobody placed here?"), this);
    WhyNobodyPlaced1->setObjectName(QStringLiteral("WhyNobodyPlaced1"));
    popGrid->addSeparator();
    popGrid->addAction(WhyNobodyPlaced1);

    connect(ExportCalendar1, &QAction::triggered, this, &TfrmMain::ExportCalendar1Click);
    connect(ExplainWeek1, &QAction::triggered, this, &TfrmMain::ExplainWeek1Click);
    connect(WhyNobodyPlaced1, &QAction::triggered, this, &TfrmMain::WhyNobodyPlaced1Click);
}

void TfrmMain::ExportCalendar1Click()
{
    // m_dm is a QPointer: null until setDataModule() and again once the module is destroyed, and
    // the command then does nothing.
    if (!m_dm)
        return;
    TfrmExportCalendar dialog(*m_dm, *m_prompter, this);
    // The shown month of the selected person, the usual thing to hand on.
    const QDate date = selectedDate();
    // Starting from day 1 keeps addMonths() from clamping to a shorter month. For 15 February 2024
    // the range is 1 February to 1 March less a day, 29 February.
    const QDate first(date.year(), date.month(), 1);
    dialog.setStart(selectedPerson(), first, first.addMonths(1).addDays(-1));
    // The dialog passes `folder` to choose between a directory and one .ics file. Cancelling
    // either picker returns an empty string.
    dialog.setChoosePath([](QWidget *parent, const QString &current, bool folder) {
        if (folder)
            return QFileDialog::getExistingDirectory(parent, QStringLiteral("Export Calendar"),
                                                     current);
        return QFileDialog::getSaveFileName(parent, QStringLiteral("Export Calendar"), current,
                                            QStringLiteral("Calendar files (*.ics)"));
    });
    dialog.exec();
}

void TfrmMain::ExplainWeek1Click()
{
    if (!m_dm)
        return;
    const QString person = selectedPerson();
    if (person.isEmpty()) {
        m_prompter->information(QStringLiteral("Choose a person to explain the week of."));
        return;
    }
    QList<PlacementExplanation::Section> sections;
    const QDate weekStart = WeekStart(1, selectedDate());
    {
        WaitCursorGuard wait(m_dm->cursor());
        const PlacementExplanation::Explainer explainer(*m_dm, person);
        if (explainer.hasEmployee(person))
            sections = PlacementExplanation::explainWeek(explainer, person, weekStart);
    }
    if (sections.isEmpty()) {
        m_prompter->information(QStringLiteral("There is no employee \"%1\".").arg(person));
        return;
    }
    TfrmExplanation dialog(
        QStringLiteral("Explain Week"),
        QStringLiteral("%1, week of %2").arg(person, LocaleFormats::formatShortDate(weekStart)),
        sections, this);
    dialog.exec();
}

void TfrmMain::WhyNobodyPlaced1Click()
{
    if (!m_dm)
        return;
    // Works on the cell remembered from the grid, not on the current mouse position, which has
    // moved to the pop-up menu by now.
    const GridCell cell = m_rememberedCell;
    // The cell covers one row: row 4 runs from the time at row 4 to the time at row 5. The layout
    // and selected person go in too, and a cell that does not resolve ends the command silently.
    const auto resolved = ViewLogic::resolveCell(m_layout, selectedPerson(), cell.position,
                                                 Planner1->timeAt(cell.position, cell.row),
                                                 Planner1->timeAt(cell.position, cell.row + 1));
    if (!resolved)
        return;
    QList<PlacementExplanation::Section> sections;
    {
        WaitCursorGuard wait(m_dm->cursor());
        const PlacementExplanation::Explainer explainer(*m_dm);
        sections = PlacementExplanation::explainCell(explainer, resolved->date, resolved->startTime,
                                                     resolved->endTime);
    }
    const QString heading =
        QStringLiteral("%1 %2, %3 to %4")
            .arg(DayName(DayOfWeek(resolved->date)), LocaleFormats::formatShortDate(resolved->date),
                 LocaleFormats::formatLongTime(resolved->startTime),
                 LocaleFormats::formatLongTime(resolved->endTime));
    // Unlike the week's explanation, this opens even when there are no sections.
    TfrmExplanation dialog(QStringLiteral("Why is nobody placed here?"), heading, sections, this);
    dialog.exec();
}
