#include "FileSelector.h"

#include "CopyEngine.h"
#include "CopyProgress.h"
#include "FileAttributes.h"
#include "NativeDirectory.h"
#include "SplitMasks.h"

#include "Clock.h"
#include "NativePath.h"
#include "tbxGlobals.h"

#include <QDir>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>

namespace backup::engine {

namespace {

shared::DateTime fileTime(const struct stat &status)
{
    // The listing's last-write time in local time, to the millisecond.
    return shared::DateTime::fromSecsSinceEpoch(status.st_mtim.tv_sec, int(status.st_mtim.tv_nsec));
}

} // namespace

FileSelector::FileSelector(const profile::BackupProfile &profile, const shared::Clock &clock, CopyProgress &progress)
    : m_profile(profile)
    , m_progress(progress)
    , m_chain(O_RDONLY)
{
    const QDate today = clock.now().date();
    m_fromBound = shared::DateTime::fromDate(profile.fromDate);
    m_toBound = shared::DateTime::fromDate(profile.toDate.addDays(1));
    m_lastDaysBound = shared::DateTime::fromDate(today.addDays(1 - profile.lastXDays()));
    for (const QString &line : profile.ignoredFolders)
        m_ignoredFolders.insert(line.toCaseFolded());
}

QString FileSelector::GlobalExclusionText(const QStringList &lines)
{
    QString text;
    bool started = false;
    for (const QString &line : lines) {
        if (!started && line.isEmpty())
            continue;
        if (started)
            text += QLatin1Char(';');
        text += line;
        started = true;
    }
    return text;
}

void FileSelector::SelectFiles(const QString &globalExclusion, const QString &destination)
{
    setDestination(destination);
    for (int index = 0; index < m_profile.entries.size(); ++index) {
        const size_t start = m_selected.files.size();
        beginEntry(index, globalExclusion);
        scanEntry();
        applyExclusions(start);
    }
    m_chain.reset();
}

void FileSelector::setDestination(const QString &destination)
{
    m_destination = destination;
    m_selected.destinationRoot = shared::withTrailingSlash(destination);
    m_destinationRoot = m_selected.destinationRoot.size();
    m_selected.targets = FolderTree();
    m_selected.targets.addRoot();
    m_destinationText = QDir::cleanPath(destination);
    struct stat status;
    m_destinationExists = !destination.isEmpty()
        && stat(shared::NativePath::encode(destination).constData(), &status) == 0 && S_ISDIR(status.st_mode);
    if (m_destinationExists) {
        m_destinationDevice = status.st_dev;
        m_destinationInode = status.st_ino;
    }
}

// The run's destination is never backed up into itself: by identity when it
// exists (also through another path or as a mount point), else by its path
// (destinationLevel()).
bool FileSelector::isDestination(int folderFd) const
{
    struct stat status;
    return folderFd >= 0 && fstat(folderFd, &status) == 0 && status.st_dev == m_destinationDevice
        && status.st_ino == m_destinationInode;
}

void FileSelector::addError(const QString &path, int errorNumber)
{
    m_errors.append(CopyEngine::ErrorLine(path, errorNumber));
}

void FileSelector::beginEntry(int entryIndex, const QString &globalExclusion)
{
    const profile::BackupEntry &entry = m_profile.entries.at(entryIndex);
    m_entryIndex = entryIndex;
    m_selectionMasks.clear();
    SplitMasks(entry.Auswahl, m_selectionMasks);
    m_exclusionMasks.clear();
    if (!entry.Ausnahme.isEmpty())
        SplitMasks(entry.Ausnahme, m_exclusionMasks);
    if (!globalExclusion.isEmpty())
        SplitMasks(globalExclusion, m_exclusionMasks);
    m_subfolders = entry.includesSubfolders();
    m_patterns.clear();
    m_patterns.reserve(size_t(m_selectionMasks.size()));
    for (const QString &mask : m_selectionMasks)
        m_patterns.emplace_back(mask);
}

bool FileSelector::isExcludedFolder(std::uint32_t parent, const QString &name)
{
    if (m_ignoredFolders.isEmpty())
        return false;
    if (m_ignoredFolders.contains(name.toCaseFolded()))
        return true;
    const QString &root = m_selected.entryPaths.at(m_entryIndex);
    const QString subfolder = SelectedFiles::prefix(root, m_named.moveTo(parent)) + name;
    return m_ignoredFolders.contains(subfolder.toCaseFolded());
}

// A missing destination is recognised by its path: the walk follows its
// names below the entry's folder. The level of a folder is the number of
// those names its path holds (the entry's folder: 0), -1 once it left them;
// the folder with all of them is the destination.
int FileSelector::destinationLevel(int parentLevel, const QString &name) const
{
    if (parentLevel < 0 || parentLevel >= m_destinationNames.size() || m_destinationNames.at(parentLevel) != name)
        return -1;
    return parentLevel + 1;
}

std::uint32_t FileSelector::addFolder(std::uint32_t parent, const QByteArray &name)
{
    std::uint32_t node;
    std::uint32_t target;
    if (parent == FolderTree::NoNode) {
        node = m_selected.sources.addRoot();
        const QString &root = m_profile.entries.at(m_entryIndex).Pfad;
        const QString destination = DestinationPath(root, m_entryIndex);
        target = m_selected.targets.children(0,
                                             shared::NativePath::encode(QStringView(destination).mid(m_destinationRoot)));
    } else {
        node = m_selected.sources.add(parent, name);
        target = m_selected.targets.child(m_selected.folders.at(parent).target, name);
    }
    m_selected.folders.append(ScannedFolder{m_entryIndex, target});
    return node;
}

void FileSelector::scanEntry()
{
    if (m_progress.CancelRequested())
        return;
    const QString &root = m_profile.entries.at(m_entryIndex).Pfad;
    // The entry's own folder may be a link the user chose; nothing below it is followed.
    m_rootError = m_chain.setRoot(shared::NativePath::encode(root));
    int level = -1;
    if (m_destinationExists) {
        if (isDestination(m_rootError == 0 ? m_chain.rootFd() : -1))
            return;
    } else if (!m_destinationText.isEmpty()) {
        const QString cleanRoot = QDir::cleanPath(root);
        if (cleanRoot == m_destinationText)
            return;
        const QString below = cleanRoot.endsWith(QLatin1Char('/')) ? cleanRoot : cleanRoot + QLatin1Char('/');
        if (m_destinationText.startsWith(below)) {
            m_destinationNames = m_destinationText.mid(below.size()).split(QLatin1Char('/'));
            level = 0;
        }
    }
    while (m_selected.entryPaths.size() <= m_entryIndex)
        m_selected.entryPaths.append(QString());
    m_selected.entryPaths[m_entryIndex] = root;
    walkFolder(addFolder(FolderTree::NoNode, QByteArray()), level);
}

// Each folder is listed once: its files are taken from the listing, then
// its subfolders are walked, depth first, so files come out folder by folder
// with a folder before its subfolders. Folders are opened relative to their
// parent: a tree of any depth is walked with a bounded number of open
// folders and without long paths. `destinationLevel`: see destinationLevel().
void FileSelector::walkFolder(std::uint32_t folder, int destinationLevel)
{
    const bool isEntryFolder = m_selected.sources.depth(folder) == 0;
    int error = isEntryFolder ? m_rootError : 0;
    const int fd = error == 0 ? m_chain.enter(m_walked.moveTo(folder), error) : -1;
    if (fd < 0) {
        // A missing entry folder is listed among the invalid sources of the run.
        if (!(isEntryFolder && (error == ENOENT || error == ENOTDIR)))
            addError(m_selected.folderPath(folder), error);
        return;
    }
    noteStatus(folder, fd);
    m_progress.FoldersSearched(m_selected.folders.size());
    std::vector<std::string> subfolders;
    {
        const NativeDirectory dir = NativeDirectory::borrowing(fd);
        if (dir.error() != 0)
            addError(m_selected.folderPath(folder), dir.error()); // what was listed before the failure is still taken
        collectFolder(folder, dir);
        if (m_subfolders) {
            for (const NativeDirectory::Entry &item : dir.entries()) {
                if (!m_profile.includeHiddenFiles && FileAttributes::isHiddenName(item.name.c_str()))
                    continue;
                if (dir.typeOf(item) == DT_DIR)
                    subfolders.push_back(item.name);
            }
        }
    } // the chain may close the folder once the walk moves below it
    for (const std::string &nativeName : subfolders) {
        if (m_progress.CancelRequested())
            return;
        const QString name = shared::NativePath::decode(nativeName);
        if (isExcludedFolder(folder, name))
            continue;
        const QByteArray native(nativeName.data(), qsizetype(nativeName.size()));
        const int level = this->destinationLevel(destinationLevel, name);
        if (m_destinationExists) {
            QByteArray below = m_walked.moveTo(folder);
            if (!below.isEmpty())
                below += '/';
            if (isDestination(m_chain.enter(below + native, error)))
                continue;
        } else if (level >= 0 && level == m_destinationNames.size()) {
            continue;
        }
        walkFolder(addFolder(folder, native), level);
    }
}

void FileSelector::noteStatus(std::uint32_t index, int folderFd)
{
    struct stat status;
    if (fstat(folderFd, &status) != 0)
        return;
    ScannedFolder &folder = m_selected.folders[index];
    folder.mode = status.st_mode;
    folder.owner = status.st_uid;
    folder.group = status.st_gid;
    folder.accessed = status.st_atim;
    folder.modified = status.st_mtim;
}

// One listing serves all selection masks; the files still come out mask by
// mask, in listing order within each mask, as separate listings would give.
void FileSelector::collectFolder(std::uint32_t folder, const NativeDirectory &dir)
{
    // Names become text only for masks that look at them ("*.*" does not).
    const bool textWanted = std::any_of(m_patterns.begin(), m_patterns.end(),
                                        [](const ListingPattern &pattern) { return !pattern.matchesEverything(); });
    std::vector<QString> names;
    if (textWanted) {
        names.reserve(dir.entries().size());
        for (const NativeDirectory::Entry &item : dir.entries())
            names.push_back(shared::NativePath::decode(item.name));
    }

    for (const ListingPattern &pattern : m_patterns) {
        for (size_t i = 0; i < dir.entries().size(); ++i) {
            if (m_progress.CancelRequested())
                return;
            if (!pattern.matchesEverything() && !pattern.matches(names[i]))
                continue;
            const NativeDirectory::Entry &item = dir.entries()[i];
            // Folders are walked, not copied; FIFOs, sockets and devices are never
            // opened. Where the listing tells the type, they cost no stat.
            if (item.type != DT_UNKNOWN && item.type != DT_REG && item.type != DT_LNK)
                continue;
            if (!m_profile.includeHiddenFiles && FileAttributes::isHiddenName(item.name.c_str()))
                continue;
            struct stat status;
            if (!dir.statEntry(item, status)) {
                const int error = errno;
                if (error != ENOENT) // a file that vanished since the listing was not there to take
                    addError(SelectedFiles::prefix(m_selected.folderPath(folder), {}) + shared::NativePath::decode(item.name),
                             error);
                continue;
            }
            if (!S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode))
                continue;
            if (!passesFilters(dir.fd(), item.name.c_str(), status))
                continue;
            m_selected.files.push_back(
                {folder, m_selected.names->keep(item.name.data(), item.name.size()), qint64(status.st_size)});
            // A link's own time says nothing about the file it points to, which
            // a destination without links receives: its copy is compared anew.
            m_listedTimes.push_back(S_ISLNK(status.st_mode) ? LookAgain : status.st_mtim);
            m_totalSize += qint64(status.st_size);
        }
    }
}

