#include "app/RunningMutexes.h"

#include <QSharedMemory>

#include <memory>
#include <vector>

// A named shared-memory segment stands in for a named mutex. Unlike a system semaphore, which
// the copy that created it removes when it ends even while other copies still run, a segment
// lives exactly as long as some process holds it: the last copy to end removes it, and one left
// behind by a killed copy is simply opened again by the next. That is how a named kernel object
// with open handles behaves, which is what other programs expect of these marks.
namespace {

struct Marks
{
    std::vector<std::unique_ptr<QSharedMemory>> held;
};

// Destroyed at process exit, after main() returns: the marks stay held until the very end.
Marks &marks()
{
    static Marks instance;
    return instance;
}

} // namespace

void CreateRunningMutexes(const QString &name)
{
    for (const QString &markName : QStringList{name, QStringLiteral("Global\\") + name}) {
        auto mark = std::make_unique<QSharedMemory>(markName);
        // Made when missing, opened when another copy made it; any other failure (another
        // user's mark that we may not open) is no reason to stop the program.
        if (!mark->create(1) && mark->error() == QSharedMemory::AlreadyExists)
            mark->attach();
        if (mark->isAttached())
            marks().held.push_back(std::move(mark));
    }
}

QStringList RunningMutexesHeld()
{
    QStringList names;
    for (const auto &mark : marks().held)
        names << mark->key();
    return names;
}
