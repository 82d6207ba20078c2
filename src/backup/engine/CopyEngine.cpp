#include "CopyEngine.h"

#include "CopyProgress.h"
#include "FileAttributes.h"
#include "WindowsName.h"

#include "NativePath.h"
#include "SystemError.h"

#include <algorithm>
#include <cerrno>
#include <utility>

namespace {

constexpr qint64 Millisecond = 1000 * 1000;
constexpr qint64 Hour = 3600LL * 1000 * Millisecond;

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
qsizetype nameStart(const QString &path)
{
    return path.lastIndexOf(QLatin1Char('/')) + 1;
}

// The folder part of `path` below its first `root` characters, as native names.
QByteArray relativeFolder(const QString &path, qsizetype root, qsizetype nameAt)
{
    root = std::min({root, nameAt, path.size()});
    return NativePath::encode(QStringView(path).sliced(root, std::max<qsizetype>(nameAt - 1 - root, 0)));
}

QByteArray rootFolder(const QString &path, qsizetype root, qsizetype nameAt)
{
    return NativePath::encode(QStringView(path).first(std::min({root, nameAt, path.size()})));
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
    if (errorNumber == DataCopier::SourceChanged)
        return QStringLiteral("%1 wurde während des Kopierens geändert").arg(NativePath::display(source));
    QString text = SystemErrorText(errorNumber);
    while (!text.isEmpty() && (text.back().isSpace() || text.back() == QLatin1Char('.')))
        text.chop(1);
    return QStringLiteral("%1 - %2").arg(NativePath::display(source), text);
}

bool CopyEngine::isOutdated(const struct stat &target, const struct timespec &sourceTime, qint64 sourceSize) const
{
    const FileSystemTraits &traits = m_copier.targetTraits();
    const qint64 granularity = std::max(Millisecond, traits.timeGranularity);
    const qint64 targetTime = nanoseconds(target.st_mtim);
    const qint64 sourceStep = step(nanoseconds(sourceTime), granularity);
    if (step(targetTime, granularity) >= sourceStep)
        return false;
    // The same copy read in another UTC offset (the size tells a real change apart).
    const bool hourOff = traits.storesLocalTime && qint64(target.st_size) == sourceSize
        && step(targetTime + Hour, granularity) == sourceStep;
    return !hourOff;
}

bool CopyEngine::isKnownCurrent(const char *targetName, const struct timespec &sourceTime, qint64 sourceSize) const
{
    const DestinationSnapshot::File *known = m_knownTarget ? m_knownTarget->find(targetName) : nullptr;
    return known && S_ISREG(known->mode) && !isOutdated(known->status(), sourceTime, sourceSize);
}

// Another source file already took this destination path, or one that
// differs from it only in letter case on a destination that ignores case.
bool CopyEngine::takesThePlaceOfAnother(const std::vector<CopyCandidate> &files, size_t index)
{
    const QString folded = files[index].destination.toCaseFolded();
    const size_t hash = qHash(folded);
    const auto [first, last] = m_foldedDestinations.equal_range(hash);
    for (auto it = first; it != last; ++it) {
        const QString &earlier = files[it->second].destination;
        if (earlier == files[index].destination)
            return false; // the same file listed twice: the second time it is current
        if (earlier.toCaseFolded() == folded)
            return true;
    }
    m_foldedDestinations.emplace(hash, index);
    return false;
}

// Why a file cannot go to its destination at all on this file system: EINVAL
// for a refused name, EEXIST when it would overwrite another file's copy.
int CopyEngine::refusal(const std::vector<CopyCandidate> &files, size_t index, const QByteArray &targetName)
{
    const FileSystemTraits &traits = m_copier.targetTraits();
    if (traits.refusesWindowsNames && WindowsName::isRefused(targetName))
        return EINVAL;
    if (traits.ignoresCase && takesThePlaceOfAnother(files, index))
        return EEXIST;
    return 0;
}

// The list comes folder by folder, so the folders are opened (and a missing
// target folder started) once per run of files from the same folder. A
// folder being filled under a temporary name is finished first, while the
// source folder of its files is still the open one.
CopyEngine::NamesInFolders CopyEngine::enterFoldersOf(const CopyCandidate &file)
{
    const qsizetype sourceName = nameStart(file.source);
    const qsizetype targetName = nameStart(file.destination);
    enterFolders(file, sourceName, targetName);
    return {NativePath::encode(QStringView(file.source).sliced(sourceName)),
            NativePath::encode(QStringView(file.destination).sliced(targetName))};
}

void CopyEngine::enterFolders(const CopyCandidate &file, qsizetype sourceName, qsizetype targetName)
{
    const QStringView sourceFolder = QStringView(file.source).first(sourceName);
    const QStringView targetFolder = QStringView(file.destination).first(targetName);
    const bool sourceChanged = !m_foldersSet || sourceFolder != m_sourceFolder;
    const bool targetChanged = !m_foldersSet || targetFolder != m_targetFolder;
    bool finished = false;
    if (sourceChanged || targetChanged)
        finished = m_copier.finishTargetFolder();
    if (sourceChanged) {
        m_sourceFolder = sourceFolder.toString();
        m_copier.setSourceFolder(rootFolder(file.source, file.sourceRoot, sourceName),
                                 relativeFolder(file.source, file.sourceRoot, sourceName));
    }
    if (targetChanged || finished) {
        m_targetFolder = targetFolder.toString();
        m_copier.setTargetFolder(rootFolder(file.destination, file.destinationRoot, targetName),
                                 relativeFolder(file.destination, file.destinationRoot, targetName));
        // The snapshot's listing of exactly the folder the copier has open.
        // Where renames restamp copies, opening the folder may have given
        // copies an older time since the listing: the listing is not used.
        struct stat folder;
        m_knownTarget = m_snapshot && !m_copier.targetIsPending() && m_copier.targetTraits().renameKeepsTime
                && m_copier.statTarget(".", folder)
            ? m_snapshot->folder(folder)
            : nullptr;
    }
    m_foldersSet = true;
}

// Told for each waiting copy as it takes its name, in list order. Only a
// copy that got its name is counted and listed as copied; one that did not
// is an error line. Archive bits are cleared only now, once the copies are there.
FileCopier::NamedCopy CopyEngine::namedCopyHandler(const std::vector<CopyCandidate> &files, QStringList &errorList,
                                                   QStringList &copiedList)
{
    return [this, &files, &errorList, &copiedList](int error, int sourceFolderFd) {
        const WaitingCopy copy = std::move(m_waiting.front());
        m_waiting.pop_front();
        const CopyCandidate &file = files[copy.index];
        m_waitingDestinations.remove(file.destination);
        if (error != 0) {
            if (!defersForSpace(copy.index, error))
                reportError(file.source, error, errorList);
            return;
        }
        if (m_profile.ChkProtForCopiedFiles)
            copiedList.append(NativePath::display(file.source));
        countCopied(file, copy.existed);
        resetArchiveBit(file, sourceFolderFd, copy, errorList);
    };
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

// The stamp describes the state that was copied: a write during the copy
// leaves the archive bit set, so the next run takes the file again.
// A file that cannot take the mark would be copied again on every run
// without a word: that is an error line.
void CopyEngine::resetArchiveBit(const CopyCandidate &file, int sourceFolderFd, const WaitingCopy &copy,
                                 QStringList &errorList)
{
    if (!m_profile.ChkResetArchive)
        return;
    const int error = FileAttributes::clearArchiveBitAt(sourceFolderFd, copy.sourceName.constData(), copy.copiedStatus);
    if (error != 0)
        reportError(file.source, error, errorList);
}

void CopyEngine::reportError(const QString &source, int errorNumber, QStringList &errorList)
{
    // A copy stopped by the user's cancel is no failure of its own: the run's
    // cancel line says why it is missing.
    if (errorNumber == ECANCELED && m_progress.CancelRequested())
        return;
    const QString line = ErrorLine(source, errorNumber);
    errorList.append(line);
    m_progress.LogError(line);
}

// A copy that failed for want of space waits to be tried again alone,
// unless it is such a try itself.
bool CopyEngine::defersForSpace(size_t index, int errorNumber)
{
    if (m_copyingAlone || (errorNumber != ENOSPC && errorNumber != EDQUOT))
        return false;
    m_outOfSpace.push_back({index, errorNumber});
    return true;
}

// The copies that failed for want of space, one by one once everything
// waiting has its name (its failures for space join them). A cancel
// leaves their error lines.
void CopyEngine::retryOutOfSpace(const std::vector<CopyCandidate> &files, QStringList &errorList,
                                 const FileCopier::NamedCopy &named)
{
    if (m_outOfSpace.empty() || m_copyingAlone)
        return;
    m_copier.nameWaitingCopies(named);
    m_copyingAlone = true;
    for (const OutOfSpace &failed : std::exchange(m_outOfSpace, {})) {
        if (m_progress.CancelRequested())
            reportError(files[failed.index].source, failed.error, errorList);
        else
            copyAlone(files, failed.index, errorList, named);
    }
    m_copyingAlone = false;
}

// The old copies replaced so far are let go of (their blocks are free),
// then the copy is written, synced and named before anything else.
void CopyEngine::copyAlone(const std::vector<CopyCandidate> &files, size_t index, QStringList &errorList,
                           const FileCopier::NamedCopy &named)
{
    m_copier.releaseReplacedCopies();
    const CopyCandidate &file = files[index];
    const auto [source, target] = enterFoldersOf(file);
    struct stat targetStatus;
    const bool exists = m_copier.statTarget(target.constData(), targetStatus) && !S_ISDIR(targetStatus.st_mode);
    struct stat copiedStatus;
    const int error = m_copier.copy(source.constData(), target.constData(), exists, copiedStatus);
    if (error == FileCopier::SkippedLinkToFolder)
        return;
    if (error != 0) {
        reportError(file.source, error, errorList);
        return;
    }
    m_waiting.push_back({index, exists, source, copiedStatus});
    m_waitingDestinations.insert(file.destination);
    m_copier.nameWaitingCopies(named);
}

void CopyEngine::CopyFiles(const std::vector<CopyCandidate> &files, QStringList &errorList, QStringList &copiedList,
                           const std::vector<struct timespec> *listedTimes)
{
    errorList.clear();
    m_foldersSet = false;
    m_foldedDestinations.clear();
    m_outOfSpace.clear();
    if (listedTimes && listedTimes->size() != files.size())
        listedTimes = nullptr;
    const FileCopier::NamedCopy named = namedCopyHandler(files, errorList, copiedList);
    for (size_t index = 0; index < files.size(); ++index) {
        if (m_progress.CancelRequested())
            break;
        // A file listed a second time (by overlapping entries) is compared
        // with its copy only once that copy has its name.
        if (m_waitingDestinations.contains(files[index].destination))
            m_copier.nameWaitingCopies(named);
        else if (m_copier.batchIsFull())
            m_copier.passOnFullBatch(named);
        retryOutOfSpace(files, errorList, named);
        const CopyCandidate &file = files[index];
        const auto [source, target] = enterFoldersOf(file);

        const int refused = refusal(files, index, target);
        const bool timeListed = listedTimes && (*listedTimes)[index].tv_nsec >= 0;
        const bool knownCurrent = refused == 0 && timeListed
            && isKnownCurrent(target.constData(), (*listedTimes)[index], file.size);
        struct stat targetStatus;
        // A folder under the destination name counts as no copy; the copy then fails on it.
        const bool exists = knownCurrent
            || (refused == 0 && m_copier.statTarget(target.constData(), targetStatus) && !S_ISDIR(targetStatus.st_mode));
        // A link standing where the copy of a file belongs is replaced whatever its own time says.
        const bool linkInTheWay = !knownCurrent && exists && S_ISLNK(targetStatus.st_mode);
        // A copy that is current by the listed time needs no second look at
        // the source; one that may be older is compared with the source now.
        // A missing copy is simply made: the copy reads the source's state.
        const bool currentAsListed = knownCurrent
            || (exists && timeListed && !isOutdated(targetStatus, (*listedTimes)[index], file.size));
        int sourceError = refused;
        bool updated = false;
        bool linkToFolder = false;
        if (exists && (linkInTheWay || !currentAsListed)) {
            struct stat sourceStatus;
            sourceError = m_copier.statSource(source.constData(), sourceStatus);
            // Without links at the destination a link's copy is the file it points to.
            if (sourceError == 0 && S_ISLNK(sourceStatus.st_mode) && !m_copier.targetTraits().holdsLinks)
                sourceError = m_copier.statSourceFollowing(source.constData(), sourceStatus);
            linkToFolder = sourceError == 0 && S_ISDIR(sourceStatus.st_mode);
            updated = sourceError == 0 && !linkToFolder
                && ((linkInTheWay && !S_ISLNK(sourceStatus.st_mode))
                    || isOutdated(targetStatus, sourceStatus.st_mtim, qint64(sourceStatus.st_size)));
        }

        m_counters.FFileSizeAll += file.size;
        m_progress.ShowFileProgress(int(index), file.source, int(errorList.size()), file.size, m_counters);
        // A source that cannot be looked at leaves its old copy as it is: an error, not "current".
        if (exists && !updated && sourceError == 0)
            continue;

        struct stat copiedStatus;
        const int error = sourceError != 0
            ? sourceError
            : m_copier.copy(source.constData(), target.constData(), exists, copiedStatus);
        if (error == FileCopier::SkippedLinkToFolder)
            continue;
        if (defersForSpace(index, error)) {
            retryOutOfSpace(files, errorList, named);
            continue;
        }
        if (error != 0) {
            // A folder or copy the destination refuses is named by its destination path.
            reportError(sourceError == 0 && m_copier.failedAtTarget() ? file.destination : file.source, error,
                        errorList);
            continue;
        }
        m_waiting.push_back({index, exists, source, copiedStatus});
        m_waitingDestinations.insert(file.destination);
    }
    // Also after a cancel: the copies written so far are complete.
    m_copier.finishTargetFolder();
    m_copier.nameWaitingCopies(named);
    retryOutOfSpace(files, errorList, named);
}

int CopyEngine::MakeFolder(const QString &source, qsizetype sourceRoot, const QString &target, qsizetype targetRoot)
{
    const qsizetype sourceEnd = source.size() + 1; // the folder itself, as if a name followed
    const qsizetype targetEnd = target.size() + 1;
    return m_copier.makeFolder(rootFolder(source, sourceRoot, sourceEnd), relativeFolder(source, sourceRoot, sourceEnd),
                               rootFolder(target, targetRoot, targetEnd), relativeFolder(target, targetRoot, targetEnd));
}

void CopyEngine::MatchFolder(const QString &target, qsizetype targetRoot, const struct stat &source)
{
    const qsizetype targetEnd = target.size() + 1; // the folder itself, as if a name followed
    m_copier.matchFolder(rootFolder(target, targetRoot, targetEnd), relativeFolder(target, targetRoot, targetEnd),
                         source);
}
