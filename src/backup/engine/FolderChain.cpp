#include "FolderChain.h"

#include "NativePath.h"

#include "ForceFolders.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace backup::engine {

FolderChain::FolderChain(int accessFlags) : m_flags(accessFlags | O_DIRECTORY | O_CLOEXEC)
{
}

FolderChain::~FolderChain()
{
    reset();
}

void FolderChain::reset()
{
    truncate(0, false);
    if (m_rootFd >= 0)
        close(m_rootFd);
    m_rootFd = -1;
    m_rootPath.clear();
}

void FolderChain::closeLevel(Level &level)
{
    if (level.fd < 0)
        return;
    close(level.fd);
    level.fd = -1;
    --m_held;
}

// With `keepLastOpen` the folder that becomes the last one stays open: each
// folder given up on the way opens its parent by "..", one open per level
// climbed, where opening it again from the root would cost its whole depth.
void FolderChain::truncate(size_t level, bool keepLastOpen)
{
    while (m_levels.size() > level) {
        const size_t last = m_levels.size() - 1;
        if (keepLastOpen && last > 0 && m_levels[last].fd >= 0 && m_levels[last - 1].fd < 0)
            climbTo(last - 1);
        closeLevel(m_levels.back());
        m_levels.pop_back();
    }
    m_joined.truncate(m_levels.empty() ? 0 : m_levels.back().end);
    m_firstMaybeHeld = std::min(m_firstMaybeHeld, m_levels.size());
}

// Opens the closed folder `level` by ".." from the open one below it; true
// when that is the very folder the level stood for (it may have been moved).
bool FolderChain::climbTo(size_t level)
{
    Level &closed = m_levels[level];
    if (closed.inode == 0 || level + 1 >= m_levels.size() || m_levels[level + 1].fd < 0)
        return false;
    const int fd = openat(m_levels[level + 1].fd, "..", m_flags);
    struct stat status;
    if (fd < 0)
        return false;
    if (fstat(fd, &status) != 0 || status.st_dev != closed.device || status.st_ino != closed.inode) {
        close(fd);
        return false;
    }
    closed.fd = fd;
    ++m_held;
    m_firstMaybeHeld = std::min(m_firstMaybeHeld, level);
    return true;
}

int FolderChain::setRoot(const QByteArray &path, bool create)
{
    if (m_rootFd >= 0 && path == m_rootPath)
        return 0;
    reset();
    const char *native = path.isEmpty() ? "." : path.constData();
    m_rootFd = open(native, m_flags);
    if (m_rootFd < 0 && errno == ENOENT && create) {
        ForceFolders(shared::NativePath::decode(path));
        m_rootFd = open(native, m_flags);
    }
    if (m_rootFd < 0)
        return errno;
    m_rootPath = path;
    return 0;
}

QByteArray FolderChain::path(size_t levels) const
{
    QByteArray text = m_rootPath;
    const QByteArray below = relativePath(levels);
    if (!below.isEmpty() && !text.isEmpty() && !text.endsWith('/'))
        text += '/';
    return text + below;
}

QByteArray FolderChain::relativePath(size_t levels) const
{
    levels = std::min(levels, m_levels.size());
    return levels == 0 ? QByteArray() : m_joined.first(m_levels[levels - 1].end);
}

void FolderChain::push(const QByteArray &name, int fd)
{
    if (!m_levels.empty())
        m_joined += '/';
    m_joined += name;
    m_levels.push_back({name, fd, m_joined.size()});
    ++m_held;
}

// The number of held levels whose names begin `relative`: the bytes both
// share, cut back to the end of a name.
size_t FolderChain::commonLevels(QByteArrayView relative) const
{
    const qsizetype length = std::min(relative.size(), m_joined.size());
    qsizetype same = 0;
    // Large steps over the long shared part of deep paths, small ones near the first difference.
    for (const qsizetype chunk : {qsizetype(256), qsizetype(16)}) {
        while (same + chunk <= length
               && std::memcmp(relative.data() + same, m_joined.constData() + same, size_t(chunk)) == 0)
            same += chunk;
    }
    while (same < length && relative[same] == m_joined[same])
        ++same;
    auto level = std::upper_bound(m_levels.begin(), m_levels.end(), same,
                                  [](qsizetype at, const Level &held) { return at < held.end; });
    size_t common = size_t(level - m_levels.begin());
    if (common > 0 && same < relative.size() && relative[same] != '/' && m_levels[common - 1].end == same)
        --common;
    return common;
}

