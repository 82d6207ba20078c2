// The minute loop of the scheduler and its start-up passes: made-up runs, log-on tasks, the next task, pausing.
#pragma once

#include "Clock.h"
#include "SchedulerState.h"
#include "TaskRunSteps.h"

#include <functional>

namespace scheduler::tasks { class TaskExecutor; class TLogger; }
namespace shared { class AppError; }

namespace scheduler::app {

// The loop never computes schedules: each task knows its next run and runs
// itself through the executor, which always leaves NextExec 0 or after the
// start of the current minute. The loop caches the task that runs next and
// determines it anew after every run and after every change of the list.
class SchedulingLoop final
{
public:
    struct Hooks
    {
        std::function<void(tasks::TTask &task)> updateTaskItem; // refresh the task's row
        std::function<void()> saveTaskList;              // main key, zero-count off
        std::function<void(const shared::AppError &error)> reportError;
        std::function<void(bool paused)> pauseChanged;   // UpdatePauseControls
    };

    SchedulingLoop(SchedulerState &state, tasks::TaskExecutor &executor, tasks::TLogger &logger,
                   const shared::Clock &clock, Hooks hooks);

    // Called every second; acts once per wall-clock minute.
    void TimerStartTimer();
    // FNextTask := the active task with the earliest next run (the first in
    // list order among equals), tasks waiting for a delayed run left out;
    // with `log` the choice is traced.
    void DetermineNextTask(bool log);
    // Runs missed while the scheduler was not running: made up once each
    // (spaced by EdtDelay seconds) or dropped, as the task's flag says; one
    // save after the pass.
    void ExecuteMissedTasks();
    // Active log-on tasks: at once, or after their delay in seconds; one
    // save after the pass.
    void ExecuteLoginTasks();
    // The after-run handler of every delayed run.
    void TaskDelayedExecuted(tasks::TTask &sender);

    void ActPauseExecute();
    void ActCancelPauseExecute();
    bool Paused() const { return m_state.paused; }

    tasks::TTask *NextTask() const { return FNextTask; }
    // Drops the cached next task; call before tasks are released.
    void ForgetNextTask() { FNextTask = nullptr; }

private:
    void setPaused(bool paused);

    SchedulerState &m_state;
    tasks::TaskExecutor &m_executor;
    tasks::TLogger &m_logger;
    const shared::Clock &m_clock;
    Hooks m_hooks;
    TaskRunSteps m_steps;

    // No minute has been processed yet: values no clock shows, so that the
    // very first tick acts whatever the time (also at 00:00).
    quint16 FLastH = 0xFFFF;
    quint16 FLastM = 0xFFFF;
    tasks::TTask *FNextTask = nullptr;
};

} // namespace scheduler::app
