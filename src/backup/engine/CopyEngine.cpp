#include "CopyEngine.h"

#include "CopyProgress.h"
#include "FileAttributes.h"
#include "ForceFolders.h"

#include "SystemError.h"

#include <QFile>

#include <cerrno>

namespace {

constexpr qint64 Millisecond = 1000 * 1000;

qint64 nanoseconds(const struct timespec &time)
{
    return qint64(time.tv_sec) * 1000 * Millisecond + time.tv_nsec;
}

// Floor division, so times before 1970 fall into the right step too.
qint64 step(qint64 value, qint64 granularity)
{
    qint64 quotient = value / granularity;
    if (value % granularity < 0)
        --quotient;
    return quotient;
}

bool isFolder(const QByteArray &path)
{
    struct stat status;
    return stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

CopyEngine::CopyEngine(const BackupProfile &profile, CopyProgress &progress, CopyCounters &counters)
    : m_profile(profile)
    , m_progress(progress)
    , m_counters(counters)
    , m_copier(&progress)
{
}

QString CopyEngine::ErrorLine(const QString &source, int errorNumber)
{
    QString text = SystemErrorText(errorNumber);
    while (!text.isEmpty() && (text.back().isSpace() || text.back() == QLatin1Char('.')))
        text.chop(1);
    return QStringLiteral("%1 - %2").arg(source, text);
}

bool CopyEngine::isOutdated(const struct stat &target, const struct stat &source, const QByteArray &targetFolder)
{
    const qint64 granularity = std::max(Millisecond, m_copier.timeGranularity(targetFolder, target.st_dev));
    return step(nanoseconds(target.st_mtim), granularity) < step(nanoseconds(source.st_mtim), granularity);
}

// Folders are checked once per run of files into the same folder: the list
// comes folder by folder, so this costs one stat per folder, not per file.
void CopyEngine::ensureFolder(const QByteArray &folder)
{
    if (folder.isEmpty() || folder == m_lastFolder)
        return;
    m_lastFolder = folder;
    if (!isFolder(folder))
        ForceFolders(QFile::decodeName(folder)); // a failure shows as the copy's error
}

void CopyEngine::countCopied(const CopyCandidate &file, bool existed)
{
    if (existed) {
        ++m_counters.FFileCountUpdated;
        m_counters.FFileSizeUpdated += file.size;
    } else {
        ++m_counters.FFileCountNew;
        m_counters.FFileSizeNew += file.size;
    }
}

void CopyEngine::CopyFiles(const std::vector<CopyCandidate> &files, QStringList &errorList, QStringList &copiedList)
{
    errorList.clear();
    for (size_t index = 0; index < files.size(); ++index) {
        if (m_progress.CancelRequested())
            break;
        const CopyCandidate &file = files[index];
        const QByteArray source = QFile::encodeName(file.source);
        const QByteArray target = QFile::encodeName(file.destination);
        const QByteArray folder = target.left(target.lastIndexOf('/') + 1);
        ensureFolder(folder);

        struct stat targetStatus;
        struct stat sourceStatus;
        // A folder under the destination name counts as no copy; the copy then fails on it.
        const bool exists = lstat(target.constData(), &targetStatus) == 0 && !S_ISDIR(targetStatus.st_mode);
        const bool sourceFound = lstat(source.constData(), &sourceStatus) == 0;
        const int sourceError = sourceFound ? 0 : errno;
        const bool updated = exists && sourceFound && isOutdated(targetStatus, sourceStatus, folder);

        m_counters.FFileSizeAll += file.size;
        m_progress.ShowFileProgress(int(index), file.source, int(errorList.size()), file.size, m_counters);
        if (exists && !updated)
            continue;

        const int error = sourceFound ? m_copier.copy(source, sourceStatus, target) : sourceError;
        if (error != 0) {
            const QString line = ErrorLine(file.source, error);
            errorList.append(line);
            m_progress.LogError(line);
            continue;
        }
        if (m_profile.ChkProtForCopiedFiles)
            copiedList.append(file.source);
        countCopied(file, exists);
        // The stamp describes the state that was copied: a write during the
        // copy leaves the archive bit set, so the next run takes the file again.
        if (m_profile.ChkResetArchive && FileAttributes::hasArchiveBit(source, sourceStatus))
            FileAttributes::clearArchiveBit(source, sourceStatus);
    }
}
