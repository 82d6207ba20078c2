// Reads and writes a backup profile as an ini file (".kvx") and updates its run statistics.
#pragma once

#include "BackupProfile.h"
#include "ProfileLoadResult.h"

#include <QString>

namespace backup::profile {

// Every operation opens the file for its duration only. Saving updates the
// file in place, so keys and sections this program does not know survive;
// the three list sections are rewritten at the end of the file.
class ProfileFile final
{
public:
    explicit ProfileFile(QString applicationName);

    // Fills `profile` from the file. Keys missing from the file leave the
    // field as it is (with a few fixed defaults), so calling this after
    // resetToNew() gives New values and at program start the Start values.
    // A missing file, or one that cannot be read to its end, changes nothing
    // and gives the reason in the result's error, for the caller to show
    // (showProfileLoadError).
    ProfileLoadResult LoadProfile(const QString &path, BackupProfile &profile) const;

    // Writes the whole profile in one batch. Throws IniFileError ("In <path>
    // kann nicht geschrieben werden: <reason>") when the file is write-protected or
    // cannot be replaced; the old file then stays intact. Returns the caption and status text.
    ProfileLoadResult SaveProfile(const QString &path, const BackupProfile &profile) const;

    // Counts one run: LblCount := the count in the file plus one (the
    // profile's own count when the file has none, or when `profileName` is
    // empty, which writes no file), and writes it with the profile's
    // LblLastDate into "Info" of the file, nothing else. The read and write
    // happen under a lock on the file, so concurrent runs all count. Throws
    // StatisticsError (with the system's reason) when the file is gone,
    // unreadable, empty or cannot be written, leaving it alone, and AppError
    // when the count is no integer.
    static void WriteStatistics(const QString &profileName, BackupProfile &profile);

private:
    ProfileLoadResult windowTexts(const QString &path) const;

    QString m_applicationName;
};

} // namespace backup::profile
