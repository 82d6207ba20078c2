/*
 * Reproduces read-only, hidden and archive attributes on top of Linux metadata. Read-only is the
 * absence of every write bit, and hidden is a name starting with ".". The archive bit is an
 * extended attribute holding a stamp of modification time and size. A file counts as archived only
 * while that stamp equals one built from its current status, so any later change of time or size
 * sets the bit again.
 */
#include "FileAttributes.h"

#include "ProcFdPath.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace backup::engine {

namespace FileAttributes {

bool isHiddenName(const QString &name)
{
    return name.startsWith(QLatin1Char('.'));
}

bool isHiddenName(const char *nativeName)
{
    return nativeName[0] == '.';
}

QByteArray archiveStamp(const struct stat &status)
{
    char text[80];
    // Example: modification time 1700000000 s plus 500000000 ns with size 42 gives "v1
    // 1700000000.500000000 42".
    const int length = std::snprintf(text, sizeof text, "v1 %lld.%09ld %lld",
                                     static_cast<long long>(status.st_mtim.tv_sec),
                                     static_cast<long>(status.st_mtim.tv_nsec),
                                     static_cast<long long>(status.st_size));
    return QByteArray(text, length);
}

bool hasArchiveBit(const QByteArray &nativePath, const struct stat &status)
{
    char stored[80];
    // A stored value longer than the buffer makes lgetxattr fail with ERANGE, so it also reads as
    // set.
    const ssize_t length = lgetxattr(nativePath.constData(), ArchiveXattrName, stored, sizeof stored);
    if (length < 0)
        return true; // no stamp, or no extended attributes on this file system
    return QByteArray(stored, int(length)) != archiveStamp(status);
}

bool clearArchiveBit(const QByteArray &nativePath, const struct stat &status)
{
    const QByteArray stamp = archiveStamp(status);
    return lsetxattr(nativePath.constData(), ArchiveXattrName, stamp.constData(), size_t(stamp.size()), 0) == 0;
}

bool hasArchiveBitAt(int folderFd, const char *name, const struct stat &status)
{
    return hasArchiveBit(ProcFdPath(folderFd, name), status);
}

int clearArchiveBitAt(int folderFd, const char *name, const struct stat &status)
{
    const QByteArray path = ProcFdPath(folderFd, name);
    if (clearArchiveBit(path, status))
        return 0;
    // errno is saved here because the later fchmodat and setxattr calls overwrite it.
    const int error = errno;
    const mode_t mode = status.st_mode & 07777;
    // The retry happens only for a regular file the caller owns that lacks the owner write bit:
    // write is granted briefly, the stamp is written, and the old mode is restored.
    const bool ownReadOnlyFile = (error == EACCES || error == EPERM) && S_ISREG(status.st_mode)
        && (mode & S_IWUSR) == 0 && status.st_uid == geteuid();
    if (!ownReadOnlyFile)
        return error;
    // AT_SYMLINK_NOFOLLOW: a link put in the file's place meanwhile is refused, never followed.
    if (fchmodat(folderFd, name, mode | S_IWUSR, AT_SYMLINK_NOFOLLOW) != 0)
        return error;
    const int result = clearArchiveBit(path, status) ? 0 : errno;
    // A failure to restore the mode is reported only when the stamp was written; otherwise the
    // stamp's error is kept.
    if (fchmodat(folderFd, name, mode, AT_SYMLINK_NOFOLLOW) != 0 && result == 0)
        return errno;
    return result;
}

int fileAttributes(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat status;
    if (lstat(native.constData(), &status) != 0)
        return -1;
    int attributes = 0;
    // A link is never read-only, and a write bit for any of owner, group or others clears
    // read-only.
    if (!S_ISLNK(status.st_mode) && (status.st_mode & 0222) == 0)
        attributes |= faReadOnly;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // With no "/", lastIndexOf gives -1 and the whole path is the name.
    if (isHiddenName(path.mid(slash + 1)))
        attributes |= faHidden;
    if (hasArchiveBit(native, status))
        attributes |= faArchive;
    return attributes;
}

} // namespace FileAttributes

bool ClearFileAttribute(const QString &path, int attribute)
{
    using namespace FileAttributes;
    const QByteArray native = QFile::encodeName(path);
    struct stat status;
    if (lstat(native.constData(), &status) != 0)
        return false;
    if (attribute == faReadOnly) {
        // Already writable files and links succeed without a change; only the owner write bit is
        // added.
        if (S_ISLNK(status.st_mode) || (status.st_mode & 0222) != 0)
            return true;
        return chmod(native.constData(), (status.st_mode & 07777) | S_IWUSR) == 0;
    }
    if (attribute == faArchive) {
        // The stamp is written only when it differs, so clearing an already cleared bit does no
        // write.
        if (!hasArchiveBit(native, status))
            return true;
        return clearArchiveBit(native, status);
    }
    return true; // hidden and system cannot be cleared by writing attributes here
}

} // namespace backup::engine
