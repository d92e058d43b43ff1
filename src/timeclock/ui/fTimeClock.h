#pragma once

#include "timeclock/TimeClock.h"

#include <QDialog>

class Prompter;
class QLabel;
class QLineEdit;
class PunchTableModel;
class QPushButton;
class QTableView;
class TDM;

// "Time Clock": the logged-in employee (CurrentLoginID) punches in or out with one button. Both
// punches end the window with OK; Cancel, or a punch-in refused outside the punch-in window, ends
// it with cancel. Made for a shared terminal: large type, and Enter presses the one punch button
// that is enabled. An "Out" long after the open "In" asks whether the punch-out was forgotten and
// offers to close the punch at the end of its shift instead.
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
    QTableView *DBGrid1; // every employee's punches, on the last row, read as they are shown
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
    TDM &m_dm;
    TimeClock m_clock;
    PunchTableModel *m_punches = nullptr;
};
