// The desktop notifications of a scheduled task whose program or document could not be started, or whose program failed.
#pragma once

#include <QString>

namespace platform { class DesktopNotifier; }
namespace scheduler::tasks { class TTask; }

namespace scheduler::app {

namespace TaskLaunchNotice {

// Which task failed, what it should have started and the system's reason.
// Returns whether the desktop took the notification.
bool send(platform::DesktopNotifier &notifier, const tasks::TTask &task);

// A program the task started ended with an error; `program` may be empty
// (the task was removed meanwhile).
bool sendProgramFailed(platform::DesktopNotifier &notifier, const QString &taskName, const QString &program,
                       const QString &result);

} // namespace TaskLaunchNotice

} // namespace scheduler::app
