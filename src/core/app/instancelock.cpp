#include "instancelock.h"

#include "core/foundation/site.h"

namespace velmora {

InstanceLock::InstanceLock(const Site &site) : m_fileName(site.file(site.executableName() + QStringLiteral(".lock")))
{
    m_lock = std::make_unique<QLockFile>(m_fileName);
    // Never treat a live holder's lock as stale by age: only a lock whose
    // process is gone is taken over.
    m_lock->setStaleLockTime(0);
}

InstanceLock::~InstanceLock() = default;

bool InstanceLock::tryLock()
{
    if (m_lock->isLocked())
        return true;
    return m_lock->tryLock(0);
}

bool InstanceLock::isLocked() const
{
    return m_lock->isLocked();
}

} // namespace velmora
