#include "common/FolderPaths.h"

#include <QDir>
#include <QFileInfo>

namespace FolderPaths {

bool endsWithSeparator(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) || path.endsWith(QDir::separator());
}

QString withSeparator(const QString &path)
{
    if (path.isEmpty() || endsWithSeparator(path))
        return path;
    return path + QDir::separator();
}

QString absoluteFolder(const QString &path)
{
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        return QString();
    return withSeparator(QDir::toNativeSeparators(QDir::cleanPath(QDir(trimmed).absolutePath())));
}

bool sameFolder(const QString &a, const QString &b)
{
    const auto place = [](const QString &path) {
        const QFileInfo info(QDir::cleanPath(QDir(path.trimmed()).absolutePath()));
        const QString canonical = info.canonicalFilePath();
        return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
    };
    if (a.trimmed().isEmpty() || b.trimmed().isEmpty())
        return a.trimmed().isEmpty() && b.trimmed().isEmpty();
    return place(a) == place(b);
}

} // namespace FolderPaths
