#include "calendar/ui/fExportCalendar.h"

#include "common/LocaleFormats.h"
#include "common/Prompter.h"
#include "data/engine/Query.h"
#include "data/fDM.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfrmExportCalendar::TfrmExportCalendar(TDM &dm, Prompter &prompter, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_prompter(prompter)
{
    setObjectName(QStringLiteral("frmExportCalendar"));
    setWindowTitle(QStringLiteral("Export Calendar"));
    auto *form = new QFormLayout(this);

    cboEmployee = new QComboBox(this);
    cboEmployee->setObjectName(QStringLiteral("cboEmployee"));
    cboEmployee->setEditable(true);
    cboEmployee->setInsertPolicy(QComboBox::NoInsert);
    cboEmployee->addItem(allEmployeesText());
    {
        Query q(dm.DB);
        q.setSql(
            QStringLiteral("SELECT \"EmployeeID\" FROM \"Employees\" ORDER BY \"EmployeeID\""));
        q.open();
        for (int r = 0; r < q.recordCount(); ++r)
            cboEmployee->addItem(q.valueAt(r, 0).toString());
        q.close();
    }
    form->addRow(QStringLiteral("&Employee:"), cboEmployee);

    const auto dateEdit = [this](const char *name) {
        auto *edit = new QDateEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(LocaleFormats::shortDateFormat());
        return edit;
    };
    dtpFrom = dateEdit("dtpFrom");
    dtpTo = dateEdit("dtpTo");
    form->addRow(QStringLiteral("&From:"), dtpFrom);
    form->addRow(QStringLiteral("&To:"), dtpTo);

    auto *fileRow = new QHBoxLayout;
    edtFile = new QLineEdit(this);
    edtFile->setObjectName(QStringLiteral("edtFile"));
    edtFile->setMinimumWidth(320);
    btnBrowse = new QPushButton(QStringLiteral("&Browse..."), this);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    fileRow->addWidget(edtFile, 1);
    fileRow->addWidget(btnBrowse);
    auto *fileLabel = new QLabel(QStringLiteral("F&ile:"), this);
    fileLabel->setBuddy(edtFile);
    form->addRow(fileLabel, fileRow);

    btnBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    btnBox->setObjectName(QStringLiteral("btnBox"));
    form->addRow(btnBox);

    connect(btnBox, &QDialogButtonBox::accepted, this, &TfrmExportCalendar::OKBtnClick);
    connect(btnBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(btnBrowse, &QPushButton::clicked, this, &TfrmExportCalendar::btnBrowseClick);
    connect(cboEmployee, &QComboBox::currentTextChanged, this,
            &TfrmExportCalendar::employeeChanged);
    employeeChanged();
}

QString TfrmExportCalendar::allEmployeesText()
{
    return QStringLiteral("(All employees)");
}

void TfrmExportCalendar::setStart(const QString &employee, const QDate &first, const QDate &last)
{
    // Setting the text instead of an index also accepts an ID that is not in the list. The change
    // signal then brings the placeholder into line.
    cboEmployee->setEditText(employee);
    dtpFrom->setDate(first);
    dtpTo->setDate(last);
}

CalendarExport::Request TfrmExportCalendar::request() const
{
    CalendarExport::Request r;
    const QString person = cboEmployee->currentText().trimmed();
    r.everyone = person == allEmployeesText();
    r.employee = r.everyone ? QString() : person;
    r.first = dtpFrom->date();
    r.last = dtpTo->date();
    r.path = edtFile->text().trimmed();
    r.zoneId = m_zoneId;
    return r;
}

void TfrmExportCalendar::employeeChanged()
{
    const bool all = request().everyone;
    edtFile->setPlaceholderText(all ? QStringLiteral("Folder for one file per employee")
                                    : QStringLiteral("Calendar file (.ics)"));
}

void TfrmExportCalendar::btnBrowseClick()
{
    if (!m_choosePath)
        return;
    const bool all = request().everyone;
    const QString path = m_choosePath(this, edtFile->text(), all);
    if (path.isEmpty())
        return;
    edtFile->setText(!all && !path.endsWith(QLatin1String(".ics"), Qt::CaseInsensitive)
                         ? path + QStringLiteral(".ics")
                         : path);
}

void TfrmExportCalendar::OKBtnClick()
{
    const CalendarExport::Request r = request();
    const CalendarExport::Result result = CalendarExport::exportCalendar(m_dm, r);
    if (!result.ok) {
        m_prompter.information(result.message);
        switch (result.field) {
        case CalendarExport::Field::Employee:
            cboEmployee->setFocus();
            break;
        case CalendarExport::Field::First:
            dtpFrom->setFocus();
            break;
        case CalendarExport::Field::Last:
            dtpTo->setFocus();
            break;
        case CalendarExport::Field::Path:
            edtFile->setFocus();
            break;
        // A failure that belongs to no control leaves the focus where it was.
        case CalendarExport::Field::None:
            break;
        }
        return;
    }
    m_prompter.information(CalendarExport::summary(r, result));
    accept();
}
