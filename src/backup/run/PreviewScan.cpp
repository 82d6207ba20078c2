/*
 * Fills a BackupPreview for a profile by reading only. make() runs the run's start checks in the
 * run's order and stops at the first failure. It then notes missing sources and a planned
 * deletion, lets FileSelector walk the sources, judges each selected file against its existing
 * copy and lists the destination folders the run would create. The scan object holds references to
 * the profile, the context and the preview it fills. It keeps one destination folder open at a
 * time and caches file system traits per device. judgeFiles must run before noteNewFolders,
 * because the latter starts from the folders marked in m_copiesInto.
 */
#include "PreviewScan.h"

#include "BackupRun.h"

#include "BackupProfile.h"
#include "CopyEngine.h"
#include "CopyRule.h"
#include "DeletionGuard.h"
#include "DestinationDrive.h"
#include "DestinationPath.h"
#include "FileSelector.h"
#include "FileSystemProbe.h"
#include "NativePath.h"
#include "SilentCopyProgress.h"
#include "WindowsName.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace backup::run {

BackupPreview PreviewScan::make(const profile::BackupProfile &profile, const Context &context)
{
    BackupPreview preview;
    PreviewScan scan(profile, context, preview);
    // A failed start leaves the preview with one error line and its return code; no source is
    // walked.
    if (!scan.checkStart())
        return preview;
    // Missing sources are only noted; the scan goes on with the others.
    scan.noteInvalidSources();
    if (profile.deleteInDestination)
        scan.noteDeletion();
    engine::SilentCopyProgress progress;
    engine::FileSelector selector(profile, context.clock, progress);
    // The selection uses the dated destination built in checkStart, not the profile's raw text.
    selector.setDestination(preview.destination);
    selector.SelectFiles(engine::FileSelector::GlobalExclusionText(profile.ignoredFileMasks), preview.destination);
    // Selector errors are added before any file is judged, so they come first in the list.
    preview.errors.append(selector.errors());
    scan.judgeFiles(selector);
    scan.noteNewFolders(selector.selected());
    // A failed start has already returned, so this only turns an Ok result with scan errors into
    // Errors.
    if (!preview.errors.isEmpty() && preview.returnCode == RunReturnCode::Ok)
        preview.returnCode = RunReturnCode::Errors;
    return preview;
}

// m_targetNode starts as NoNode, so the first enterTarget never matches a node and opens its
// folder.
PreviewScan::PreviewScan(const profile::BackupProfile &profile, const Context &context, BackupPreview &preview)
    : m_profile(profile), m_context(context), m_preview(preview), m_targetNode(engine::FolderTree::NoNode)
{
}

// Sets the code and adds the line; each caller returns false right after.
void PreviewScan::failWith(RunReturnCode returnCode, const QString &line)
{
    m_preview.returnCode = returnCode;
    m_preview.errors.append(line);
}

// The checks BackupRun and the unattended start make before anything runs.
bool PreviewScan::checkStart()
{
    // An empty profile is reported as ProfileNotFound, while a missing destination counts as
    // DriveMissing.
    if (m_profile.entries.isEmpty()) {
        failWith(RunReturnCode::ProfileNotFound, QStringLiteral("Das Profil enthält keine Sicherungseinträge."));
        return false;
    }
    if (m_profile.destination.isEmpty()) {
        failWith(RunReturnCode::DriveMissing, QStringLiteral("Im Profil ist kein Zielverzeichnis angegeben."));
        return false;
    }
    if (!engine::IsAbsoluteDestination(m_profile.destination)) {
        failWith(RunReturnCode::ProfileNotFound,
                 QStringLiteral("Das Zielverzeichnis \"%1\" ist kein absoluter Pfad.").arg(m_profile.destination));
        return false;
    }
    // The path is normalised and then dated with the context clock, so previews made at different
    // times can name different folders.
    m_preview.destination = engine::BuildDestinationPath(engine::NormalizedDestination(m_profile.destination),
                                                         m_profile.appendDate,
                                                         m_profile.appendDateTime, m_context.clock);
    const engine::DriveTestResult drive = m_context.drive.test(m_preview.destination);
    if (!drive.ok) {
        failWith(RunReturnCode::DriveMissing, drive.text());
        return false;
    }
    // The home folder, every source, the data folder and the profile file are protected. Any
    // refusal reason stops the preview with Errors, as it would stop the run.
    if (m_profile.deleteInDestination) {
        engine::ProtectedPaths kept;
        kept.home = QDir::homePath();
        for (const profile::BackupEntry &entry : m_profile.entries)
            kept.sources.append(entry.Pfad);
        kept.dataFolder = m_context.dataFolder;
        kept.profileFile = m_context.profileFile;
        const QString reason = engine::DestinationDeletionRefusal(m_preview.destination, kept);
        if (!reason.isEmpty()) {
            failWith(RunReturnCode::Errors, QStringLiteral("Das Zielverzeichnis \"%1\" darf nicht vor der Sicherung gelöscht "
                                              "werden. %2")
                                   .arg(m_preview.destination, reason));
            return false;
        }
    }
    return true;
}

