// TbxScheduler's switches "--help" and "--version", answered before the display is looked for.
#pragma once

#include <optional>

namespace scheduler::app {

namespace SchedulerSwitches {

// The exit code when the command line is "--help" or "--version" alone,
// nothing otherwise: every other first argument keeps its meaning (a
// program for a new task, "/a", "/close").
std::optional<int> handle(int argc, char *argv[]);

} // namespace SchedulerSwitches

} // namespace scheduler::app
