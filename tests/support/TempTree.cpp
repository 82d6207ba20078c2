/*
 * Creates files and folders for tests under m_dir, each path taken relative to it, making parent
 * folders as needed; writeFile can also set a file's times. ImmutableFlag sets the immutable
 * attribute through chattr for its lifetime and clears it again.
 */
#include "TempTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <fcntl.h>
#include <sys/stat.h>

TempTree::TempTree() = default;

QString TempTree::filePath(const QString &relativePath) const
{
    return m_dir.filePath(relativePath);
}

QString TempTree::writeFile(const QString &relativePath, const QByteArray &contents, const QDateTime &modified)
{
    const QString absolute = filePath(relativePath);
    QDir().mkpath(QFileInfo(absolute).absolutePath());
    QFile file(absolute);
    // The path is returned even when the file could not be written, so callers must check
    // exists().
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return absolute;
    file.write(contents);
    file.close();
    // Only after closing: the final flush of a buffered write would stamp the file with "now" again.
    if (modified.isValid()) {
        const qint64 milliseconds = modified.toMSecsSinceEpoch();
        qint64 seconds = milliseconds / 1000;
        qint64 rest = milliseconds % 1000;
        // E.g. -1500 ms gives seconds -1 and rest -500, turned into -2 s + 500 ms, still -1.5 s.
        if (rest < 0) { // before 1970: nanoseconds stay positive
            rest += 1000;
            --seconds;
        }
        const struct timespec time = {time_t(seconds), long(rest) * 1000000L};
        const struct timespec times[2] = {time, time};
        // Access and modification time get the same value, symlinks are followed (flags 0), and
        // the result is not checked.
        utimensat(AT_FDCWD, QFile::encodeName(absolute).constData(), times, 0);
    }
    return absolute;
}

QString TempTree::makeFolder(const QString &relativePath)
{
    const QString absolute = filePath(relativePath);
    QDir().mkpath(absolute);
    return absolute;
}

QByteArray TempTree::readFile(const QString &relativePath) const
{
    QFile file(filePath(relativePath));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool TempTree::exists(const QString &relativePath) const
{
    return QFileInfo::exists(filePath(relativePath));
}

namespace {

bool runChattr(const QString &flag, const QString &path)
{
    QProcess chattr;
    chattr.start(QStringLiteral("chattr"), {flag, path});
    return chattr.waitForFinished(10000) && chattr.exitStatus() == QProcess::NormalExit && chattr.exitCode() == 0;
}

} // namespace

// m_set records whether chattr succeeded, so the destructor only clears a flag it set.
ImmutableFlag::ImmutableFlag(const QString &path) : m_path(path), m_set(runChattr(QStringLiteral("+i"), path)) {}

ImmutableFlag::~ImmutableFlag()
{
    // Without clearing it the temporary folder could never be removed.
    if (m_set)
        runChattr(QStringLiteral("-i"), m_path);
}
