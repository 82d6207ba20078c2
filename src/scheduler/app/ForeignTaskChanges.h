// The scheduler's tasks as it last read or wrote them in the store, and the take-in of what another process changed there since.
#pragma once

#include "RegistryStoreValue.h"

#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace platform { class RegistryStoreIniFile; }
namespace scheduler::tasks { class TTask; }
namespace shared { class Clock; }

namespace scheduler::app {

class TaskList;

// A stored task is recognised by its creation moment (DatErst), tasks of
// equal creation moment by their order. Comparing the file with what the
// scheduler last read or wrote tells what the other process did:
// - a task it changed takes over the other process's settings, or its run
//   status (NextExec, LastExec, LastExecResult, CountExec), whichever the
//   other process changed; the rest stays the scheduler's;
// - a task it changed while the scheduler has a version of its own pending
//   (the task's editor is open, or the user changed it and the save is under
//   way) stays the scheduler's, and the other process's version joins the
//   list as a task of its own, so neither is lost;
// - a task it removed leaves the list, unless such a version is pending;
// - a task it added joins the list; one the scheduler deleted meanwhile but
//   the other process changed comes back.
class ForeignTaskChanges final
{
public:
    using StoredValues = std::vector<std::pair<QString, platform::RegistryStoreValue>>;

    // Whether the scheduler has a version of `task` of its own pending.
    using OwnVersionPending = std::function<bool(const tasks::TTask &task)>;

    struct Outcome
    {
        // Out of the list; released by the caller once nothing refers to them.
        std::vector<std::unique_ptr<tasks::TTask>> removed;
        std::vector<tasks::TTask *> changed; // values taken over in place
        std::vector<tasks::TTask *> added;
        bool any() const { return !removed.empty() || !changed.empty() || !added.empty(); }
    };

    // Nothing known: no take-in until the next remember.
    void forget();
    bool isKnown() const { return m_known; }

    // The task sections 0 … count-1 of `ini`'s key as just read or written
    // for `tasks`: section i holds tasks.at(first + i), or no task of the
    // list when `tasks` is null or shorter.
    void remember(const platform::RegistryStoreIniFile &ini, int count, const TaskList *tasks, int first = 0);
    // Compares the sections 0 … count-1 of `ini` with what was remembered
    // and applies the other process's changes to `tasks`. Every task to take
    // over is read first: one that cannot be read throws and changes nothing.
    Outcome takeIn(const platform::RegistryStoreIniFile &ini, int count, TaskList &tasks, const shared::Clock &clock,
                   const OwnVersionPending &ownVersionPending);

private:
    struct Entry
    {
        tasks::TTask *task = nullptr; // null: a stored task that is no task of the list
        StoredValues values;
    };

    std::vector<Entry> m_entries;
    bool m_known = false;
};

} // namespace scheduler::app
