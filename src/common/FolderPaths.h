#pragma once

#include <QString>

// Folders as the settings and the data module hold them: each ends in a separator, so a file
// name is simply appended.
namespace FolderPaths {

// Whether the text ends in "/" or the platform's own separator.
bool endsWithSeparator(const QString &path);

// The folder with the platform's separator added when it has none. The empty text stays empty:
// a lone separator would name the root.
QString withSeparator(const QString &path);

// A folder a user typed or chose: blanks around it dropped, a relative one made absolute (from
// the current folder, where it was checked), "." and ".." resolved, native separators and a
// trailing one. The empty text stays empty.
QString absoluteFolder(const QString &path);

// Whether two folders are the same place: compared as absolute, clean paths, through links when
// both exist.
bool sameFolder(const QString &a, const QString &b);

} // namespace FolderPaths
