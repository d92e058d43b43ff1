/*
 * Carries the tip settings from the configuration into the window and back: ShowTipOfTheDayAtStart
 * fills a TTipOfTheDayDlg, Execute runs the form on those values, and the results are written to
 * the settings file.
 */
#include "support/tipdlg.h"

#include "settings/Config.h"
#include "support/logic/TipsCore.h"
#include "support/tipbox.h"

#include <QCheckBox>

TTipOfTheDayDlg::TTipOfTheDayDlg(QObject *owner) : QObject(owner) {}

void TTipOfTheDayDlg::Execute(QWidget *parent)
{
    if (!ShowOnStart)
        return;
    TTipOfTheDayForm form(parent);
    form.setTips(Tips);
    // The stored index may not suit the present list, so it passes through FirstTip with the
    // list's size first.
    StartingTip = TipsCore::FirstTip(StartingTip, int(Tips.size()));
    form.setIndex(StartingTip);
    form.ShowOnStartup->setChecked(ShowOnStart);
    form.exec();
    Tips = form.tips();
    ShowOnStart = form.ShowOnStartup->isChecked();
    StartingTip = form.index();
}

void ShowTipOfTheDayAtStart(TConfig &config, QWidget *parent)
{
    if (!config.ShowTips)
        return;
    TTipOfTheDayDlg tips;
    tips.setObjectName(QStringLiteral("TipOfTheDayDlg1"));
    tips.Tips = TipsCore::MainWindowTips();
    tips.ShowOnStart = true;
    tips.StartingTip = config.StartingTip;
    tips.Execute(parent);
    config.ShowTips = tips.ShowOnStart;
    config.StartingTip = tips.StartingTip;
    config.WriteLocalSettings();
}