void PreviewScan::noteInvalidSources()
{
    for (const profile::BackupEntry &entry : m_profile.entries) {
        // Anything that is not a folder, or that does not exist, is noted.
        if (!QFileInfo(entry.Pfad).isDir())
            m_preview.errors.append(QStringLiteral("Das Quellverzeichnis \"%1\" ist nicht vorhanden.")
                                        .arg(shared::NativePath::display(entry.Pfad)));
    }
}

void PreviewScan::noteDeletion()
{
    // Any nonzero error from counting the contents becomes one line in the copy engine's error
    // format.
    m_preview.deletesDestination = true;
    m_preview.deleted = engine::FolderContents::count(m_preview.destination);
    if (m_preview.deleted.error != 0)
        m_preview.errors.append(engine::CopyEngine::ErrorLine(m_preview.destination, m_preview.deleted.error));
}

void PreviewScan::judgeFiles(const engine::FileSelector &selector)
{
    const engine::SelectedFiles &selection = selector.selected();
    // One flag per destination node, all false until a file is found to be copied there.
    m_copiesInto.assign(selection.targets.size(), false);
    // listedTimes is indexed in step with selection.files.
    for (size_t index = 0; index < selection.files.size(); ++index)
        judgeFile(selection, index, selector.listedTimes().at(index));
    // The last folder opened is closed once every file has been judged.
    if (m_targetFd >= 0)
        ::close(m_targetFd);
    m_targetFd = -1;
}

// Opens the destination folder `target` for looking (read only) unless it
// is open already; false when it does not exist (or is to be deleted).
bool PreviewScan::enterTarget(const engine::SelectedFiles &selection, std::uint32_t target)
{
    // Consecutive files in the same folder reuse its descriptor. A folder that failed to open
    // stays closed for them and is not tried again.
    if (target == m_targetNode)
        return m_targetFd >= 0;
    if (m_targetFd >= 0)
        ::close(m_targetFd);
    m_targetNode = target;
    m_targetFd = -1;
    // When the destination is to be deleted, every folder counts as absent, so every file is New;
    // m_targetNode is already set, so later files in the same folder return at once.
    if (m_profile.deleteInDestination)
        return false;
    const QByteArray path = shared::NativePath::encode(selection.targetFolderPath(target));
    // O_DIRECTORY makes the open fail when something other than a folder stands at the path.
    m_targetFd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat folder;
    if (m_targetFd < 0 || fstat(m_targetFd, &folder) != 0)
        return false;
    // Traits are probed once per device, taken from st_dev of the open folder.
    auto known = m_traitsByDevice.find(folder.st_dev);
    if (known == m_traitsByDevice.end())
        known = m_traitsByDevice.emplace(folder.st_dev,
                                         engine::FileSystemProbe::traitsWithoutWriting(m_targetFd, folder.st_dev))
                    .first;
    // The pointer stays valid while devices are added, because std::map never moves its elements
    // on insert.
    m_traits = &known->second;
    return true;
}

