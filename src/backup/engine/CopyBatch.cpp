#include "CopyBatch.h"

#include "CopyReadBack.h"
#include "DescriptorShare.h"
#include "ProcFdPath.h"
#include "ReplacedCopies.h"
#include "RunRecords.h"
#include "TemporaryName.h"
#include "UnfinishedStamps.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace backup::engine {

namespace {

constexpr int CreateAttempts = 100;
// Descriptors one more copy may add: its file, its target and source folder, a staged folder's parent.
constexpr size_t DescriptorsPerCopy = 4;

} // namespace

CopyBatch::CopyBatch(ReplacedCopies &replaced)
    : m_replaced(replaced)
    // Half of what the process may open, so the folder chains, Qt and the report keep plenty.
    , m_descriptorBudget(descriptorShare(2, 16, 1024, 512))
{
}

CopyBatch::~CopyBatch()
{
    clear();
}

long CopyBatch::holdFolder(int folderFd)
{
    struct stat status;
    if (fstat(folderFd, &status) != 0)
        return -1;
    const int fd = fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    m_folders.push_back({fd, status.st_dev, status.st_ino});
    return long(m_folders.size() - 1);
}

void CopyBatch::add(Copy copy)
{
    m_bytes += copy.size;
    copy.waiting = copy.kind != Kind::Named;
    if (copy.fd >= 0)
        ++m_openFiles;
    m_copies.push_back(std::move(copy));
}

bool CopyBatch::isFull(size_t otherDescriptors) const
{
    return m_copies.size() >= MaxCopies || m_bytes >= MaxBytes
        || m_openFiles + m_folders.size() + otherDescriptors + DescriptorsPerCopy > m_descriptorBudget;
}

void CopyBatch::takeDataResults(const DataWorker::Outcome &outcome)
{
    const auto &failures = outcome.failures;
    const auto &recopied = outcome.recopied;
    for (Copy &copy : m_copies) {
        if (copy.dataTicket < 0)
            continue;
        const auto failed = failures.find(std::uint64_t(copy.dataTicket));
        const auto again = recopied.find(std::uint64_t(copy.dataTicket));
        const auto hash = outcome.hashes.find(std::uint64_t(copy.dataTicket));
        copy.dataTicket = -1;
        if (hash != outcome.hashes.end()) {
            copy.hashed = true;
            copy.dataHash = hash->second;
        }
        if (again != recopied.end()) {
            copy.times[0] = again->second.st_atim;
            copy.times[1] = again->second.st_mtim;
            copy.size = again->second.st_size;
        }
        if (failed == failures.end())
            continue;
        copy.waiting = false;
        copy.error = failed->second;
        if (copy.fd >= 0) {
            copy.fd = -1;
            --m_openFiles;
        }
    }
}

std::set<dev_t> CopyBatch::devices() const
{
    std::set<dev_t> devices;
    for (const Copy &copy : m_copies) {
        if (copy.waiting)
            devices.insert(m_folders[copy.folder].device);
    }
    return devices;
}

void CopyBatch::dropCopiesOn(const std::map<dev_t, int> &syncResults)
{
    for (Copy &copy : m_copies) {
        const auto result = syncResults.find(m_folders[copy.folder].device);
        if (result != syncResults.end() && result->second != 0)
            abandon(copy, result->second);
    }
}

CopyBatch::ReadBackFailures CopyBatch::readBack(const std::vector<std::unique_ptr<CopyReadBack>> &readers,
                                                const std::map<dev_t, int> &syncResults) const
{
    const size_t step = readers.size();
    std::vector<ReadBackFailures> shares(step);
    std::vector<std::thread> threads;
    for (size_t reader = 1; reader < step; ++reader) {
        threads.emplace_back([&, reader] {
            shares[reader] = readBackShare(*readers[reader], reader, step, syncResults);
        });
    }
    shares[0] = readBackShare(*readers[0], 0, step, syncResults);
    for (std::thread &thread : threads)
        thread.join();
    ReadBackFailures failures;
    for (const ReadBackFailures &share : shares)
        failures.insert(failures.end(), share.begin(), share.end());
    std::sort(failures.begin(), failures.end());
    return failures;
}

// The copies at `first`, `first` + `step`, … read back by `reader`.
CopyBatch::ReadBackFailures CopyBatch::readBackShare(CopyReadBack &reader, size_t first, size_t step,
                                                     const std::map<dev_t, int> &syncResults) const
{
    ReadBackFailures failures;
    for (size_t position = first; position < m_copies.size(); position += step) {
        const Copy &copy = m_copies[position];
        const HeldFolder &folder = m_folders[copy.folder];
        const auto synced = syncResults.find(folder.device);
        if (!copy.waiting || !copy.hashed || (synced != syncResults.end() && synced->second != 0))
            continue;
        const int error = copy.kind == Kind::Unnamed
            ? reader.checkOpen(copy.fd, copy.dataHash)
            : reader.check(folder.fd, copy.written.constData(), copy.dataHash);
        if (error != 0)
            failures.emplace_back(position, error);
    }
    return failures;
}

void CopyBatch::dropFailedReadBacks(const ReadBackFailures &failures)
{
    for (const auto &[position, error] : failures)
        abandon(m_copies[position], error);
}

void CopyBatch::giveTimesAndNames()
{
    for (Copy &copy : m_copies) {
        if (!copy.waiting)
            continue;
        copy.waiting = false;
        copy.error = copy.kind == Kind::Unnamed ? finishUnnamed(copy) : finishNamed(copy);
    }
}

