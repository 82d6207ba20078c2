#include "LogoffTasks.h"

namespace scheduler::app {

const QString LogoffTasks::BlockReason = QStringLiteral("Es werden geplante Aufgaben ausgeführt.");

LogoffTasks::LogoffTasks(const TaskList &tasks, tasks::TaskExecutor &executor, Hooks hooks)
    : m_tasks(tasks)
    , m_hooks(std::move(hooks))
    , m_steps(executor, m_hooks.updateTaskItem, m_hooks.saveTaskList, m_hooks.reportError,
              tasks::TaskExecutor::Question::Waits)
{
}

bool LogoffTasks::HasLogoffTasks() const
{
    for (const auto &task : m_tasks) {
        if (task->Active() && task->ExecItv() == recurrence::eiLogoff)
            return true;
    }
    return false;
}

bool LogoffTasks::QueryEndSession()
{
    if (!HasLogoffTasks())
        return true;
    if (m_logoffDone) {
        if (m_hooks.clearBlockReason)
            m_hooks.clearBlockReason();
        return true;
    }
    if (m_started)
        return false; // the tasks are about to start or running; still held
    m_started = true;
    if (m_hooks.setBlockReason)
        m_hooks.setBlockReason(BlockReason);
    auto work = [this] {
        // The session stays held until every task has been started; then
        // the next request finds m_logoffDone and may end it.
        ExecuteLogoffTasks();
        if (m_hooks.clearBlockReason)
            m_hooks.clearBlockReason();
    };
    if (m_hooks.post)
        m_hooks.post(work);
    else
        work();
    return false;
}

void LogoffTasks::ExecuteLogoffTasks()
{
    if (m_logoffDone || m_running)
        return;
    // A confirmation box of one task opens a nested event loop, in which
    // another end request must neither start the tasks a second time nor
    // let the session end before the rest have started.
    m_started = true;
    m_running = true;
    for (const auto &entry : m_tasks) {
        tasks::TTask &task = *entry;
        if (!task.Active() || task.ExecItv() != recurrence::eiLogoff)
            continue;
        m_steps.run(task);
        m_steps.save();
    }
    m_running = false;
    m_logoffDone = true;
}

} // namespace scheduler::app
