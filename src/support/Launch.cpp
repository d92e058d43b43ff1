#include "support/Launch.h"

#include "common/Prompter.h"
#include "common/Translate.h"
#include "settings/Config.h"
#include "support/Help.h"

#include <QDesktopServices>
#include <QProcess>
#include <QRegularExpression>
#include <QUrlQuery>

namespace {

const QString LaunchError = QStringLiteral("Launch Error");

bool isWebScheme(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

bool OpenWebAddress(const QUrl &url, Prompter &p, bool askFirst)
{
    const bool mail = url.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0;
    if (url.isValid() && !isWebScheme(url) && !mail) {
        p.error(QStringLiteral("\"%1\" is not a web address (http or https), so it was not "
                               "opened.")
                    .arg(url.toDisplayString()),
                LaunchError);
        return false;
    }
    if (askFirst && p.askYesNo(QStringLiteral("Connect to the Internet now?"),
                               TranslateText(QStringLiteral("Confirmation"))) != Prompter::Yes)
        return false;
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
    // The settings file is text anyone with the folder can edit: it must not open a mail, a
    // file or a program through the system.
    if (url.isValid() && !isWebScheme(url)) {
        prompter.error(QStringLiteral("\"%1\" is not a web address (http or https), so it was "
                                      "not opened.")
                           .arg(address.trimmed()),
                       LaunchError);
        return false;
    }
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
    QString address = supportEmail.trimmed();
    if (address.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        address = address.mid(7);
    // One mailbox: a name, "@" and a domain, nothing that would add headers or name a path.
    static const QRegularExpression mailbox(
        QStringLiteral("^[^\\s@/\\\\:?&#<>\"]+@[^\\s@/\\\\:?&#<>\"]+$"));
    if (!mailbox.match(address).hasMatch())
        return QUrl();
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address);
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
    return SendFeedbackMail(config, p);
}

bool SendFeedbackMail(const TConfig &config, Prompter &prompter)
{
    const QUrl url = FeedbackMailUrl(config.SupportEmail);
    if (url.isEmpty()) {
        prompter.error(QStringLiteral("The support address \"%1\" is not a mail address, so no "
                                      "mail was opened.")
                           .arg(config.SupportEmail.trimmed()),
                       LaunchError);
        return false;
    }
    return OpenWebAddress(url, prompter);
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
