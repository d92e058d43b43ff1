#pragma once

#include <QDialog>

class Prompter;
class QLabel;
class QPushButton;
class TConfig;
class TLanguage;

// "About Rostavo": the program's name, version and build, and the maker's web address, which
// opens in the browser when clicked. Its texts follow the user's language file (`Language`).
class TAboutBox : public QDialog
{
    Q_OBJECT

public:
    // `prompter` reports a browser that does not start; it must outlive the box.
    TAboutBox(const TConfig &config, Prompter &prompter, QWidget *parent = nullptr);

    QWidget *ProgramIcon = nullptr;
    QLabel *ProductName = nullptr;
    QLabel *Version = nullptr;
    QLabel *lblBuild = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *lblWebAddress = nullptr;
    QPushButton *OKButton = nullptr;
    TLanguage *Language1 = nullptr;

    void lblWebAddressClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    Prompter &m_prompter;
    QString m_webAddress;
};

// "About" of the Help menu: the box, modally.
void ShowAboutBox(const TConfig &config, Prompter &prompter, QWidget *parent = nullptr);
