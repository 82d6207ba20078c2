#include "FileSystemProbe.h"

#include "TemporaryName.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace backup::engine {

namespace {

constexpr qint64 Nanosecond = 1;
constexpr qint64 Microsecond = 1000;
constexpr qint64 Millisecond = 1000 * Microsecond;
constexpr qint64 Second = 1000 * Millisecond;
constexpr struct timespec OddTime = {1704103207, 123456789};

bool isLocalType(long type)
{
    return type == EXT4_SUPER_MAGIC || type == XFS_SUPER_MAGIC || type == BTRFS_SUPER_MAGIC || type == TMPFS_MAGIC
        || type == F2FS_SUPER_MAGIC;
}

// The type /proc/self/mountinfo gives the mount of `device`: "vfat",
// "fuse.fusefat", "fuseblk", "cifs", ...; empty when not found.
QByteArray mountType(dev_t device)
{
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray wanted = QByteArray::number(major(device)) + ':' + QByteArray::number(minor(device));
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 3 || fields[2] != wanted)
            continue;
        const qsizetype separator = fields.indexOf("-");
        if (separator >= 0 && separator + 1 < fields.size())
            return fields[separator + 1];
    }
    return QByteArray();
}

bool storesLocalTime(const QByteArray &type)
{
    return type == "vfat" || type == "msdos" || type == "fuse.fusefat" || type == "fuse.vfat";
}

qint64 granularityOf(const struct stat &status)
{
    const qint64 difference = std::llabs((qint64(OddTime.tv_sec) - status.st_mtim.tv_sec) * Second
                                         + (OddTime.tv_nsec - status.st_mtim.tv_nsec));
    if (difference == 0)
        return Nanosecond;
    if (difference < Microsecond)
        return Microsecond;
    if (difference < Millisecond)
        return Millisecond;
    if (difference < 10 * Millisecond)
        return 10 * Millisecond;
    if (difference < Second)
        return Second;
    return 2 * Second;
}

// The modification time as the file system itself has it now, past any
// attribute cache of the kernel (FUSE keeps attributes for a second).
bool freshModified(int folderFd, const char *name, struct timespec &modified)
{
    struct statx status;
    if (statx(folderFd, name, AT_SYMLINK_NOFOLLOW | AT_STATX_FORCE_SYNC, STATX_MTIME, &status) != 0)
        return false;
    modified = {time_t(status.stx_mtime.tv_sec), long(status.stx_mtime.tv_nsec)};
    return true;
}

QByteArray withLetterCaseSwapped(QByteArray name)
{
    for (char &c : name) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return name;
}

bool canCreate(int folderFd, const QByteArray &name)
{
    const int fd = openat(folderFd, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    close(fd);
    unlinkat(folderFd, name.constData(), 0);
    return true;
}

// The step of the time a file system kept of OddTime on the open scratch file `fd`; 0 when none could be set.
qint64 keptGranularity(int fd)
{
    const struct timespec times[2] = {OddTime, OddTime};
    struct stat status;
    if (futimens(fd, times) != 0 || fstat(fd, &status) != 0)
        return 0;
    return granularityOf(status);
}

// Linux's own file systems may still keep whole seconds only (ext2, ext3
// and ext4 with 128-byte inodes, as old disks have): the time an unnamed
// scratch file keeps tells, and the folder gains no name for it. Where no
// scratch file can be made nothing is copied either: fine steps are assumed.
qint64 localGranularity(int folderFd)
{
    int fd = openat(folderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    QByteArray named;
    if (fd < 0) {
        named = TemporaryName::make("probe");
        fd = openat(folderFd, named.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    }
    if (fd < 0)
        return Nanosecond;
    const qint64 granularity = keptGranularity(fd);
    close(fd);
    if (!named.isEmpty())
        unlinkat(folderFd, named.constData(), 0);
    return granularity > 0 ? granularity : Nanosecond;
}

// One scratch file tells the time granularity, letter case and what a
// rename does to the time; two more names tell links and refused names.
FileSystemTraits measure(int folderFd)
{
    FileSystemTraits traits;
    traits.local = false;
    traits.timeGranularity = 2 * Second; // cannot measure: assume the coarsest common case
    QByteArray probe = TemporaryName::make("probe");
    const int fd = openat(folderFd, probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return traits;
    const qint64 granularity = keptGranularity(fd);
    struct stat status;
    const bool timed = granularity > 0 && fstat(fd, &status) == 0;
    close(fd);
    if (timed)
        traits.timeGranularity = granularity;
    struct stat other;
    traits.ignoresCase = fstatat(folderFd, withLetterCaseSwapped(probe).constData(), &other, AT_SYMLINK_NOFOLLOW) == 0;
    const QByteArray renamed = TemporaryName::make("probe");
    struct timespec kept {};
    if (timed && renameat(folderFd, probe.constData(), folderFd, renamed.constData()) == 0) {
        probe = renamed;
        traits.renameKeepsTime = freshModified(folderFd, probe.constData(), kept)
            && kept.tv_sec == status.st_mtim.tv_sec && kept.tv_nsec == status.st_mtim.tv_nsec;
    }
    unlinkat(folderFd, probe.constData(), 0);
    const QByteArray link = TemporaryName::make("probe");
    traits.holdsLinks = symlinkat("probe", folderFd, link.constData()) == 0;
    if (traits.holdsLinks)
        unlinkat(folderFd, link.constData(), 0);
    traits.refusesWindowsNames = !canCreate(folderFd, TemporaryName::make("probe:"));
    return traits;
}

FileSystemTraits fatTraits()
{
    FileSystemTraits traits;
    traits.local = false;
    traits.timeGranularity = 2 * Second;
    traits.holdsLinks = false;
    traits.ignoresCase = true;
    traits.refusesWindowsNames = true;
    return traits;
}

} // namespace

const FileSystemTraits &FileSystemProbe::traits(int folderFd, dev_t device)
{
    const auto known = m_traits.find(device);
    if (known != m_traits.end())
        return known->second;
    struct statfs info;
    const bool typeKnown = fstatfs(folderFd, &info) == 0;
    FileSystemTraits traits;
    if (!typeKnown || !isLocalType(long(info.f_type))) {
        traits = typeKnown && info.f_type == MSDOS_SUPER_MAGIC ? fatTraits() : measure(folderFd);
        traits.storesLocalTime = storesLocalTime(mountType(device));
    } else {
        traits.timeGranularity = localGranularity(folderFd);
    }
    return m_traits.emplace(device, traits).first->second;
}

FileSystemTraits FileSystemProbe::traitsWithoutWriting(int folderFd, dev_t device)
{
    struct statfs info;
    const bool typeKnown = fstatfs(folderFd, &info) == 0;
    if (typeKnown && isLocalType(long(info.f_type)))
        return FileSystemTraits{};
    FileSystemTraits traits;
    if (typeKnown && info.f_type == MSDOS_SUPER_MAGIC) {
        traits = fatTraits();
    } else {
        traits.local = false;
        traits.timeGranularity = 2 * Second;
    }
    traits.storesLocalTime = storesLocalTime(mountType(device));
    return traits;
}

} // namespace backup::engine
