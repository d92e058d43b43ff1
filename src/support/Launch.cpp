/*
 * Hands addresses, documents and programs to the desktop and reports failures through the
 * Prompter. The text form of OpenWebAddress builds a QUrl and calls the QUrl form, which holds the
 * question, the launch and the error message; the Help menu commands go through these two. Their
 * false result covers both a refusal and a failure.
 */
#include "support/Launch.h"

#include "common/Prompter.h"
#include "common/Translate.h"
#include "settings/Config.h"
#include "support/Help.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrlQuery>

namespace {

const QString LaunchError = QStringLiteral("Launch Error");

} // namespace

bool OpenWebAddress(const QUrl &url, Prompter &p, bool askFirst)
{
    if (askFirst && p.askYesNo(QStringLiteral("Connect to the Internet now?"),
                               TranslateText(QStringLiteral("Confirmation"))) != Prompter::Yes)
        return false;
    // Success means the system accepted the address, not that a page was loaded.
    if (!url.isValid() || !QDesktopServices::openUrl(url)) {
        p.error(QStringLiteral("Could not start your Internet browser"), LaunchError);
        return false;
    }
    return true;
}

bool OpenWebAddress(const QString &address, Prompter &prompter, bool askFirst)
{
    // A bare "www.example.com" is taken as a web address, as a browser's address bar would.
    QUrl url(address.trimmed(), QUrl::TolerantMode);
    if (url.scheme().isEmpty())
        url = QUrl::fromUserInput(address);
    return OpenWebAddress(url, prompter, askFirst);
}

bool LaunchFile(const QString &path, Prompter &prompter)
{
    // fromLocalFile keeps characters such as "#" in a file name from being read as URL syntax.
    if (path.isEmpty() || !QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        prompter.error(QStringLiteral("Could not launch ") + path, LaunchError);
        return false;
    }
    return true;
}

bool LaunchWithParameters(const QString &program, const QStringList &parameters, Prompter &prompter)
{
    // The arguments go as a list without a shell, so one containing spaces remains a single
    // argument.
    if (program.isEmpty() || !QProcess::startDetached(program, parameters)) {
        prompter.error(QStringLiteral("Could not launch ") + program, LaunchError);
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

bool EmailFeedback(const TConfig &config, Prompter &p)
{
    const Prompter::Answer answer =
        p.taskDialog(TranslateText(QStringLiteral("Email Feedback")),
                     TranslateText(QStringLiteral("Have you searched for help")),
                     TranslateText(QStringLiteral(
                         "Have you searched the help and web site before requesting support?")),
                     Prompter::Buttons::YesNo, Prompter::Icon::Question);
    if (answer != Prompter::Yes)
        return false;
    return OpenWebAddress(FeedbackMailUrl(config.SupportEmail), p);
}

bool OpenProductWebPage(const TConfig &config, Prompter &prompter)
{
    return OpenWebAddress(config.ProductWebAddress, prompter);
}

bool OpenMakerWebSite(const TConfig &config, Prompter &prompter)
{
    // When the launch itself fails, the user sees the error message first and then the help page.
    if (OpenWebAddress(config.MakerWebAddress, prompter, true))
        return true;
    ShowHelpPage(QStringLiteral("common-questions.html#contact"));
    return false;
}
