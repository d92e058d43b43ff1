#pragma once

#include <QApplication>
#include <QString>

#include <exception>

class QMessageBox;

// What the user is told about an error that no command handled: one line of text and the details
// that help whoever looks into it (the kind of error, its engine code, where it happened, the
// program's version).
struct UnexpectedError
{
    QString text;
    QString details;
};

// Describes the exception in flight (or the one `error` holds). `where` names the place it
// reached the handler, for the details.
UnexpectedError DescribeUnexpectedError(std::exception_ptr error, const QString &where);

// Shows the error in a modal dialog over the active window. With `canContinue` the user may go
// on working ("Continue", the default) or close the program cleanly ("Close Rostavo"); without
// it only closing is offered. Returns true when the user chose to go on. While one such dialog
// is open, further errors are written to standard error only, so a failing timer cannot pile
// dialogs on each other.
bool ShowUnexpectedError(const UnexpectedError &error, bool canContinue = true);

// The dialog currently showing an unexpected error, if any.
QMessageBox *UnexpectedErrorDialog();

// The program's application object: the one place where errors that escape a command end up.
// An exception thrown while an event is handled (a slot, a timer, a paint) ends that command and
// is shown to the user, who can go on; the data already written stays as it was, since every
// write is a completed transaction. Core code never shows these itself: it throws.
class RostavoApplication : public QApplication
{
    Q_OBJECT

public:
    RostavoApplication(int &argc, char **argv);
    ~RostavoApplication() override;

    bool notify(QObject *receiver, QEvent *event) override;
};

// The last resort, for errors outside any event (start-up code before the event loop, a throwing
// destructor): writes the error to standard error, shows it when a window can still be shown,
// then ends the process. RostavoApplication installs it.
void InstallTerminateHandler();
