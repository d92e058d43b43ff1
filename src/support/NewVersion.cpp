#include "support/NewVersion.h"

#include "common/Prompter.h"
#include "common/Translate.h"
#include "settings/Config.h"
#include "support/Launch.h"
#include "support/fDownloadDialog.h"
#include "support/logic/VersionCheck.h"

bool CheckForNewVersion(const TConfig &config, Prompter &prompter, QWidget *owner,
                        int transferTimeout)
{
    const QString file = config.UserFolder + VersionCheck::VersionFileName;
    QString failure;
    if (!DownloadFile(config.VersionFileAddress, file, prompter, owner, transferTimeout,
                      VersionCheck::MaximumFileSize, &failure)) {
        // Closing the download's window needs no message.
        if (!failure.isEmpty())
            prompter.error(VersionCheck::CouldNotCheckText(failure));
        return false;
    }
    const VersionCheck::Outcome outcome = VersionCheck::Evaluate(file);
    switch (outcome.kind) {
    case VersionCheck::Outcome::Failed:
        prompter.error(VersionCheck::CouldNotCheckText(outcome.message));
        return false;
    case VersionCheck::Outcome::UpToDate:
        prompter.information(VersionCheck::UpToDateText());
        return false;
    case VersionCheck::Outcome::NewerAvailable:
        break;
    }
    if (prompter.askYesNo(VersionCheck::UpdateQuestion(outcome.remote),
                          TranslateText(QStringLiteral("Confirmation")), Prompter::Icon::Question,
                          true) != Prompter::Yes)
        return false;
    // Closing the program only helps once the browser has the download page.
    return OpenWebAddress(config.DownloadWebAddress, prompter, false);
}
