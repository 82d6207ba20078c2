/*
 * Gives runs of one user on one destination a shared lock file in a private runtime folder: the
 * destination's resolved path is hashed into the file name, so every spelling of that folder meets
 * the same file. The constructor takes a non-blocking exclusive flock that lasts until the
 * destructor closes the descriptor; a refused folder or open leaves an error text, and a lock held
 * elsewhere sets busy instead.
 */
#include "DestinationLock.h"

#include "ResolvedPath.h"
#include "SystemError.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace backup::run {

namespace {

// A folder of this user only: an existing one must belong to us and be
// closed to others, or anyone could hold our locks.
bool isPrivateFolder(const QString &folder)
{
    struct stat info;
    // lstat does not follow links, so a link to a folder fails S_ISDIR; the mask 077 demands no
    // group or other permission bits.
    return ::lstat(QFile::encodeName(folder).constData(), &info) == 0 && S_ISDIR(info.st_mode)
        && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

QString runtimeFolder()
{
    const QString fromEnvironment = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!fromEnvironment.isEmpty() && isPrivateFolder(fromEnvironment))
        return fromEnvironment;
    // cron and systemd system units start without XDG_RUNTIME_DIR; the
    // user's runtime folder of a desktop session is still there.
    const QString userRuntime = QStringLiteral("/run/user/%1").arg(::geteuid());
    if (isPrivateFolder(userRuntime))
        return userRuntime;
    // The mkdir result is not checked here; the constructor tests the final lock folder with
    // isPrivateFolder and refuses it with EACCES.
    const QString own = QDir::tempPath() + QStringLiteral("/sarvento-%1").arg(::geteuid());
    ::mkdir(QFile::encodeName(own).constData(), 0700);
    return own;
}

QString lockFolder()
{
    const QString base = runtimeFolder();
    const QString folder = base + QStringLiteral("/Sarvento");
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    return folder;
}

} // namespace

QString DestinationLock::lockFilePath(const QString &destination)
{
    const QString resolved = engine::ResolvedPath(destination);
    const QByteArray hash = QCryptographicHash::hash(QFile::encodeName(resolved), QCryptographicHash::Sha256);
    // The first 32 hex digits keep 128 bits of the SHA-256 digest.
    return lockFolder() + QStringLiteral("/ziel-") + QString::fromLatin1(hash.toHex().left(32)) + QStringLiteral(".lock");
}

DestinationLock::DestinationLock(const QString &destination)
{
    const QString path = lockFilePath(destination);
    const QString folder = QFileInfo(path).absolutePath();
    if (!isPrivateFolder(folder)) {
        m_errorText = shared::SystemErrorText(EACCES);
        return;
    }
    // O_NOFOLLOW refuses a link in place of the lock file, which is created readable only by its
    // owner.
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0) {
        m_errorText = shared::SystemErrorText(errno);
        return;
    }
    int result;
    do
        result = ::flock(m_fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result == 0)
        return;
    // EWOULDBLOCK means another holder: busy, with no error text. Any other failure is an error,
    // and in both cases no descriptor is kept.
    m_busy = errno == EWOULDBLOCK;
    if (!m_busy)
        m_errorText = shared::SystemErrorText(errno);
    ::close(m_fd);
    m_fd = -1;
}

DestinationLock::~DestinationLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace backup::run
