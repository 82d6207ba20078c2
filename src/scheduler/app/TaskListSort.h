// The order of the task list by one of its columns, ascending or descending.
#pragma once

namespace scheduler::tasks { class TTask; }

namespace scheduler::app {

class TaskList;

enum TSortDirection { sdAscending = 0, sdDescending = 1 };

namespace TaskListSort {

// Negative, 0 or positive as `a` sorts before, with or after `b` in
// ascending order. Texts (name, application, plan, result) are compared
// ignoring the case of A–Z only, otherwise by character code, so the order
// is the same in every locale; next and last run as points in time, values
// less than a millisecond apart being equal (no run, 0, comes first).
int CompareTasks(const tasks::TTask &a, const tasks::TTask &b, int column);

// Stable: tasks with equal keys keep their relative order.
void Sort(TaskList &tasks, int column, TSortDirection direction);

} // namespace TaskListSort

} // namespace scheduler::app
