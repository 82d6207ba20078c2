/*
 * Owns one duplicated descriptor, closes it in release and in the destructor, and hands it over on
 * a move, leaving the source empty.
 */
#include "LogindInhibitLock.h"

#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace platform {

LogindInhibitLock LogindInhibitLock::fromDescriptor(int fd)
{
    LogindInhibitLock lock;
    if (fd >= 0)
        lock.m_fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    return lock;
}

LogindInhibitLock::~LogindInhibitLock()
{
    release();
}

LogindInhibitLock::LogindInhibitLock(LogindInhibitLock &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
{
}

LogindInhibitLock &LogindInhibitLock::operator=(LogindInhibitLock &&other) noexcept
{
    if (this != &other) {
        release();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

void LogindInhibitLock::release()
{
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
}

} // namespace platform
