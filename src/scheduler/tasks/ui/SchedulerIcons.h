// The scheduler's pictures: the action pictures in 16 and 24 pixels, the row pictures and the program icon.
#pragma once

#include <QIcon>

class QStyle;

namespace scheduler::tasks::ui {

// Pictures come from the bundled resources; a picture that cannot be loaded
// falls back to a standard picture of the widget style, so that no button
// is ever left blank.
namespace SchedulerIcons {

// Positions in the action image lists; 11 is not used.
enum Picture {
    Tasks = 0,
    Homepage = 1,
    Help = 2,
    Exit = 3,
    Add = 4,
    Delete = 5,
    Edit = 6,
    Duplicate = 7,
    Execute = 8,
    Info = 9,
    ExecuteAll = 10,
    Reload = 12,
    Backup = 13,
    Restore = 14,
    Tools = 15,
    SaveTasks = 16,
    ShowPDF = 17,
    Pause = 18,
    CancelPause = 19,
    // Pictures of the dialogs, beyond the action lists.
    Browse = 100,
    ShowLogfile = 101,
};

// Row pictures of the task list, 16 pixels.
enum StatePicture { LastRunFailed = 0, TaskInactive = 1 };

// The picture in one size only (16 or 24), as the image list of that size holds it.
QIcon picture(int index, int size);
QIcon statePicture(int index);
// The program icon in every bundled size.
QIcon programIcon();

// The action image list for a monitor: 24 pixels from 144 dpi on, else 16.
int imageSizeForDpi(int dpi);

} // namespace SchedulerIcons

} // namespace scheduler::tasks::ui
