/*
 * Picks the installed folder if it exists, else the program's own, and checks the disk on every
 * call.
 */
#include "common/ShippedFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace ShippedFiles {

QString folderFor(const QString &programFolder)
{
    const QDir program(QDir::cleanPath(QFileInfo(programFolder).absoluteFilePath()));
    // From "/opt/app/bin" this gives "/opt/app/share/rostavo", with the ".." folded away.
    const QString installed =
        QDir::cleanPath(program.filePath(QStringLiteral("../") + QLatin1String(InstalledFolder)));
    const QString chosen = QFileInfo(installed).isDir() ? installed : program.path();
    QString folder = QDir::toNativeSeparators(chosen);
    // A root folder already ends in a separator.
    if (!folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    return folder;
}

QString folder()
{
    return folderFor(QCoreApplication::applicationDirPath());
}

} // namespace ShippedFiles
