#include "CopyEngine.h"

#include "CopyProgress.h"
#include "FileAttributes.h"

#include "SystemError.h"

#include <QFile>

#include <algorithm>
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

// Position of the name inside a path: after its last "/".
qsizetype nameStart(const QByteArray &path)
{
    return path.lastIndexOf('/') + 1;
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

bool CopyEngine::isOutdated(const struct stat &target, const struct timespec &sourceTime)
{
    const qint64 granularity = std::max(Millisecond, m_copier.targetTimeGranularity());
    return step(nanoseconds(target.st_mtim), granularity) < step(nanoseconds(sourceTime), granularity);
}

// The list comes folder by folder, so the folders are opened (and a missing
// target folder started) once per run of files from the same folder.
void CopyEngine::enterFolders(const QByteArray &source, qsizetype sourceName, const QByteArray &target,
                              qsizetype targetName, const std::vector<CopyCandidate> &files,
                              QStringList &errorList, QStringList &copiedList)
{
    if (!m_foldersSet || QByteArrayView(source).first(sourceName) != m_sourceFolder) {
        m_sourceFolder = source.left(sourceName);
        m_copier.setSourceFolder(m_sourceFolder);
    }
    if (!m_foldersSet || QByteArrayView(target).first(targetName) != m_targetFolder) {
        finishFolder(files, errorList, copiedList);
        m_targetFolder = target.left(targetName);
        m_copier.setTargetFolder(m_targetFolder);
    }
    m_foldersSet = true;
}

// Gives a folder that was filled under a temporary name its own name. The
// copies in it were counted when made; one that cannot be moved into place
// (someone created the folder meanwhile and the move failed) is taken back
// and reported. Archive bits are cleared only now, once the copies are there.
void CopyEngine::finishFolder(const std::vector<CopyCandidate> &files, QStringList &errorList,
                              QStringList &copiedList)
{
    if (!m_copier.targetIsPending())
        return;
    const std::vector<std::pair<QByteArray, int>> failures = m_copier.finishTargetFolder();
    for (const PendingCopy &copy : m_pending) {
        const CopyCandidate &file = files[copy.index];
        const auto failed = std::find_if(failures.begin(), failures.end(),
                                         [&copy](const auto &failure) { return failure.first == copy.targetName; });
        if (failed == failures.end()) {
            resetArchiveBit(file, copy.copiedStatus);
            continue;
        }
        countCopied(file, false, -1);
        if (m_profile.ChkProtForCopiedFiles)
            copiedList.removeOne(file.source);
        reportError(file.source, failed->second, errorList);
    }
    m_pending.clear();
}

void CopyEngine::countCopied(const CopyCandidate &file, bool existed, int direction)
{
    if (existed) {
        m_counters.FFileCountUpdated += direction;
        m_counters.FFileSizeUpdated += direction * file.size;
    } else {
        m_counters.FFileCountNew += direction;
        m_counters.FFileSizeNew += direction * file.size;
    }
}

// The stamp describes the state that was copied: a write during the copy
// leaves the archive bit set, so the next run takes the file again.
void CopyEngine::resetArchiveBit(const CopyCandidate &file, const struct stat &sourceStatus)
{
    if (!m_profile.ChkResetArchive)
        return;
    const QByteArray source = QFile::encodeName(file.source);
    if (FileAttributes::hasArchiveBit(source, sourceStatus))
        FileAttributes::clearArchiveBit(source, sourceStatus);
}

void CopyEngine::reportError(const QString &source, int errorNumber, QStringList &errorList)
{
    const QString line = ErrorLine(source, errorNumber);
    errorList.append(line);
    m_progress.LogError(line);
}

void CopyEngine::CopyFiles(const std::vector<CopyCandidate> &files, QStringList &errorList, QStringList &copiedList,
                           const std::vector<struct timespec> *listedTimes)
{
    errorList.clear();
    m_foldersSet = false;
    if (listedTimes && listedTimes->size() != files.size())
        listedTimes = nullptr;
    for (size_t index = 0; index < files.size(); ++index) {
        if (m_progress.CancelRequested())
            break;
        const CopyCandidate &file = files[index];
        const QByteArray source = QFile::encodeName(file.source);
        const QByteArray target = QFile::encodeName(file.destination);
        const qsizetype sourceName = nameStart(source);
        const qsizetype targetName = nameStart(target);
        enterFolders(source, sourceName, target, targetName, files, errorList, copiedList);

        struct stat targetStatus;
        // A folder under the destination name counts as no copy; the copy then fails on it.
        const bool exists = m_copier.statTarget(target.constData() + targetName, targetStatus)
            && !S_ISDIR(targetStatus.st_mode);
        // A copy that is current by the listed time needs no second look at
        // the source; one that may be older is compared with the source now.
        // A missing copy is simply made: the copy reads the source's state.
        int sourceError = 0;
        bool updated = false;
        if (exists && !(listedTimes && !isOutdated(targetStatus, (*listedTimes)[index]))) {
            struct stat sourceStatus;
            sourceError = m_copier.statSource(source.constData() + sourceName, sourceStatus);
            updated = sourceError == 0 && isOutdated(targetStatus, sourceStatus.st_mtim);
        }

        m_counters.FFileSizeAll += file.size;
        m_progress.ShowFileProgress(int(index), file.source, int(errorList.size()), file.size, m_counters);
        if (exists && !updated)
            continue;

        struct stat copiedStatus;
        const int error = sourceError != 0 ? sourceError
                                           : m_copier.copy(source.constData() + sourceName,
                                                           target.constData() + targetName, exists, copiedStatus);
        if (error != 0) {
            reportError(file.source, error, errorList);
            continue;
        }
        if (m_profile.ChkProtForCopiedFiles)
            copiedList.append(file.source);
        countCopied(file, exists);
        if (m_copier.targetIsPending())
            m_pending.push_back({index, target.mid(targetName), copiedStatus});
        else
            resetArchiveBit(file, copiedStatus);
    }
    finishFolder(files, errorList, copiedList);
}
