#pragma once

#include "data/fDM.h"

#include <QDialog>

class FolderEdit;
class Prompter;
class QLabel;
class QPushButton;

// "Data missing": asked at start-up while the data folder lacks the tables a complete folder
// needs. The user points the program at another folder, makes a new empty one, or cancels (which
// ends the program).
class TfrmDataMissing : public QDialog
{
    Q_OBJECT

public:
    // `prompter` shows the messages of "New data folder..." (the program's message boxes).
    explicit TfrmDataMissing(Prompter &prompter, QWidget *parent = nullptr);

    // The message names `path` and the folder edit starts with it.
    void setPath(const QString &path);
    static QString messageFor(const QString &path);

    QLabel *lblMessage;
    QLabel *lblDataPath;
    FolderEdit *diredtDataPath;
    QPushButton *btnNewFolder;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    // Makes an empty data folder at the entered path, as "rostavo-cli init" does. True when one
    // was made; a refusal or failure is shown and changes nothing.
    bool btnNewFolderClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    Prompter &m_prompter;
};

// Shows TfrmDataMissing modally for `path`. Returns whether OK was pressed and, in every case, the
// edit's text trimmed and ending in a separator (empty stays empty).
TDM::FolderAnswer AskForDataFolder(const QString &path, Prompter &prompter,
                                   QWidget *parent = nullptr);
