#pragma once

#include <QString>

#include <memory>

class LockFile;

// An exclusive lock that every running copy sharing one data folder sees, for work that must be
// done once however many copies run (a rotation tick reads and advances the shared rotation
// date under it; every write of the shared settings file waits for it). It is a lock file in the
// folder's "Rostavo.db-locks"; the system drops the lock when its holder ends, so a copy that
// dies leaves none behind. Two FolderLock objects conflict even within one process. Released
// when the object goes.
class FolderLock
{
public:
    // The lock of the shared settings file and the rotation date kept in it. Its file keeps the
    // name "Rotation.lck" that earlier builds, which may still run on the folder, take.
    static const QString SharedSettings;

    FolderLock(const QString &dataFolder, const QString &name);
    ~FolderLock();
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    // Waits up to `timeoutMs` for the lock. False when another holder kept it all that time.
    // Throws EngineError when the lock file cannot be made or locked at all.
    bool acquire(int timeoutMs);
    void release();
    bool isHeld() const { return m_held; }

private:
    std::unique_ptr<LockFile> m_file;
    bool m_held = false;
};
