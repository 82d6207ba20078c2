/*
 * Detects and merges changes that another process made to the scheduler's stored values outside
 * its tasks. remember records, for each StateValues() entry, the raw stored value and the
 * scheduler's own value at that moment. takeIn later rereads each stored value. Where only the
 * store moved, the stored value is adopted; where the scheduler's value moved too, the scheduler's
 * value stays and the other value is reported. The area flags tell the caller which parts of its
 * state were replaced.
 */
#include "ForeignSettingChanges.h"

#include "RegistryStoreIniFile.h"
#include "SchedulerState.h"
#include "StateValues.h"

namespace scheduler::app {

namespace {

void markArea(ForeignSettingChanges::Outcome &outcome, StateValue::Area area)
{
    switch (area) {
    case StateValue::Area::Layout:
        outcome.layout = true;
        break;
    case StateValue::Area::Pause:
        outcome.pause = true;
        break;
    case StateValue::Area::Settings:
        outcome.settings = true;
        break;
    }
}

} // namespace

void ForeignSettingChanges::remember(const platform::RegistryStoreIniFile &ini, const SchedulerState &state)
{
    // Entries line up with StateValues() by index, and takeIn relies on that order.
    m_entries.clear();
    for (const StateValue &value : StateValues())
        m_entries.push_back({ini.ReadValue(value.section, value.name), value.get(state)});
}

ForeignSettingChanges::Outcome ForeignSettingChanges::takeIn(const platform::RegistryStoreIniFile &ini,
                                                             SchedulerState &state)
{
    Outcome outcome;
    // Nothing has been remembered since construction or the last forget, so there is no baseline
    // to compare with.
    if (m_entries.empty())
        return outcome;
    const std::vector<StateValue> &values = StateValues();
    for (size_t i = 0; i < values.size(); ++i) {
        const StateValue &value = values[i];
        Entry &entry = m_entries[i];
        std::optional<platform::RegistryStoreValue> stored = ini.ReadValue(value.section, value.name);
        // The store has not changed since it was remembered, so whatever the scheduler changed
        // stays its own.
        if (stored == entry.stored)
            continue;
        entry.stored = std::move(stored);
        const QVariant before = value.get(state);
        if (before != entry.own) {
            // A scratch state is seeded with the scheduler's value and then read from the store.
            // If the result equals the scheduler's value, both sides made the same change and it
            // becomes the new baseline.
            SchedulerState theirs;
            value.set(theirs, before);
            value.read(ini, theirs);
            if (value.get(theirs) == before)
                entry.own = before; // both made the same change
            else
                outcome.notTaken.append(value.describe(theirs));
            continue;
        }
        value.read(ini, state);
        entry.own = value.get(state);
        // Only a value that actually differs afterwards marks its area.
        if (entry.own != before)
            markArea(outcome, value.area);
    }
    return outcome;
}

} // namespace scheduler::app
