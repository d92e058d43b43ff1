#pragma once

#include <QString>

// The folder that holds the files shipped with the program (translations, report templates).
// In a build folder they lie beside the program file; an installed program in <prefix>/bin finds
// them in <prefix>/share/rostavo/. Deciding from the program's own location lets the same binary
// run from the build folder and installed, under any prefix.
namespace ShippedFiles {

// The sub-folder of an installation's prefix that holds the shipped files.
inline constexpr const char *InstalledFolder = "share/rostavo";

// `programFolder` is the folder of the program file. Gives "<programFolder>/../share/rostavo/"
// when that folder exists, otherwise `programFolder`; always absolute and clean, ending in the
// platform's separator.
QString folderFor(const QString &programFolder);

// folderFor() of the running program's folder.
QString folder();

} // namespace ShippedFiles
