#include "FolderStaging.h"

#include "FileSystemProbe.h"
#include "FolderChain.h"
#include "FolderFinisher.h"
#include "LeftoverTemporaries.h"
#include "MetadataCopier.h"
#include "NativeDirectory.h"
#include "RemoveTreeAt.h"
#include "TemporaryName.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace backup::engine {

namespace {

constexpr int CreateAttempts = 100;

// Everything before the last "/" of `path`, with the root's own "/" kept.
QByteArray withoutLastName(QByteArray path)
{
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : path.left(slash > 0 ? slash : 1);
}

} // namespace

FolderStaging::FolderStaging(FolderChain &sourceChain, FolderChain &targetChain, FileSystemProbe &probe,
                             LeftoverTemporaries &leftovers, const MetadataCopier &metadata,
                             FolderFinisher &finisher)
    : m_sourceChain(sourceChain)
    , m_targetChain(targetChain)
    , m_probe(probe)
    , m_leftovers(leftovers)
    , m_metadata(metadata)
    , m_finisher(finisher)
{
}

FolderStaging::~FolderStaging()
{
    abandon();
}

// The source folder that corresponds to the `depth`-th of `count` target
// names: target paths end with the source path, so the two are counted from
// the end. Folders above the source root are looked up by their path.
bool FolderStaging::sourceFolderStatus(size_t depth, size_t count, struct stat &status)
{
    const long level = long(m_sourceChain.depth()) - long(count - depth);
    if (level >= 0) {
        const int fd = m_sourceChain.fdAt(size_t(level));
        return fd >= 0 && fstat(fd, &status) == 0;
    }
    if (level == -1)
        return fstat(m_sourceChain.rootFd(), &status) == 0;
    QByteArray path = m_sourceChain.rootPath();
    for (long up = level; up < -1; ++up)
        path = withoutLastName(path);
    return stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool FolderStaging::canFillPending(int parentFd)
{
    struct stat status;
    return fstat(parentFd, &status) == 0 && m_probe.traits(parentFd, status.st_dev).local;
}

int FolderStaging::create(const NewFolder &folder, bool sourceOpen)
{
    CreatedFolder record{folder.node, {}};
    const bool known = sourceOpen && sourceFolderStatus(folder.depth, folder.count, record.source);
    if (!known)
        record.source.st_mode = 0;
    const bool leaf = folder.depth + 1 == folder.count;
    if (leaf && m_pendingAllowed && canFillPending(folder.parentFd)) {
        const int fd = createPending(folder, record);
        if (fd >= 0 || errno != ENOSYS)
            return fd;
    }
    const mode_t mode = known ? MetadataCopier::createdFolderMode(record.source) : 0777;
    const char *name = folder.name.constData();
    if (mkdirat(folder.parentFd, name, mode) != 0)
        return errno == EEXIST ? openat(folder.parentFd, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC) : -1;
    const int fd = openat(folder.parentFd, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    m_leftovers.markClean(folder.node); // new: nothing of a killed run can be in it
    if (known) {
        m_metadata.adoptFolder(fd, record.source, mode);
        m_finisher.want(folder.node, record.source);
    }
    return fd;
}

// ENOSYS when no temporary name could be made: the folder is then created directly.
int FolderStaging::createPending(const NewFolder &folder, const CreatedFolder &record)
{
    const int parentFd = folder.parentFd;
    m_leftovers.removeOnce(parentFd, folder.parentNode);
    const bool known = record.source.st_mode != 0;
    const mode_t mode = known ? MetadataCopier::createdFolderMode(record.source) : 0777;
    for (int attempt = 0; attempt < CreateAttempts; ++attempt) {
        const QByteArray pending = TemporaryName::make(folder.name.constData());
        if (mkdirat(parentFd, pending.constData(), mode) != 0) {
            if (errno == EEXIST)
                continue;
            break;
        }
        const int fd = openat(parentFd, pending.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat status;
        const int parentCopy = fd >= 0 && fstat(fd, &status) == 0 ? fcntl(parentFd, F_DUPFD_CLOEXEC, 0) : -1;
        if (parentCopy < 0) {
            if (fd >= 0)
                close(fd);
            unlinkat(parentFd, pending.constData(), AT_REMOVEDIR);
            break;
        }
        if (known)
            m_metadata.adoptFolder(fd, record.source, mode);
        m_current = Staged{parentCopy, pending, folder.name, record, status.st_dev, status.st_ino};
        return fd;
    }
    errno = ENOSYS;
    return -1;
}

void FolderStaging::handOver()
{
    if (!isPending())
        return;
    // New in this run: nothing of a killed run can be in it, whatever name it has.
    m_leftovers.markClean(m_current.record.node);
    m_handedOver.push_back(std::move(m_current));
    m_current = Staged{};
}

std::vector<FolderStaging::Failure> FolderStaging::placeHandedOver(const std::map<dev_t, int> &syncResults,
                                                                   size_t count)
{
    std::vector<Failure> failures;
    bool removed = false;
    count = std::min(count, m_handedOver.size());
    for (size_t index = 0; index < count; ++index) {
        Staged &staged = m_handedOver[index];
        const auto synced = syncResults.find(staged.device);
        removed |= !place(staged, synced == syncResults.end() ? 0 : synced->second, failures);
        close(staged.parentFd);
    }
    m_handedOver.erase(m_handedOver.begin(), m_handedOver.begin() + qsizetype(count));
    // The target chain may still hold a removed folder: it opens its folders again.
    if (removed)
        m_targetChain.reset();
    return failures;
}

// Renames the staged folder into place; false when it did not take its name.
bool FolderStaging::place(Staged &staged, int syncError, std::vector<Failure> &failures)
{
    if (!isStillThere(staged)) {
        // Removed or replaced by someone else: none of its files arrived, and
        // whatever now has its temporary name is not this run's.
        failures.push_back({staged.device, staged.inode, QByteArray(), ENOENT});
        return false;
    }
    int result = -1;
    if (syncError == 0) {
        result = renameat2(staged.parentFd, staged.pendingName.constData(), staged.parentFd,
                           staged.finalName.constData(), RENAME_NOREPLACE);
        if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // No RENAME_NOREPLACE here: a plain rename would silently replace an
            // empty folder that appeared meanwhile, which loses nothing.
            result = renameat(staged.parentFd, staged.pendingName.constData(), staged.parentFd,
                              staged.finalName.constData());
        }
    }
    if (result == 0) {
        m_leftovers.markClean(staged.record.node);
        if (staged.record.source.st_mode != 0)
            m_finisher.want(staged.record.node, staged.record.source);
        return true;
    }
    int moveError = syncError != 0 ? syncError : errno;
    if (moveError == EEXIST || moveError == ENOTEMPTY) {
        // Someone made the folder meanwhile: move the copies in one by one.
        const int finalFd = openat(staged.parentFd, staged.finalName.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        moveError = finalFd >= 0 ? moveEntriesInto(staged, finalFd, failures) : errno;
        if (finalFd >= 0)
            close(finalFd);
    }
    if (moveError != 0)
        failEntries(staged, moveError, failures);
    RemoveTreeAt(staged.parentFd, staged.pendingName.constData());
    return false;
}

void FolderStaging::failEntries(const Staged &staged, int error, std::vector<Failure> &failures)
{
    const NativeDirectory left(staged.parentFd, staged.pendingName.constData(), false);
    for (const NativeDirectory::Entry &entry : left.entries())
        failures.push_back({staged.device, staged.inode, QByteArray(entry.name.c_str()), error});
}

bool FolderStaging::isStillThere(const Staged &staged)
{
    struct stat status;
    return fstatat(staged.parentFd, staged.pendingName.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0
        && status.st_dev == staged.device && status.st_ino == staged.inode;
}

void FolderStaging::abandon()
{
    handOver();
    for (const Staged &staged : m_handedOver) {
        if (isStillThere(staged))
            RemoveTreeAt(staged.parentFd, staged.pendingName.constData());
        close(staged.parentFd);
    }
    m_handedOver.clear();
}

// Returns 0, or an errno that stopped the move before all entries were tried.
int FolderStaging::moveEntriesInto(const Staged &staged, int finalFd, std::vector<Failure> &failures)
{
    const NativeDirectory pending(staged.parentFd, staged.pendingName.constData(), false);
    if (!pending.isOpen())
        return errno;
    for (const NativeDirectory::Entry &entry : pending.entries()) {
        if (renameat(pending.fd(), entry.name.c_str(), finalFd, entry.name.c_str()) != 0)
            failures.push_back({staged.device, staged.inode, QByteArray(entry.name.c_str()), errno});
    }
    return 0;
}

} // namespace backup::engine
