#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

namespace velmora {

class Site;

// One running instance per application folder and executable name: a lock
// file beside the settings ("Velmora.lock"; a client instance has its own
// name and may run beside the reading instance).  A lock left by a process
// that no longer runs is taken over.
class InstanceLock final
{
public:
    explicit InstanceLock(const Site &site);
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // True when this process now holds the lock.
    bool tryLock();
    bool isLocked() const;
    QString fileName() const { return m_fileName; }

private:
    QString m_fileName;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace velmora
