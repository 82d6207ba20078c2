/*
 * Appends launch and trace lines to the log file. Both public entry points go through
 * WriteLogLine, which checks the switch and the folder, builds the line from FormatMoment and the
 * flattened fields, and hands its UTF-8 bytes to appendLine. appendLine opens, locks, writes and
 * closes the file for every line, so no descriptor is kept between calls. Failures come back as an
 * errno value and are reported to the debug log only.
 */
#include "TLogger.h"

#include "LocaleFormat.h"
#include "SystemError.h"
#include "tbxGlobals.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace scheduler::tasks {

namespace {

// Each CR and each LF becomes one blank, so a CR LF pair inside a field leaves two blanks.
QString oneLine(QString text)
{
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

bool folderExists(const QString &path)
{
    // A path without any slash counts as having no folder, so nothing is logged; a path directly
    // under the root checks "/".
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return false;
    return QFileInfo(slash == 0 ? QStringLiteral("/") : path.left(slash)).isDir();
}

bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        // An interrupted write is retried; a return of zero or another failure ends the loop, and
        // a short write goes on from the bytes already done.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

// Appends `line`, with the header in front when the file is still empty. Returns 0 or the errno.
int appendLine(const QString &path, const QByteArray &line)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    int error = 0;
    // The lock is retried after a signal; any other error skips the write but still closes the
    // descriptor.
    while (::flock(fd, LOCK_EX) < 0) {
        if (errno != EINTR) {
            error = errno;
            break;
        }
    }
    struct stat info {};
    if (!error && ::fstat(fd, &info) < 0)
        error = errno;
    if (!error) {
        // Decided under the lock, so two processes starting a new file write one header.
        const QByteArray bytes = info.st_size == 0 ? QByteArray(TLogger::Header) + '\r' + line : line;
        if (!writeAll(fd, bytes))
            error = errno ? errno : EIO;
    }
    // A close error is reported only when nothing failed before, so the first error is kept;
    // closing also releases the lock.
    if (::close(fd) < 0 && !error)
        error = errno;
    return error;
}

} // namespace

TLogger::TLogger(const shared::Clock &clock)
    : m_clock(&clock)
{
}

QString TLogger::FormatMoment(shared::DateTime moment)
{
    const QDate date = moment.date();
    const QTime time = moment.time();
    const QChar separator = shared::LocaleFormat::user().timeSeparator();
    const auto two = [](int number) { return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0')); };
    return QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0')) + QLatin1Char('-') + two(date.month())
           + QLatin1Char('-') + two(date.day()) + QLatin1Char(' ') + two(time.hour()) + separator
           + two(time.minute()) + separator + two(time.second());
}

void TLogger::LogExecution(shared::DateTime dateTime, const QString &taskName, const QString &result)
{
    WriteLogLine(taskName, result, dateTime);
}

void TLogger::LogDebugInfo(const QString &remark, const QString &taskName)
{
    // Trace lines take their moment from the clock, while launch lines use the moment the caller
    // passes.
    if (FDebugLog)
        WriteLogLine(taskName, remark, m_clock->now());
}

void TLogger::WriteLogLine(const QString &taskName, const QString &text, shared::DateTime moment)
{
    if (!FUseLogfile || !folderExists(FLogFilePath))
        return;
    const QString line = FormatMoment(moment) + QLatin1Char(';') + oneLine(taskName) + QLatin1Char(';')
                         + oneLine(text) + QLatin1Char('\r');
    const int error = appendLine(FLogFilePath, line.toUtf8());
    if (error != 0) {
        shared::WriteDebugLog(shared::llError, QStringLiteral("Die Protokolldatei %1 kann nicht geschrieben werden: %2")
                                   .arg(FLogFilePath, shared::SystemErrorText(error)));
    }
}

} // namespace scheduler::tasks
