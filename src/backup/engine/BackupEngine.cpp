#include "BackupEngine.h"

#include "CopyProgress.h"
#include "DestinationSnapshot.h"

#include "NativePath.h"
#include "RunRecords.h"
#include "tbxGlobals.h"

#include <QScopeGuard>

#include <thread>

namespace backup::engine {

BackupEngine::BackupEngine(const profile::BackupProfile &profile, const shared::Clock &clock, CopyProgress &progress)
    : m_profile(profile)
    , m_progress(progress)
    , m_selector(profile, clock, progress)
    , m_copy(profile, progress, m_counters)
{
    // Names a run before it in this process had to leave behind count as a dead run's from now on.
    RunRecords::beginRun();
}

void BackupEngine::RunEntries(const QString &globalExclusion, QStringList &errorList, shared::SpooledLines &copiedList,
                              const QString &destination)
{
    // The copies are listed in a second thread while the sources are walked.
    m_selector.setDestination(destination);
    DestinationSnapshot snapshot;
    std::jthread lister;
    if (!destination.isEmpty()) {
        lister = std::jthread([&snapshot, root = shared::NativePath::encode(shared::withTrailingSlash(destination)),
                               requests = snapshotRequests()](std::stop_token stop) { snapshot.take(root, requests, stop); });
    }
    m_selector.SelectFiles(globalExclusion, destination);
    if (m_progress.CancelRequested())
        lister.request_stop();
    if (lister.joinable())
        lister.join();
    m_copy.setKnownDestination(&snapshot);
    const auto forgetSnapshot = qScopeGuard([this] { m_copy.setKnownDestination(nullptr); });
    // Folders that could not be listed hold files the user asked for: they
    // stay in the run's error list before the copy's own lines.
    const QStringList &selectionErrors = m_selector.errors();
    for (const QString &line : selectionErrors)
        m_progress.LogError(line);
    m_progress.SetActionText(QStringLiteral("Kopieren"));
    m_counters.FFileSizeMax = m_selector.totalSize();
    m_progress.CopyPhaseStarted(int(m_selector.fileList().size()), m_counters);
    errorList.clear();
    if (!m_progress.CancelRequested())
        m_copy.CopyFiles(m_selector.selected(), errorList, copiedList, &m_selector.listedTimes());
    errorList = selectionErrors + errorList;
    // Also after a cancel: the folder structure is cheap and was asked for.
    if (m_profile.createEmptyFolders)
        createEmptyFolders();
    matchFolders();
    m_copy.FinishFolders();
}

// Every destination folder of a walked source folder takes that folder's
// bits and times where they differ, existing ones too.
void BackupEngine::matchFolders()
{
    const SelectedFiles &selection = m_selector.selected();
    for (std::uint32_t index = 0; index < std::uint32_t(selection.folders.size()); ++index) {
        const ScannedFolder &folder = selection.folders.at(index);
        if (folder.mode == 0 || !hasDestination(folder))
            continue;
        struct stat source {};
        source.st_mode = folder.mode;
        source.st_uid = folder.owner;
        source.st_gid = folder.group;
        source.st_atim = folder.accessed;
        source.st_mtim = folder.modified;
        m_copy.MatchFolder(selection, index, source);
    }
}

// Without a destination folder an entry's own folder has no destination path.
bool BackupEngine::hasDestination(const ScannedFolder &folder) const
{
    const SelectedFiles &selection = m_selector.selected();
    return !selection.destinationRoot.isEmpty() || !selection.targets.path(folder.target).isEmpty();
}

// The destination folder of every entry, below the destination root.
std::vector<DestinationSnapshot::Request> BackupEngine::snapshotRequests() const
{
    std::vector<DestinationSnapshot::Request> requests;
    const qsizetype root = m_selector.destinationRoot();
    for (qsizetype i = 0; i < m_profile.entries.size(); ++i) {
        const profile::BackupEntry &entry = m_profile.entries.at(i);
        const QString target = m_selector.DestinationPath(entry.Pfad, int(i));
        requests.push_back({shared::NativePath::encode(QStringView(target).mid(std::min(root, target.size()))),
                            entry.includesSubfolders()});
    }
    return requests;
}

void BackupEngine::createEmptyFolders()
{
    const SelectedFiles &selection = m_selector.selected();
    for (std::uint32_t index = 0; index < std::uint32_t(selection.folders.size()); ++index) {
        if (hasDestination(selection.folders.at(index)))
            m_copy.MakeFolder(selection, index);
    }
}

} // namespace backup::engine
