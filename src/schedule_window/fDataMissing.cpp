#include "schedule_window/fDataMissing.h"

#include "common/FolderPaths.h"
#include "common/Prompter.h"
#include "common/ui/FolderEdit.h"
#include "data/Schema.h"
#include "data/engine/EngineError.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

const QString NewFolderCaption = QStringLiteral("New data folder");

} // namespace

TfrmDataMissing::TfrmDataMissing(Prompter &prompter, QWidget *parent)
    : QDialog(parent), m_prompter(prompter)
{
    setObjectName(QStringLiteral("frmDataMissing"));
    setWindowTitle(QStringLiteral("Data missing"));
    setModal(true);

    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setWordWrap(true);
    lblMessage->setMinimumWidth(420);

    lblDataPath = new QLabel(QStringLiteral("&Data folder:"), this);
    diredtDataPath = new FolderEdit(this);
    diredtDataPath->setObjectName(QStringLiteral("diredtDataPath"));
    diredtDataPath->setToolTip(QStringLiteral("Location of data folder"));
    diredtDataPath->setDialogTitle(QStringLiteral("Select Directory"));
    lblDataPath->setBuddy(diredtDataPath);

    btnNewFolder = new QPushButton(QStringLiteral("&New data folder..."), this);
    btnNewFolder->setObjectName(QStringLiteral("btnNewFolder"));
    btnNewFolder->setToolTip(QStringLiteral("Make an empty data folder at the location entered"));
    // A dialog's push buttons are auto-default unless told otherwise, and would take Enter over
    // from OK while they have the focus.
    btnNewFolder->setAutoDefault(false);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setToolTip(QStringLiteral("Quit and Save Changes"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setToolTip(QStringLiteral("Quit and Do Not Save Changes"));
    btnCancel->setAutoDefault(false);

    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(lblDataPath);
    folderRow->addWidget(diredtDataPath, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnNewFolder);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblMessage);
    layout->addSpacing(6);
    layout->addLayout(folderRow);
    layout->addSpacing(6);
    layout->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnNewFolder, &QPushButton::clicked, this, [this]() { btnNewFolderClick(); });
}

QString TfrmDataMissing::messageFor(const QString &path)
{
    return QStringLiteral("At least some data files are missing from ") + path +
           QStringLiteral(". Press cancel and attempt re-installation or enter new data folder "
                          "location.");
}

void TfrmDataMissing::setPath(const QString &path)
{
    lblMessage->setText(messageFor(path));
    diredtDataPath->setText(path);
}

bool TfrmDataMissing::btnNewFolderClick()
{
    const QString path = diredtDataPath->text().trimmed();
    if (path.isEmpty()) {
        m_prompter.warning(QStringLiteral("Enter the location of the new data folder first."),
                           NewFolderCaption);
        diredtDataPath->setFocus();
        return false;
    }
    try {
        Schema::createDatabase(QDir::fromNativeSeparators(path));
    } catch (const EngineError &e) {
        m_prompter.error(e.message() + QStringLiteral("\n\nNo data folder was made; nothing was "
                                                      "changed."),
                         NewFolderCaption);
        return false;
    }
    const QString made = FolderPaths::absoluteFolder(path);
    diredtDataPath->setText(made);
    lblMessage->setText(QStringLiteral("An empty data folder was made in ") + made +
                        QStringLiteral(". Press OK to use it."));
    btnOK->setFocus();
    return true;
}

// A spontaneous event comes from the window system, for example when a minimised window is
// restored; the dialog then stays where the user put it.
void TfrmDataMissing::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred on the screen, whatever the owner, and brought to the front: at start-up nothing
    // else of the program is on screen but the splash.
    if (!event->spontaneous()) {
        if (const QScreen *s = screen()) {
            // The frame, title bar included, is centred because move() places the frame's corner.
            // On an available area of 1920 by 1040, a frame of 500 by 200 goes to about 710, 420.
            QRect frame = frameGeometry();
            frame.moveCenter(s->availableGeometry().center());
            move(frame.topLeft());
        }
        raise();
        activateWindow();
    }
}

TDM::FolderAnswer AskForDataFolder(const QString &path, Prompter &prompter, QWidget *parent)
{
    TfrmDataMissing dialog(prompter, parent);
    dialog.setPath(path);
    const bool ok = dialog.exec() == QDialog::Accepted;
    return {ok, FolderPaths::absoluteFolder(dialog.diredtDataPath->text())};
}
