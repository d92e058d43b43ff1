#pragma once

#include <QLocale>
#include <QString>

#include <optional>

// Which version this program is, and what the maker's version file says about a newer one.
namespace VersionCheck {

// The build as a text; as a number (read with "." as decimal separator) it is 2.002.
extern const QString BuildText;
// The version the About box shows, with two decimals (2.00).
constexpr double ProgramVersion = 2.0;

// The version file is fetched into the user folder under this name and read there.
extern const QString VersionFileName;
// A version file holds a line or two; an answer larger than this is something else, and is not
// fetched beyond it.
constexpr qint64 MaximumFileSize = 64 * 1024;

// A version as the file writes it: a decimal number with "." as separator. Nothing when the text
// is no (finite) number.
std::optional<double> ParseVersion(const QString &text);

struct Outcome
{
    enum Kind { UpToDate, NewerAvailable, Failed };
    Kind kind = Failed;
    double remote = 0;
    QString message; // Failed: why, for CouldNotCheckText
};

// Reads "Rostavo"/"Version" from a fetched version file and compares it with this build. Only
// what the file says counts: a file larger than MaximumFileSize, one that is not text, one
// without the section or the key, a web page (a line of markup) and a value that is no number all
// fail, with the reason.
Outcome Evaluate(const QString &versionFilePath);

// "Could not check for a new version: " and the reason, as every failure of the check says it.
QString CouldNotCheckText(const QString &reason);

// The question offering a newer version, its number written as the locale writes numbers.
QString UpdateQuestion(double remote, const QLocale &locale = QLocale());
QString UpToDateText();

} // namespace VersionCheck
