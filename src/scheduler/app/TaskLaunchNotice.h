// The desktop notifications of a scheduled task whose program or document could not be started, or whose program failed.
#pragma once

#include <QString>

class DesktopNotifier;
class TTask;

namespace TaskLaunchNotice {

// Which task failed, what it should have started and the system's reason.
// Returns whether the desktop took the notification.
bool send(DesktopNotifier &notifier, const TTask &task);

// A program the task started ended with an error; `program` may be empty
// (the task was removed meanwhile).
bool sendProgramFailed(DesktopNotifier &notifier, const QString &taskName, const QString &program,
                       const QString &result);

} // namespace TaskLaunchNotice
