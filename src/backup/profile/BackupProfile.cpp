#include "BackupProfile.h"

namespace backup::profile {

BackupProfile BackupProfile::startValues(QDate today)
{
    BackupProfile profile;
    profile.fromDate = today;
    profile.toDate = today;
    return profile;
}

void BackupProfile::resetToNew(QDate today)
{
    // The date-suffix flags describe how the user names destinations in
    // general, and the explorer folder is where the user was browsing, so a
    // new profile keeps them.
    BackupProfile fresh = startValues(today);
    fresh.appendDate = appendDate;
    fresh.appendDateTime = appendDateTime;
    fresh.lastVisibleFolder = lastVisibleFolder;

    // New differs from the program start in these options.
    fresh.includeSystemFiles = true;
    fresh.includeHiddenFiles = true;
    fresh.createEmptyFolders = true;
    fresh.reportCopiedFiles = false;

    *this = std::move(fresh);
}

void BackupProfile::setReportInDestination(bool on)
{
    reportInDestination = on;
    if (on)
        reportInUserFolder = false;
}

void BackupProfile::setReportInUserFolder(bool on)
{
    reportInUserFolder = on;
    if (on)
        reportInDestination = false;
}

BackupProfile::DateFilterRule BackupProfile::dateFilterRule() const
{
    return {!lastDaysOn, !fromDateOn && !toDateOn};
}

BackupProfile::SuffixRule BackupProfile::suffixRule() const
{
    return {!appendDateTime, appendDateTime || !appendDate};
}

int BackupProfile::lastXDays() const
{
    // Only a plain run of digits counts; blanks, signs or an overflow fall
    // back to one day rather than to a surprising filter.
    const QString text = lastDaysText;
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

} // namespace backup::profile
