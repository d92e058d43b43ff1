#pragma once

#include "schedule_window/logic/ExceptionEntry.h"
#include "schedule_window/logic/ScheduleEditing.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TDM;

// "Add Schedule Exception": one exception to the weekly schedule, a person taken off a schedule
// for some days or put on it. The caller fills in the controls, shows the dialog and refills the
// schedule afterwards whatever the result. OK closes it only once the row is stored.
class TfrmException : public QDialog
{
    Q_OBJECT

public:
    static constexpr int HelpTopic = 240;
    static constexpr int MaxReason = 100;
    static constexpr int MaxComments = 250;

    explicit TfrmException(TDM &dm, QWidget *parent = nullptr);

    QLabel *lblPerson;
    QComboBox *cboPerson;
    QLabel *lblSchedule;
    QComboBox *cboSchedule;
    QLabel *lblFrom;
    QDateEdit *dtpFrom;
    QLabel *lblTo;
    QDateEdit *dtpTo;
    QLabel *lblReason;
    QPlainTextEdit *memReason;
    QLabel *lblComments;
    QPlainTextEdit *memComments;
    QCheckBox *chkWorking;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
    QPushButton *HelpBtn;

    // Work to do in the transaction that stores the exception (the vacancy fill of the command
    // that opened the dialog); what it changes joins the stored edit.
    void setAlsoInTransaction(std::function<EditRecord()> work) { m_also = std::move(work); }

    // After OK: the row stored, for Edit > Undo.
    const ExceptionEntry::Result &stored() const { return m_result; }

    void OKBtnClick();

Q_SIGNALS:
    void helpRequested(int topic);

private:
    TDM &m_dm;
    std::function<EditRecord()> m_also;
    ExceptionEntry::Result m_result;
};

// Opens the dialog as a command of the schedule window asks for it, already filled in, and
// returns what was written: the exception (with the vacancy fill in the same transaction) after
// OK, or only the vacancy fill the request asks for after Cancel. `edit.text` names the command.
// The Help button shows its topic through `showHelp`, and is disabled without it.
EditRecord ExecExceptionDialog(TDM &dm, const ScheduleEditing::ExceptionRequest &request,
                               const QString &editText, QWidget *parent,
                               const std::function<void(int topic)> &showHelp = {});
