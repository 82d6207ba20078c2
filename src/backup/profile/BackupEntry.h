// One source of a backup: folder, selection masks, exclusion masks, subfolder flag, remark.
#pragma once

#include <QString>

namespace backup::profile {

struct BackupEntry
{
    QString Pfad;       // folder whose files are backed up
    QString Auswahl;    // selection masks, separated by ";"
    QString Ausnahme;   // exclusion masks, separated by ";"
    QString Untervz;    // "Ja" or "Nein" (stored column name "Untervz.")
    QString Bemerkung;  // free remark, never contains "|"

    // "Ja" in any letter case means yes; every other text means no.
    bool includesSubfolders() const;

    // Separates the values in a stored line; the format has no escaping.
    static constexpr QChar FieldSeparator = u'|';
    // True when a value holds the separator: its stored line would read back
    // as a different entry. Linux folder and file names may contain "|", so
    // code that makes entries from names must check this.
    bool containsFieldSeparator() const;

    // The five values joined with "|", as stored in a profile file.
    QString toLine() const;
    // Fields 1 to 5 of a stored line; missing fields are empty.
    static BackupEntry fromLine(const QString &line);

    friend bool operator==(const BackupEntry &, const BackupEntry &) = default;
};

} // namespace backup::profile
