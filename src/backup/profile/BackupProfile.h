// Everything one backup needs: entries, exclusion lists, destination, options and run statistics.
#pragma once

#include "BackupEntry.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace backup::profile {

// When the report is shown, saved or opened after a run; the values are the
// file's numbers and the items "Nie", "Immer", "Nur bei Fehlern" in this order.
enum class ReportChoice { Never = 0, Always = 1, OnErrors = 2 };

// The profile as the program works on it. ProfileFile maps the members to
// the keys of the file; the window shows them in its controls and writes
// each edit back here, so the profile never has to be read from the screen.
struct BackupProfile
{
    QList<BackupEntry> entries;
    QStringList ignoredFileMasks;   // file-exclusion masks, one per line
    QStringList ignoredFolders;     // folder names or full folder paths

    QString destination;
    bool appendDate = false;        // destination folder gets the date as suffix
    bool appendDateTime = false;    // … or date and time
    bool deleteInDestination = false;
    bool copyFullPath = true;
    bool includeSystemFiles = false;
    bool includeHiddenFiles = false;
    bool archiveOnly = false;
    bool resetArchive = false;
    bool fromDateOn = false;
    QDate fromDate;                 // today at start
    bool toDateOn = false;
    QDate toDate;                   // today at start
    bool lastDaysOn = false;
    QString lastDaysText;           // digits as typed; empty or not a number means 1
    bool createEmptyFolders = false;
    bool reportCopiedFiles = true;
    ReportChoice showReport = ReportChoice::Always;
    ReportChoice saveReport = ReportChoice::Never;
    ReportChoice openReport = ReportChoice::Never;
    // Where a saved report goes. The two form one radio group, but a file may
    // hold both off, and that is kept as it is.
    bool reportInDestination = true;
    bool reportInUserFolder = false;
    QString reportFolder;
    bool shutdownAfterRun = false;
    // Each new or updated copy is read back from the disk and compared with
    // the data copied before it takes its name.
    bool verifyCopies = false;

    // Statistics, kept as the file holds them: the last run as formatted
    // text ("keine" before the first), the count as its digits, so that a
    // count the file holds as something else reaches the run unchanged and
    // is reported there.
    QString lastRunText = QStringLiteral("keine");
    QString runCount = QStringLiteral("0");

    QString lastVisibleFolder;

    // The values at program start, with both date bounds set to `today`.
    static BackupProfile startValues(QDate today);

    // The command New: entries and lists emptied, options and statistics set
    // to their New values; the date suffixes and lastVisibleFolder kept.
    void resetToNew(QDate today);

    // The two report-folder radio buttons form one group.
    void setReportInDestination(bool on);
    void setReportInUserFolder(bool on);

    // Which date filters may be switched on: a fixed range (from/to) and
    // "the last N days" exclude each other.
    struct DateFilterRule
    {
        bool rangeAllowed;      // fromDateOn and toDateOn may be switched
        bool lastDaysAllowed;   // lastDaysOn may be switched
    };
    DateFilterRule dateFilterRule() const;

    // The same for the destination suffixes: only one of date and date with
    // time can be switched on; a set one can always be switched off.
    struct SuffixRule
    {
        bool dateAllowed;
        bool dateTimeAllowed;
    };
    SuffixRule suffixRule() const;

    // N of the last-days filter: lastDaysText as a number, 1 when empty or invalid.
    int lastXDays() const;
};

} // namespace backup::profile
