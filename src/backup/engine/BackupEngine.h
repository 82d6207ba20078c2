// One run of the engine: select the files of all entries, copy them, create the empty folders.
#pragma once

#include "CopyCounters.h"
#include "CopyEngine.h"
#include "DestinationSnapshot.h"
#include "FileSelector.h"

#include <QStringList>

namespace shared { class Clock; }

namespace backup::engine {

class CopyProgress;

// Usage by the run driver, one object per run:
//   BackupEngine engine(profile, clock, progress);
//   engine.RunEntries(FileSelector::GlobalExclusionText(profile.ignoredFileMasks), errors, copied, destination);
//   engine.SyncDestination();   // before the run reports success
//   engine.counters() ...
// RunEntries throws AppError for an invalid exclusion mask (before anything is copied).
class BackupEngine final
{
public:
    BackupEngine(const profile::BackupProfile &profile, const shared::Clock &clock, CopyProgress &progress);

    void RunEntries(const QString &globalExclusion, QStringList &errorList, shared::SpooledLines &copiedList,
                    const QString &destination);

    bool SyncDestination(int *errorNumber = nullptr) { return m_copy.SyncDestination(errorNumber); }

    const CopyCounters &counters() const { return m_counters; }
    const FileSelector &selection() const { return m_selector; }

private:
    void createEmptyFolders();
    void matchFolders();
    bool hasDestination(const ScannedFolder &folder) const;
    std::vector<DestinationSnapshot::Request> snapshotRequests() const;

    const profile::BackupProfile &m_profile;
    CopyProgress &m_progress;
    CopyCounters m_counters;
    FileSelector m_selector;
    CopyEngine m_copy;
};

} // namespace backup::engine
