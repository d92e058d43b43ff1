#pragma once

#include "timeclock/StaffMessageList.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;
class TDM;

// "Messages": the staff messages of the logged-in employee (CurrentLoginID), unread first and
// newest first. Opening one (double-click, or Enter on the list) shows it and marks it read in
// the table; the list keeps what it showed until the window is opened again. No buttons: the
// close box (or Escape) closes it.
class TfrmMessages : public QDialog
{
    Q_OBJECT

public:
    static constexpr int HelpTopic = 108;

    explicit TfrmMessages(TDM &dm, QWidget *parent = nullptr);

    QLabel *lblTimeStamp;
    QLineEdit *edtTimeStamp;
    QLabel *lblMessage;
    QPlainTextEdit *memMessage;
    QCheckBox *chkRead;
    QTableWidget *DBGrid1;

    // Opens the message on the grid's row (DBGrid1DblClick for the current row).
    void openMessage(int row);
    void DBGrid1DblClick();

    const QList<StaffMessage> &messages() const { return m_messages; }

Q_SIGNALS:
    void helpRequested(int topic);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    TDM &m_dm;
    QString m_recipient;
    QList<StaffMessage> m_messages;
};
