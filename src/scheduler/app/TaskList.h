// The scheduler's ordered collection of tasks; it owns them, and its order is the display order.
#pragma once

#include "TTask.h"

#include <functional>
#include <memory>
#include <vector>

namespace scheduler::app {

// Releasing a task (remove, clear, destruction) discards its pending delayed
// run, because the task owns its delay timer.
class TaskList final
{
public:
    TaskList() = default;
    Q_DISABLE_COPY_MOVE(TaskList)

    int size() const { return static_cast<int>(m_tasks.size()); }
    bool isEmpty() const { return m_tasks.empty(); }
    tasks::TTask &at(int index) const { return *m_tasks.at(static_cast<size_t>(index)); }
    // -1 when the task is not in the list.
    int indexOf(const tasks::TTask *task) const;

    tasks::TTask &append(std::unique_ptr<tasks::TTask> task);
    void remove(int index);
    // Out of the list without releasing it, for a caller that still refers to it.
    std::unique_ptr<tasks::TTask> take(int index);
    void clear();
    // Reorders the tasks by `less`, keeping the order of equal ones.
    void sort(const std::function<bool(const tasks::TTask &a, const tasks::TTask &b)> &less);

    auto begin() const { return m_tasks.begin(); }
    auto end() const { return m_tasks.end(); }

private:
    std::vector<std::unique_ptr<tasks::TTask>> m_tasks;
};

} // namespace scheduler::app
