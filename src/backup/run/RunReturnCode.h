#pragma once

namespace backup::run {

// Exit codes of an unattended run. ProfileNotFound also stands for a
// profile that cannot run as it is written (no entries, a relative destination).
enum class RunReturnCode { Ok = 0, ProfileNotFound = 1, DriveMissing = 3, Errors = 4, DestinationBusy = 5 };

} // namespace backup::run
