#include "FolderFinisher.h"

#include "FileSystemProbe.h"
#include "FolderTree.h"

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

namespace backup::engine {

namespace {

qint64 nanoseconds(const struct timespec &time)
{
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// Floor division, so times before 1970 fall into the right step too.
qint64 step(qint64 value, qint64 granularity)
{
    qint64 quotient = value / granularity;
    if (value % granularity < 0)
        --quotient;
    return quotient;
}

} // namespace

FolderFinisher::FolderFinisher(FileSystemProbe &probe) : m_probe(probe), m_root(geteuid() == 0)
{
}

// The first source named for a folder counts, as the first copy of a file does.
void FolderFinisher::want(std::uint32_t node, const struct stat &source)
{
    if (node == 0 || node == FolderTree::NoNode)
        return;
    Wanted &wanted = m_folders[node];
    if (wanted.known)
        return;
    wanted.known = true;
    wanted.source = source;
}

void FolderFinisher::widened(std::uint32_t node, mode_t oldMode)
{
    if (node == 0 || node == FolderTree::NoNode)
        return;
    Wanted &wanted = m_folders[node];
    if (wanted.oldMode == 0)
        wanted.oldMode = oldMode | S_IFDIR;
}

// In reverse order of the nodes every folder comes after all folders below
// it, and mostly right after a folder beside it, whose parent is still open.
// Reaching a folder may unlock one more (see widened()): a second round
// gives that one its bits back too. A name left empty by a doubled "/" is
// no folder of its own.
void FolderFinisher::finish(const FolderTree &tree, const Enter &enter)
{
    for (int round = 0; round < 2 && !m_folders.empty(); ++round) {
        const std::map<std::uint32_t, Wanted> folders = std::move(m_folders);
        m_folders.clear();
        for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
            const std::uint32_t node = it->first;
            if (node >= tree.size() || tree.name(node).isEmpty())
                continue;
            const int parentFd = enter(tree.parent(node));
            if (parentFd >= 0)
                finishOne(parentFd, tree.name(node).constData(), it->second);
        }
    }
    m_folders.clear();
}

bool FolderFinisher::timeDiffers(int parentFd, const struct stat &folder, const struct stat &source)
{
    const qint64 granularity = std::max<qint64>(1, m_probe.traits(parentFd, folder.st_dev).timeGranularity);
    return step(nanoseconds(folder.st_mtim), granularity) != step(nanoseconds(source.st_mtim), granularity);
}

// Calls relative to the parent that never follow a link in the folder's place.
void FolderFinisher::finishOne(int parentFd, const char *name, const Wanted &wanted)
{
    struct stat folder;
    if (fstatat(parentFd, name, &folder, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(folder.st_mode))
        return;
    const mode_t mode = (wanted.known ? wanted.source.st_mode : wanted.oldMode) & 07777;
    // The owner first: a change of owner may clear set-ID bits.
    const bool ownerDiffers = wanted.known && m_root
        && (folder.st_uid != wanted.source.st_uid || folder.st_gid != wanted.source.st_gid);
    if (ownerDiffers)
        (void)fchownat(parentFd, name, wanted.source.st_uid, wanted.source.st_gid, AT_SYMLINK_NOFOLLOW);
    if (ownerDiffers || (folder.st_mode & 07777) != mode)
        (void)fchmodat(parentFd, name, mode, AT_SYMLINK_NOFOLLOW);
    if (wanted.known && timeDiffers(parentFd, folder, wanted.source)) {
        const struct timespec times[2] = {wanted.source.st_atim, wanted.source.st_mtim};
        (void)utimensat(parentFd, name, times, AT_SYMLINK_NOFOLLOW);
    }
}

} // namespace backup::engine