// The copy engine's decision for one file, as far as it can be made by looking.
void PreviewScan::judgeFile(const engine::SelectedFiles &selection, size_t index, const struct timespec &listedTime)
{
    const engine::CopyCandidate &file = selection.files[index];
    const std::uint32_t target = selection.folders.at(file.folder).target;
    // A missing destination folder makes the file New and marks its folder as copied into.
    if (!enterTarget(selection, target)) {
        addFile(selection, file, PreviewReason::New);
        m_copiesInto[target] = true;
        return;
    }
    // On file systems that refuse Windows names, such a file gets an EINVAL error line and is not
    // listed.
    if (m_traits->refusesWindowsNames && engine::WindowsName::isRefused(file.name)) {
        m_preview.errors.append(engine::CopyEngine::ErrorLine(selection.destinationPath(file), EINVAL));
        return;
    }
    struct stat copy;
    // AT_SYMLINK_NOFOLLOW lets a link standing at the copy's place be seen as the link itself. Any
    // failure, not only ENOENT, counts as New.
    if (fstatat(m_targetFd, file.name.constData(), &copy, AT_SYMLINK_NOFOLLOW) != 0) {
        addFile(selection, file, PreviewReason::New);
        m_copiesInto[target] = true;
        return;
    }
    // A folder where the file's copy belongs gets an EISDIR error line and is not listed.
    if (S_ISDIR(copy.st_mode)) {
        m_preview.errors.append(engine::CopyEngine::ErrorLine(selection.destinationPath(file), EISDIR));
        return;
    }
    struct timespec sourceTime = listedTime;
    qint64 sourceSize = file.size;
    bool sourceIsLink = false;
    // lstat compares the link itself where the destination holds links; stat follows it to its
    // file otherwise. A failed look adds an error line with the source's errno.
    if (listedTime.tv_nsec < 0) { // a link: its own time, or its file's where the destination holds no links
        struct stat status;
        const QByteArray path = shared::NativePath::encode(selection.sourcePath(file));
        const int looked = m_traits->holdsLinks ? lstat(path.constData(), &status) : stat(path.constData(), &status);
        if (looked != 0) {
            m_preview.errors.append(engine::CopyEngine::ErrorLine(selection.sourcePath(file), errno));
            return;
        }
        if (S_ISDIR(status.st_mode))
            return; // a link to a folder is passed over where the destination holds no links
        sourceTime = status.st_mtim;
        sourceSize = qint64(status.st_size);
        sourceIsLink = S_ISLNK(status.st_mode);
    }
    // A link standing where the copy of a file belongs is replaced whatever its time says.
    const engine::CopyRule::Verdict verdict = S_ISLNK(copy.st_mode) && !sourceIsLink
        ? engine::CopyRule::Verdict::Outdated
        : engine::CopyRule::judge(*m_traits, copy, sourceTime, sourceSize);
    // A current copy is neither listed nor counted.
    if (verdict == engine::CopyRule::Verdict::Current)
        return;
    // Outdated becomes SourceNewer; every other verdict that is not Current becomes HourOffset.
    // Only Outdated marks the folder as copied into.
    addFile(selection, file,
            verdict == engine::CopyRule::Verdict::Outdated ? PreviewReason::SourceNewer : PreviewReason::HourOffset);
    if (verdict == engine::CopyRule::Verdict::Outdated)
        m_copiesInto[target] = true;
}

// The path is made only for a file that is listed: an unchanged tree costs no texts.
void PreviewScan::addFile(const engine::SelectedFiles &selection, const engine::CopyCandidate &file,
                          PreviewReason reason)
{
    const qint64 size = file.size;
    m_preview.files.push_back({shared::NativePath::display(selection.sourcePath(file)), size, reason});
    // HourOffset files are counted, but their size goes into no total.
    switch (reason) {
    case PreviewReason::New:
        ++m_preview.countNew;
        m_preview.sizeNew += size;
        break;
    case PreviewReason::SourceNewer:
        ++m_preview.countUpdated;
        m_preview.sizeUpdated += size;
        break;
    case PreviewReason::HourOffset:
        ++m_preview.countHourOffset;
        break;
    }
}

// The run creates its destination folder, the folders files are copied
// into (with those above them) and, with empty folders, every walked one.
void PreviewScan::noteNewFolders(const engine::SelectedFiles &selection)
{
    // Works on a copy, so the marks made by judgeFiles stay as they are.
    std::vector<bool> needed = m_copiesInto;
    needed.resize(selection.targets.size(), false);
    // Without any node, only the destination itself is checked. It is new when it is to be deleted
    // or when lstat cannot find it.
    if (needed.empty()) { // no source folder was walked: the run still makes its folder
        struct stat status;
        if (m_profile.deleteInDestination || lstat(shared::NativePath::encode(m_preview.destination).constData(), &status) != 0)
            m_preview.newFolders.append(shared::NativePath::display(m_preview.destination));
        return;
    }
    // Node 0 is the destination folder itself, which the run always makes.
    needed[0] = true;
    if (m_profile.createEmptyFolders) {
        for (const engine::ScannedFolder &folder : selection.folders)
            needed[folder.target] = true;
    }
    // Parents have lower numbers than their children: from the end, each marks its parent.
    for (size_t node = needed.size(); node-- > 1;) {
        // With nodes 0 ← 1 ← 2 and only node 2 marked, node 2 marks node 1 and then node 1 marks
        // node 0.
        if (needed[node])
            needed[selection.targets.parent(std::uint32_t(node))] = true;
    }
    // Ascending order lists each folder after its parent.
    for (size_t node = 0; node < needed.size(); ++node) {
        if (!needed[node])
            continue;
        const QString path = selection.targetFolderPath(std::uint32_t(node));
        struct stat status;
        // When the destination is to be deleted, every needed folder is new; otherwise only those
        // that lstat cannot find.
        if (m_profile.deleteInDestination || lstat(shared::NativePath::encode(path).constData(), &status) != 0)
            m_preview.newFolders.append(shared::NativePath::display(path));
    }
}

} // namespace backup::run
