#include "SchedulingLoop.h"

#include "AppError.h"
#include "TLogger.h"
#include "TaskExecutor.h"

#include <QSet>

namespace scheduler::app {

namespace {

// No task is planned this far ahead; later runs are never chosen.
const shared::DateTime FarFuture = shared::DateTime::encode(3000, 1, 1);

} // namespace

SchedulingLoop::SchedulingLoop(SchedulerState &state, tasks::TaskExecutor &executor, tasks::TLogger &logger,
                               const shared::Clock &clock,
                               Hooks hooks)
    : m_state(state)
    , m_executor(executor)
    , m_logger(logger)
    , m_clock(clock)
    , m_hooks(std::move(hooks))
    , m_steps(executor, m_hooks.updateTaskItem, m_hooks.saveTaskList, m_hooks.reportError)
{
}

void SchedulingLoop::TimerStartTimer()
{
    const shared::DateTime now = m_clock.now();
    const QTime time = now.time();
    const auto h = static_cast<quint16>(time.hour());
    const auto m = static_cast<quint16>(time.minute());
    if (h == FLastH && m == FLastM)
        return;
    if (m_state.paused) {
        // The minute stays unprocessed, so the end of the pause acts at once.
        m_logger.LogDebugInfo(QStringLiteral("Aufgabenausführung pausiert"));
        return;
    }
    m_logger.LogDebugInfo(QStringLiteral("Minütlicher Scheduler"));
    FLastH = h;
    FLastM = m;

    if (!FNextTask)
        DetermineNextTask(true);
    if (FNextTask) {
        m_logger.LogDebugInfo(QStringLiteral("Muss jetzt nicht ausgeführt werden. Nächste Ausführung: ")
                                  + tasks::TLogger::FormatMoment(FNextTask->NextExec()),
                              FNextTask->Name());
    }
    // The executor plans every run after this minute; a task found due twice
    // in one tick would mean a broken plan, and the loop waits a minute then.
    QSet<const tasks::TTask *> ran;
    while (FNextTask && FNextTask->IsDueAt(now) && !FNextTask->IsDelayed() && !ran.contains(FNextTask)) {
        tasks::TTask &task = *FNextTask;
        ran.insert(&task);
        m_logger.LogDebugInfo(QStringLiteral("Ausführung nötig"), task.Name());
        m_steps.run(task);
        DetermineNextTask(true);
        m_steps.save();
    }
}

void SchedulingLoop::DetermineNextTask(bool log)
{
    if (log)
        m_logger.LogDebugInfo(QStringLiteral("Ermittlung der Aufgabe, die als nächstes ausgeführt werden muss"));
    FNextTask = nullptr;
    shared::DateTime best = FarFuture;
    for (const auto &task : m_state.tasks) {
        // A task waiting for its delayed catch-up run is run by its timer;
        // it must not stand in front of tasks that are due now.
        if (task->Active() && !task->IsDelayed() && !task->NextExec().isNull() && task->NextExec() < best) {
            FNextTask = task.get();
            best = task->NextExec();
        }
        if (log) {
            m_logger.LogDebugInfo(QStringLiteral("Nächste Ausführung: ") + tasks::TLogger::FormatMoment(task->NextExec()),
                                  task->Name());
        }
    }
    if (!log)
        return;
    if (FNextTask)
        m_logger.LogDebugInfo(QStringLiteral("Nächste auszuführende Aufgabe"), FNextTask->Name());
    else
        m_logger.LogDebugInfo(QStringLiteral("Keine auszuführende Aufgabe vorhanden"));
}

void SchedulingLoop::ExecuteMissedTasks()
{
    const int delay = m_state.settings.EdtDelay;
    int k = 0;
    bool changed = false;
    for (const auto &entry : m_state.tasks) {
        tasks::TTask &task = *entry;
        if (!task.Active() || !(task.NextExec().value() > 0) || !(task.NextExec() < m_clock.now()))
            continue;
        if (!task.ExecDelayed()) {
            // The missed run is dropped; the next one is planned from now.
            try {
                tasks::TaskExecutor::PlanNextExec(task);
            } catch (const shared::AppError &error) {
                m_steps.report(error);
            }
            m_steps.updateTaskItem(task);
            changed = true;
            continue;
        }
        if (delay > 0 && k > 0) {
            m_executor.ExecuteDelayed(task, delay * k, [this](tasks::TTask &sender) { TaskDelayedExecuted(sender); });
        } else {
            m_steps.run(task);
            changed = true;
        }
        if (delay > 0)
            ++k;
    }
    // One save for the whole pass: after a long absence a save per task
    // would write the whole store once for each of them.
    if (changed)
        m_steps.save();
}

void SchedulingLoop::ExecuteLoginTasks()
{
    bool ran = false;
    for (const auto &entry : m_state.tasks) {
        tasks::TTask &task = *entry;
        if (!task.Active() || task.ExecItv() != recurrence::eiLogin)
            continue;
        if (task.ItvCount() != 0) {
            m_executor.ExecuteDelayed(task, task.ItvCount(),
                                      [this](tasks::TTask &sender) { TaskDelayedExecuted(sender); });
        } else {
            m_steps.run(task);
            ran = true;
        }
    }
    if (ran)
        m_steps.save();
}

void SchedulingLoop::TaskDelayedExecuted(tasks::TTask &sender)
{
    m_steps.updateTaskItem(sender);
    DetermineNextTask(true);
    m_steps.save();
}

void SchedulingLoop::ActPauseExecute()
{
    setPaused(true);
}

void SchedulingLoop::ActCancelPauseExecute()
{
    setPaused(false);
}

void SchedulingLoop::setPaused(bool paused)
{
    m_state.paused = paused;
    if (m_hooks.pauseChanged)
        m_hooks.pauseChanged(paused);
    m_steps.save();
}

} // namespace scheduler::app
