#include "FileCopier.h"

#include "CopyProgress.h"
#include "NativeDirectory.h"

#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

constexpr char TempMarker[] = ".sarvento-tmp-";
constexpr int TempRandomLength = 6;
constexpr size_t MaxNameBytes = 255;
constexpr qint64 ChunkSize = 8 * 1024 * 1024;
constexpr qint64 Nanosecond = 1;
constexpr qint64 Millisecond = 1000 * 1000;
constexpr qint64 Second = 1000 * Millisecond;
#ifndef EXFAT_SUPER_MAGIC
constexpr long EXFAT_SUPER_MAGIC = 0x2011BAB0;
#endif

QByteArray folderOf(const QByteArray &path)
{
    return path.left(path.lastIndexOf('/') + 1);
}

QByteArray nameOf(const QByteArray &path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

// ".<name>.sarvento-tmp-XXXXXX", the name cut (at a UTF-8 character border)
// so that the whole stays within the file system's name limit.
QByteArray temporaryPath(const QByteArray &folder, const QByteArray &name)
{
    static constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const size_t room = MaxNameBytes - 1 - (sizeof TempMarker - 1) - TempRandomLength;
    qsizetype keep = std::min<qsizetype>(name.size(), qsizetype(room));
    while (keep > 0 && keep < name.size() && (uchar(name.at(keep)) & 0xC0) == 0x80)
        --keep;
    QByteArray path = folder + '.' + name.left(keep) + TempMarker;
    for (int i = 0; i < TempRandomLength; ++i)
        path += Alphabet[QRandomGenerator::global()->bounded(int(sizeof Alphabet - 1))];
    return path;
}

bool isCoarseCandidate(long type)
{
    // FAT and exFAT keep coarse times; FUSE drivers (fusefat, exfat-fuse,
    // ntfs-3g, ...) do not say which file system they serve, so they are measured.
    return type == MSDOS_SUPER_MAGIC || type == EXFAT_SUPER_MAGIC || type == FUSE_SUPER_MAGIC;
}

void copyUserXattrs(int in, int out)
{
    char names[4096];
    const ssize_t length = flistxattr(in, names, sizeof names);
    if (length <= 0)
        return;
    std::vector<char> value;
    for (const char *name = names; name < names + length; name += std::strlen(name) + 1) {
        if (std::strncmp(name, "user.", 5) != 0)
            continue;
        const ssize_t size = fgetxattr(in, name, nullptr, 0);
        if (size < 0)
            continue;
        value.resize(size_t(size) + 1);
        const ssize_t got = fgetxattr(in, name, value.data(), value.size());
        if (got >= 0)
            fsetxattr(out, name, value.data(), size_t(got), 0);
    }
}

} // namespace

FileCopier::FileCopier(CopyProgress *progress)
    : m_progress(progress)
{
}

bool FileCopier::isTemporaryName(const char *name)
{
    const size_t length = std::strlen(name);
    const size_t marker = sizeof TempMarker - 1;
    if (name[0] != '.' || length < 1 + marker + TempRandomLength)
        return false;
    return std::strncmp(name + length - TempRandomLength - marker, TempMarker, marker) == 0;
}

// Once per folder and run, before the first write: temporaries that a killed
// run left behind would otherwise stay forever.
void FileCopier::prepareFolder(const QByteArray &folder)
{
    if (!m_cleanedFolders.insert(folder).second)
        return;
    const NativeDirectory dir(folder, true);
    for (const NativeDirectory::Entry &entry : dir.entries()) {
        if (isTemporaryName(entry.name.c_str()) && dir.typeOf(entry) != DT_DIR)
            unlink((folder + entry.name.c_str()).constData());
    }
    struct stat status;
    if (stat(folder.isEmpty() ? "." : folder.constData(), &status) == 0)
        m_writtenDevices.emplace(status.st_dev, folder);
}

int FileCopier::copy(const QByteArray &source, const struct stat &sourceStatus, const QByteArray &target)
{
    const QByteArray folder = folderOf(target);
    prepareFolder(folder);
    if (S_ISLNK(sourceStatus.st_mode))
        return copySymlink(source, sourceStatus, target, folder);
    if (S_ISREG(sourceStatus.st_mode))
        return copyRegular(source, sourceStatus, target, folder);
    return EINVAL; // FIFOs, sockets and devices are not copied
}

