#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;

// "Day select": the seven day codes, several selectable. Used by the Schedules page's "..." day
// button.
class TfrmDaySelect : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmDaySelect(QWidget *parent = nullptr);

    // Selects each day whose code occurs in `days`.
    void setDays(const QString &days);
    // The selected codes in list order ("MoWeFr"; "" when none).
    QString days() const;

    QListWidget *lboxDays = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};
