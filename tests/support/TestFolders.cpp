/*
 * Gives a test a temporary folder of its own, plain file access that reports failure by its return
 * value, and the way to the checked-in data.
 */
#include "support/TestFolders.h"

#include <QDir>
#include <QFile>

TestFolder::TestFolder() : m_dir(QDir::tempPath() + QStringLiteral("/rostavo-test-XXXXXX")) {}

QString TestFolder::path() const
{
    return m_dir.path() + QLatin1Char('/');
}

QString TestFolder::file(const QString &name) const
{
    return path() + name;
}

QString TestFolder::makeDir(const QString &name) const
{
    QDir().mkpath(path() + name);
    return path() + name + QLatin1Char('/');
}

bool TestFolder::writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A short write counts as a failure too.
    return f.write(bytes) == bytes.size();
}

QByteArray TestFolder::readFile(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads the same as an empty one.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QString testDataPath(const QString &relative)
{
    return qEnvironmentVariable("ROSTAVO_TEST_DATA") + QLatin1Char('/') + relative;
}
