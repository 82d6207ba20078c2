// The six columns of the task list: captions, designed widths and the text each task shows in them.
#pragma once

#include <QString>
#include <QStringList>

#include <array>

namespace scheduler::tasks { class TTask; }

namespace scheduler::app {

namespace TaskColumns {

constexpr int Count = 6;
enum Column { Name = 0, Application = 1, Plan = 2, NextExec = 3, LastExec = 4, LastResult = 5 };

QStringList captions();
// Widths in pixels as the window is designed (150, 100, 200, 105, 105, 80).
std::array<int, Count> designedWidths();

// A web or mail address ("http:", "https:", "mailto:", any case) whole;
// otherwise the file-name part of the command (after the last "/" or ":").
QString GetApplicationText(const tasks::TTask &task);
// The text of the task in one column; the result column shows the stored text.
QString text(const tasks::TTask &task, int column);

} // namespace TaskColumns

} // namespace scheduler::app
