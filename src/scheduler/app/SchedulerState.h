// Everything the scheduler's store holds: tasks, window layout, pause flag, settings.
#pragma once

#include "SchedulerSettings.h"
#include "TaskList.h"
#include "WindowLayout.h"

namespace scheduler::app {

struct SchedulerState
{
    TaskList tasks;
    WindowLayout layout;
    tasks::SchedulerSettings settings;
    bool paused = false;
};

} // namespace scheduler::app
