// Where the help page of a TbxScheduler help topic is, installed or in a build tree.
#pragma once

#include <QString>

namespace scheduler::app::widgets {

namespace SchedulerHelp {

// The address (file URL) of a topic's page for the program at `programPath`:
// the installed page of the topic, else the one page beside a program in a
// build tree at the topic's anchor; empty when no help is found.
QString address(const QString &programPath, int topic);

} // namespace SchedulerHelp

} // namespace scheduler::app::widgets
