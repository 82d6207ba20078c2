// One logind inhibitor lock: held while this object owns its file descriptor.
#pragma once

#include <QtGlobal>

namespace platform {

// logind keeps an inhibitor until every copy of its file descriptor is
// closed. The descriptor is kept close-on-exec, so programs started while
// it is held cannot keep the lock alive after release().
class LogindInhibitLock final
{
public:
    LogindInhibitLock() = default;
    // Takes a duplicate of `fd`; the caller keeps (and closes) its own.
    static LogindInhibitLock fromDescriptor(int fd);
    ~LogindInhibitLock();

    LogindInhibitLock(LogindInhibitLock &&other) noexcept;
    LogindInhibitLock &operator=(LogindInhibitLock &&other) noexcept;
    LogindInhibitLock(const LogindInhibitLock &) = delete;
    LogindInhibitLock &operator=(const LogindInhibitLock &) = delete;

    bool isHeld() const { return m_fd >= 0; }
    int descriptor() const { return m_fd; }
    void release();

private:
    int m_fd = -1;
};

} // namespace platform
