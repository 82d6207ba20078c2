// The log-off tasks: the first request to end the session is refused while they are pending, they are started, the next request is allowed.
#pragma once

#include "TaskList.h"
#include "TaskRunSteps.h"

#include <QString>

#include <functional>

namespace scheduler::tasks { class TaskExecutor; }
namespace shared { class AppError; }

namespace scheduler::app {

// Per process: waiting → refused once (block reason held, start of the
// tasks posted) → tasks started (m_logoffDone). There is no way back: when
// the user cancels the session end after the tasks have run, they do not
// run again in this process.
class LogoffTasks final
{
public:
    struct Hooks
    {
        std::function<void(tasks::TTask &task)> updateTaskItem;
        std::function<void()> saveTaskList;
        std::function<void(const shared::AppError &error)> reportError;
        // Shutdown block reason around the held session end; unset: none.
        std::function<void(const QString &reason)> setBlockReason;
        std::function<void()> clearBlockReason;
        // Runs `work` once control is back in the event loop (the posted
        // log-off message); unset: at once.
        std::function<void(std::function<void()> work)> post;
    };

    static const QString BlockReason; // "Es werden geplante Aufgaben ausgeführt."

    LogoffTasks(const TaskList &tasks, tasks::TaskExecutor &executor, Hooks hooks);

    // At least one active task of the kind "at log-off".
    bool HasLogoffTasks() const;
    bool LogoffDone() const { return m_logoffDone; }
    // Pending: active log-off tasks exist and have not run yet.
    bool IsPending() const { return !m_logoffDone && HasLogoffTasks(); }

    // A request to end the session: true when it may end now. The first
    // request while tasks are pending holds the session with the block
    // reason, posts the start of the tasks and answers false.
    bool QueryEndSession();
    // Starts every active log-off task in list order, saving after each.
    void ExecuteLogoffTasks();

private:
    const TaskList &m_tasks;
    Hooks m_hooks;
    TaskRunSteps m_steps;
    bool m_logoffDone = false;
    bool m_started = false; // held or running: further requests are refused until done
    bool m_running = false;
};

} // namespace scheduler::app
