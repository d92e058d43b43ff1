#pragma once

#include "timeclock/TimeClock.h"

#include <QDialog>

class Prompter;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TDM;

// "Time Clock": the logged-in employee (CurrentLoginID) punches in or out with one button. Both
// punches end the window with OK; Cancel, or a punch-in refused outside the punch-in window, ends
// it with cancel. Made for a shared terminal: large type, and Enter presses the one punch button
// that is enabled.
class TfrmTimeClock : public QDialog
{
    Q_OBJECT

public:
    static constexpr int HelpTopic = 110;

    TfrmTimeClock(TDM &dm, Prompter &prompter, QWidget *parent = nullptr);

    QLabel *lblEmployee;
    QLineEdit *edtIn;
    QPushButton *btnIn;
    QLineEdit *edtOut;
    QPushButton *btnOut;
    QTableWidget *DBGrid1; // every employee's punches, on the last row
    QPushButton *btnCancel;
    QPushButton *btnHelp;

    void btnInClick();
    void btnOutClick();

Q_SIGNALS:
    void helpRequested(int topic);

private:
    void showState();
    void fillGrid();

    Prompter &m_prompter;
    TimeClock m_clock;
};
