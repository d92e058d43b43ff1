#include "support/logic/VersionCheck.h"

#include "common/Translate.h"
#include "settings/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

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
    const QString section = QStringLiteral("Rostavo");
    const QString key = QStringLiteral("Version");
    if (QFileInfo(versionFilePath).size() > MaximumFileSize) {
        outcome.message = QStringLiteral("the answer is larger than %1 KiB, so it is no version "
                                         "file")
                              .arg(MaximumFileSize / 1024);
        return outcome;
    }
    QFile file(versionFilePath);
    if (!file.open(QIODevice::ReadOnly)) {
        outcome.message = QStringLiteral("cannot read \"%1\": %2")
                              .arg(QDir::toNativeSeparators(versionFilePath), file.errorString());
        return outcome;
    }
    const QByteArray bytes = file.readAll();
    // A picture, an archive, a page in another encoding: not the text of a version file.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8.decode(bytes);
    if (utf8.hasError() || bytes.contains('\0')) {
        outcome.message = QStringLiteral("the answer is not a version file: it is not text");
        return outcome;
    }
    IniFile ini(versionFilePath);
    ini.setBytes(bytes);
    if (!ini.containsSection(section)) {
        // An error page or a web site's home page answering in its place.
        outcome.message =
            QStringLiteral("the answer is not a version file: it has no [%1] section").arg(section);
        return outcome;
    }
    // A page that quotes the file's lines (instructions, say) is a page all the same: no line of
    // a version file begins with markup.
    for (const QStringView line : QStringView(decoded).split(QLatin1Char('\n'))) {
        if (line.trimmed().startsWith(QLatin1Char('<'))) {
            outcome.message = QStringLiteral("the answer is not a version file: it is a web page");
            return outcome;
        }
    }
    if (!ini.contains(section, key)) {
        outcome.message =
            QStringLiteral("the version file has no %1 in its [%2] section").arg(key, section);
        return outcome;
    }
    const QString text = ini.readString(section, key);
    const std::optional<double> remote = ParseVersion(text);
    if (!remote) {
        outcome.message = QStringLiteral("'%1' is not a valid version number").arg(text);
        return outcome;
    }
    outcome.remote = *remote;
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

QString CouldNotCheckText(const QString &reason)
{
    QString text = TranslateText(QStringLiteral("Could not check for a new version:")) +
                   QLatin1Char(' ') + reason;
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return text;
}

QString UpToDateText()
{
    return TranslateText(QStringLiteral("Your version is up to date."));
}

} // namespace VersionCheck
