// Turns the entries of a profile into the list of files to copy, with destination paths and sizes.
#pragma once

#include "CopyCandidate.h"
#include "ExclusionMask.h"
#include "ListingPattern.h"
#include "ScannedFolder.h"

#include "BackupProfile.h"
#include "DateTime.h"

#include <QSet>
#include <QStringList>

#include <ctime>
#include <vector>

class Clock;
class CopyProgress;

// The walk is depth first, a folder before its subfolders, names in bytewise
// order. Links to folders are never entered; FIFOs, sockets and devices are
// never selected. Hidden means a name beginning with "."; no file is a system
// file here. An invalid exclusion mask throws AppError.
class FileSelector final
{
public:
    FileSelector(const BackupProfile &profile, const Clock &clock, const CopyProgress &progress);

    // All entries in list order: masks of the entry, then ScanFolder and CollectFiles.
    void SelectFiles(const QString &globalExclusion, const QString &destination);

    // The two steps for the current entry (set by beginEntry).
    void beginEntry(int entryIndex, const QString &globalExclusion);
    void ScanFolder(const QString &folder, int entryIndex);
    void CollectFiles();

    // Where a source file (or folder) of the given entry goes below the destination.
    QString DestinationPath(const QString &source, int entryIndex) const;

    void setDestination(const QString &destination) { m_destination = destination; }
    const std::vector<CopyCandidate> &fileList() const { return m_files; }
    std::vector<CopyCandidate> &fileList() { return m_files; }
    // The modification time of each file as listed, in the order of fileList().
    const std::vector<struct timespec> &listedTimes() const { return m_listedTimes; }
    const QList<ScannedFolder> &allFolders() const { return m_allFolders; }
    const QList<ScannedFolder> &entryFolders() const { return m_entryFolders; }
    qint64 totalSize() const { return m_totalSize; }

    // The lines of the file-exclusion list joined with ";": leading empty
    // lines skipped, later empty lines kept as empty parts.
    static QString GlobalExclusionText(const QStringList &lines);

private:
    void collectFolder(const QString &folder, const std::vector<ListingPattern> &patterns, bool followLink);
    bool passesFilters(const QByteArray &nativePath, const struct stat &status) const;
    void applyExclusions(size_t start);
    bool isExcludedFolder(const QString &subfolder, const QString &name) const;

    const BackupProfile &m_profile;
    const CopyProgress &m_progress;
    QString m_destination;

    // Date bounds, computed once per run from the profile and today's date.
    DateTime m_fromBound;
    DateTime m_toBound;
    DateTime m_lastDaysBound;
    QSet<QString> m_ignoredFolders; // case-folded lines

    int m_entryIndex = -1;
    bool m_subfolders = false;
    QStringList m_selectionMasks;
    QStringList m_exclusionMasks;
    QList<ScannedFolder> m_entryFolders;
    QList<ScannedFolder> m_allFolders;
    std::vector<CopyCandidate> m_files;
    std::vector<struct timespec> m_listedTimes;
    qint64 m_totalSize = 0;
};
