#include "data_manager/ui/fDaySelect.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TfrmDaySelect::TfrmDaySelect(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDaySelect"));
    setWindowTitle(QStringLiteral("Day select"));
    lboxDays = new QListWidget(this);
    lboxDays->setObjectName(QStringLiteral("lboxDays"));
    lboxDays->setAccessibleName(QStringLiteral("Days"));
    lboxDays->setSelectionMode(QAbstractItemView::MultiSelection);
    for (const char *day : {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"})
        lboxDays->addItem(QLatin1String(day));
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lboxDays);
    layout->addLayout(buttons);
    setFixedSize(200, 230);
}

void TfrmDaySelect::setDays(const QString &days)
{
    // Each code is looked for as a case-sensitive substring: "MoWe" selects Mo and We and clears
    // the other five.
    for (int i = 0; i < lboxDays->count(); ++i)
        lboxDays->item(i)->setSelected(days.contains(lboxDays->item(i)->text()));
}

QString TfrmDaySelect::days() const
{
    QString out;
    for (int i = 0; i < lboxDays->count(); ++i) {
        if (lboxDays->item(i)->isSelected())
            out += lboxDays->item(i)->text();
    }
    return out;
}

void TfrmDaySelect::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centres on the parent's window: with its centre at (500, 400), this 200 by 230 dialog moves
    // to (401, 286), as its own centre is (99, 114).
    if (parentWidget())
        move(parentWidget()->window()->frameGeometry().center() - rect().center());
    raise();
    activateWindow();
}
