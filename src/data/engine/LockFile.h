#pragma once

#include <QString>

// The table and row locks of the running copies, whichever engine keeps them: the lock files of
// a data folder (LockFile) or the server (ServerLock). Byte 0 stands for the table
// (shared: open, exclusive: open exclusively); row ids follow (rowByte).
class EngineLock
{
public:
    virtual ~EngineLock() = default;
    // Takes (or converts) the lock on one offset; false when another holder's lock conflicts.
    // Other failures throw EngineError.
    virtual bool tryLock(qint64 offset, bool exclusive) = 0;
    virtual void unlock(qint64 offset) = 0;

    static constexpr qint64 TableByte = 0;
    static qint64 rowByte(qint64 rowid);
};

// Advisory byte-range locks on one lock file, as open-file-description locks: each LockFile is
// its own holder, so two objects conflict even within one process, and the system drops the
// locks when the file is closed or the process dies. Locks never block; a conflict is reported.
class LockFile : public EngineLock
{
public:
    explicit LockFile(const QString &path);
    ~LockFile() override;
    LockFile(const LockFile &) = delete;
    LockFile &operator=(const LockFile &) = delete;

    // Creates the folder and file when missing. False with `error` set when that fails.
    bool open(QString *error);
    bool isOpen() const { return m_fd >= 0; }
    QString path() const { return m_path; }

    bool tryLock(qint64 offset, bool exclusive) override;
    void unlock(qint64 offset) override;

private:
    QString m_path;
    int m_fd = -1;
};