int FolderChain::openName(int parentFd, const QByteArray &name) const
{
    return openat(parentFd, name.constData(), m_flags | O_NOFOLLOW);
}

int FolderChain::fdAt(size_t level)
{
    if (m_levels[level].fd >= 0)
        return m_levels[level].fd;
    // Up from the nearest open folder below (as long as every step is the
    // folder it was) or down from the nearest open one above, whichever is nearer.
    size_t below = level + 1;
    while (below < m_levels.size() && m_levels[below].fd < 0)
        ++below;
    size_t start = level;
    while (start > 0 && m_levels[start - 1].fd < 0)
        --start;
    if (below < m_levels.size() && below - level <= level - start) {
        size_t reached = below;
        while (reached > level && climbTo(reached - 1)) {
            --reached;
            if (reached + 1 < below)
                closeLevel(m_levels[reached + 1]); // a step between, not kept
        }
        if (reached == level) {
            keepBound(level);
            return m_levels[level].fd;
        }
        if (reached < below)
            closeLevel(m_levels[reached]);
    }
    // Down from the nearest folder still open, closing the steps between.
    int parent = start == 0 ? m_rootFd : m_levels[start - 1].fd;
    for (size_t i = start; i <= level; ++i) {
        const int fd = openName(parent, m_levels[i].name);
        const bool parentIsTemporary = i > start;
        if (parentIsTemporary)
            close(parent);
        if (fd < 0)
            return -1;
        parent = fd;
    }
    m_levels[level].fd = parent;
    ++m_held;
    m_firstMaybeHeld = std::min(m_firstMaybeHeld, level);
    keepBound(level);
    return m_levels[level].fd;
}

// Closes the folders nearest the root first (remembering which folder each
// was), never the last one nor `keep`: the walk moves near the bottom of the tree.
void FolderChain::keepBound(size_t keep)
{
    size_t index = m_firstMaybeHeld;
    while (m_held > MaxHeld && index + 1 < m_levels.size()) {
        Level &level = m_levels[index];
        if (level.fd >= 0 && index != keep) {
            struct stat status;
            if (fstat(level.fd, &status) == 0) {
                level.device = status.st_dev;
                level.inode = status.st_ino;
            }
            closeLevel(level);
        }
        ++index;
        if (m_levels[index - 1].fd < 0 && m_firstMaybeHeld == index - 1)
            m_firstMaybeHeld = index;
    }
}

// Opens (or creates) the `index`-th name in `parentFd`; a folder that refuses
// it for want of rights is given the chance to be unlocked, once.
int FolderChain::openChild(int parentFd, size_t index, const QByteArray &name, size_t count, const Creator &create)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = openName(parentFd, name);
        if (fd < 0 && errno == ENOENT && create)
            fd = create(parentFd, name, index, count);
        if (fd >= 0 || errno != EACCES || attempt > 0 || !m_unlocker || !m_unlocker(parentFd, index))
            return fd;
    }
    return -1;
}

int FolderChain::enter(QByteArrayView relative, int &error, const Creator &create)
{
    error = 0;
    if (m_rootFd < 0) {
        error = EBADF;
        return -1;
    }
    const size_t common = commonLevels(relative);
    std::vector<QByteArrayView> names;
    for (qsizetype start = common == 0 ? 0 : m_levels[common - 1].end; start <= relative.size();) {
        qsizetype end = relative.indexOf('/', start);
        if (end < 0)
            end = relative.size();
        if (end > start)
            names.push_back(relative.sliced(start, end - start));
        start = end + 1;
    }
    truncate(common, true);
    const size_t count = common + names.size();
    for (size_t i = common; i < count; ++i) {
        const int parent = i == 0 ? m_rootFd : fdAt(i - 1);
        if (parent < 0) {
            error = errno;
            return -1;
        }
        const QByteArray name = names[i - common].toByteArray();
        const int fd = openChild(parent, i, name, count, create);
        if (fd < 0) {
            error = errno;
            return -1;
        }
        push(name, fd);
        keepBound(m_levels.size() - 1);
    }
    return m_levels.empty() ? m_rootFd : m_levels.back().fd;
}

} // namespace backup::engine
