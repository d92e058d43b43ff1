#include "support/fDownloadDialog.h"

#include "common/Prompter.h"

#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QVBoxLayout>

#include <limits>

TfrmDownloadDialog::TfrmDownloadDialog(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmDownloadDialog"));
    setWindowTitle(QStringLiteral("Downloading..."));

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusPanel = new QLabel(StatusBar1);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    StatusBar1->addWidget(StatusPanel, 1);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 18, 16, 0);
    column->addWidget(ProgressBar1);
    column->addStretch(1);
    column->addWidget(StatusBar1);
    setFixedSize(360, 100);

    connect(&HTTP, &HttpDownload::statusChanged, this, &TfrmDownloadDialog::HTTPStatus);
    connect(&HTTP, &HttpDownload::transferStarted, this, &TfrmDownloadDialog::HTTPWorkBegin);
    connect(&HTTP, &HttpDownload::progressed, this, &TfrmDownloadDialog::HTTPWork);
    connect(&HTTP, &HttpDownload::transferEnded, this, &TfrmDownloadDialog::HTTPWorkEnd);
}

void TfrmDownloadDialog::HTTPStatus(const QString &text)
{
    StatusPanel->setText(text);
}

void TfrmDownloadDialog::HTTPWorkBegin(qint64 size)
{
    m_maximum = size;
    // QProgressBar counts in int, so larger sizes are scaled down. 5000000000 bytes give
    // 5000000000 / 2147483647 + 1 = 3 and a maximum of 1666666666.
    const qint64 limit = std::numeric_limits<int>::max();
    m_scale = size > limit ? size / limit + 1 : 1;
    ProgressBar1->setValue(0);
    // A size of zero or less gives a maximum of 0, which Qt draws as a busy indicator; HTTPWork
    // then leaves the value alone.
    ProgressBar1->setMaximum(int(qMax<qint64>(0, size) / m_scale));
    if (size > 0)
        StatusPanel->setText(DownloadTexts::Transfering(size));
}

void TfrmDownloadDialog::HTTPWork(qint64 bytes)
{
    StatusPanel->setText(DownloadTexts::Progress(bytes, m_maximum));
    // Capped at the announced size, in case more bytes arrive, and divided by the same scale as
    // the maximum.
    if (m_maximum > 0)
        ProgressBar1->setValue(int(qMin(bytes, m_maximum) / m_scale));
}

void TfrmDownloadDialog::HTTPWorkEnd()
{
    StatusPanel->setText(DownloadTexts::Done());
    ProgressBar1->setValue(0);
}

void TfrmDownloadDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    raise();
    activateWindow();
}

void TfrmDownloadDialog::reject()
{
    HTTP.cancel();
    QDialog::reject();
}

bool DownloadFile(const QString &address, const QString &filePath, Prompter &prompter,
                  QWidget *owner, int transferTimeout, qint64 maximumSize, QString *failure)
{
    TfrmDownloadDialog dialog(owner);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    dialog.ProgressBar1->show();
    dialog.HTTP.setTransferTimeout(transferTimeout);
    dialog.HTTP.setMaximumSize(maximumSize);
    const bool ok = dialog.HTTP.exec(address, filePath);
    // A download the user stopped by closing the window needs no message.
    if (!ok && !dialog.HTTP.wasCancelled()) {
        if (failure)
            *failure = dialog.HTTP.errorString();
        else
            prompter.error(dialog.HTTP.errorString());
    }
    dialog.ProgressBar1->hide();
    dialog.close();
    return ok;
}
