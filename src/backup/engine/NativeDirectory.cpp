/*
 * Each constructor opens or borrows a folder descriptor and reads its whole listing at once into
 * entries sorted by name, without "." and "..". An open or read failure is stored in m_error
 * instead of being thrown, and the entries read before it stay. statEntry and typeOf work relative
 * to the same descriptor, so they look at the folder that was listed, not at whatever a path names
 * now.
 */
#include "NativeDirectory.h"

#include <algorithm>
#include <cerrno>
#include <utility>
#include <cstddef>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace backup::engine {

namespace {

constexpr size_t ListingBufferSize = 32 * 1024;

bool isDotOrDotDot(const char *name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

} // namespace

NativeDirectory::NativeDirectory(const QByteArray &path, bool followFinalLink)
{
    // An empty path lists the current folder.
    open(AT_FDCWD, path.isEmpty() ? "." : path.constData(), followFinalLink);
}

NativeDirectory::NativeDirectory(int parentFd, const char *name, bool followFinalLink)
{
    open(parentFd, name, followFinalLink);
}

NativeDirectory NativeDirectory::borrowing(int fd)
{
    NativeDirectory dir;
    dir.m_fd = fd;
    dir.m_owned = false;
    // A borrowed descriptor may already have been read, so it is rewound to list from the start.
    // The destructor leaves it open.
    if (lseek(fd, 0, SEEK_SET) != 0)
        dir.m_error = errno;
    else
        dir.list();
    return dir;
}

NativeDirectory::NativeDirectory(NativeDirectory &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
    , m_error(other.m_error)
    , m_owned(other.m_owned)
    , m_entries(std::move(other.m_entries))
{
}

NativeDirectory::~NativeDirectory()
{
    if (m_fd >= 0 && m_owned)
        close(m_fd);
}

void NativeDirectory::open(int parentFd, const char *name, bool followFinalLink)
{
    // Without followFinalLink, O_NOFOLLOW makes a final symbolic link fail to open instead of
    // listing its target.
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followFinalLink ? 0 : O_NOFOLLOW);
    m_fd = openat(parentFd, name, flags);
    if (m_fd >= 0)
        list();
    else
        m_error = errno;
}

// getdents64 on the folder's own descriptor: no second descriptor and none of
// the bookkeeping calls that opendir makes, which adds up over thousands of folders.
void NativeDirectory::list()
{
    // One aligned 32 KiB buffer per thread replaces a large stack array per call; its alignment
    // lets records be read in place as dirent64.
    alignas(dirent64) static thread_local char buffer[ListingBufferSize];
    while (true) {
        const ssize_t length = getdents64(m_fd, buffer, sizeof buffer);
        if (length < 0 && errno == EINTR)
            continue;
        // A read error after earlier reads leaves the entries gathered so far in place.
        if (length < 0)
            m_error = errno; // the listing is incomplete: the caller reports it
        if (length <= 0)
            break;
        for (ssize_t offset = 0; offset < length;) {
            const auto *item = reinterpret_cast<const dirent64 *>(buffer + offset);
            // d_reclen is the record's full length, padding included, so it steps to the next
            // record.
            offset += item->d_reclen;
            if (!isDotOrDotDot(item->d_name))
                m_entries.push_back({item->d_name, item->d_type});
        }
    }
    // Sorted so that two runs over the same tree do the same thing in the same order.
    std::sort(m_entries.begin(), m_entries.end(), [](const Entry &a, const Entry &b) { return a.name < b.name; });
}

bool NativeDirectory::statEntry(const Entry &entry, struct stat &status) const
{
    return fstatat(m_fd, entry.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

unsigned char NativeDirectory::typeOf(const Entry &entry) const
{
    // File systems that report DT_UNKNOWN in the listing cost one fstatat per entry, which never
    // follows a final link.
    if (entry.type != DT_UNKNOWN)
        return entry.type;
    struct stat status;
    if (!statEntry(entry, status))
        return DT_UNKNOWN;
    if (S_ISDIR(status.st_mode))
        return DT_DIR;
    if (S_ISREG(status.st_mode))
        return DT_REG;
    if (S_ISLNK(status.st_mode))
        return DT_LNK;
    // FIFOs, sockets and devices come back as DT_UNKNOWN as well.
    return DT_UNKNOWN;
}

} // namespace backup::engine
