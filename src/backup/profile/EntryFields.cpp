/*
 * Converts between an entry and the entry dialog's fields. toEntry normalises the path, the
 * subfolder flag and the remark; isComplete and holdsFieldSeparator are the checks made before OK.
 */
#include "EntryFields.h"

#include "tbxGlobals.h"

namespace backup::profile {

EntryFields EntryFields::of(const BackupEntry &entry)
{
    return EntryFields{entry.Pfad, entry.Auswahl, entry.Ausnahme, entry.Bemerkung, entry.includesSubfolders()};
}

BackupEntry EntryFields::toEntry() const
{
    BackupEntry entry;
    entry.Pfad = shared::withTrailingSlash(path);
    entry.Auswahl = selection;
    entry.Ausnahme = exclusion;
    entry.Untervz = includeSubdirs ? QStringLiteral("Ja") : QStringLiteral("Nein");
    // Replacing the separator, instead of refusing the remark, keeps the remark free text while
    // its stored line still reads back as the same five values.
    entry.Bemerkung = QString(remark).replace(BackupEntry::FieldSeparator, QLatin1Char(' '));
    return entry;
}

bool EntryFields::isComplete() const
{
    return !path.isEmpty() && !selection.isEmpty();
}

bool EntryFields::holdsFieldSeparator() const
{
    // The remark is not tested here, because toEntry replaces its "|".
    return path.contains(BackupEntry::FieldSeparator) || selection.contains(BackupEntry::FieldSeparator)
           || exclusion.contains(BackupEntry::FieldSeparator);
}

} // namespace backup::profile