bool FileSelector::passesFilters(int folderFd, const char *name, const struct stat &status) const
{
    if (m_profile.archiveOnly && !FileAttributes::hasArchiveBitAt(folderFd, name, status))
        return false;
    if (!m_profile.fromDateOn && !m_profile.toDateOn && !m_profile.lastDaysOn)
        return true;
    const shared::DateTime time = fileTime(status);
    if (m_profile.fromDateOn && time < m_fromBound)
        return false;
    if (m_profile.toDateOn && time > m_toBound)
        return false;
    if (m_profile.lastDaysOn && time < m_lastDaysBound)
        return false;
    return true;
}

void FileSelector::applyExclusions(size_t start)
{
    FileList &files = m_selected.files;
    if (files.size() == start)
        return;
    std::vector<ExclusionMask> masks;
    for (const QString &mask : m_exclusionMasks) {
        ExclusionMask compiled(mask); // throws on an invalid mask
        if (!mask.isEmpty())          // an empty mask matches only an empty name: never a file
            masks.push_back(std::move(compiled));
    }
    if (masks.empty())
        return;
    const auto excluded = [&masks](const CopyCandidate &file) {
        const QString name = shared::NativePath::decode(file.name);
        return std::any_of(masks.begin(), masks.end(), [&name](const ExclusionMask &m) { return m.matches(name); });
    };
    // Kept lines close up in their order, together with their listed times.
    size_t kept = start;
    for (size_t i = start; i < files.size(); ++i) {
        if (excluded(files[i])) {
            m_totalSize -= files[i].size;
            continue;
        }
        if (kept != i) {
            files[kept] = std::move(files[i]);
            m_listedTimes[kept] = m_listedTimes[i];
        }
        ++kept;
    }
    files.resize(kept);
    m_listedTimes.resize(kept);
}

QString FileSelector::DestinationPath(const QString &source, int entryIndex) const
{
    QStringView relative(source);
    if (m_profile.copyFullPath) {
        if (relative.startsWith(QLatin1Char('/')))
            relative = relative.mid(1);
    } else {
        relative = relative.mid(std::min(relative.size(), m_profile.entries.at(entryIndex).Pfad.size()));
    }
    // An entry path without final "/" leaves a leading "/" here; one separator is enough.
    const QString base = shared::withTrailingSlash(m_destination);
    if (base.endsWith(QLatin1Char('/')) && relative.startsWith(QLatin1Char('/')))
        relative = relative.mid(1);
    QString destination;
    destination.reserve(base.size() + relative.size());
    destination.append(base).append(relative);
    return destination;
}

} // namespace backup::engine
