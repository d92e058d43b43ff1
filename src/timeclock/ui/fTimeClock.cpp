#include "timeclock/ui/fTimeClock.h"

#include "common/Prompter.h"
#include "common/Translate.h"
#include "data/fDM.h"
#include "timeclock/ui/PunchTableModel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Punches are read from a step away: the controls that matter get half as large again.
void enlarge(QWidget *w)
{
    QFont f = w->font();
    // A font set in pixels reports a point size of -1, so its pixel size is scaled instead. 10
    // points become 15; 13 pixels become 19, since the integer division drops the half.
    if (f.pointSizeF() > 0)
        f.setPointSizeF(f.pointSizeF() * 1.5);
    else
        f.setPixelSize(f.pixelSize() * 3 / 2);
    w->setFont(f);
}

} // namespace

TfrmTimeClock::TfrmTimeClock(TDM &dm, Prompter &prompter, QWidget *parent)
    : QDialog(parent), m_prompter(prompter), m_dm(dm), m_clock(dm)
{
    setObjectName(QStringLiteral("frmTimeClock"));
    setWindowTitle(QStringLiteral("Time Clock"));
    setModal(true);

    lblEmployee = new QLabel(m_clock.employeeId(), this);
    lblEmployee->setObjectName(QStringLiteral("lblEmployee"));
    lblEmployee->setAlignment(Qt::AlignCenter);

    edtIn = new QLineEdit(this);
    edtIn->setObjectName(QStringLiteral("edtIn"));
    edtIn->setReadOnly(true);
    edtIn->setAccessibleName(QStringLiteral("Clocked in at"));
    btnIn = new QPushButton(QStringLiteral("&In"), this);
    btnIn->setObjectName(QStringLiteral("btnIn"));
    btnIn->setToolTip(QStringLiteral("Start billing"));
    edtOut = new QLineEdit(this);
    edtOut->setObjectName(QStringLiteral("edtOut"));
    edtOut->setReadOnly(true);
    edtOut->setAccessibleName(QStringLiteral("Clocked out at"));
    btnOut = new QPushButton(QStringLiteral("&Out"), this);
    btnOut->setObjectName(QStringLiteral("btnOut"));
    btnOut->setToolTip(QStringLiteral("Stop billing"));
    for (QWidget *w : {static_cast<QWidget *>(lblEmployee), static_cast<QWidget *>(edtIn),
                       static_cast<QWidget *>(btnIn), static_cast<QWidget *>(edtOut),
                       static_cast<QWidget *>(btnOut)})
        enlarge(w);
    for (QPushButton *b : {btnIn, btnOut})
        b->setMinimumSize(b->sizeHint().width() * 2, b->sizeHint().height() * 3 / 2);
    edtIn->setMinimumWidth(edtIn->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 24);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->hide();
    // Rows of one height, so the view never asks every row for its size.
    DBGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DBGrid1->setFocusPolicy(Qt::NoFocus); // the keyboard stays with the punch buttons

    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnHelp = new QPushButton(QStringLiteral("&Help"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));

    auto *punches = new QGridLayout;
    punches->addWidget(edtIn, 0, 0);
    punches->addWidget(btnIn, 0, 1);
    punches->addWidget(edtOut, 1, 0);
    punches->addWidget(btnOut, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnHelp);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblEmployee);
    layout->addLayout(punches);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(buttons);
    resize(720, 520);

    connect(btnIn, &QPushButton::clicked, this, &TfrmTimeClock::btnInClick);
    connect(btnOut, &QPushButton::clicked, this, &TfrmTimeClock::btnOutClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmTimeClock::reject);
    connect(btnHelp, &QPushButton::clicked, this, [this]() { Q_EMIT helpRequested(HelpTopic); });

    showState();
    if (m_clock.available())
        fillGrid();
}

