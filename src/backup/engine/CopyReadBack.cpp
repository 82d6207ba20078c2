#include "CopyReadBack.h"

#include "ProcFdPath.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <unistd.h>

namespace backup::engine {

namespace {

// O_DIRECT wants the buffer, the length and the offset aligned to the
// device's logical block; 4096 covers the devices in use.
constexpr size_t Alignment = 4096;
constexpr size_t BufferSize = 1024 * 1024;

// O_DIRECT where the file system takes it, else through the dropped cache.
int openToRead(int folderFd, const char *name, int extraFlags)
{
    const int flags = O_RDONLY | O_CLOEXEC | extraFlags;
    const int fd = openat(folderFd, name, flags | O_DIRECT);
    if (fd >= 0 || errno != EINVAL)
        return fd;
    const int cached = openat(folderFd, name, flags);
    if (cached >= 0)
        (void)posix_fadvise(cached, 0, 0, POSIX_FADV_DONTNEED);
    return cached;
}

// Further reads of `fd` go through the page cache after all, with the pages
// of the file dropped first: a synced file's pages are clean and go.
int readThroughDroppedCache(int fd)
{
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_DIRECT) != 0)
        return errno;
    (void)posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    return 0;
}

} // namespace

void CopyReadBack::FreeAligned::operator()(char *buffer) const
{
    std::free(buffer);
}

CopyReadBack::CopyReadBack()
{
    void *buffer = nullptr;
    if (posix_memalign(&buffer, Alignment, BufferSize) != 0)
        throw std::bad_alloc();
    m_buffer.reset(static_cast<char *>(buffer));
}

CopyReadBack::~CopyReadBack() = default;

int CopyReadBack::check(int folderFd, const char *name, std::uint64_t expected)
{
    return compare(openToRead(folderFd, name, O_NOFOLLOW), expected);
}

// The /proc/self/fd path is a link to the file itself: followed.
int CopyReadBack::checkOpen(int writtenFd, std::uint64_t expected)
{
    return compare(openToRead(AT_FDCWD, ProcFdPath(writtenFd).constData(), 0), expected);
}

int CopyReadBack::compare(int fd, std::uint64_t expected)
{
    if (fd < 0)
        return readBackError(errno);
    const int error = hashToEnd(fd);
    close(fd);
    if (error != 0)
        return readBackError(error);
    return m_hash.value() == expected ? 0 : Mismatch;
}

// Some file systems take O_DIRECT at the open and refuse it at the first
// read (EINVAL): that read is done again through the dropped cache.
int CopyReadBack::hashToEnd(int fd)
{
    m_hash.reset();
    bool mayFallBack = (fcntl(fd, F_GETFL) & O_DIRECT) != 0;
    while (true) {
        const ssize_t got = read(fd, m_buffer.get(), BufferSize);
        if (got == 0)
            return 0;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            if (errno != EINVAL || !mayFallBack)
                return errno;
            mayFallBack = false;
            if (const int error = readThroughDroppedCache(fd); error != 0)
                return error;
            continue;
        }
        m_hash.add(m_buffer.get(), size_t(got));
    }
}

} // namespace backup::engine
