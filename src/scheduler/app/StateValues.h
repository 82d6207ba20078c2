// The values of the scheduler's key besides its tasks (window placement, column widths, sort state, pause flag, settings) and how each is read and written.
#pragma once

#include "SchedulerState.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

namespace platform { class RegistryStoreIniFile; }

namespace scheduler::app {

struct StateValue
{
    enum class Kind { Integer, Bool, String };
    // What a new value affects.
    enum class Area { Layout, Pause, Settings };

    QString section;
    QString name;
    Kind kind = Kind::Integer;
    Area area = Area::Layout;
    // A stored integer equal to it leaves the current value ("keep the designed value").
    std::optional<int> keep;
    // Taken when nothing usable is stored; a null one leaves the current value.
    QVariant fallback;
    std::function<QVariant(const SchedulerState &state)> get;
    std::function<void(SchedulerState &state, const QVariant &value)> set;

    // Reads the value from `ini` (the registry store or the older ini file) into `state`.
    template <typename Ini>
    void read(const Ini &ini, SchedulerState &state) const;
    void write(platform::RegistryStoreIniFile &ini, const SchedulerState &state) const;
    // "Section\Name = value" of the value `state` holds, for the log.
    QString describe(const SchedulerState &state) const;
};

// Every such value, in the order a save writes them.
const std::vector<StateValue> &StateValues();

template <typename Ini>
void StateValue::read(const Ini &ini, SchedulerState &state) const
{
    const QVariant otherwise = fallback.isNull() ? get(state) : fallback;
    switch (kind) {
    case Kind::Integer: {
        const int stored = ini.ReadInteger(section, name, otherwise.toInt());
        if (!keep || stored != *keep)
            set(state, stored);
        break;
    }
    case Kind::Bool:
        set(state, ini.ReadBool(section, name, otherwise.toBool()));
        break;
    case Kind::String:
        set(state, ini.ReadString(section, name, otherwise.toString()));
        break;
    }
}

} // namespace scheduler::app
