/*
 * Owns the tasks through unique_ptrs in a vector, so a task never moves when the vector grows or
 * is sorted; indices and order are the display order.
 */
#include "TaskList.h"

#include <algorithm>

namespace scheduler::app {

int TaskList::indexOf(const tasks::TTask *task) const
{
    for (size_t i = 0; i < m_tasks.size(); ++i) {
        // Matched by address, not by content, so two equal tasks are still told apart.
        if (m_tasks[i].get() == task)
            return static_cast<int>(i);
    }
    return -1;
}

tasks::TTask &TaskList::append(std::unique_ptr<tasks::TTask> task)
{
    m_tasks.push_back(std::move(task));
    return *m_tasks.back();
}

void TaskList::remove(int index)
{
    m_tasks.erase(m_tasks.begin() + index);
}

std::unique_ptr<tasks::TTask> TaskList::take(int index)
{
    // at() throws std::out_of_range for a bad index before anything is erased.
    std::unique_ptr<tasks::TTask> task = std::move(m_tasks.at(static_cast<size_t>(index)));
    m_tasks.erase(m_tasks.begin() + index);
    return task;
}

void TaskList::clear()
{
    // From the last to the first, as the list view releases its rows.
    while (!m_tasks.empty())
        m_tasks.pop_back();
}

void TaskList::sort(const std::function<bool(const tasks::TTask &a, const tasks::TTask &b)> &less)
{
    std::stable_sort(m_tasks.begin(), m_tasks.end(),
                     [&less](const std::unique_ptr<tasks::TTask> &a,
                             const std::unique_ptr<tasks::TTask> &b) { return less(*a, *b); });
}

} // namespace scheduler::app
