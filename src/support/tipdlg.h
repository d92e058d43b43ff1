#pragma once

#include <QObject>
#include <QStringList>

class TConfig;
class QWidget;

// The tip of the day: runs the "Tip of the Day" window and keeps what it ended with.
class TTipOfTheDayDlg : public QObject
{
    Q_OBJECT

public:
    explicit TTipOfTheDayDlg(QObject *owner = nullptr);

    QStringList Tips; // entry 0 is never shown
    bool ShowOnStart = false;
    quint16 StartingTip = 0;

    // Shows the window modally when ShowOnStart is set; afterwards ShowOnStart, StartingTip and
    // Tips are the window's.
    void Execute(QWidget *parent = nullptr);
};

// The start-up step of the main window: with the user setting ShowTips on, shows the main
// window's tips from the stored StartingTip, then stores whether tips stay on and which comes
// next, and writes the user settings file. With ShowTips off it does nothing, the file included.
void ShowTipOfTheDayAtStart(TConfig &config, QWidget *parent = nullptr);
