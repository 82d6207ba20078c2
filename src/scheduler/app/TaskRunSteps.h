// The steps around one scheduled run that the loop and the log-off tasks share: run, refresh the row, save, each error shown.
#pragma once

#include "TaskExecutor.h"

#include <functional>

class AppError;
class TTask;

// Errors of one task are reported and do not stop a pass: the executor has
// already planned the task anew, and the other tasks still run.
class TaskRunSteps final
{
public:
    TaskRunSteps(TaskExecutor &executor, std::function<void(TTask &task)> updateTaskItem,
                 std::function<void()> saveTaskList, std::function<void(const AppError &error)> reportError,
                 TaskExecutor::Question question = TaskExecutor::Question::DoesNotWait);

    // Execute, then refresh the task's row.
    void run(TTask &task) const;
    void save() const;
    void report(const AppError &error) const { m_reportError(error); }
    void updateTaskItem(TTask &task) const;

private:
    TaskExecutor &m_executor;
    std::function<void(TTask &task)> m_updateTaskItem;
    std::function<void()> m_saveTaskList;
    std::function<void(const AppError &error)> m_reportError;
    TaskExecutor::Question m_question;
};
