// The application-wide settings of TbxScheduler's windows.
#pragma once

class QString;

namespace scheduler::app::widgets {

// Names the application, keeps it running in the notification area when its
// last window closes and gives every window the program's icon. No display
// name is set: the desktop would append it to every window title
// ("Bestätigen — Tembrix Scheduler"), and the titles are the program's own texts.
void SetUpSchedulerApplication(const QString &productName);

} // namespace scheduler::app::widgets
