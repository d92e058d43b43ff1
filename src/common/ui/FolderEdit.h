#pragma once

#include <QLineEdit>

class QAction;

// A line edit for a folder path with a browse button inside its right edge. The button opens a
// folder dialog at the folder typed so far (or the nearest one above it that exists); a chosen
// folder replaces the text, written with native separators and a trailing separator, as every
// folder setting of the program is kept.
class FolderEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit FolderEdit(QWidget *parent = nullptr);

    void setDialogTitle(const QString &title) { m_dialogTitle = title; }
    QString dialogTitle() const { return m_dialogTitle; }
    QAction *browseAction() const { return m_browse; }

    // The folder the dialog opens at for the current text.
    QString startFolder() const;

    // Shows the folder dialog; true when a folder was chosen.
    bool browse();

Q_SIGNALS:
    void folderChosen(const QString &path);

private:
    QAction *m_browse;
    QString m_dialogTitle;
};
