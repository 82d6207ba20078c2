#include "CopyEngine.h"

#include "CopyProgress.h"
#include "CopyRule.h"
#include "FileAttributes.h"
#include "WindowsName.h"

#include "NativePath.h"
#include "SystemError.h"

#include <algorithm>
#include <cerrno>
#include <utility>

namespace backup::engine {

CopyEngine::CopyEngine(const profile::BackupProfile &profile, CopyProgress &progress, CopyCounters &counters)
    : m_profile(profile)
    , m_progress(progress)
    , m_counters(counters)
    , m_copier(&progress)
{
    m_copier.setReadingBack(profile.verifyCopies);
}

namespace {

// The system's text without its final blanks, line breaks and periods.
QString systemText(int errorNumber)
{
    QString text = shared::SystemErrorText(errorNumber);
    while (!text.isEmpty() && (text.back().isSpace() || text.back() == QLatin1Char('.')))
        text.chop(1);
    return text;
}

} // namespace

QString CopyEngine::ErrorLine(const QString &source, int errorNumber)
{
    if (errorNumber == DataCopier::SourceChanged)
        return QStringLiteral("%1 wurde während des Kopierens geändert").arg(shared::NativePath::display(source));
    if (errorNumber == CopyReadBack::Mismatch)
        return QStringLiteral("%1 - Die Kopie stimmt nach dem Schreiben nicht mit der Quelle überein")
            .arg(shared::NativePath::display(source));
    if (CopyReadBack::isReadBackError(errorNumber))
        return QStringLiteral("%1 - Die Kopie kann nach dem Schreiben nicht gelesen werden: %2")
            .arg(shared::NativePath::display(source), systemText(CopyReadBack::systemError(errorNumber)));
    return QStringLiteral("%1 - %2").arg(shared::NativePath::display(source), systemText(errorNumber));
}

bool CopyEngine::isOutdated(const struct stat &target, const struct timespec &sourceTime, qint64 sourceSize) const
{
    return CopyRule::isOutdated(m_copier.targetTraits(), target, sourceTime, sourceSize);
}

bool CopyEngine::isKnownCurrent(const char *targetName, const struct timespec &sourceTime, qint64 sourceSize) const
{
    const DestinationSnapshot::File *known = m_knownTarget ? m_knownTarget->find(targetName) : nullptr;
    return known && S_ISREG(known->mode) && !isOutdated(known->status(), sourceTime, sourceSize);
}

// The id of the case-folded path of a destination folder: folders whose
// paths differ only in letter case share it. Worked out from the nearest
// folder above whose id is known, so each folder is folded once.
std::uint32_t CopyEngine::foldedTarget(const FolderTree &targets, std::uint32_t node)
{
    if (m_foldedTargets.size() < targets.size())
        m_foldedTargets.resize(targets.size(), FolderTree::NoNode);
    std::vector<std::uint32_t> down;
    for (; node != FolderTree::NoNode && m_foldedTargets[node] == FolderTree::NoNode; node = targets.parent(node))
        down.push_back(node);
    std::uint32_t id = node == FolderTree::NoNode ? FolderTree::NoNode : m_foldedTargets[node];
    for (auto it = down.rbegin(); it != down.rend(); ++it) {
        const auto key = std::make_pair(id, shared::NativePath::decode(targets.name(*it)).toCaseFolded());
        id = m_foldedIds.value(key, std::uint32_t(m_foldedIds.size()));
        m_foldedIds.insert(key, id);
        m_foldedTargets[*it] = id;
    }
    return id;
}

// Another source file already took this destination path, or one that
// differs from it only in letter case on a destination that ignores case.
bool CopyEngine::takesThePlaceOfAnother(const SelectedFiles &selection, size_t index)
{
    const CopyCandidate &file = selection.files[index];
    const std::uint32_t target = selection.folders.at(file.folder).target;
    const auto folded = std::make_pair(foldedTarget(selection.targets, target),
                                       shared::NativePath::decode(file.name).toCaseFolded());
    const auto earlier = m_foldedDestinations.constFind(folded);
    if (earlier == m_foldedDestinations.cend()) {
        m_foldedDestinations.insert(folded, index);
        return false;
    }
    const CopyCandidate &first = selection.files[earlier.value()];
    // The same file listed twice: the second time it is current.
    return selection.folders.at(first.folder).target != target || first.name != file.name;
}

// Why a file cannot go to its destination at all on this file system: EINVAL
// for a refused name, EEXIST when it would overwrite another file's copy.
int CopyEngine::refusal(const SelectedFiles &selection, size_t index)
{
    const FileSystemTraits &traits = m_copier.targetTraits();
    if (traits.refusesWindowsNames && WindowsName::isRefused(selection.files[index].name))
        return EINVAL;
    if (traits.ignoresCase && takesThePlaceOfAnother(selection, index))
        return EEXIST;
    return 0;
}

// The cursors follow the trees of one selection at a time.
void CopyEngine::useSelection(const SelectedFiles &selection)
{
    if (m_selection == &selection)
        return;
    m_selection = &selection;
    m_sources.emplace(selection.sources);
    m_named.emplace(selection.sources);
    m_copier.setTargetTree(selection.targetRoot(), selection.targets);
    m_foldersSet = false;
}

QString CopyEngine::sourceText(const CopyCandidate &file) const
{
    return m_sourceFolder + shared::NativePath::decode(file.name);
}

// The list comes folder by folder, so the folders are opened (and a missing
// target folder started) once per run of files from the same folder. A
// folder being filled under a temporary name is finished first, while the
// source folder of its files is still the open one.
// Two walked folders of the same path (entries that overlap) count as one
// source folder, as destination folders of the same path are one node.
void CopyEngine::enterFoldersOf(const SelectedFiles &selection, const CopyCandidate &file)
{
    const std::uint32_t target = selection.folders.at(file.folder).target;
    bool sourceChanged = !m_foldersSet;
    QString sourceFolder;
    if (!m_foldersSet || file.folder != m_sources->node()) {
        sourceFolder = SelectedFiles::prefix(selection.entryPaths.at(selection.folders.at(file.folder).entryIndex),
                                             m_sources->moveTo(file.folder));
        sourceChanged = sourceChanged || sourceFolder != m_sourceFolder;
    }
    const bool targetChanged = !m_foldersSet || target != m_targetFolder;
    bool finished = false;
    if (sourceChanged || targetChanged)
        finished = m_copier.finishTargetFolder();
    if (sourceChanged) {
        m_sourceFolder = sourceFolder;
        m_copier.setSourceFolder(selection.sourceRoot(file.folder), m_sources->path());
    }
    if (targetChanged || finished) {
        m_targetFolder = target;
        m_copier.setTargetFolder(target);
        // The snapshot's listing of exactly the folder the copier has open.
        // Where renames restamp copies, opening the folder may have given
        // copies an older time since the listing: the listing is not used.
        const struct stat *folder = m_copier.targetFolderStatus();
        m_knownTarget = m_snapshot && folder && m_copier.targetTraits().renameKeepsTime ? m_snapshot->folder(*folder)
                                                                                        : nullptr;
    }
    m_foldersSet = true;
}

// Told for each waiting copy as it takes its name, in list order. Only a
// copy that got its name is counted and listed as copied; one that did not
// is an error line. Archive bits are cleared only now, once the copies are there.
FileCopier::NamedCopy CopyEngine::namedCopyHandler(const SelectedFiles &selection, QStringList &errorList,
                                                   shared::SpooledLines &copiedList)
{
    return [this, &selection, &errorList, &copiedList](int error, int sourceFolderFd) {
        const WaitingCopy copy = std::move(m_waiting.front());
        m_waiting.pop_front();
        const CopyCandidate &file = selection.files[copy.index];
        m_waitingDestinations.remove({selection.folders.at(file.folder).target, file.name});
        // The copies come in list order: the cursor moves on from the folder of the one before.
        const auto source = [&] {
            return SelectedFiles::prefix(selection.entryPaths.at(selection.folders.at(file.folder).entryIndex),
                                         m_named->moveTo(file.folder))
                + shared::NativePath::decode(file.name);
        };
        if (error != 0) {
            if (!defersForSpace(copy.index, error))
                reportError(source(), error, errorList);
            return;
        }
        if (m_profile.reportCopiedFiles)
            copiedList.append(shared::NativePath::display(source()));
        countCopied(file, copy.existed);
        if (const int archiveError = resetArchiveBit(sourceFolderFd, copy); archiveError != 0)
            reportError(source(), archiveError, errorList);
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
// without a word: that is an error line. 0 or the errno.
int CopyEngine::resetArchiveBit(int sourceFolderFd, const WaitingCopy &copy)
{
    if (!m_profile.resetArchive)
        return 0;
    return FileAttributes::clearArchiveBitAt(sourceFolderFd, copy.sourceName.constData(), copy.copiedStatus);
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
void CopyEngine::retryOutOfSpace(const SelectedFiles &selection, QStringList &errorList,
                                 const FileCopier::NamedCopy &named)
{
    if (m_outOfSpace.empty() || m_copyingAlone)
        return;
    m_copier.nameWaitingCopies(named);
    m_copyingAlone = true;
    for (const OutOfSpace &failed : std::exchange(m_outOfSpace, {})) {
        if (m_progress.CancelRequested())
            reportError(selection.sourcePath(selection.files[failed.index]), failed.error, errorList);
        else
            copyAlone(selection, failed.index, errorList, named);
    }
    m_copyingAlone = false;
}

// The old copies replaced so far are let go of (their blocks are free),
// then the copy is written, synced and named before anything else.
void CopyEngine::copyAlone(const SelectedFiles &selection, size_t index, QStringList &errorList,
                           const FileCopier::NamedCopy &named)
{
    m_copier.releaseReplacedCopies();
    const CopyCandidate &file = selection.files[index];
    enterFoldersOf(selection, file);
    const char *name = file.name.constData();
    struct stat targetStatus;
    const bool exists = m_copier.statTarget(name, targetStatus) && !S_ISDIR(targetStatus.st_mode);
    struct stat copiedStatus;
    const int error = m_copier.copy(name, name, exists, copiedStatus);
    if (error == FileCopier::SkippedLinkToFolder)
        return;
    if (error != 0) {
        reportError(sourceText(file), error, errorList);
        return;
    }
    m_waiting.push_back({index, exists, file.name, copiedStatus});
    m_waitingDestinations.insert({selection.folders.at(file.folder).target, file.name});
    m_copier.nameWaitingCopies(named);
}

void CopyEngine::CopyFiles(const SelectedFiles &selection, QStringList &errorList, shared::SpooledLines &copiedList,
                           const ListedTimes *listedTimes)
{
    const FileList &files = selection.files;
    errorList.clear();
    useSelection(selection);
    m_foldersSet = false;
    m_foldedTargets.clear();
    m_foldedIds.clear();
    m_foldedDestinations.clear();
    m_outOfSpace.clear();
    if (listedTimes && listedTimes->size() != files.size())
        listedTimes = nullptr;
    const FileCopier::NamedCopy named = namedCopyHandler(selection, errorList, copiedList);
    for (size_t index = 0; index < files.size(); ++index) {
        if (m_progress.CancelRequested())
            break;
        const CopyCandidate &file = files[index];
        const TargetName targetName{selection.folders.at(file.folder).target, file.name};
        // A file listed a second time (by overlapping entries) is compared
        // with its copy only once that copy has its name.
        if (m_waitingDestinations.contains(targetName))
            m_copier.nameWaitingCopies(named);
        else if (m_copier.batchIsFull())
            m_copier.passOnFullBatch(named);
        retryOutOfSpace(selection, errorList, named);
        enterFoldersOf(selection, file);
        const char *source = file.name.constData();
        const char *target = source; // a copy keeps its file's name

        const int refused = refusal(selection, index);
        const bool timeListed = listedTimes && (*listedTimes)[index].tv_nsec >= 0;
        const bool knownCurrent = refused == 0 && timeListed
            && isKnownCurrent(target, (*listedTimes)[index], file.size);
        struct stat targetStatus;
        // A folder under the destination name counts as no copy; the copy then fails on it.
        const bool exists = knownCurrent
            || (refused == 0 && m_copier.statTarget(target, targetStatus) && !S_ISDIR(targetStatus.st_mode));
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
            sourceError = m_copier.statSource(source, sourceStatus);
            // Without links at the destination a link's copy is the file it points to.
            if (sourceError == 0 && S_ISLNK(sourceStatus.st_mode) && !m_copier.targetTraits().holdsLinks)
                sourceError = m_copier.statSourceFollowing(source, sourceStatus);
            linkToFolder = sourceError == 0 && S_ISDIR(sourceStatus.st_mode);
            updated = sourceError == 0 && !linkToFolder
                && ((linkInTheWay && !S_ISLNK(sourceStatus.st_mode))
                    || isOutdated(targetStatus, sourceStatus.st_mtim, qint64(sourceStatus.st_size)));
        }

        m_counters.FFileSizeAll += file.size;
        m_progress.ShowFileProgress(int(index), sourceText(file), int(errorList.size()), file.size, m_counters);
        // A source that cannot be looked at leaves its old copy as it is: an error, not "current".
        if (exists && !updated && sourceError == 0)
            continue;

        struct stat copiedStatus;
        const int error = sourceError != 0
            ? sourceError
            : m_copier.copy(source, target, exists, copiedStatus);
        if (error == FileCopier::SkippedLinkToFolder)
            continue;
        if (defersForSpace(index, error)) {
            retryOutOfSpace(selection, errorList, named);
            continue;
        }
        if (error != 0) {
            // A folder or copy the destination refuses is named by its destination path.
            reportError(sourceError == 0 && m_copier.failedAtTarget() ? selection.destinationPath(file)
                                                                       : sourceText(file),
                        error, errorList);
            continue;
        }
        m_waiting.push_back({index, exists, file.name, copiedStatus});
        m_waitingDestinations.insert(targetName);
    }
    // Also after a cancel: the copies written so far are complete.
    m_copier.finishTargetFolder();
    m_copier.nameWaitingCopies(named);
    retryOutOfSpace(selection, errorList, named);
}

// The folder cursors move on from the folder before, so going through the
// folders in the order of the walk costs in proportion to their number.
int CopyEngine::MakeFolder(const SelectedFiles &selection, std::uint32_t folder)
{
    useSelection(selection);
    m_foldersSet = false; // the copier's folders move
    return m_copier.makeFolder(selection.sourceRoot(folder), m_sources->moveTo(folder),
                               selection.folders.at(folder).target);
}

void CopyEngine::MatchFolder(const SelectedFiles &selection, std::uint32_t folder, const struct stat &source)
{
    useSelection(selection);
    m_copier.matchFolder(selection.folders.at(folder).target, source);
}

} // namespace backup::engine