void TfrmTimeClock::showState()
{
    const bool in = m_clock.clockedIn();
    const bool usable = m_clock.available();
    // The start time of an open punch stays visible while the field itself is disabled.
    edtIn->setText(in ? PunchTimeText(m_clock.clockedInSince()) : QString());
    edtIn->setEnabled(usable && !in);
    btnIn->setEnabled(usable && !in);
    edtOut->setEnabled(usable && in);
    btnOut->setEnabled(usable && in);
    // Enter punches with the one button there is to press.
    QPushButton *punch = in ? btnOut : btnIn;
    QPushButton *other = in ? btnIn : btnOut;
    // The default is taken from the other button first, so that after a change of state Enter
    // cannot reach the old one.
    other->setDefault(false);
    if (punch->isEnabled()) {
        punch->setDefault(true);
        punch->setFocus();
    } else {
        btnCancel->setFocus();
    }
}

void TfrmTimeClock::fillGrid()
{
    auto *punches = new PunchTableModel(m_dm, DBGrid1);
    QAbstractItemModel *old = DBGrid1->model();
    DBGrid1->setModel(punches);
    if (old && old->parent() == DBGrid1)
        delete old;
    m_punches = punches;
    // Widths from the texts a column holds, not from reading every row.
    const QFontMetrics metrics = DBGrid1->fontMetrics();
    const QString sample = PunchTimeText(QDateTime(QDate(2000, 12, 30), QTime(23, 59, 59)));
    const int pad = metrics.horizontalAdvance(QLatin1Char('0')) * 2;
    DBGrid1->setColumnWidth(0, metrics.horizontalAdvance(QStringLiteral("00000000")) + pad);
    DBGrid1->setColumnWidth(1, metrics.horizontalAdvance(QString(16, QLatin1Char('M'))) + pad);
    DBGrid1->setColumnWidth(2, metrics.horizontalAdvance(sample) + pad);
    DBGrid1->setColumnWidth(3, metrics.horizontalAdvance(sample) + pad);
    const int last = punches->rowCount() - 1;
    if (last >= 0) {
        DBGrid1->setCurrentIndex(punches->index(last, 0));
        DBGrid1->scrollToBottom();
    }
}

void TfrmTimeClock::btnInClick()
{
    // The method is public and can be called without the button, so the button's state is checked
    // here as well.
    if (!btnIn->isEnabled())
        return;
    QDateTime at;
    switch (m_clock.punchIn(&at)) {
    case TimeClock::Result::PunchedIn:
        edtIn->setText(PunchTimeText(at));
        accept();
        return;
    case TimeClock::Result::OutsideWindow:
        m_prompter.information(TimeClock::outsideWindowText());
        // The message is closed before the dialog ends, and nothing has been written to the table.
        reject();
        return;
    default:
        // Punched in at another terminal meanwhile: show what the table says now.
        showState();
        fillGrid();
        return;
    }
}

void TfrmTimeClock::btnOutClick()
{
    if (!btnOut->isEnabled())
        return;
    QDateTime at;
    TimeClock::Result result;
    if (m_clock.punchOutLooksForgotten()) {
        const QDateTime end = m_clock.scheduledEndOfOpenPunch();
        const QString caption = TranslateText(QStringLiteral("Forgotten punch-out?"));
        const QString question = m_clock.forgottenPunchOutQuestion();
        if (end.isValid()) {
            const Prompter::Answer answer = m_prompter.askYesNoCancel(question, caption);
            if (answer == Prompter::Cancel)
                return;
            result = answer == Prompter::Yes ? m_clock.punchOutAt(end, &at) : m_clock.punchOut(&at);
        } else {
            if (m_prompter.askYesNo(question, caption) != Prompter::Yes)
                return;
            result = m_clock.punchOut(&at);
        }
    } else {
        result = m_clock.punchOut(&at);
    }
    if (result == TimeClock::Result::PunchedOut) {
        edtOut->setText(PunchTimeText(at));
        accept();
        return;
    }
    // Punched out at another terminal meanwhile: show what the table says now.
    showState();
    fillGrid();
}
