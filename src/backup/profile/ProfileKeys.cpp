#include "ProfileKeys.h"

namespace backup::profile {

namespace ProfileKeys {

namespace {

using P = BackupProfile;
constexpr const char *Options = "Options";
constexpr const char *Info = "Info";

// A forgotten date filter silently skips files, so the two range switches
// are off unless the file switches them on; a file without destination has
// none. The destination button comes before the user-folder button: a file
// with both on ends with the user folder on. Older files know no copy check:
// it is off for them.
const Key Table[] = {
    {Options, "BackupDir", &P::destination, Missing::StartValue},
    {Options, "ChkDate", &P::appendDate},
    {Options, "ChkDateTime", &P::appendDateTime},
    {Options, "ChkDeleteDestination", &P::deleteInDestination},
    {Options, "ChkCopyFullPathName", &P::copyFullPath},
    {Options, "ChkIncludeSysFiles", &P::includeSystemFiles},
    {Options, "ChkIncludeHiddenFiles", &P::includeHiddenFiles},
    {Options, "CbxShowProt", &P::showReport, Missing::StartValue},
    {Options, "CbxSaveProt", &P::saveReport, Missing::StartValue, "ChkSaveBericht"},
    {Options, "CbxOpenProt", &P::openReport, Missing::StartValue},
    {Options, "ChkProtForCopiedFiles", &P::reportCopiedFiles},
    {Options, "RadProtDstPath", RadioMember{&P::reportInDestination, &P::setReportInDestination}},
    {Options, "RadProtUserPath", RadioMember{&P::reportInUserFolder, &P::setReportInUserFolder}},
    {Options, "CbxProtPath", &P::reportFolder},
    {Options, "ChkArchiveOnly", &P::archiveOnly},
    {Options, "ChkResetArchive", &P::resetArchive},
    {Options, "ChkFromDate", &P::fromDateOn, Missing::StartValue},
    {Options, "ChkToDate", &P::toDateOn, Missing::StartValue},
    {Options, "EdtFromDate", &P::fromDate},
    {Options, "EdtToDate", &P::toDate},
    {Options, "ChkLastXDays", &P::lastDaysOn},
    {Options, "EdtLastXDays", &P::lastDaysText},
    {Options, "LastVisibleFolder", &P::lastVisibleFolder, Missing::EmptyKeepsValue},
    {Options, "ChkShutdown", &P::shutdownAfterRun},
    {Options, "ChkCreateEmptyDirs", &P::createEmptyFolders},
    {Options, "ChkVerifyCopies", &P::verifyCopies, Missing::StartValue, nullptr, true},
    {Info, "LblLastDate", &P::lastRunText},
    {Info, "LblCount", &P::runCount},
};

} // namespace

std::span<const Key> all()
{
    return Table;
}

} // namespace ProfileKeys

} // namespace backup::profile
