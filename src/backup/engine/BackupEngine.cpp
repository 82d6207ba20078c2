#include "BackupEngine.h"

#include "CopyProgress.h"
#include "ForceFolders.h"

#include <QFile>

#include <sys/stat.h>

BackupEngine::BackupEngine(const BackupProfile &profile, const Clock &clock, CopyProgress &progress)
    : m_profile(profile)
    , m_progress(progress)
    , m_selector(profile, clock, progress)
    , m_copy(profile, progress, m_counters)
{
}

void BackupEngine::RunEntries(const QString &globalExclusion, QStringList &errorList, QStringList &copiedList,
                              const QString &destination)
{
    m_selector.SelectFiles(globalExclusion, destination);
    m_progress.SetActionText(QStringLiteral("Kopieren"));
    m_counters.FFileSizeMax = m_selector.totalSize();
    m_progress.CopyPhaseStarted(int(m_selector.fileList().size()), m_counters);
    if (!m_progress.CancelRequested())
        m_copy.CopyFiles(m_selector.fileList(), errorList, copiedList, &m_selector.listedTimes());
    // Also after a cancel: the folder structure is cheap and was asked for.
    if (m_profile.ChkCreateEmptyDirs)
        createEmptyFolders();
}

void BackupEngine::createEmptyFolders()
{
    for (const ScannedFolder &folder : m_selector.allFolders()) {
        const QString target = m_selector.DestinationPath(folder.path, folder.entryIndex);
        struct stat status;
        if (!target.isEmpty()
            && !(stat(QFile::encodeName(target).constData(), &status) == 0 && S_ISDIR(status.st_mode)))
            ForceFolders(target);
    }
}
