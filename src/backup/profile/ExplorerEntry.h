// New entries made from items of the file explorer (buttons, drag and drop).
#pragma once

#include "BackupEntry.h"

#include <QString>

#include <optional>

namespace backup::profile {

namespace ExplorerEntry {

// Which add command: Verzeichnis oder Laufwerk, Datei, Dateityp.
enum class AddKind { Folder, File, FileType };

struct Item
{
    QString path;           // file-system path; empty for items that have none
    bool isFolder = false;
    QString displayedName;  // the name as the explorer shows it
};

// Path and selection by command and item kind, Untervz. "Ja", exclusion and
// remark empty. `shownFolder` is the explorer's current folder (used for a
// folder item of the Dateityp command). Nothing for an item without a path.
std::optional<BackupEntry> entryFor(AddKind kind, const Item &item, const QString &shownFolder);

// "." and the rest of a name from its last point ("bericht.doc" → ".doc");
// empty without a point.
QString extensionOf(const QString &name);

} // namespace ExplorerEntry

} // namespace backup::profile
