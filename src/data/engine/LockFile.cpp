/*
 * Takes and drops one-byte fcntl locks on a file, where an offset stands for the whole table or
 * for one row. open() has to succeed first, because tryLock() and unlock() work on the descriptor
 * it keeps. The destructor closes that descriptor, and the locks end with it.
 */
#include "data/engine/LockFile.h"

#include "data/engine/EngineError.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

#ifndef F_OFD_SETLK
#error "Open-file-description locks (F_OFD_SETLK) are needed; on Windows use LockFileEx."
#endif

LockFile::LockFile(const QString &path) : m_path(path) {}

LockFile::~LockFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool LockFile::open(QString *error)
{
    // A second descriptor would replace the first without closing it.
    if (m_fd >= 0)
        return true;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    const QByteArray native = QFile::encodeName(m_path);
    // Exclusive locks need write access. O_CLOEXEC keeps a started program from inheriting the
    // descriptor and holding the locks on.
    m_fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (m_fd < 0 && error)
        *error = QString::fromLocal8Bit(std::strerror(errno));
    return m_fd >= 0;
}

qint64 EngineLock::rowByte(qint64 rowid)
{
    // Row ids start at 1 in practice; keep the offset positive for any id.
    if (rowid < 0)
        rowid = -rowid;
    // Row 1 locks byte 17, clear of the table's byte 0. The topmost ids, where adding 16 could
    // overflow, share one byte and so conflict with each other.
    return rowid >= std::numeric_limits<qint64>::max() - 16 ? std::numeric_limits<qint64>::max() - 1
                                                            : rowid + 16;
}

bool LockFile::tryLock(qint64 offset, bool exclusive)
{
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = exclusive ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = offset;
    fl.l_len = 1;
    fl.l_pid = 0; // required for OFD locks
    for (;;) {
        if (::fcntl(m_fd, F_OFD_SETLK, &fl) == 0)
            return true;
        if (errno == EINTR)
            continue;
        // Both codes mean that another holder has the byte; other errors, such as a descriptor
        // that is not open, are thrown.
        if (errno == EAGAIN || errno == EACCES)
            return false;
        throw EngineError(EngineCode::AccessDenied,
                          QStringLiteral("Cannot lock \"%1\": %2")
                              .arg(QDir::toNativeSeparators(m_path),
                                   QString::fromLocal8Bit(std::strerror(errno))));
    }
}

void LockFile::unlock(qint64 offset)
{
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = offset;
    fl.l_len = 1;
    fl.l_pid = 0;
    while (::fcntl(m_fd, F_OFD_SETLK, &fl) != 0 && errno == EINTR) {
    }
}
