#include "timeclock/ui/fMessages.h"

#include "data/fDM.h"
#include "settings/Config.h"
#include "timeclock/TimeClock.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QVBoxLayout>

TfrmMessages::TfrmMessages(TDM &dm, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_recipient(dm.config().CurrentLoginID)
{
    setObjectName(QStringLiteral("frmMessages"));
    setWindowTitle(QStringLiteral("Messages"));
    setModal(true);

    lblTimeStamp = new QLabel(QStringLiteral("Timestamp:"), this);
    edtTimeStamp = new QLineEdit(this);
    edtTimeStamp->setObjectName(QStringLiteral("edtTimeStamp"));
    edtTimeStamp->setReadOnly(true);
    lblTimeStamp->setBuddy(edtTimeStamp);
    lblMessage = new QLabel(QStringLiteral("Message:"), this);
    memMessage = new QPlainTextEdit(this);
    memMessage->setObjectName(QStringLiteral("memMessage"));
    // What is shown here is never stored: it must not look as if it were.
    memMessage->setReadOnly(true);
    lblMessage->setBuddy(memMessage);
    chkRead = new QCheckBox(QStringLiteral("Read"), this);
    chkRead->setObjectName(QStringLiteral("chkRead"));
    chkRead->setAttribute(Qt::WA_TransparentForMouseEvents);
    chkRead->setFocusPolicy(Qt::NoFocus);

    DBGrid1 = new QTableWidget(this);
    DBGrid1->setAccessibleName(QStringLiteral("Messages"));
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->installEventFilter(this);

    auto *fields = new QGridLayout;
    fields->addWidget(lblTimeStamp, 0, 0);
    fields->addWidget(edtTimeStamp, 0, 1);
    fields->addWidget(chkRead, 0, 2);
    fields->addWidget(lblMessage, 1, 0, Qt::AlignTop);
    fields->addWidget(memMessage, 1, 1, 1, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(DBGrid1, 1);
    resize(640, 480);

    connect(DBGrid1, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { openMessage(row); });

    m_messages = ListStaffMessages(m_dm, m_recipient);
    DBGrid1->setColumnCount(3);
    DBGrid1->setHorizontalHeaderLabels(
        {QStringLiteral("MessageTimeStamp"), QStringLiteral("Message"), QStringLiteral("Read")});
    DBGrid1->setRowCount(int(m_messages.size()));
    for (int r = 0; r < m_messages.size(); ++r) {
        const StaffMessage &m = m_messages.at(r);
        DBGrid1->setItem(r, 0, new QTableWidgetItem(PunchTimeText(m.timeStamp)));
        auto *text = new QTableWidgetItem(m.text);
        text->setToolTip(m.text);
        DBGrid1->setItem(r, 1, text);
        auto *read = new QTableWidgetItem;
        read->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        read->setCheckState(m.read ? Qt::Checked : Qt::Unchecked);
        DBGrid1->setItem(r, 2, read);
    }
    DBGrid1->resizeColumnToContents(0);
    DBGrid1->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    if (!m_messages.isEmpty())
        DBGrid1->setCurrentCell(0, 0);
    DBGrid1->setFocus();
}

void TfrmMessages::openMessage(int row)
{
    if (row < 0 || row >= m_messages.size())
        return;
    const StaffMessage &m = m_messages.at(row);
    edtTimeStamp->setText(PunchTimeText(m.timeStamp));
    memMessage->setPlainText(m.text);
    chkRead->setChecked(m.read);
    // A message loaded as read needs no write.
    if (m.read)
        return;
    chkRead->setChecked(true);
    // The entry in m_messages keeps read as false, so opening the message a second time comes
    // through here again; MarkStaffMessageRead then finds the flag set and writes nothing.
    MarkStaffMessageRead(m_dm, m_recipient, m.timeStamp);
}

void TfrmMessages::DBGrid1DblClick()
{
    openMessage(DBGrid1->currentRow());
}

bool TfrmMessages::eventFilter(QObject *watched, QEvent *event)
{
    // Enter on the list opens the current message, as a double-click does.
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            DBGrid1DblClick();
            // The key counts as handled, so neither the grid nor the dialog acts on it again.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmMessages::keyPressEvent(QKeyEvent *event)
{
    // F1 asks for the window's help page; Enter elsewhere does not close the window.
    if (event->key() == Qt::Key_F1) {
        Q_EMIT helpRequested(HelpTopic);
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    // The base class still gets the other keys, among them Escape, which closes the dialog.
    QDialog::keyPressEvent(event);
}
