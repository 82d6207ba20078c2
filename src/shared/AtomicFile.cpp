#include "AtomicFile.h"

#include "SystemError.h"

#include <QFile>
#include <QFileInfo>

#include <QRegularExpression>

#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <sys/file.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shared {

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

// FAT sticks, exFAT and many FUSE drivers keep no permission bits and refuse
// to set them (fusefat: ENOSYS). The file is written all the same, as copies
// onto such a drive are; any other refusal is an error.
bool cannotHoldModes(int errnum)
{
    return errnum == ENOSYS || errnum == EPERM || errnum == EOPNOTSUPP;
}

// Temporary names are "." + the target's name + ".tmp-" + six letters or digits.
constexpr char TempMarker[] = ".tmp-";
constexpr int TempRandomLength = 6;

bool isTemporaryName(const QByteArray &name)
{
    const qsizetype markerLength = qsizetype(sizeof TempMarker - 1);
    if (!name.startsWith('.') || name.size() < 2 + markerLength + TempRandomLength)
        return false;
    if (name.mid(name.size() - TempRandomLength - markerLength, markerLength) != TempMarker)
        return false;
    for (qsizetype i = name.size() - TempRandomLength; i < name.size(); ++i) {
        const char c = name.at(i);
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

QList<QByteArray> temporaryNames(int folderFd)
{
    QList<QByteArray> names;
    const int listFd = ::dup(folderFd);
    DIR *dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!dir) {
        if (listFd >= 0)
            ::close(listFd);
        return names;
    }
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (isTemporaryName(name))
            names.append(name);
    }
    ::closedir(dir);
    return names;
}

// A writer locks its temporary file from the moment it exists until it has
// its final name; a file nobody locks and nobody has touched for a while was
// left by a writer that was killed. The age covers the instant between the
// creation of a file and its lock.
constexpr int StaleAfterSeconds = 10;

void removeIfStale(int folderFd, const QByteArray &name)
{
    const int fd = ::openat(folderFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat info {};
    const bool old = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)
        && info.st_mtime < ::time(nullptr) - StaleAfterSeconds;
    if (old && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
        ::unlinkat(folderFd, name.constData(), 0);
    ::close(fd);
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

    removeStaleTemporaries(info.absolutePath(), [&info](const QString &name) { return name == info.fileName(); });
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(errorText, errno);
    // Held until the file has its final name: a temporary file whose lock is
    // free belongs to a writer that is gone.
    ::flock(fd, LOCK_EX | LOCK_NB);

    int errnum = 0;
    bool ok = writeAll(fd, data, errnum);
    // A file replaced by root (a backup run as root writing a user's profile)
    // keeps its owner; for anybody else fchown to the same owner is a no-op.
    if (exists && (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()))
        (void)::fchown(fd, existing.st_uid, existing.st_gid);
    if (ok && ::fchmod(fd, exists ? (existing.st_mode & 07777) : modeForNewFile()) != 0
        && !cannotHoldModes(errno)) {
        errnum = errno;
        ok = false;
    }
    if (ok && ::fsync(fd) != 0) {
        errnum = errno;
        ok = false;
    }
    if (ok && ::rename(temp.constData(), target.constData()) != 0) {
        errnum = errno;
        ok = false;
    }
    ::close(fd);
    if (!ok) {
        ::unlink(temp.constData());
        return fail(errorText, errnum);
    }
    syncFolder(info.absolutePath());
    return true;
}

void removeStaleTemporaries(const QString &folderPath, const QString &targetWildcard)
{
    const QRegularExpression pattern(QRegularExpression::wildcardToRegularExpression(
        targetWildcard, QRegularExpression::UnanchoredWildcardConversion));
    const QRegularExpression anchored(QRegularExpression::anchoredPattern(pattern.pattern()));
    removeStaleTemporaries(folderPath, [&anchored](const QString &name) { return anchored.match(name).hasMatch(); });
}

void removeStaleTemporaries(const QString &folderPath, const std::function<bool(const QString &)> &isTarget)
{
    const int folderFd = ::open(QFile::encodeName(folderPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return;
    for (const QByteArray &name : temporaryNames(folderFd)) {
        const QByteArray target = name.mid(1, name.size() - 1 - qsizetype(sizeof TempMarker - 1) - TempRandomLength);
        if (isTarget(QFile::decodeName(target)))
            removeIfStale(folderFd, name);
    }
    ::close(folderFd);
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

} // namespace shared
