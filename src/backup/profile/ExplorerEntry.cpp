/*
 * Turns an item chosen in the file explorer into a backup entry, with subfolders included and a
 * trailing "/" on the path. The add kind decides whether the selection is all files, the file's
 * name or a mask of its extension.
 */
#include "ExplorerEntry.h"

#include "tbxGlobals.h"

#include <QFileInfo>

namespace backup::profile {

namespace ExplorerEntry {

namespace {

const QString AllFiles = QStringLiteral("*.*");

QString folderOf(const QString &filePath)
{
    return QFileInfo(filePath).path();
}

} // namespace

QString extensionOf(const QString &name)
{
    const qsizetype point = name.lastIndexOf(QLatin1Char('.'));
    // "a.tar.gz" gives ".gz". A name without a dot gives an empty extension, so FileType makes the
    // mask "*".
    return point < 0 ? QString() : name.mid(point);
}

std::optional<BackupEntry> entryFor(AddKind kind, const Item &item, const QString &shownFolder)
{
    if (item.path.isEmpty())
        return std::nullopt;
    BackupEntry entry;
    entry.Untervz = QStringLiteral("Ja");
    if (item.isFolder) {
        // With FileType, a folder item stands for all files of the shown folder rather than of the
        // item itself.
        entry.Pfad = kind == AddKind::FileType ? shownFolder : item.path;
        entry.Auswahl = AllFiles;
    } else {
        // QFileInfo::path of "/x/y.txt" is "/x"; the trailing "/" is added below.
        entry.Pfad = folderOf(item.path);
        switch (kind) {
        case AddKind::Folder: entry.Auswahl = AllFiles; break;
        case AddKind::File: entry.Auswahl = item.displayedName; break;
        case AddKind::FileType: entry.Auswahl = QLatin1Char('*') + extensionOf(item.displayedName); break;
        }
    }
    entry.Pfad = shared::withTrailingSlash(entry.Pfad);
    return entry;
}

} // namespace ExplorerEntry

} // namespace backup::profile
