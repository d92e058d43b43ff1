/*
 * Reads a version number from a fetched file, compares it with the build's own and words the
 * result for the user. Evaluate() parses both numbers with ParseVersion(); its Outcome starts as
 * Failed, so an early return needs only a message.
 */
#include "support/logic/VersionCheck.h"

#include "common/Translate.h"
#include "settings/IniFile.h"

#include <QDir>

#include <cmath>

namespace VersionCheck {

const QString BuildText = QStringLiteral("2.002");
const QString VersionFileName = QStringLiteral("versions.ini");

std::optional<double> ParseVersion(const QString &text)
{
    QLocale c = QLocale::c();
    // "2,1" or "1,002.5" is not how the file writes a version.
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = c.toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

Outcome Evaluate(const QString &versionFilePath)
{
    Outcome outcome;
    IniFile ini(versionFilePath);
    if (!ini.load()) {
        outcome.message = ini.errorString();
        return outcome;
    }
    const QString text =
        ini.readString(QStringLiteral("Rostavo"), QStringLiteral("Version"), BuildText);
    const std::optional<double> remote = ParseVersion(text);
    if (!remote) {
        outcome.message = QStringLiteral("'%1' is not a valid version number.").arg(text);
        return outcome;
    }
    outcome.remote = *remote;
    // Compared as plain decimals: "2.01" is newer than 2.002, "2.0015" is not. BuildText must stay
    // parseable, since its result is dereferenced directly.
    outcome.kind = *remote > *ParseVersion(BuildText) ? Outcome::NewerAvailable : Outcome::UpToDate;
    return outcome;
}

QString UpdateQuestion(double remote, const QLocale &regional)
{
    // The regional decimal sign, without thousands separators.
    QLocale locale = regional;
    // The locale's other options are kept; a German one writes 2.5 as "2,5".
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return QStringLiteral("Rostavo ") + TranslateText(QStringLiteral("version")) +
           QLatin1Char(' ') + locale.toString(remote, 'g', QLocale::FloatingPointShortest) +
           QLatin1Char(' ') +
           TranslateText(QStringLiteral("is now available. Would you like to update now?"));
}

QString UpToDateText()
{
    return TranslateText(QStringLiteral("Your version is up to date."));
}

} // namespace VersionCheck
