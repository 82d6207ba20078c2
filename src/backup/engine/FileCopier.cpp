#include "FileCopier.h"

#include "FileAttributes.h"
#include "ProcFdPath.h"
#include "TemporaryName.h"
#include "UnfinishedStamps.h"
#include "WindowsName.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <utility>

namespace backup::engine {

namespace {

constexpr int CreateAttempts = 100;
// Copies read back at once (each reader on a thread of its own, with a 1 MiB buffer).
// Reads that bypass the cache wait for the disk one by one, so many small
// copies go faster with more reads in flight: 16 beat 4 and 8 when measured.
constexpr int ReadBackThreads = 16;

bool isFuse(int folderFd)
{
    struct statfs status;
    return fstatfs(folderFd, &status) == 0 && status.f_type == FUSE_SUPER_MAGIC;
}

} // namespace

FileCopier::FileCopier(CopyProgress *progress)
    : m_sourceChain(O_PATH)
    , m_targetChain(O_PATH)
    , m_finisher(m_probe)
    , m_staging(m_sourceChain, m_targetChain, m_probe, m_leftovers, m_metadata, m_finisher)
    , m_writer(progress)
    , m_batch(std::make_unique<CopyBatch>(m_replaced))
    , m_sealed(std::make_unique<CopyBatch>(m_replaced))
{
    m_targetChain.setUnlocker([this](int folderFd, size_t levels) {
        return levels > 0 && unlockFolder(folderFd, chainNode(levels));
    });
}

// A run that ends without naming its waiting copies leaves no trace of them.
FileCopier::~FileCopier()
{
    takeDataResults();
    m_written.waitForSync();
    m_sealed->clear();
    m_batch->clear();
    m_staging.abandon();
}

// The worker's outcome for the batch being filled.
void FileCopier::takeDataResults()
{
    const DataWorker::Outcome outcome = m_writer.finishAll();
    m_batch->takeDataResults(outcome);
}

void FileCopier::setReadingBack(bool on)
{
    m_writer.setHashing(on);
    m_readers.clear();
    for (int reader = 0; on && reader < ReadBackThreads; ++reader)
        m_readers.push_back(std::make_unique<CopyReadBack>());
}

void FileCopier::setSourceFolder(const QByteArray &root, QByteArrayView relative)
{
    m_sourceFd = -1;
    m_batchSourceFolder = -1;
    m_sourceError = m_sourceChain.setRoot(root);
    if (m_sourceError == 0)
        m_sourceFd = m_sourceChain.enter(relative, m_sourceError);
}

void FileCopier::closeTarget()
{
    m_targetFd = -1; // the chain keeps the folder open for the next one below it
    m_targetNode = FolderTree::NoNode;
}

void FileCopier::setTargetTree(const QByteArray &root, const FolderTree &tree)
{
    if (m_targetTree == &tree && m_targetRoot == root)
        return;
    if (m_targetTree)
        finishFolders();
    m_leftovers.clear();
    m_targetTree = &tree;
    m_targetRoot = root;
    m_targetPath.emplace(tree);
}

// A name left empty by a doubled "/" is no level of the chain: such a node
// stands for the folder above it.
std::uint32_t FileCopier::ownFolder(std::uint32_t node) const
{
    while (node != 0 && node != FolderTree::NoNode && m_targetTree->name(node).isEmpty())
        node = m_targetTree->parent(node);
    return node;
}

std::uint32_t FileCopier::folderAbove(std::uint32_t node) const
{
    return node == 0 || node == FolderTree::NoNode ? node : ownFolder(m_targetTree->parent(node));
}

// The number of names below the root of the folder `node`.
size_t FileCopier::chainCount(std::uint32_t node) const
{
    size_t count = 0;
    for (node = ownFolder(node); node != 0 && node != FolderTree::NoNode; node = folderAbove(node))
        ++count;
    return count;
}

// The node of the folder `levels` names below the root on the way to the
// folder the target chain is entering.
std::uint32_t FileCopier::chainNode(size_t levels) const
{
    std::uint32_t node = ownFolder(m_chainNode);
    for (size_t count = chainCount(node); count > levels; --count)
        node = folderAbove(node);
    return node;
}

// Enters the target folder `node` by its path below the root.
int FileCopier::enterTarget(std::uint32_t node, int &error, const FolderChain::Creator &create)
{
    m_chainNode = node;
    m_created.clear();
    return m_targetChain.enter(m_targetPath->moveTo(node), error, create);
}

// The creator of missing target folders. The chain creates them top down:
// the nodes from the first missing one to the target are looked up once.
int FileCopier::createFolder(int parentFd, const QByteArray &name, size_t depth, size_t count)
{
    if (m_created.empty() || depth < m_createdFrom) {
        m_created.assign(count + 1 - depth, FolderTree::NoNode);
        m_createdFrom = depth;
        std::uint32_t node = ownFolder(m_chainNode);
        for (size_t level = count + 1; level-- > depth;) {
            m_created[level - depth] = node;
            node = folderAbove(node);
        }
    }
    const FolderStaging::NewFolder folder{parentFd, name, depth, count, m_created[depth + 1 - m_createdFrom],
                                          m_created[depth - m_createdFrom]};
    return m_staging.create(folder, m_sourceError == 0);
}

void FileCopier::setTargetFolder(std::uint32_t node, bool pending)
{
    finishTargetFolder(); // the caller has done so; this only keeps the object consistent
    closeTarget();
    m_targetNode = node;
    m_targetWritten = false;
    m_targetUnreachable = false;
    m_targetMode = S_IRWXU;
    m_batchTargetFolder = -1;
    m_targetTraits = nullptr;
    m_targetStatusKnown = false;
    m_targetCleaned = m_leftovers.isClean(node);
    m_staging.allowPending(pending);
    // The destination folder itself is the user's choice: created with its parents when missing.
    m_targetError = m_targetChain.setRoot(m_targetRoot, true);
    if (m_targetError == 0 && refusesFolderNames(m_targetPath->moveTo(node)))
        m_targetError = EINVAL;
    if (m_targetError == 0) {
        m_targetFd = enterTarget(node, m_targetError,
                                 [this](int parentFd, const QByteArray &name, size_t depth, size_t count) {
                                     return createFolder(parentFd, name, depth, count);
                                 });
        m_targetUnreachable = m_targetFd < 0;
    }
    if (m_targetFd < 0)
        return;
    if (m_staging.isPending())
        m_targetCleaned = true; // its files go in under their own names
    struct stat &status = m_targetStatus;
    m_targetStatusKnown = fstat(m_targetFd, &status) == 0;
    if (m_targetStatusKnown) {
        m_targetDevice = status.st_dev;
        m_targetMode = status.st_mode;
        // Nothing in a folder can be looked at without the right to search it.
        if ((m_targetMode & S_IXUSR) == 0 && unlockFolder(m_targetFd, node))
            m_targetMode |= S_IRWXU;
        m_metadata.setTargetFolder(status);
        m_targetTraits = &m_probe.traits(m_targetFd, m_targetDevice);
        m_targetSyncsByFile = !m_targetTraits->local && isFuse(m_targetFd);
        if (!m_targetTraits->renameKeepsTime)
            UnfinishedStamps::heal(m_targetFd);
    }
}

// A folder name the destination's file system refuses fails every copy
// into that folder, before anything is created.
bool FileCopier::refusesFolderNames(QByteArrayView relative)
{
    if (relative.isEmpty())
        return false;
    struct stat status;
    const int rootFd = m_targetChain.rootFd();
    if (fstat(rootFd, &status) != 0 || !m_probe.traits(rootFd, status.st_dev).refusesWindowsNames)
        return false;
    return WindowsName::hasRefusedName(relative);
}

int FileCopier::makeFolder(const QByteArray &sourceRoot, QByteArrayView sourceRelative, std::uint32_t targetNode)
{
    finishTargetFolder();
    int error = m_targetChain.setRoot(m_targetRoot, true);
    if (error == 0 && enterTarget(targetNode, error) >= 0)
        return 0;
    if (error != ENOENT)
        return error;
    setSourceFolder(sourceRoot, sourceRelative);
    setTargetFolder(targetNode, false);
    const int result = m_targetError;
    closeTarget();
    return result;
}

void FileCopier::finishFolders()
{
    finishTargetFolder();
    closeTarget();
    if (!m_targetTree)
        return;
    m_finisher.finish(*m_targetTree, [this](std::uint32_t node) {
        int error = m_targetChain.setRoot(m_targetRoot);
        return error == 0 ? enterTarget(node, error) : -1;
    });
}

// A folder of the run's user that lacks one of its owner's rights (a copy of
// a read-only or unreadable source folder) gets them while the run writes
// into it or passes through it; the finisher gives it its final bits after
// its content. Root needs no rights of the owner.
bool FileCopier::unlockFolder(int folderFd, std::uint32_t node)
{
    struct stat status;
    const uid_t user = geteuid();
    // The run's destination folder itself is the user's choice: left as it is.
    if (node == 0 || node == FolderTree::NoNode || user == 0 || !ProcFdUsable() || fstat(folderFd, &status) != 0
        || status.st_uid != user || (status.st_mode & S_IRWXU) == S_IRWXU)
        return false;
    if (chmod(ProcFdPath(folderFd).constData(), (status.st_mode & 07777) | S_IRWXU) != 0)
        return false;
    m_finisher.widened(node, status.st_mode & 07777);
    return true;
}

bool FileCopier::finishTargetFolder()
{
    if (!m_staging.isPending())
        return false;
    m_staging.handOver();
    closeTarget();
    return true;
}

void FileCopier::passOnFullBatch(const NamedCopy &each)
{
    nameSealedBatch(each);
    sealBatch();
}

void FileCopier::nameWaitingCopies(const NamedCopy &each)
{
    nameSealedBatch(each);
    sealBatch();
    nameSealedBatch(each);
}

// The batch being filled stops taking copies and its sync starts. A folder
// still being filled is handed over with it: it takes its name with this
// batch, and the next copies go into it unnamed (O_TMPFILE) or under
// temporary names, so its rename shows none of them before their own sync.
void FileCopier::sealBatch()
{
    takeDataResults();
    m_staging.handOver();
    m_sealedFolders = m_staging.handedOverCount();
    std::swap(m_batch, m_sealed);
    m_batchSourceFolder = -1;
    m_batchTargetFolder = -1;
    // Copies are read back on the sync's thread, while the next batch is written.
    BackgroundSync::AfterSync readBack;
    if (!m_readers.empty()) {
        readBack = [this, sealed = m_sealed.get()](const BackgroundSync::Results &synced) {
            m_readBackFailures = sealed->readBack(m_readers, synced);
        };
    }
    m_written.startSync(m_sealed->devices(), std::move(readBack));
}

// Once the sealed batch's data is durable, its copies take their times and
// names, then the folders staged for them theirs.
void FileCopier::nameSealedBatch(const NamedCopy &each)
{
    const BackgroundSync::Results syncResults = m_written.waitForSync();
    if (m_sealed->isEmpty() && m_sealedFolders == 0) {
        m_sealed->clear(); // folders it may hold for copies that failed
        return;
    }
    m_sealed->dropCopiesOn(syncResults);
    m_sealed->dropFailedReadBacks(std::exchange(m_readBackFailures, {}));
    m_sealed->giveTimesAndNames();
    for (const FolderStaging::Failure &failure : m_staging.placeHandedOver(syncResults, m_sealedFolders))
        m_sealed->failCopy(failure.device, failure.inode, failure.name, failure.error);
    m_sealedFolders = 0;
    for (size_t position = 0; position < m_sealed->size(); ++position) {
        const CopyBatch::Copy &copy = m_sealed->at(position);
        each(copy.error, m_sealed->folderFd(copy.sourceFolder));
    }
    m_sealed->clear();
    // A folder being filled under its temporary name stays open as it is.
    if (!m_staging.isPending())
        enterTargetAgain();
}

// After a batch was named the target folder may have a new name, or the
// chain may have let go of it: it is entered again by its path.
void FileCopier::enterTargetAgain()
{
    if (m_targetNode != FolderTree::NoNode)
        setTargetFolder(m_targetNode);
}

int FileCopier::statSource(const char *name, struct stat &status) const
{
    if (m_sourceError != 0)
        return m_sourceError;
    return fstatat(m_sourceFd, name, &status, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

int FileCopier::statSourceFollowing(const char *name, struct stat &status) const
{
    if (m_sourceError != 0)
        return m_sourceError;
    return fstatat(m_sourceFd, name, &status, 0) == 0 ? 0 : errno;
}

// A folder this run is filling under a temporary name holds only copies
// made into it since; the caller never asks twice for a name that waits
// there. So nothing needs looking up in it.
bool FileCopier::statTarget(const char *name, struct stat &status) const
{
    if (m_staging.isPending())
        return false;
    return m_targetFd >= 0 && fstatat(m_targetFd, name, &status, AT_SYMLINK_NOFOLLOW) == 0;
}

// First write into the target folder: what is needed for writing is looked up
// now, not for every folder a run merely compares.
void FileCopier::noteWritten()
{
    if (m_targetWritten)
        return;
    m_targetWritten = true;
    if ((m_targetMode & S_IRWXU) != S_IRWXU && unlockFolder(m_targetFd, m_targetNode))
        m_targetMode |= S_IRWXU;
    if (!m_targetCleaned) {
        m_leftovers.removeOnce(m_targetFd, m_targetNode);
        m_targetCleaned = true;
    }
    m_metadata.lookAtTargetFolder(m_targetFd);
    m_written.note(m_targetDevice, m_targetFd);
}

int FileCopier::copy(const char *sourceName, const char *targetName, bool targetExists, struct stat &copied)
{
    m_failedAtTarget = false;
    if (m_sourceError != 0)
        return m_sourceError;
    m_failedAtTarget = m_targetUnreachable;
    if (m_targetError != 0)
        return m_targetError;
    m_failedAtTarget = false;
    if (targetTraits().refusesWindowsNames && WindowsName::isRefused(targetName))
        return EINVAL;
    noteWritten();
    // The open tells a file from a link (ELOOP), so no stat comes first.
    const int error = copyRegular(sourceName, targetName, targetExists, copied);
    if (error != ELOOP)
        return error;
    if (fstatat(m_sourceFd, sourceName, &copied, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (!S_ISLNK(copied.st_mode))
        return ELOOP;
    if (targetTraits().holdsLinks)
        return copySymlink(sourceName, copied, targetName);
    return copyRegular(sourceName, targetName, targetExists, copied, true);
}

// An unnamed file in the target folder, or -2 when the file system has none.
int FileCopier::createUnnamed(int mode)
{
    if (!ProcFdUsable() || !targetTraits().local || !m_probe.mayHaveUnnamedFiles(m_targetDevice))
        return -2;
    const int fd = openat(m_targetFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    // Kernels and file systems without O_TMPFILE answer with one of these.
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL || errno == ENOSYS)) {
        m_probe.noteNoUnnamedFiles(m_targetDevice);
        return -2;
    }
    return fd;
}

int FileCopier::createNamed(const char *targetName, int mode, QByteArray &temporary)
{
    for (int attempt = 0; attempt < CreateAttempts; ++attempt) {
        temporary = TemporaryName::make(targetName);
        const int fd = openat(m_targetFd, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// The batch keeps the source and target folder of its copies open. 0 or the errno.
int FileCopier::holdFoldersForBatch()
{
    if (m_batchSourceFolder < 0)
        m_batchSourceFolder = m_batch->holdFolder(m_sourceFd);
    if (m_batchTargetFolder < 0)
        m_batchTargetFolder = m_batch->holdFolder(m_targetFd);
    return m_batchSourceFolder < 0 || m_batchTargetFolder < 0 ? errno : 0;
}

void FileCopier::wait(CopyBatch::Copy copy, const char *targetName, bool targetExists, const struct stat &status)
{
    copy.folder = size_t(m_batchTargetFolder);
    copy.sourceFolder = size_t(m_batchSourceFolder);
    copy.targetName = targetName;
    copy.targetExists = targetExists;
    copy.restamped = copy.kind == CopyBatch::Kind::Temporary && !targetTraits().renameKeepsTime;
    copy.times[0] = status.st_atim;
    copy.times[1] = status.st_mtim;
    copy.size = status.st_size;
    m_batch->add(std::move(copy));
}

// `followLink`: the source is a link whose target is copied (for
// destinations without links); a link to a folder is then passed over.
int FileCopier::copyRegular(const char *sourceName, const char *targetName, bool targetExists, struct stat &status,
                            bool followLink)
{
    // O_NONBLOCK: a FIFO must not make the open hang; it is refused below.
    const int in = openat(m_sourceFd, sourceName, O_RDONLY | O_CLOEXEC | O_NONBLOCK | (followLink ? 0 : O_NOFOLLOW));
    if (in < 0)
        return errno;
    if (fstat(in, &status) != 0) {
        const int error = errno;
        close(in);
        return error;
    }
    if (!S_ISREG(status.st_mode)) {
        close(in);
        if (followLink && S_ISDIR(status.st_mode))
            return SkippedLinkToFolder;
        return EINVAL; // FIFOs, sockets and devices are not copied
    }
    const int createdMode = MetadataCopier::createdMode(status);
    const bool pending = targetIsPending();
    int error = holdFoldersForBatch();
    CopyBatch::Copy waiting;
    int out = -1;
    if (error == 0 && pending) {
        waiting.kind = CopyBatch::Kind::OwnName;
        waiting.written = targetName;
        out = openat(m_targetFd, targetName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createdMode);
    } else if (error == 0) {
        out = createUnnamed(createdMode);
        waiting.kind = out != -2 ? CopyBatch::Kind::Unnamed : CopyBatch::Kind::Temporary;
        if (out == -2)
            out = createNamed(targetName, createdMode, waiting.written);
    }
    if (error == 0 && out < 0) {
        error = errno;
        m_failedAtTarget = true;
    }
    if (error != 0) {
        close(in);
        return error;
    }
    const CopyDataWriter::Target target{m_batch->folderFd(size_t(m_batchTargetFolder)), m_targetDevice,
                                        targetTraits().local, m_targetSyncsByFile, m_metadata};
    error = m_writer.write(in, out, status, createdMode, target, waiting);
    if (error != 0)
        return error;
    wait(std::move(waiting), targetName, targetExists, status);
    return 0;
}

int FileCopier::copySymlink(const char *sourceName, const struct stat &sourceStatus, const char *targetName)
{
    QByteArray linkTarget(qsizetype(sourceStatus.st_size) + 1, Qt::Uninitialized);
    while (true) {
        const ssize_t length = readlinkat(m_sourceFd, sourceName, linkTarget.data(), size_t(linkTarget.size()));
        if (length < 0)
            return errno;
        if (length < linkTarget.size()) {
            linkTarget.truncate(length);
            break;
        }
        linkTarget.resize(linkTarget.size() * 2); // the link grew since it was listed
    }
    const int held = holdFoldersForBatch();
    if (held != 0)
        return held;
    const struct timespec times[2] = {sourceStatus.st_atim, sourceStatus.st_mtim};
    // A link has no data to wait for; it only joins the batch to be told in
    // order, and to follow its staged folder.
    CopyBatch::Copy named;
    if (targetIsPending()) {
        if (symlinkat(linkTarget.constData(), m_targetFd, targetName) != 0)
            return errno;
        (void)utimensat(m_targetFd, targetName, times, AT_SYMLINK_NOFOLLOW);
        wait(std::move(named), targetName, true, sourceStatus);
        return 0;
    }
    QByteArray temporary;
    bool created = false;
    for (int attempt = 0; attempt < CreateAttempts && !created; ++attempt) {
        temporary = TemporaryName::make(targetName);
        created = symlinkat(linkTarget.constData(), m_targetFd, temporary.constData()) == 0;
        if (!created && errno != EEXIST)
            return errno;
    }
    if (!created)
        return EEXIST;
    (void)utimensat(m_targetFd, temporary.constData(), times, AT_SYMLINK_NOFOLLOW);
    if (renameat(m_targetFd, temporary.constData(), m_targetFd, targetName) != 0) {
        const int error = errno;
        unlinkat(m_targetFd, temporary.constData(), 0);
        return error;
    }
    wait(std::move(named), targetName, true, sourceStatus);
    return 0;
}

} // namespace backup::engine
