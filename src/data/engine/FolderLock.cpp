#include "data/engine/FolderLock.h"

#include "data/engine/Database.h"
#include "data/engine/EngineError.h"
#include "data/engine/LockFile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QThread>

const QString FolderLock::SharedSettings = QStringLiteral("Rotation");

FolderLock::FolderLock(const QString &dataFolder, const QString &name)
    : m_file(std::make_unique<LockFile>(QDir(dataFolder).filePath(Database::LockFolderName) +
                                        QLatin1Char('/') + name + QStringLiteral(".lck")))
{
}

FolderLock::~FolderLock()
{
    release();
}

bool FolderLock::acquire(int timeoutMs)
{
    if (m_held)
        return true;
    QString why;
    if (!m_file->open(&why)) {
        throw EngineError(EngineCode::AccessDenied,
                          QStringLiteral("Cannot make the lock file \"%1\": %2")
                              .arg(QDir::toNativeSeparators(m_file->path()), why));
    }
    // The holders keep it for a moment only (a settings read and write, a few row updates), so a
    // short poll is enough; the lock itself never blocks.
    const QDeadlineTimer deadline(timeoutMs);
    while (!m_file->tryLock(LockFile::TableByte, true)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    m_held = true;
    return true;
}

void FolderLock::release()
{
    if (!m_held)
        return;
    m_file->unlock(LockFile::TableByte);
    m_held = false;
}
