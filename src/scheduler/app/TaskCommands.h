// The commands on single tasks of the list: add, edit, duplicate, delete, rename, run one, run all, sort.
#pragma once

#include "SchedulerState.h"
#include "TaskListSort.h"

#include <QString>

#include <functional>

namespace platform { class MessageService; }
namespace scheduler::tasks { class TaskExecutor; class TTask; }
namespace shared { class AppError; class Clock; }

namespace scheduler::app {

class SchedulingLoop;

// The list order is the display order, so sorting reorders the task list
// itself: the loop's tie-breaks and the numbering of the stored task
// sections follow what the user sees. Every change the user confirmed (add,
// edit, duplicate, rename, delete) and every run is saved at once, so that
// a killed program loses none of them; sorting reaches the store with the
// next save.
class TaskCommands final
{
public:
    struct EditOutcome
    {
        bool accepted = false; // closed with OK
        bool modified = false; // the user changed a value
    };
    // The task editor: shows the task, writes into it and plans its next run on OK.
    using TaskEditor = std::function<EditOutcome(tasks::TTask &task)>;

    struct Hooks
    {
        std::function<void(tasks::TTask &task)> updateTaskItem; // the row's texts changed
        std::function<void()> listChanged;                   // rows added, removed or reordered
        std::function<void(bool writeZeroCount)> saveTaskList;
        std::function<void(const shared::AppError &error)> reportError;
        // The user changed a task of the list (edited, renamed); called before its save.
        std::function<void(tasks::TTask &task)> changedByUser;
    };

    TaskCommands(SchedulerState &state, SchedulingLoop &loop, tasks::TaskExecutor &executor,
                 platform::MessageService &messages,
                 const shared::Clock &clock, Hooks hooks);

    void setTaskEditor(TaskEditor editor) { m_editor = std::move(editor); }

    // A new task "program|parameters" (or empty), named `name` unless that is
    // empty, edited and, when accepted, appended and sorted in. Returns the
    // added task, or null when cancelled.
    tasks::TTask *AddTask(const QString &text, const QString &name = QString());
    // Edits a task of the list; on OK stamps the change date (when
    // modified) and determines the next task. True when accepted.
    bool EditTask(tasks::TTask &task);
    // A copy named "Kopie von …" with the source's settings and no runs,
    // edited and appended when accepted; the source stays unchanged.
    tasks::TTask *DuplicateTask(const tasks::TTask &source);
    // Asks "Aufgabe löschen?"; on Yes releases the task (a pending delayed
    // run is discarded) and saves, a now empty list with Count 0. True when deleted.
    bool DeleteTask(tasks::TTask &task);
    // The name only, saved at once; no change date.
    void RenameTask(tasks::TTask &task, const QString &name);
    // Now, without question and without changing the next run; then saves.
    void ExecuteTask(tasks::TTask &task);
    // Asks "Alle Aufgaben starten?"; on Yes runs every active task in list
    // order, saving after each row, active or not.
    void ExecuteAllTasks();

    // A click on a column: the same column flips the direction, another one sorts ascending.
    void ColumnClick(int column);
    // Sorts the list by the stored column and direction.
    void SortTaskList();
    int SortColumn() const { return m_state.layout.SortColumn; }
    TSortDirection SortDirection() const;

private:
    tasks::TTask *appendEdited(std::unique_ptr<tasks::TTask> task);
    void save(bool writeZeroCount = false);

    SchedulerState &m_state;
    SchedulingLoop &m_loop;
    tasks::TaskExecutor &m_executor;
    platform::MessageService &m_messages;
    const shared::Clock &m_clock;
    Hooks m_hooks;
    TaskEditor m_editor;
};

} // namespace scheduler::app
