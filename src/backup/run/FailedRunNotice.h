// The desktop notification of an unattended backup that ended with errors or did not find its destination drive.
#pragma once

#include <QString>

namespace platform { class DesktopNotifier; }

namespace backup::run {

namespace FailedRunNotice {

// Notifies when `exitCode` is 3 (destination drive missing) or 4 (errors):
// which profile failed and where its report is. Returns whether a
// notification was sent (false for other codes or without a desktop).
bool send(platform::DesktopNotifier &notifier, int exitCode, const QString &profileFile, const QString &reportFile);

} // namespace FailedRunNotice

} // namespace backup::run
