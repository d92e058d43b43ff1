/*
 * Collects one schedule exception from the user and stays open until it is stored or given up. The
 * constructor builds the controls and loads people and schedules from the database, leaving both
 * choices empty. OKBtnClick packs the controls into one input, hands it to
 * ExceptionEntry::storeException together with the listed items and any extra work, and closes the
 * dialog only when the result says stored. ExecExceptionDialog wraps all this for a command: it
 * presets the controls from a request, runs the dialog and returns an edit record after OK and
 * Cancel alike.
 */
#include "schedule_window/fException.h"

#include "accounts/Accounts.h"
#include "common/Clock.h"
#include "common/LocaleFormats.h"
#include "common/Prompter.h"
#include "data/engine/Query.h"
#include "data/fDM.h"
#include "schedule_window/ComboMatch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

// A memo that holds at most `limit` characters, as the field it is stored in does; typing or
// pasting past the limit is cut off at it.
void limitLength(QPlainTextEdit *memo, int limit)
{
    // The memo is also the connection's context, so the connection ends with it and the captured
    // pointer cannot outlive it.
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo, limit]() {
        const QString text = memo->toPlainText();
        if (text.size() <= limit)
            return;
        QTextCursor cursor = memo->textCursor();
        // The cursor returns to where it was, or to the end of the cut text if it stood beyond.
        // With a limit of 100, a paste that leaves 120 characters and the cursor at 110 ends with
        // 100 characters and the cursor at 100; a cursor at 30 stays at 30.
        const int position = qMin(cursor.position(), limit);
        // setPlainText would emit textChanged again and re-enter this lambda.
        const QSignalBlocker block(memo);
        memo->setPlainText(text.left(limit));
        // Fetched anew, because the earlier cursor belonged to the text that was just replaced.
        cursor = memo->textCursor();
        cursor.setPosition(position);
        memo->setTextCursor(cursor);
    });
}

// An editable box that completes typed text inline, ignoring case. NoInsert keeps typed text from
// becoming an item, so the list stays as loaded from the database when OKBtnClick passes it on.
QComboBox *completingCombo(QWidget *parent, const QString &name)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setEditable(true);
    PreferExactItem(combo);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->completer()->setCompletionMode(QCompleter::InlineCompletion);
    combo->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    return combo;
}

QDateEdit *datePicker(QWidget *parent, const QString &name, const QDate &today)
{
    auto *picker = new QDateEdit(today, parent);
    picker->setObjectName(name);
    picker->setDisplayFormat(LocaleFormats::shortDateFormat());
    picker->setCalendarPopup(true);
    return picker;
}

} // namespace

