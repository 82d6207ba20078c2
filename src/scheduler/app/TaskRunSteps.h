// The steps around one scheduled run that the loop and the log-off tasks share: run, refresh the row, save, each error shown.
#pragma once

#include "TaskExecutor.h"

#include <functional>

namespace scheduler::tasks { class TTask; }
namespace shared { class AppError; }

namespace scheduler::app {

// Errors of one task are reported and do not stop a pass: the executor has
// already planned the task anew, and the other tasks still run.
class TaskRunSteps final
{
public:
    TaskRunSteps(tasks::TaskExecutor &executor, std::function<void(tasks::TTask &task)> updateTaskItem,
                 std::function<void()> saveTaskList, std::function<void(const shared::AppError &error)> reportError,
                 tasks::TaskExecutor::Question question = tasks::TaskExecutor::Question::DoesNotWait);

    // Execute, then refresh the task's row.
    void run(tasks::TTask &task) const;
    void save() const;
    void report(const shared::AppError &error) const { m_reportError(error); }
    void updateTaskItem(tasks::TTask &task) const;

private:
    tasks::TaskExecutor &m_executor;
    std::function<void(tasks::TTask &task)> m_updateTaskItem;
    std::function<void()> m_saveTaskList;
    std::function<void(const shared::AppError &error)> m_reportError;
    tasks::TaskExecutor::Question m_question;
};

} // namespace scheduler::app
