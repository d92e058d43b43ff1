/*
 * Adds a browse action to a line edit and runs a modal folder dialog from it. The current text
 * decides where the dialog opens, and an accepted choice is written back and announced by
 * folderChosen; cancelling leaves the text alone and emits nothing.
 */
#include "common/ui/FolderEdit.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStyle>

FolderEdit::FolderEdit(QWidget *parent) : QLineEdit(parent)
{
    m_browse = addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), TrailingPosition);
    m_browse->setObjectName(QStringLiteral("actBrowse"));
    m_browse->setText(QStringLiteral("Browse..."));
    m_browse->setToolTip(QStringLiteral("Browse for a folder"));
    connect(m_browse, &QAction::triggered, this, [this]() { browse(); });
}

QString FolderEdit::startFolder() const
{
    QString path = QDir::fromNativeSeparators(text().trimmed());
    if (path.isEmpty())
        return QDir::homePath();
    // The typed folder may not exist yet (a new data folder): start at what does.
    QDir dir(path);
    // With only "/home" existing, "/home/new/data" climbs two levels to "/home".
    while (!dir.exists()) {
        const QString parent = QFileInfo(dir.absolutePath()).path();
        // A root is its own parent, so without this test a missing root would loop forever.
        if (parent == dir.absolutePath())
            return QDir::homePath();
        dir.setPath(parent);
    }
    return dir.absolutePath();
}

bool FolderEdit::browse()
{
    QFileDialog dialog(window(), m_dialogTitle, startFolder());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setObjectName(QStringLiteral("dlgSelectDirectory"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    QString chosen = QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
    if (!chosen.endsWith(QDir::separator()))
        chosen += QDir::separator();
    // The text is set before the signal, so a slot that reads text() sees the new folder.
    setText(chosen);
    Q_EMIT folderChosen(chosen);
    return true;
}
