#include "BackupProfile.h"

BackupProfile BackupProfile::startValues(QDate today)
{
    BackupProfile profile;
    profile.EdtFromDate = today;
    profile.EdtToDate = today;
    return profile;
}

void BackupProfile::resetToNew(QDate today)
{
    // The date-suffix flags describe how the user names destinations in
    // general, and the explorer folder is where the user was browsing, so a
    // new profile keeps them.
    BackupProfile fresh = startValues(today);
    fresh.ChkDate = ChkDate;
    fresh.ChkDateTime = ChkDateTime;
    fresh.LastVisibleFolder = LastVisibleFolder;

    // New differs from the program start in these options.
    fresh.ChkIncludeSysFiles = true;
    fresh.ChkIncludeHiddenFiles = true;
    fresh.ChkCreateEmptyDirs = true;
    fresh.ChkProtForCopiedFiles = false;

    *this = std::move(fresh);
}

void BackupProfile::setRadProtDstPath(bool on)
{
    RadProtDstPath = on;
    if (on)
        RadProtUserPath = false;
}

void BackupProfile::setRadProtUserPath(bool on)
{
    RadProtUserPath = on;
    if (on)
        RadProtDstPath = false;
}

int BackupProfile::lastXDays() const
{
    // Only a plain run of digits counts; blanks, signs or an overflow fall
    // back to one day rather than to a surprising filter.
    const QString text = EdtLastXDays;
    if (text.isEmpty())
        return 1;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 1;
    }
    bool ok = false;
    const int days = text.toInt(&ok);
    return ok ? days : 1;
}