TfrmException::TfrmException(TDM &dm, QWidget *parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("frmException"));
    setWindowTitle(QStringLiteral("Add Schedule Exception"));
    setModal(true);

    // One reading of the data module's clock serves both pickers, so they cannot start on
    // different days around midnight.
    const QDate today = dm.clock().today();
    cboPerson = completingCombo(this, QStringLiteral("cboPerson"));
    cboSchedule = completingCombo(this, QStringLiteral("cboSchedule"));
    dtpFrom = datePicker(this, QStringLiteral("dtpFrom"), today);
    dtpTo = datePicker(this, QStringLiteral("dtpTo"), today);
    memReason = new QPlainTextEdit(this);
    memReason->setObjectName(QStringLiteral("memReason"));
    limitLength(memReason, MaxReason);
    memComments = new QPlainTextEdit(this);
    memComments->setObjectName(QStringLiteral("memComments"));
    limitLength(memComments, MaxComments);
    // Tab moves on to the next control instead of putting a tab character into the text.
    for (QPlainTextEdit *memo : {memReason, memComments})
        memo->setTabChangesFocus(true);
    chkWorking = new QCheckBox(QStringLiteral("Working"), this);
    chkWorking->setObjectName(QStringLiteral("chkWorking"));

    lblPerson = new QLabel(QStringLiteral("Person:"), this);
    lblSchedule = new QLabel(QStringLiteral("Schedule:"), this);
    lblFrom = new QLabel(QStringLiteral("Date from:"), this);
    lblTo = new QLabel(QStringLiteral("Date to:"), this);
    lblReason = new QLabel(QStringLiteral("Reason:"), this);
    lblComments = new QLabel(QStringLiteral("Comments:"), this);
    lblPerson->setBuddy(cboPerson);
    lblSchedule->setBuddy(cboSchedule);
    lblFrom->setBuddy(dtpFrom);
    lblTo->setBuddy(dtpTo);
    lblReason->setBuddy(memReason);
    lblComments->setBuddy(memComments);

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    HelpBtn = new QPushButton(QStringLiteral("&Help"), this);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));

    auto *grid = new QGridLayout;
    grid->addWidget(lblPerson, 0, 0);
    grid->addWidget(cboPerson, 0, 1);
    grid->addWidget(lblSchedule, 1, 0);
    grid->addWidget(cboSchedule, 1, 1);
    grid->addWidget(lblFrom, 2, 0);
    grid->addWidget(dtpFrom, 2, 1);
    grid->addWidget(lblTo, 3, 0);
    grid->addWidget(dtpTo, 3, 1);
    grid->addWidget(lblReason, 4, 0, Qt::AlignTop);
    grid->addWidget(memReason, 4, 1);
    grid->addWidget(lblComments, 5, 0, Qt::AlignTop);
    grid->addWidget(memComments, 5, 1);
    grid->addWidget(chkWorking, 6, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(HelpBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // Every EmployeeID (with the Administrator made sure of), every schedule in key order.
    QStringList people;
    EmployeeAccounts(dm.tblEmployees, dm.config(), dm.prompter(), dm.clock())
        .ListEmployeeIDs(people);
    cboPerson->addItems(people);
    Query(dm.DB, QStringLiteral("SELECT \"ScheduleID\" FROM \"Schedules\" ORDER BY \"ScheduleID\""),
          {})
        .forEachRow([this](const QueryRow &v) { cboSchedule->addItem(v(0).toString()); });
    // Adding items to an empty box selects the first one; -1 takes that back, so nobody is entered
    // without being chosen.
    cboPerson->setCurrentIndex(-1);
    cboSchedule->setCurrentIndex(-1);

    connect(OKBtn, &QPushButton::clicked, this, &TfrmException::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TfrmException::reject);
    connect(HelpBtn, &QPushButton::clicked, this, [this]() { Q_EMIT helpRequested(HelpTopic); });
}

// A refused entry leaves the controls as they were for another try. Each try overwrites m_result,
// so stored() describes a stored row only once the dialog has been accepted.
void TfrmException::OKBtnClick()
{
    // The lists come from the boxes, so the entry is handed over with the people and schedules as
    // they were when the dialog opened.
    auto items = [](const QComboBox *combo) {
        QStringList list;
        for (int i = 0; i < combo->count(); ++i)
            list << combo->itemText(i);
        return list;
    };
    // Filled by position: the order must follow the members of ExceptionEntry::Input, and swapping
    // the two dates or the two texts would still compile.
    const ExceptionEntry::Input input{
        cboPerson->currentText(), cboSchedule->currentText(), dtpFrom->date(),        dtpTo->date(),
        memReason->toPlainText(), memComments->toPlainText(), chkWorking->isChecked()};
    m_result =
        ExceptionEntry::storeException(m_dm, input, items(cboPerson), items(cboSchedule), m_also);
    if (m_result.stored)
        accept();
}

EditRecord ExecExceptionDialog(TDM &dm, const ScheduleEditing::ExceptionRequest &request,
                               const QString &editText, QWidget *parent,
                               const std::function<void(int topic)> &showHelp)
{
    TfrmException dialog(dm, parent);
    dialog.HelpBtn->setEnabled(bool(showHelp));
    if (showHelp)
        QObject::connect(&dialog, &TfrmException::helpRequested, &dialog, showHelp);
    // setEditText shows the requested name even when no listed item matches it.
    dialog.cboPerson->setEditText(request.person);
    dialog.cboSchedule->setEditText(request.schedule);
    dialog.dtpFrom->setDate(request.dateFrom);
    dialog.dtpTo->setDate(request.dateTo);
    dialog.chkWorking->setChecked(request.working);
    // Only handed over here; the work is left to the storing transaction. The dialog ends before
    // this function returns, so the captured reference stays valid.
    if (request.fillVacancies)
        dialog.setAlsoInTransaction([&dm]() { return EditRecords::fillVacancies(dm); });

    // Just one branch runs, so the vacancy fill is not done twice: after OK it is already part of
    // the stored edit.
    EditRecord edit = dialog.exec() == QDialog::Accepted
                          ? dialog.stored().edit
                          : ScheduleEditing::afterExceptionDialogCancelled(dm, request);
    // Set last, so the command's name holds on both paths.
    edit.text = editText;
    return edit;
}
