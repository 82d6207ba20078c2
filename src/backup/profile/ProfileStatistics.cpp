#include "ProfileStatistics.h"

#include "AtomicFile.h"
#include "IniDocument.h"
#include "SystemError.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace backup::profile {

namespace {

const QByteArray Info = "Info";
const QByteArray LastDateKey = "LblLastDate";
const QByteArray CountKey = "LblCount";

// Another run may replace the file while we wait for its lock; every such
// replacement is progress of that run, so we try again. The bound only keeps
// a file replaced without end from holding this run forever.
constexpr int MaxLockAttempts = 100000;

QString readFailure(const QString &path, int error)
{
    return QStringLiteral("Die Profildatei \"%1\" konnte nicht gelesen werden: %2 "
                          "Die Statistik der Sicherung wurde nicht gespeichert.")
        .arg(path, shared::SystemErrorText(error));
}

QString writeFailure(const QString &path, const QString &reason)
{
    return QStringLiteral("In %1 kann nicht geschrieben werden: %2").arg(path, reason);
}

// Closes the descriptor (and with it the lock) however the update ends.
class Descriptor final
{
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens `path` for reading (never creating it) and locks it exclusively.
// A writer replaces the file by a rename, so the lock is only good when the
// path still names the locked file afterwards; otherwise try again.
void openLocked(const QString &path, Descriptor &file)
{
    const QByteArray native = QFile::encodeName(path);
    for (int attempt = 0; attempt < MaxLockAttempts; ++attempt) {
        file.reset(::open(native.constData(), O_RDONLY | O_CLOEXEC));
        if (file.get() < 0)
            throw StatisticsError(readFailure(path, errno));
        int locked;
        do
            locked = ::flock(file.get(), LOCK_EX);
        while (locked != 0 && errno == EINTR);
        if (locked != 0)
            throw StatisticsError(readFailure(path, errno));
        struct stat opened {};
        struct stat named {};
        if (::fstat(file.get(), &opened) != 0)
            throw StatisticsError(readFailure(path, errno));
        if (::stat(native.constData(), &named) != 0)
            throw StatisticsError(readFailure(path, errno));
        if (sameFile(opened, named))
            return;
    }
    throw StatisticsError(readFailure(path, EAGAIN));
}

// Every byte of the open file, or the read error.
QByteArray readAll(const QString &path, int fd)
{
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw StatisticsError(readFailure(path, errno));
        }
        if (got == 0)
            return bytes;
        bytes.append(buffer, got);
    }
}

} // namespace

namespace ProfileStatistics {

QString nextRunCount(const QString &count)
{
    bool isNumber = false;
    const qint64 value = count.trimmed().toLongLong(&isNumber);
    if (!isNumber || value < INT_MIN)
        throw shared::AppError(QStringLiteral("'%1' ist kein gültiger Integerwert").arg(count));
    // A count beyond the integer range (written by an older version) is
    // still a count; both stay at the largest integer.
    return QString::number(value >= INT_MAX ? qint64(INT_MAX) : value + 1);
}

QString countRun(const QString &path, const QString &lastDate, const QString &currentCount)
{
    Descriptor file;
    openLocked(path, file);
    const QByteArray bytes = readAll(path, file.get());
    // An empty file is no profile any more: writing the statistics into it
    // would leave a profile without entries that "succeeds" at every run.
    if (bytes.isEmpty())
        throw StatisticsError(QStringLiteral("Die Profildatei \"%1\" ist leer. "
                                             "Die Statistik der Sicherung wurde nicht gespeichert.")
                                  .arg(path));

    shared::IniDocument document = shared::IniDocument::parse(bytes);
    QByteArray stored;
    const QString count = document.value(Info, CountKey, stored) ? QString::fromUtf8(stored) : currentCount;
    const QString next = nextRunCount(count);
    // Neither a locale date text nor a number holds a line break that could
    // split the key line.
    document.setValue(Info, LastDateKey, lastDate.toUtf8());
    document.setValue(Info, CountKey, next.toUtf8());

    // The rename of the atomic write would replace a write-protected file
    // without a word; such a file is refused like any other refused write.
    if (::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) != 0)
        throw StatisticsError(writeFailure(path, shared::SystemErrorText(errno)));
    QString reason;
    if (!shared::AtomicFile::write(path, document.serialize(), &reason))
        throw StatisticsError(writeFailure(path, reason));
    return next;
}

} // namespace ProfileStatistics

} // namespace backup::profile
