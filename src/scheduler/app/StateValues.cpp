/*
 * Describes each stored value that is not a task as a StateValue: its section and name, its kind,
 * the area it affects, an optional keep value and fallback, and a getter and setter bound to one
 * field of SchedulerState. makeStateValues builds the table, and StateValues hands out one static
 * copy of it. write and describe read the field through the getter and store or format it by kind.
 */
#include "StateValues.h"

#include "RegistryStoreIniFile.h"

namespace scheduler::app {

namespace {

// Section names in the store; several values share each section.
const QString Form = QStringLiteral("Form");
const QString TaskList = QStringLiteral("TaskList");
const QString LvTasks = QStringLiteral("LvTasks");
const QString Common = QStringLiteral("Common");
const QString FrmInfo = QStringLiteral("FrmInfo");

using Kind = StateValue::Kind;
using Area = StateValue::Area;

// `member` gives the field of a state, const or not.
template <typename T, typename Member>
StateValue value(const QString &section, const QString &name, Kind kind, Area area, Member member,
                 std::optional<int> keep = std::nullopt, QVariant fallback = QVariant())
{
    // Both lambdas call `member` on the state, so one accessor taking `auto &` serves the const
    // read and the assignment. The setter converts the stored variant to T; for example, a stored
    // 5 becomes int 5 in a layout field.
    return {section,
            name,
            kind,
            area,
            keep,
            std::move(fallback),
            [member](const SchedulerState &state) { return QVariant::fromValue(member(state)); },
            [member](SchedulerState &state, const QVariant &stored) { member(state) = stored.value<T>(); }};
}

std::vector<StateValue> makeStateValues()
{
    std::vector<StateValue> values;
    // Each placement value sits under Form with keep value -1, so a stored -1 leaves the current
    // window geometry as it is.
    const auto placement = [&values](const QString &name, int WindowLayout::*field) {
        values.push_back(value<int>(Form, name, Kind::Integer, Area::Layout,
                                    [field](auto &state) -> auto & { return state.layout.*field; }, -1));
    };
    placement(QStringLiteral("Left"), &WindowLayout::Left);
    placement(QStringLiteral("Top"), &WindowLayout::Top);
    placement(QStringLiteral("Width"), &WindowLayout::Width);
    placement(QStringLiteral("Height"), &WindowLayout::Height);
    // One ColWidthN entry per column, with N from 0 to ColumnCount-1; with three columns that
    // gives ColWidth0, ColWidth1 and ColWidth2. A stored 0 keeps the current width.
    for (int c = 0; c < WindowLayout::ColumnCount; ++c) {
        values.push_back(value<int>(
            TaskList, QStringLiteral("ColWidth") + QString::number(c), Kind::Integer, Area::Layout,
            [c](auto &state) -> auto & { return state.layout.ColWidths[size_t(c)]; }, 0));
    }
    // Sort state has no keep value but a fallback of 0, so a missing entry sets it to 0 instead of
    // keeping the current value.
    values.push_back(value<int>(LvTasks, QStringLiteral("SortColumn"), Kind::Integer, Area::Layout,
                                [](auto &state) -> auto & { return state.layout.SortColumn; },
                                std::nullopt, 0));
    values.push_back(value<int>(LvTasks, QStringLiteral("SortDirection"), Kind::Integer, Area::Layout,
                                [](auto &state) -> auto & { return state.layout.SortDirection; },
                                std::nullopt, 0));
    values.push_back(value<bool>(Common, QStringLiteral("Paused"), Kind::Bool, Area::Pause,
                                 [](auto &state) -> auto & { return state.paused; }, std::nullopt,
                                 false));
    // The settings have no fallback, so a missing entry reads back the value the state already
    // holds.
    values.push_back(value<int>(FrmInfo, QStringLiteral("EdtDelay"), Kind::Integer, Area::Settings,
                                [](auto &state) -> auto & { return state.settings.EdtDelay; }));
    values.push_back(value<int>(FrmInfo, QStringLiteral("RadTouchMode"), Kind::Integer, Area::Settings,
                                [](auto &state) -> auto & { return state.settings.RadTouchMode; }));
    values.push_back(value<bool>(FrmInfo, QStringLiteral("ChkUseLogfile"), Kind::Bool, Area::Settings,
                                 [](auto &state) -> auto & { return state.settings.ChkUseLogfile; }));
    values.push_back(value<bool>(FrmInfo, QStringLiteral("ChkDebugLog"), Kind::Bool, Area::Settings,
                                 [](auto &state) -> auto & { return state.settings.ChkDebugLog; }));
    values.push_back(value<QString>(FrmInfo, QStringLiteral("EdtLogfilePath"), Kind::String, Area::Settings,
                                    [](auto &state) -> auto & { return state.settings.EdtLogfilePath; }));
    return values;
}

} // namespace

void StateValue::write(platform::RegistryStoreIniFile &ini, const SchedulerState &state) const
{
    const QVariant current = get(state);
    switch (kind) {
    case Kind::Integer:
        ini.WriteInteger(section, name, current.toInt());
        break;
    case Kind::Bool:
        ini.WriteBool(section, name, current.toBool());
        break;
    case Kind::String:
        ini.WriteString(section, name, current.toString());
        break;
    }
}

QString StateValue::describe(const SchedulerState &state) const
{
    const QVariant current = get(state);
    QString text;
    switch (kind) {
    case Kind::Integer:
        text = QString::number(current.toInt());
        break;
    case Kind::Bool:
        // Booleans are logged as 1 or 0 and strings in double quotes; for example, an EdtDelay of
        // 30 gives FrmInfo\EdtDelay = 30.
        text = current.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        break;
    case Kind::String:
        text = QLatin1Char('"') + current.toString() + QLatin1Char('"');
        break;
    }
    return section + QLatin1Char('\\') + name + QStringLiteral(" = ") + text;
}

const std::vector<StateValue> &StateValues()
{
    // Built on the first call; every later call returns the same vector.
    static const std::vector<StateValue> values = makeStateValues();
    return values;
}

} // namespace scheduler::app
