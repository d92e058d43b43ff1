#pragma once

#include "support/logic/HttpDownload.h"

#include <QDialog>
#include <QString>

class Prompter;
class QLabel;
class QProgressBar;
class QStatusBar;

// "Downloading...": a progress bar and a status line that follow one download.
class TfrmDownloadDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmDownloadDialog(QWidget *owner = nullptr);

    QProgressBar *ProgressBar1 = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QLabel *StatusPanel = nullptr; // the status bar's one panel
    HttpDownload HTTP;

    // The download's events.
    void HTTPStatus(const QString &text);
    void HTTPWorkBegin(qint64 size);
    void HTTPWork(qint64 bytes);
    void HTTPWorkEnd();

public Q_SLOTS:
    void reject() override; // closing the window or Escape cancels the download

protected:
    void showEvent(QShowEvent *event) override;

private:
    qint64 m_maximum = 0;
    qint64 m_scale = 1; // bytes per step of the bar, for files beyond its integer range
};

// Fetches `address` into `filePath` while the download dialog shows its progress; true on
// success. The dialog keeps the other windows from input meanwhile, so that nothing closes them
// under the running download. A failure is shown through `prompter` in its own words (for an answer
// other than "200", the server's status and reason) and leaves an earlier file of that name as it
// was. A download the user cancels by closing the dialog gives false without a message. A body
// larger than `maximumSize` fails the download. With `failure` given, a failure is put there
// instead of shown, for a caller that says it in its own words.
bool DownloadFile(const QString &address, const QString &filePath, Prompter &prompter,
                  QWidget *owner = nullptr,
                  int transferTimeout = HttpDownload::DefaultTransferTimeout,
                  qint64 maximumSize = HttpDownload::DefaultMaximumSize,
                  QString *failure = nullptr);
