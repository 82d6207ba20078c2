// Turns the entries of a profile into the list of files to copy, with destination paths and sizes.
#pragma once

#include "ExclusionMask.h"
#include "FolderChain.h"
#include "ListingPattern.h"
#include "NativeDirectory.h"
#include "SelectedFiles.h"

#include "BackupProfile.h"
#include "DateTime.h"

#include <QSet>
#include <QStringList>

#include <ctime>
#include <vector>

namespace shared { class Clock; }

namespace backup::engine {

class CopyProgress;

// The walk is depth first, a folder before its subfolders, names in bytewise
// order. The entry's folder is opened by its path (it may be a link); every
// folder below it is opened relative to its parent and never through a link.
// FIFOs, sockets and devices are never selected; the run's destination folder
// is never walked. Hidden means a name beginning with "."; no file is a system
// file here. Names need not be valid UTF-8 (see NativePath). A folder that
// cannot be listed or a file that cannot be looked at is an error line in
// errors(). An invalid exclusion mask throws AppError. Folders and files are
// kept as nodes and names (SelectedFiles), not as paths, so the cost of a
// walk does not grow with the depth of the tree.
class FileSelector final
{
public:
    FileSelector(const profile::BackupProfile &profile, const shared::Clock &clock, CopyProgress &progress);

    // All entries in list order: the masks of the entry, the walk of its
    // folders with their files, then the entry's exclusions.
    void SelectFiles(const QString &globalExclusion, const QString &destination);

    // Where a source file (or folder) of the given entry goes below the destination.
    QString DestinationPath(const QString &source, int entryIndex) const;

    void setDestination(const QString &destination);
    // Length of the run's destination folder with its final "/" in every destination path.
    qsizetype destinationRoot() const { return m_destinationRoot; }
    const SelectedFiles &selected() const { return m_selected; }
    const FileList &fileList() const { return m_selected.files; }
    // A listed time that says nothing (the file is a link): tv_nsec -1.
    static constexpr struct timespec LookAgain = {0, -1};
    // The modification time of each file as listed, in the order of fileList().
    const ListedTimes &listedTimes() const { return m_listedTimes; }
    // Every folder walked, with its status (ScannedFolder::mode 0 where it could not be opened).
    const QList<ScannedFolder> &allFolders() const { return m_selected.folders; }
    qint64 totalSize() const { return m_totalSize; }
    // "<folder or file> - <system text>" for what could not be listed or looked at.
    const QStringList &errors() const { return m_errors; }

    // The lines of the file-exclusion list joined with ";": leading empty
    // lines skipped, later empty lines kept as empty parts.
    static QString GlobalExclusionText(const QStringList &lines);

private:
    void beginEntry(int entryIndex, const QString &globalExclusion);
    void scanEntry();
    std::uint32_t addFolder(std::uint32_t parent, const QByteArray &name);
    void walkFolder(std::uint32_t folder, int destinationLevel);
    void noteStatus(std::uint32_t folder, int folderFd);
    void collectFolder(std::uint32_t folder, const NativeDirectory &dir);
    bool passesFilters(int folderFd, const char *name, const struct stat &status) const;
    bool isDestination(int folderFd) const;
    int destinationLevel(int parentLevel, const QString &name) const;
    void addError(const QString &path, int errorNumber);
    void applyExclusions(size_t start);
    bool isExcludedFolder(std::uint32_t parent, const QString &name);

    const profile::BackupProfile &m_profile;
    CopyProgress &m_progress;
    QString m_destination;
    qsizetype m_destinationRoot = 0;
    QString m_destinationText; // cleaned, for the test by path
    QStringList m_destinationNames; // the names of m_destinationText below the entry's folder
    bool m_destinationExists = false;
    dev_t m_destinationDevice = 0;
    ino_t m_destinationInode = 0;

    // Date bounds, computed once per run from the profile and today's date.
    shared::DateTime m_fromBound;
    shared::DateTime m_toBound;
    shared::DateTime m_lastDaysBound;
    QSet<QString> m_ignoredFolders; // case-folded lines

    int m_entryIndex = -1;
    bool m_subfolders = false;
    QStringList m_selectionMasks;
    QStringList m_exclusionMasks;
    std::vector<ListingPattern> m_patterns; // the entry's selection masks
    SelectedFiles m_selected;
    FolderTree::Cursor m_walked{m_selected.sources}; // the folder being walked, for the chain
    FolderTree::Cursor m_named{m_selected.sources};  // for the texts of folders
    ListedTimes m_listedTimes;
    qint64 m_totalSize = 0;
    QStringList m_errors;
    FolderChain m_chain; // the folders of the current entry
    int m_rootError = 0;
};

} // namespace backup::engine
