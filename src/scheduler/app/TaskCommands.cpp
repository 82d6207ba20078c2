/*
 * Carries out the user's commands on single tasks against the shared SchedulerState. Each command
 * changes the list, has the SchedulingLoop determine the next task, tells the window through the
 * hooks and saves. New tasks and copies pass the editor callback before they enter the list. A
 * store failure goes to reportError, or to the caller when there is none.
 */
#include "TaskCommands.h"

#include "AppError.h"
#include "MessageService.h"
#include "SchedulingLoop.h"
#include "TaskExecutor.h"

namespace scheduler::app {

namespace {

bool askYesNo(platform::MessageService &messages, platform::MessageKind kind, const QString &heading,
              const QString &text)
{
    platform::MessageRequest request;
    request.heading = heading;
    request.text = text;
    request.kind = kind;
    request.buttons = platform::MessageButton::Yes | platform::MessageButton::No;
    return messages.show(request) == platform::MessageButton::Yes;
}

} // namespace

TaskCommands::TaskCommands(SchedulerState &state, SchedulingLoop &loop, tasks::TaskExecutor &executor,
                           platform::MessageService &messages, const shared::Clock &clock, Hooks hooks)
    : m_state(state), m_loop(loop), m_executor(executor), m_messages(messages), m_clock(clock),
      m_hooks(std::move(hooks))
{
}

tasks::TTask *TaskCommands::AddTask(const QString &text, const QString &name)
{
    auto task = std::make_unique<tasks::TTask>(m_clock);
    task->SetName(name);
    task->SetDatErst(m_clock.now());
    task->SetDatAend(task->DatErst());
    // Splits at the first bar only: "prog|a|b" gives command "prog" and parameters "a|b". Without
    // a bar the whole text is the command and the parameters stay as a new task has them.
    const qsizetype bar = text.indexOf(QLatin1Char('|'));
    task->SetCmd(bar < 0 ? text : text.left(bar));
    if (bar >= 0)
        task->SetParams(text.mid(bar + 1));
    return appendEdited(std::move(task));
}

tasks::TTask *TaskCommands::DuplicateTask(const tasks::TTask &source)
{
    auto copy = std::make_unique<tasks::TTask>(m_clock);
    copy->SetDatErst(m_clock.now());
    copy->SetDatAend(copy->DatErst());
    copy->CopySettingsFrom(source);
    // The start time to the minute, as the editor shows it.
    copy->SetStartTime(source.StartTime());
    copy->SetName(QStringLiteral("Kopie von ") + source.Name());
    return appendEdited(std::move(copy));
}

// The task joins the list only once the editor accepted it, so a cancelled
// add or duplicate leaves the list exactly as it was.
tasks::TTask *TaskCommands::appendEdited(std::unique_ptr<tasks::TTask> task)
{
    // Without an editor nothing is added; returning here drops the unique_ptr and so releases the
    // task.
    if (!m_editor || !m_editor(*task).accepted)
        return nullptr;
    tasks::TTask &added = m_state.tasks.append(std::move(task));
    // Sorted before the next task is determined, since the list order is the loop's tie-break.
    SortTaskList();
    m_loop.DetermineNextTask(false);
    if (m_hooks.listChanged)
        m_hooks.listChanged();
    save();
    return &added;
}

bool TaskCommands::EditTask(tasks::TTask &task)
{
    if (!m_editor)
        return false;
    const EditOutcome outcome = m_editor(task);
    if (!outcome.accepted)
        return false;
    // Accepted without changes keeps the old change date, yet the next task is still determined
    // and the task saved.
    if (outcome.modified)
        task.SetDatAend(m_clock.now());
    if (m_hooks.changedByUser)
        m_hooks.changedByUser(task);
    if (m_hooks.updateTaskItem)
        m_hooks.updateTaskItem(task);
    m_loop.DetermineNextTask(false);
    save();
    return true;
}

bool TaskCommands::DeleteTask(tasks::TTask &task)
{
    const int index = m_state.tasks.indexOf(&task);
    if (index < 0)
        return false;
    if (!askYesNo(m_messages, platform::MessageKind::Confirmation, QStringLiteral("Aufgabe löschen?"),
                  QStringLiteral("Soll die Aufgabe \"%1\" wirklich gelöscht werden?").arg(task.Name())))
        return false;
    // The loop forgets its next task before the task is released, then picks again from the
    // remaining list.
    m_loop.ForgetNextTask();
    m_state.tasks.remove(index);
    m_loop.DetermineNextTask(false);
    if (m_hooks.listChanged)
        m_hooks.listChanged();
    // true makes the store write Count 0 when this removed the last task; otherwise an empty list
    // writes no Count.
    save(true);
    return true;
}

void TaskCommands::RenameTask(tasks::TTask &task, const QString &name)
{
    task.SetName(name);
    if (m_hooks.changedByUser)
        m_hooks.changedByUser(task);
    save();
}

void TaskCommands::ExecuteTask(tasks::TTask &task)
{
    m_executor.ExecuteImmediate(task);
    if (m_hooks.updateTaskItem)
        m_hooks.updateTaskItem(task);
    save();
}

void TaskCommands::ExecuteAllTasks()
{
    if (!askYesNo(m_messages, platform::MessageKind::Warning, QStringLiteral("Alle Aufgaben starten?"),
                  QStringLiteral("Möchten Sie jetzt wirklich alle Aufgaben starten?")))
        return;
    for (int i = 0; i < m_state.tasks.size(); ++i) {
        tasks::TTask &task = m_state.tasks.at(i);
        if (task.Active()) {
            m_executor.ExecuteImmediate(task);
            if (m_hooks.updateTaskItem)
                m_hooks.updateTaskItem(task);
        }
        save();
    }
}

void TaskCommands::save(bool writeZeroCount)
{
    if (!m_hooks.saveTaskList)
        return;
    try {
        m_hooks.saveTaskList(writeZeroCount);
    } catch (const shared::AppError &error) {
        // With no reporter the AppError goes on to the caller; with one, the command finishes
        // after reporting it.
        if (!m_hooks.reportError)
            throw;
        m_hooks.reportError(error);
    }
}

TSortDirection TaskCommands::SortDirection() const
{
    // Any stored value other than sdDescending reads as ascending.
    return m_state.layout.SortDirection == sdDescending ? sdDescending : sdAscending;
}

void TaskCommands::ColumnClick(int column)
{
    WindowLayout &layout = m_state.layout;
    // E.g. sorted by column 2 ascending: clicking 2 gives descending, clicking 3 gives column 3
    // ascending.
    if (column == layout.SortColumn)
        layout.SortDirection = SortDirection() == sdAscending ? sdDescending : sdAscending;
    else
        layout.SortDirection = sdAscending;
    layout.SortColumn = column;
    SortTaskList();
    if (m_hooks.listChanged)
        m_hooks.listChanged();
}

void TaskCommands::SortTaskList()
{
    const int column = m_state.layout.SortColumn;
    // An out-of-range column is corrected to 0 in the layout itself, not only for this sort.
    if (column < 0 || column >= WindowLayout::ColumnCount)
        m_state.layout.SortColumn = 0;
    TaskListSort::Sort(m_state.tasks, m_state.layout.SortColumn, SortDirection());
}

} // namespace scheduler::app
