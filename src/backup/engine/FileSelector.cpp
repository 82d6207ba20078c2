#include "FileSelector.h"

#include "CopyProgress.h"
#include "FileAttributes.h"
#include "NativeDirectory.h"
#include "SplitMasks.h"

#include "Clock.h"
#include "tbxGlobals.h"

#include <QFile>

#include <algorithm>
#include <dirent.h>

namespace {

DateTime fileTime(const struct stat &status)
{
    // The listing's last-write time in local time, to the millisecond.
    return DateTime::fromSecsSinceEpoch(status.st_mtim.tv_sec, int(status.st_mtim.tv_nsec));
}

QString joinPath(const QString &folder, const QString &name)
{
    return AppendBackslash(folder) + name;
}

} // namespace

FileSelector::FileSelector(const BackupProfile &profile, const Clock &clock, const CopyProgress &progress)
    : m_profile(profile)
    , m_progress(progress)
{
    const QDate today = clock.now().date();
    m_fromBound = DateTime::fromDate(profile.EdtFromDate);
    m_toBound = DateTime::fromDate(profile.EdtToDate.addDays(1));
    m_lastDaysBound = DateTime::fromDate(today.addDays(1 - profile.lastXDays()));
    for (const QString &line : profile.EdtIgnoreFolders)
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
    m_destination = destination;
    for (int index = 0; index < m_profile.entries.size(); ++index) {
        beginEntry(index, globalExclusion);
        ScanFolder(m_profile.entries.at(index).Pfad, index);
        CollectFiles();
    }
}

void FileSelector::beginEntry(int entryIndex, const QString &globalExclusion)
{
    const BackupEntry &entry = m_profile.entries.at(entryIndex);
    m_entryIndex = entryIndex;
    m_selectionMasks.clear();
    SplitMasks(entry.Auswahl, m_selectionMasks);
    m_exclusionMasks.clear();
    if (!entry.Ausnahme.isEmpty())
        SplitMasks(entry.Ausnahme, m_exclusionMasks);
    if (!globalExclusion.isEmpty())
        SplitMasks(globalExclusion, m_exclusionMasks);
    m_subfolders = entry.includesSubfolders();
    m_entryFolders.clear();
}

bool FileSelector::isExcludedFolder(const QString &subfolder, const QString &name) const
{
    if (m_ignoredFolders.isEmpty())
        return false;
    return m_ignoredFolders.contains(subfolder.toCaseFolded()) || m_ignoredFolders.contains(name.toCaseFolded());
}

void FileSelector::ScanFolder(const QString &folder, int entryIndex)
{
    if (m_progress.CancelRequested())
        return;
    m_entryFolders.append({folder, entryIndex});
    m_allFolders.append({folder, entryIndex});
    if (!m_subfolders)
        return;
    // The entry's own folder may be a link the user chose; links met below it are not followed.
    const bool isEntryFolder = m_entryFolders.size() == 1;
    QStringList subfolders;
    {
        // The folder is closed again before its subfolders are walked, so the
        // number of open descriptors does not grow with the depth of the tree.
        const NativeDirectory dir(QFile::encodeName(folder), isEntryFolder);
        for (const NativeDirectory::Entry &item : dir.entries()) {
            if (!m_profile.ChkIncludeHiddenFiles && FileAttributes::isHiddenName(item.name.c_str()))
                continue;
            if (dir.typeOf(item) == DT_DIR)
                subfolders.append(QFile::decodeName(item.name.c_str()));
        }
    }
    for (const QString &name : std::as_const(subfolders)) {
        if (m_progress.CancelRequested())
            return;
        const QString subfolder = joinPath(folder, name);
        if (!isExcludedFolder(subfolder, name))
            ScanFolder(subfolder, entryIndex);
    }
}

void FileSelector::CollectFiles()
{
    const size_t start = m_files.size();
    std::vector<ListingPattern> patterns;
    patterns.reserve(size_t(m_selectionMasks.size()));
    for (const QString &mask : m_selectionMasks)
        patterns.emplace_back(mask);
    for (qsizetype i = 0; i < m_entryFolders.size(); ++i) {
        if (m_progress.CancelRequested())
            break;
        collectFolder(m_entryFolders.at(i).path, patterns, i == 0);
    }
    applyExclusions(start);
}

