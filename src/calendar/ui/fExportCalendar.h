#pragma once

#include "calendar/CalendarExport.h"

#include <QDialog>

#include <functional>

class Prompter;
class QComboBox;
class QDateEdit;
class QDialogButtonBox;
class QLineEdit;
class QPushButton;
class TDM;

// "Export Calendar": an employee (or every employee, one file each), a period and a file; OK
// checks in that order, pointing at the control concerned, and writes. The dialog stays open
// after a refusal or a failed write, so nothing typed is lost.
class TfrmExportCalendar : public QDialog
{
    Q_OBJECT

public:
    // Offers a path to save to, or an empty text when the user cancelled; `folder` asks for a
    // folder (every employee). The program passes the platform's file dialogs.
    using ChoosePath = std::function<QString(QWidget *parent, const QString &current, bool folder)>;

    TfrmExportCalendar(TDM &dm, Prompter &prompter, QWidget *parent = nullptr);

    // The person, first and last date the dialog opens with.
    void setStart(const QString &employee, const QDate &first, const QDate &last);
    void setChoosePath(ChoosePath choose) { m_choosePath = std::move(choose); }
    // The file's time zone, for tests; empty: the system's.
    void setZoneId(const QByteArray &zoneId) { m_zoneId = zoneId; }

    // The text of the every-employee entry in the list.
    static QString allEmployeesText();

    QComboBox *cboEmployee;
    QDateEdit *dtpFrom;
    QDateEdit *dtpTo;
    QLineEdit *edtFile;
    QPushButton *btnBrowse;
    QDialogButtonBox *btnBox;

    // OK: checks, writes, reports; closes after a successful write.
    void OKBtnClick();
    void btnBrowseClick();

private:
    CalendarExport::Request request() const;
    void employeeChanged();

    TDM &m_dm;
    Prompter &m_prompter;
    ChoosePath m_choosePath;
    QByteArray m_zoneId;
};
