// The scheduler's values besides its tasks as it last read or wrote them in the store, and the take-in of what another process changed there since.
#pragma once

#include "RegistryStoreValue.h"

#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

namespace platform { class RegistryStoreIniFile; }

namespace scheduler::app {

struct SchedulerState;

// Each value (see StateValues) is compared on its own. One the other process
// changed and the scheduler did not takes over the other process's value;
// one both changed keeps the scheduler's, which the next save writes, and
// the other process's value is handed back to be logged. A value the
// scheduler changed counts as its own until its next save, so a change the
// user confirmed always wins.
class ForeignSettingChanges final
{
public:
    struct Outcome
    {
        bool layout = false;
        bool pause = false;
        bool settings = false;
        // The other process's values where the scheduler's stay (StateValue::describe).
        QStringList notTaken;
        bool any() const { return layout || pause || settings; }
    };

    // Nothing known: no take-in until the next remember.
    void forget() { m_entries.clear(); }
    // The key as just read or written while `state` holds what the scheduler has.
    void remember(const platform::RegistryStoreIniFile &ini, const SchedulerState &state);
    Outcome takeIn(const platform::RegistryStoreIniFile &ini, SchedulerState &state);

private:
    struct Entry
    {
        std::optional<platform::RegistryStoreValue> stored; // as last read or written
        QVariant own;                             // the scheduler's value then
    };
    std::vector<Entry> m_entries; // one for each of StateValues()
};

} // namespace scheduler::app