void CopyBatch::failCopy(dev_t device, ino_t inode, const QByteArray &name, int error)
{
    for (Copy &copy : m_copies) {
        const HeldFolder &folder = m_folders[copy.folder];
        if (copy.error == 0 && folder.device == device && folder.inode == inode
            && (name.isEmpty() || copy.targetName == name))
            copy.error = error;
    }
}

void CopyBatch::clear()
{
    for (Copy &copy : m_copies)
        abandon(copy, ECANCELED);
    m_copies.clear();
    for (const HeldFolder &folder : m_folders)
        close(folder.fd);
    m_folders.clear();
    m_bytes = 0;
    m_openFiles = 0;
}

// A waiting copy that will not take its name: an unnamed one vanishes with
// its descriptor, one written under a name is removed.
void CopyBatch::abandon(Copy &copy, int error)
{
    if (!copy.waiting)
        return;
    copy.waiting = false;
    copy.error = error;
    if (copy.fd >= 0) {
        close(copy.fd);
        copy.fd = -1;
        --m_openFiles;
    }
    if (copy.kind == Kind::Temporary || copy.kind == Kind::OwnName)
        unlinkat(m_folders[copy.folder].fd, copy.written.constData(), 0);
}

// The unnamed copy takes its time, then the writing descriptor is closed and
// checked (a write error may only show there) while an O_PATH descriptor
// keeps the file, and only a file that passed everything takes the name.
// Nothing after the name was taken can fail, so an old copy is never lost
// for a bad new one.
int CopyBatch::finishUnnamed(Copy &copy)
{
    int error = futimens(copy.fd, copy.times) == 0 ? 0 : errno;
    int keeper = -1;
    if (error == 0) {
        keeper = open(ProcFdPath(copy.fd).constData(), O_PATH | O_CLOEXEC);
        if (keeper < 0)
            error = errno;
    }
    if (close(copy.fd) != 0 && error == 0)
        error = errno;
    copy.fd = -1;
    --m_openFiles;
    if (error == 0)
        error = publishUnnamed(m_folders[copy.folder].fd, ProcFdPath(keeper), copy);
    if (keeper >= 0)
        close(keeper);
    return error;
}

// Linked in when the name is free, otherwise linked under a temporary name
// and renamed over the old copy. `self` names the file through a descriptor.
int CopyBatch::publishUnnamed(int folderFd, const QByteArray &self, const Copy &copy)
{
    const char *targetName = copy.targetName.constData();
    if (!copy.targetExists) {
        if (linkat(AT_FDCWD, self.constData(), folderFd, targetName, AT_SYMLINK_FOLLOW) == 0)
            return 0;
        if (errno != EEXIST)
            return errno;
    }
    QByteArray temporary;
    bool linked = false;
    for (int attempt = 0; attempt < CreateAttempts && !linked; ++attempt) {
        temporary = TemporaryName::make(targetName);
        linked = linkat(AT_FDCWD, self.constData(), folderFd, temporary.constData(), AT_SYMLINK_FOLLOW) == 0;
        if (!linked && errno != EEXIST)
            return errno;
    }
    if (!linked)
        return EEXIST;
    const int error = replaceWith(folderFd, temporary.constData(), targetName);
    if (error != 0)
        unlinkat(folderFd, temporary.constData(), 0);
    return error;
}

// Renames `written` to `targetName`; the file that had the name (if any) is
// held open through the rename and let go of by `m_replaced`. 0 or the errno.
int CopyBatch::replaceWith(int folderFd, const char *written, const char *targetName)
{
    const int old = openat(folderFd, targetName, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (renameat(folderFd, written, folderFd, targetName) != 0) {
        const int error = errno;
        if (old >= 0)
            close(old);
        return error;
    }
    if (old >= 0)
        m_replaced.release(old);
    return 0;
}

// A copy written under the name `written` (a temporary name, or its own name
// inside a staged folder) gets its final time before it takes its name.
// Where a rename stamps the file again, a marker (UnfinishedStamps) covers
// the moment between the rename and the second time-stamp.
int CopyBatch::finishNamed(Copy &copy)
{
    const int folderFd = m_folders[copy.folder].fd;
    const char *written = copy.written.constData();
    const char *targetName = copy.targetName.constData();
    const bool rename = copy.kind == Kind::Temporary;
    int error = utimensat(folderFd, written, copy.times, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
    QByteArray marker;
    if (error == 0 && copy.restamped) {
        marker = UnfinishedStamps::mark(folderFd, targetName);
        if (marker.isEmpty())
            error = errno;
    }
    if (error == 0 && rename)
        error = replaceWith(folderFd, written, targetName);
    if (error != 0) {
        unlinkat(folderFd, written, 0);
        if (!marker.isEmpty())
            UnfinishedStamps::unmark(folderFd, marker);
        return error;
    }
    if (!copy.restamped)
        return 0;
    // A failure here keeps the marker, and the run's record with it, so that
    // the marker counts as a dead run's: the next run copies the file again.
    if (utimensat(folderFd, targetName, copy.times, AT_SYMLINK_NOFOLLOW) != 0) {
        const int error = errno;
        RunRecords::keepOwnRecord();
        return error;
    }
    UnfinishedStamps::unmark(folderFd, marker);
    return 0;
}

} // namespace backup::engine