int FileCopier::copyRegular(const QByteArray &source, const struct stat &sourceStatus, const QByteArray &target,
                            const QByteArray &folder)
{
    // O_NONBLOCK: should the name have become a FIFO meanwhile, open must not hang.
    const int in = open(source.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (in < 0)
        return errno;
    struct stat status;
    if (fstat(in, &status) != 0 || !S_ISREG(status.st_mode)) {
        const int error = errno ? errno : EINVAL;
        close(in);
        return error;
    }
    QByteArray temporary;
    int out = -1;
    for (int attempt = 0; attempt < 100 && out < 0; ++attempt) {
        temporary = temporaryPath(folder, nameOf(target));
        out = open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (out < 0 && errno != EEXIST)
            break;
    }
    if (out < 0) {
        const int error = errno;
        close(in);
        return error;
    }
    int error = copyData(in, out, status.st_size);
    if (error == 0) {
        if (geteuid() == 0)
            (void)fchown(out, status.st_uid, status.st_gid);
        // Metadata a file system cannot hold (modes on FAT, xattrs on tmpfs) is not an error.
        (void)fchmod(out, status.st_mode & 07777);
        copyUserXattrs(in, out);
        const struct timespec times[2] = {status.st_atim, sourceStatus.st_mtim};
        if (futimens(out, times) != 0)
            error = errno;
    }
    if (close(out) != 0 && error == 0)
        error = errno;
    close(in);
    if (error == 0 && rename(temporary.constData(), target.constData()) != 0)
        error = errno;
    if (error != 0)
        unlink(temporary.constData());
    return error;
}

int FileCopier::copyData(int in, int out, qint64 size)
{
    if (ioctl(out, FICLONE, in) == 0)
        return 0;
    qint64 done = 0;
    bool useCopyRange = true;
    while (useCopyRange) {
        const ssize_t copied = copy_file_range(in, nullptr, out, nullptr, size_t(ChunkSize), 0);
        if (copied == 0)
            return 0;
        if (copied < 0) {
            if (errno == EINTR)
                continue;
            if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EPERM)
                return errno;
            useCopyRange = false; // both offsets stand where the kernel stopped
            break;
        }
        done += copied;
        if (m_progress && size > ChunkSize)
            m_progress->FileBytesCopied(done, size);
    }
    m_buffer.resize(size_t(1024 * 1024));
    while (true) {
        const ssize_t got = read(in, m_buffer.data(), m_buffer.size());
        if (got == 0)
            return 0;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        for (ssize_t written = 0; written < got;) {
            const ssize_t put = write(out, m_buffer.data() + written, size_t(got - written));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            written += put;
        }
        done += got;
        if (m_progress && size > ChunkSize && done % ChunkSize == 0)
            m_progress->FileBytesCopied(done, size);
    }
}

int FileCopier::copySymlink(const QByteArray &source, const struct stat &sourceStatus, const QByteArray &target,
                            const QByteArray &folder)
{
    QByteArray linkTarget(qsizetype(sourceStatus.st_size) + 1, Qt::Uninitialized);
    while (true) {
        const ssize_t length = readlink(source.constData(), linkTarget.data(), size_t(linkTarget.size()));
        if (length < 0)
            return errno;
        if (length < linkTarget.size()) {
            linkTarget.truncate(length);
            break;
        }
        linkTarget.resize(linkTarget.size() * 2); // the link grew since it was listed
    }
    QByteArray temporary;
    int result = -1;
    for (int attempt = 0; attempt < 100 && result != 0; ++attempt) {
        temporary = temporaryPath(folder, nameOf(target));
        result = symlink(linkTarget.constData(), temporary.constData());
        if (result != 0 && errno != EEXIST)
            return errno;
    }
    if (result != 0)
        return EEXIST;
    const struct timespec times[2] = {sourceStatus.st_atim, sourceStatus.st_mtim};
    (void)utimensat(AT_FDCWD, temporary.constData(), times, AT_SYMLINK_NOFOLLOW);
    if (rename(temporary.constData(), target.constData()) != 0) {
        const int error = errno;
        unlink(temporary.constData());
        return error;
    }
    return 0;
}

qint64 FileCopier::timeGranularity(const QByteArray &folder, dev_t device)
{
    const auto known = m_granularity.find(device);
    if (known != m_granularity.end())
        return known->second;
    struct statfs info;
    qint64 granularity = Nanosecond;
    if (statfs(folder.isEmpty() ? "." : folder.constData(), &info) == 0) {
        if (info.f_type == MSDOS_SUPER_MAGIC)
            granularity = 2 * Second;
        else if (isCoarseCandidate(long(info.f_type)))
            granularity = probeGranularity(folder);
    }
    m_granularity.emplace(device, granularity);
    return granularity;
}

// Sets a time with odd seconds and nanoseconds on a scratch file and sees what
// the file system keeps of it.
qint64 FileCopier::probeGranularity(const QByteArray &folder)
{
    const QByteArray probe = temporaryPath(folder, QByteArrayLiteral("probe"));
    const int fd = open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return 2 * Second; // cannot measure: assume the coarsest common case
    const struct timespec wanted = {1704103207, 123456789};
    const struct timespec times[2] = {wanted, wanted};
    struct stat status;
    qint64 granularity = 2 * Second;
    if (futimens(fd, times) == 0 && fstat(fd, &status) == 0) {
        const qint64 difference = std::llabs((qint64(wanted.tv_sec) - status.st_mtim.tv_sec) * Second
                                             + (wanted.tv_nsec - status.st_mtim.tv_nsec));
        if (difference == 0)
            granularity = Nanosecond;
        else if (difference < 1000)
            granularity = 1000;
        else if (difference < Millisecond)
            granularity = Millisecond;
        else if (difference < 10 * Millisecond)
            granularity = 10 * Millisecond;
        else if (difference < Second)
            granularity = Second;
    }
    close(fd);
    unlink(probe.constData());
    return granularity;
}

bool FileCopier::syncWrittenFileSystems(int *errorNumber)
{
    bool ok = true;
    for (const auto &[device, folder] : m_writtenDevices) {
        Q_UNUSED(device);
        const int fd = open(folder.isEmpty() ? "." : folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0 || syncfs(fd) != 0) {
            ok = false;
            if (errorNumber)
                *errorNumber = errno;
        }
        if (fd >= 0)
            close(fd);
    }
    return ok;
}
