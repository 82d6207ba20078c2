#include "AtomicFile.h"

#include "SystemError.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool fail(QString *errorText, int errnum)
{
    if (errorText)
        *errorText = SystemErrorText(errnum);
    return false;
}

// Writes every byte or reports why not; a short write on a full disk is an error.
bool writeAll(int fd, const QByteArray &data, int &errnum)
{
    const char *pos = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, pos, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            errnum = errno;
            return false;
        }
        if (written == 0) {
            errnum = ENOSPC;
            return false;
        }
        pos += written;
        left -= written;
    }
    return true;
}

// The process umask, read without changing it (umask(2) alone would have to
// set it, which races with other threads creating files).
mode_t currentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        while (!status.atEnd()) {
            const QByteArray line = status.readLine();
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask);
            }
        }
    }
    return 022;
}

mode_t modeForNewFile()
{
    return 0666 & ~currentUmask();
}

} // namespace

namespace AtomicFile {

bool write(const QString &path, const QByteArray &data, QString *errorText)
{
    // Writing through a symbolic link replaces the file it points to, not the link.
    const QFileInfo given(path);
    const QFileInfo info(given.isSymLink() && given.exists() ? given.canonicalFilePath() : path);
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    QByteArray temp = folder + "/." + QFile::encodeName(info.fileName()) + ".tmp-XXXXXX";

    struct stat existing {};
    const bool exists = ::stat(target.constData(), &existing) == 0;

    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(errorText, errno);

    int errnum = 0;
    bool ok = writeAll(fd, data, errnum);
    // A file replaced by root (a backup run as root writing a user's profile)
    // keeps its owner; for anybody else fchown to the same owner is a no-op.
    if (exists && (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()))
        (void)::fchown(fd, existing.st_uid, existing.st_gid);
    if (ok && ::fchmod(fd, exists ? (existing.st_mode & 07777) : modeForNewFile()) != 0) {
        errnum = errno;
        ok = false;
    }
    if (ok && ::fsync(fd) != 0) {
        errnum = errno;
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        errnum = errno;
        ok = false;
    }
    if (ok && ::rename(temp.constData(), target.constData()) != 0) {
        errnum = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.constData());
        return fail(errorText, errnum);
    }
    syncFolder(info.absolutePath());
    return true;
}

bool syncFolder(const QString &folderPath)
{
    const int fd = ::open(QFile::encodeName(folderPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace AtomicFile
