/*
 * Reconciles the scheduler's task list with the task sections that another process changed in the
 * store. remember takes a snapshot of each section's raw values and pairs it with the list's task.
 * takeIn rereads the sections and matches remembered entries to stored ones by creation key, then
 * by order. It decides for each whether to keep, take over, remove or add, and reads every needed
 * task before it touches the list. It then applies the decisions and remembers the result in
 * stored order. Tasks are compared by their raw stored values, split into a run-status group and a
 * settings group.
 */
#include "ForeignTaskChanges.h"

#include "RegistryStoreIniFile.h"
#include "TaskList.h"
#include "TaskPersistence.h"

#include <QMap>

#include <algorithm>
#include <deque>
#include <map>

namespace scheduler::app {

namespace {

using StoredValues = ForeignTaskChanges::StoredValues;

QString taskSection(int index)
{
    return QStringLiteral("Task") + QString::number(index);
}

std::vector<StoredValues> storedSections(const platform::RegistryStoreIniFile &ini, int count)
{
    // A negative count gives an empty vector. A missing key or section leaves empty values at that
    // index, which creationKey maps to "-".
    std::vector<StoredValues> sections(static_cast<size_t>(std::max(count, 0)));
    const platform::RegistryStoreKey *key = ini.store().findKey(ini.keyPath());
    for (int i = 0; key && i < count; ++i) {
        if (const platform::RegistryStoreKey *section = key->child(taskSection(i)))
            sections[size_t(i)] = section->values();
    }
    return sections;
}

bool isRunStatus(const QString &name)
{
    static const QStringList names{QStringLiteral("NextExec"), QStringLiteral("LastExec"),
                                   QStringLiteral("LastExecResult"), QStringLiteral("CountExec")};
    return names.contains(name, Qt::CaseInsensitive);
}

// The values of one group (run status or settings), by name regardless of case and order.
QMap<QString, platform::RegistryStoreValue> group(const StoredValues &values, bool runStatus)
{
    QMap<QString, platform::RegistryStoreValue> selected;
    for (const auto &[name, value] : values) {
        // Names are lowercased as map keys, so two groups compare equal regardless of name case
        // and value order.
        if (isRunStatus(name) == runStatus)
            selected.insert(name.toLower(), value);
    }
    return selected;
}

bool groupDiffers(const StoredValues &a, const StoredValues &b, bool runStatus)
{
    return group(a, runStatus) != group(b, runStatus);
}

// What recognises a stored task: its DatErst value as stored (absent for none).
QByteArray creationKey(const StoredValues &values)
{
    for (const auto &[name, value] : values) {
        if (name.compare(QLatin1String("DatErst"), Qt::CaseInsensitive) == 0)
            return QByteArray::number(int(value.type())) + ':' + value.bytes() + value.text().toUtf8() + ':'
                   + QByteArray::number(value.number());
    }
    // All sections without DatErst share this key, so they match purely by order.
    return QByteArrayLiteral("-");
}

void takeOver(tasks::TTask &task, const tasks::TTask &stored, const StoredValues &before, const StoredValues &now)
{
    // Each group is taken over only when its stored values moved. A settings change from the other
    // process therefore leaves the scheduler's run status alone, and the reverse.
    if (groupDiffers(before, now, false)) {
        task.CopySettingsFrom(stored);
        task.SetDatAend(stored.DatAend());
    }
    if (groupDiffers(before, now, true)) {
        task.RestoreNextExec(stored.NextExec());
        task.SetLastExec(stored.LastExec());
        task.SetLastExecResult(stored.LastExecResult());
        task.SetCountExec(stored.CountExec());
    }
}

} // namespace

void ForeignTaskChanges::forget()
{
    m_entries.clear();
    m_known = false;
}

void ForeignTaskChanges::remember(const platform::RegistryStoreIniFile &ini, int count, const TaskList *tasks,
                                  int first)
{
    std::vector<StoredValues> stored = storedSections(ini, count);
    m_entries.clear();
    m_entries.reserve(stored.size());
    for (int i = 0; i < count; ++i) {
        // Sections beyond the end of the list, or any section when tasks is null, get a null task:
        // stored, but not in the list.
        tasks::TTask *task = tasks && first + i < tasks->size() ? &tasks->at(first + i) : nullptr;
        m_entries.push_back({task, std::move(stored[size_t(i)])});
    }
    m_known = true;
}

ForeignTaskChanges::Outcome ForeignTaskChanges::takeIn(const platform::RegistryStoreIniFile &ini, int count,
                                                       TaskList &tasks,
                                                       const shared::Clock &clock, const OwnVersionPending &ownVersionPending)
{
    const std::vector<StoredValues> stored = storedSections(ini, count);

    // Each remembered task finds the stored task of its creation moment, in order.
    std::map<QByteArray, std::deque<int>> storedByCreation;
    // Sections with equal keys queue in stored order. Remembered entries are also in stored order
    // and pop from the front, so if sections 2 and 5 share a key, the earlier entry takes 2 and
    // the later one takes 5.
    for (int i = 0; i < count; ++i)
        storedByCreation[creationKey(stored[size_t(i)])].push_back(i);
    std::vector<bool> storedMatched(stored.size(), false);

    // The decisions first; nothing of the list changes before every task to take over is read.
    struct Decision
    {
        tasks::TTask *task = nullptr;
        int storedIndex = -1;
        enum { Keep, TakeOver, Remove, Add } what = Keep;
        const StoredValues *before = nullptr; // as remembered
    };
    std::vector<Decision> decisions;
    for (const Entry &entry : m_entries) {
        Decision decision{entry.task, -1, Decision::Keep, &entry.values};
        auto &candidates = storedByCreation[creationKey(entry.values)];
        if (!candidates.empty()) {
            decision.storedIndex = candidates.front();
            candidates.pop_front();
            storedMatched[size_t(decision.storedIndex)] = true;
        }
        // The remembered task may have been deleted from the list since, and a null task counts as
        // not in the list.
        const bool inList = entry.task && tasks.indexOf(entry.task) >= 0;
        const bool removed = decision.storedIndex < 0;
        // The whole raw value list is compared in stored order, so a change in either group
        // counts.
        const bool changed = !removed && stored[size_t(decision.storedIndex)] != entry.values;
        if (!inList) {
            // Deleted here: it comes back only when the other process changed it.
            if (changed)
                decision.what = Decision::Add;
            // The pointer is cleared because the task is no longer in the list. An Add builds a
            // fresh task from the stored section instead.
            decision.task = nullptr;
        } else if (ownVersionPending && ownVersionPending(*entry.task)) {
            // Both versions stay: the scheduler's in its place, the other one as a task of its own.
            if (changed) {
                decision.what = Decision::Add;
                decision.task = nullptr;
            }
        } else if (removed) {
            // The task is gone from the store and no own version is pending, so it leaves the
            // list.
            decision.what = Decision::Remove;
        } else if (changed) {
            decision.what = Decision::TakeOver;
        }
        decisions.push_back(decision);
    }
    for (int i = 0; i < count; ++i) {
        // Sections that no remembered entry claimed were added by the other process.
        if (!storedMatched[size_t(i)])
            decisions.push_back({nullptr, i, Decision::Add, nullptr});
    }

    std::map<int, std::unique_ptr<tasks::TTask>> read;
    for (const Decision &decision : decisions) {
        // Keyed by section index. Each section is claimed by at most one decision, so TakeOver and
        // Add entries never share a key.
        if (decision.what == Decision::TakeOver || decision.what == Decision::Add) {
            auto task = std::make_unique<tasks::TTask>(clock);
            tasks::ReadProfile(*task, ini, taskSection(decision.storedIndex));
            read[decision.storedIndex] = std::move(task);
        }
    }

    Outcome outcome;
    for (Decision &decision : decisions) {
        switch (decision.what) {
        case Decision::Keep:
            break;
        case Decision::TakeOver:
            // The freshly read task only supplies values. The list keeps its own object, so
            // pointers to it stay valid.
            takeOver(*decision.task, *read[decision.storedIndex], *decision.before,
                     stored[size_t(decision.storedIndex)]);
            outcome.changed.push_back(decision.task);
            break;
        case Decision::Remove:
            // Ownership passes to the outcome. Clearing the stored index drops the entry from the
            // new snapshot.
            outcome.removed.push_back(tasks.take(tasks.indexOf(decision.task)));
            decision.task = nullptr;
            decision.storedIndex = -1;
            break;
        case Decision::Add:
            // The list takes ownership of the read task, and its pointer becomes the entry's task
            // for the next take-in.
            decision.task = &tasks.append(std::move(read[decision.storedIndex]));
            outcome.added.push_back(decision.task);
            break;
        }
    }
    // In stored order, so that tasks of equal creation moment keep matching in order.
    std::vector<std::pair<int, Entry>> ordered;
    // Decisions without a stored section drop out of the snapshot. These are removed tasks, and
    // kept tasks whose section is gone from the store.
    for (const Decision &decision : decisions) {
        if (decision.storedIndex >= 0)
            ordered.push_back({decision.storedIndex, Entry{decision.task, stored[size_t(decision.storedIndex)]}});
    }
    // Decisions list remembered entries first and new sections last. Sorting restores section
    // order, which the order-based matching of equal keys relies on.
    std::sort(ordered.begin(), ordered.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    m_entries.clear();
    for (auto &[index, entry] : ordered)
        m_entries.push_back(std::move(entry));
    m_known = true;
    return outcome;
}

} // namespace scheduler::app
