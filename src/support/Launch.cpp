#include "support/Launch.h"

#include "common/Prompter.h"
#include "common/Translate.h"
#include "common/ui/MessageBoxPrompter.h"
#include "settings/Config.h"
#include "support/Help.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrlQuery>

namespace {

const QString LaunchError = QStringLiteral("Launch Error");

// Message boxes when the caller has no prompter of its own.
Prompter &orBoxes(Prompter *prompter, MessageBoxPrompter &boxes)
{
    return prompter ? *prompter : boxes;
}

} // namespace

bool OpenWebAddress(const QUrl &url, bool askFirst, Prompter *prompter)
{
    MessageBoxPrompter boxes;
    Prompter &p = orBoxes(prompter, boxes);
    if (askFirst && p.askYesNo(QStringLiteral("Connect to the Internet now?"),
                               TranslateText(QStringLiteral("Confirmation"))) != Prompter::Yes)
        return false;
    if (!url.isValid() || !QDesktopServices::openUrl(url)) {
        p.error(QStringLiteral("Could not start your Internet browser"), LaunchError);
        return false;
    }
    return true;
}

bool OpenWebAddress(const QString &address, bool askFirst, Prompter *prompter)
{
    // A bare "www.example.com" is taken as a web address, as a browser's address bar would.
    QUrl url(address.trimmed(), QUrl::TolerantMode);
    if (url.scheme().isEmpty())
        url = QUrl::fromUserInput(address);
    return OpenWebAddress(url, askFirst, prompter);
}

bool LaunchFile(const QString &path, Prompter *prompter)
{
    MessageBoxPrompter boxes;
    if (path.isEmpty() || !QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        orBoxes(prompter, boxes).error(QStringLiteral("Could not launch ") + path, LaunchError);
        return false;
    }
    return true;
}

bool LaunchWithParameters(const QString &program, const QStringList &parameters, Prompter *prompter)
{
    MessageBoxPrompter boxes;
    if (program.isEmpty() || !QProcess::startDetached(program, parameters)) {
        orBoxes(prompter, boxes).error(QStringLiteral("Could not launch ") + program, LaunchError);
        return false;
    }
    return true;
}

QUrl FeedbackMailUrl(const QString &supportEmail)
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(supportEmail.trimmed());
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), QStringLiteral("Rostavo Feedback"));
    url.setQuery(query);
    return url;
}

bool EmailFeedback(const TConfig &config, Prompter *prompter)
{
    MessageBoxPrompter boxes;
    Prompter &p = orBoxes(prompter, boxes);
    const Prompter::Answer answer =
        p.taskDialog(TranslateText(QStringLiteral("Email Feedback")),
                     TranslateText(QStringLiteral("Have you searched for help")),
                     TranslateText(QStringLiteral(
                         "Have you searched the help and web site before requesting support?")),
                     Prompter::Buttons::YesNo, Prompter::Icon::Question);
    if (answer != Prompter::Yes)
        return false;
    return OpenWebAddress(FeedbackMailUrl(config.SupportEmail), false, &p);
}

bool OpenProductWebPage(const TConfig &config, Prompter *prompter)
{
    return OpenWebAddress(config.ProductWebAddress, false, prompter);
}

bool OpenMakerWebSite(const TConfig &config, Prompter *prompter)
{
    if (OpenWebAddress(config.MakerWebAddress, true, prompter))
        return true;
    ShowHelpPage(QStringLiteral("common-questions.html#contact"));
    return false;
}
