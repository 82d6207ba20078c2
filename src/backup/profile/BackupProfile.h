// Everything one backup needs: entries, exclusion lists, destination, options and run statistics.
#pragma once

#include "BackupEntry.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// Report choices: "Nie", "Immer", "Nur bei Fehlern".
enum ReportChoice { rcNever = 0, rcAlways = 1, rcOnErrors = 2 };

// A plain data object; the field names are the keys of the profile file
// (the control names of the window), so the window can bind to them.
struct BackupProfile
{
    QList<BackupEntry> entries;
    QStringList EdtIgnore;         // file-exclusion masks, one per line
    QStringList EdtIgnoreFolders;  // folder names or full folder paths

    QString BackupDir;             // destination (control EdtZiel)
    bool ChkDate = false;
    bool ChkDateTime = false;
    bool ChkDeleteDestination = false;
    bool ChkCopyFullPathName = true;
    bool ChkIncludeSysFiles = false;
    bool ChkIncludeHiddenFiles = false;
    bool ChkArchiveOnly = false;
    bool ChkResetArchive = false;
    bool ChkFromDate = false;
    QDate EdtFromDate;             // today at start
    bool ChkToDate = false;
    QDate EdtToDate;               // today at start
    bool ChkLastXDays = false;
    QString EdtLastXDays;          // digits; empty or not a number means 1
    bool ChkCreateEmptyDirs = false;
    bool ChkProtForCopiedFiles = true;
    int CbxShowProt = rcAlways;
    int CbxSaveProt = rcNever;
    int CbxOpenProt = rcNever;
    bool RadProtDstPath = true;
    bool RadProtUserPath = false;
    QString CbxProtPath;
    bool ChkShutdown = false;

    QString LblLastDate = QStringLiteral("keine");
    QString LblCount = QStringLiteral("0");

    QString LastVisibleFolder;

    // The values at program start, with both date bounds set to `today`.
    static BackupProfile startValues(QDate today);

    // The command New: entries and lists emptied, options and statistics set
    // to their New values; ChkDate, ChkDateTime and LastVisibleFolder kept.
    void resetToNew(QDate today);

    // The two report-folder radio buttons form one group.
    void setRadProtDstPath(bool on);
    void setRadProtUserPath(bool on);

    // N of the last-days filter: EdtLastXDays as a number, 1 when empty or invalid.
    int lastXDays() const;
};
