#include "FileAttributes.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <sys/xattr.h>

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
    const int length = std::snprintf(text, sizeof text, "v1 %lld.%09ld %lld",
                                     static_cast<long long>(status.st_mtim.tv_sec),
                                     static_cast<long>(status.st_mtim.tv_nsec),
                                     static_cast<long long>(status.st_size));
    return QByteArray(text, length);
}

bool hasArchiveBit(const QByteArray &nativePath, const struct stat &status)
{
    char stored[80];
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

int fileAttributes(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat status;
    if (lstat(native.constData(), &status) != 0)
        return -1;
    int attributes = 0;
    if (!S_ISLNK(status.st_mode) && (status.st_mode & 0222) == 0)
        attributes |= faReadOnly;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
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
        if (S_ISLNK(status.st_mode) || (status.st_mode & 0222) != 0)
            return true;
        return chmod(native.constData(), (status.st_mode & 07777) | S_IWUSR) == 0;
    }
    if (attribute == faArchive) {
        if (!hasArchiveBit(native, status))
            return true;
        return clearArchiveBit(native, status);
    }
    return true; // hidden and system cannot be cleared by writing attributes here
}
