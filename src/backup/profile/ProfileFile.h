// Reads and writes a backup profile as an ini file (".kvx") and updates its run statistics.
#pragma once

#include "BackupProfile.h"
#include "ProfileLoadResult.h"

#include <QString>

class MessageService;

// Every operation opens the file for its duration only. Saving updates the
// file in place, so keys and sections this program does not know survive;
// the three list sections are rewritten at the end of the file.
class ProfileFile final
{
public:
    ProfileFile(MessageService &messages, QString applicationName);

    // Fills `profile` from the file. Keys missing from the file leave the
    // field as it is (with a few fixed defaults), so calling this after
    // resetToNew() gives New values and at program start the Start values.
    // A missing or unreadable file shows an error message and changes nothing.
    ProfileLoadResult LoadProfile(const QString &path, BackupProfile &profile) const;

    // Writes the whole profile in one batch. Throws IniFileError ("In <path>
    // kann nicht geschrieben werden") when the file is write-protected or
    // cannot be replaced; the old file then stays intact. Returns the caption and status text.
    ProfileLoadResult SaveProfile(const QString &path, const BackupProfile &profile) const;

    // Writes LblLastDate and LblCount into "Info" of `profileName` and
    // nothing else; does nothing when `profileName` is empty. Throws
    // IniFileError when the file is write-protected or cannot be written.
    static void WriteStatistics(const QString &profileName, const BackupProfile &profile);

private:
    ProfileLoadResult windowTexts(const QString &path) const;
    void showMissingFile(const QString &path) const;
    void showUnreadableFile(const QString &path, int error) const;
    // 0 when the file can be opened for reading, else the errno value.
    static int openError(const QString &path);

    MessageService &m_messages;
    QString m_applicationName;
};