// One listing serves all selection masks; the files still come out mask by
// mask, in listing order within each mask, as separate listings would give.
void FileSelector::collectFolder(const QString &folder, const std::vector<ListingPattern> &patterns, bool followLink)
{
    const NativeDirectory dir(QFile::encodeName(folder), followLink);
    if (!dir.isOpen())
        return;
    const QString prefix = AppendBackslash(folder);
    const QByteArray nativePrefix = QFile::encodeName(prefix);
    std::vector<QString> names;
    names.reserve(dir.entries().size());
    for (const NativeDirectory::Entry &item : dir.entries())
        names.push_back(QFile::decodeName(item.name.c_str()));

    for (const ListingPattern &pattern : patterns) {
        for (size_t i = 0; i < names.size(); ++i) {
            if (m_progress.CancelRequested())
                return;
            if (!pattern.matches(names[i]))
                continue;
            const NativeDirectory::Entry &item = dir.entries()[i];
            if (!m_profile.ChkIncludeHiddenFiles && FileAttributes::isHiddenName(item.name.c_str()))
                continue;
            struct stat status;
            if (!dir.statEntry(item, status))
                continue;
            // Folders are walked, not copied; FIFOs, sockets and devices are never opened.
            if (!S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode))
                continue;
            if (!passesFilters(nativePrefix + QByteArray(item.name.data(), qsizetype(item.name.size())), status))
                continue;
            const QString source = prefix + names[i];
            m_files.push_back({source, DestinationPath(source, m_entryIndex), qint64(status.st_size)});
            m_listedTimes.push_back(status.st_mtim);
            m_totalSize += qint64(status.st_size);
        }
    }
}

bool FileSelector::passesFilters(const QByteArray &nativePath, const struct stat &status) const
{
    if (m_profile.ChkArchiveOnly && !FileAttributes::hasArchiveBit(nativePath, status))
        return false;
    if (!m_profile.ChkFromDate && !m_profile.ChkToDate && !m_profile.ChkLastXDays)
        return true;
    const DateTime time = fileTime(status);
    if (m_profile.ChkFromDate && time < m_fromBound)
        return false;
    if (m_profile.ChkToDate && time > m_toBound)
        return false;
    if (m_profile.ChkLastXDays && time < m_lastDaysBound)
        return false;
    return true;
}

void FileSelector::applyExclusions(size_t start)
{
    if (m_files.size() == start)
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
        const QString name = file.source.mid(file.source.lastIndexOf(QLatin1Char('/')) + 1);
        return std::any_of(masks.begin(), masks.end(), [&name](const ExclusionMask &m) { return m.matches(name); });
    };
    // Kept lines close up in their order, together with their listed times.
    size_t kept = start;
    for (size_t i = start; i < m_files.size(); ++i) {
        if (excluded(m_files[i])) {
            m_totalSize -= m_files[i].size;
            continue;
        }
        if (kept != i) {
            m_files[kept] = std::move(m_files[i]);
            m_listedTimes[kept] = m_listedTimes[i];
        }
        ++kept;
    }
    m_files.resize(kept);
    m_listedTimes.resize(kept);
}

QString FileSelector::DestinationPath(const QString &source, int entryIndex) const
{
    QStringView relative(source);
    if (m_profile.ChkCopyFullPathName) {
        if (relative.startsWith(QLatin1Char('/')))
            relative = relative.mid(1);
    } else {
        relative = relative.mid(std::min(relative.size(), m_profile.entries.at(entryIndex).Pfad.size()));
    }
    // An entry path without final "/" leaves a leading "/" here; one separator is enough.
    const QString base = AppendBackslash(m_destination);
    if (base.endsWith(QLatin1Char('/')) && relative.startsWith(QLatin1Char('/')))
        relative = relative.mid(1);
    QString destination;
    destination.reserve(base.size() + relative.size());
    destination.append(base).append(relative);
    return destination;
}
