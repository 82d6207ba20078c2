#include "TaskRunSteps.h"

#include "AppError.h"
#include "TaskExecutor.h"
#include "tbxGlobals.h"

TaskRunSteps::TaskRunSteps(TaskExecutor &executor, std::function<void(TTask &task)> updateTaskItem,
                           std::function<void()> saveTaskList, std::function<void(const AppError &error)> reportError,
                           TaskExecutor::Question question)
    : m_executor(executor)
    , m_updateTaskItem(std::move(updateTaskItem))
    , m_saveTaskList(std::move(saveTaskList))
    , m_reportError(std::move(reportError))
    , m_question(question)
{
    if (!m_reportError)
        m_reportError = [](const AppError &error) { WriteDebugLog(llError, error.message()); };
}

void TaskRunSteps::run(TTask &task) const
{
    try {
        m_executor.Execute(task, m_question);
    } catch (const AppError &error) {
        m_reportError(error);
    }
    updateTaskItem(task);
}

void TaskRunSteps::updateTaskItem(TTask &task) const
{
    if (m_updateTaskItem)
        m_updateTaskItem(task);
}

void TaskRunSteps::save() const
{
    try {
        if (m_saveTaskList)
            m_saveTaskList();
    } catch (const AppError &error) {
        m_reportError(error);
    }
}
