// Reads and writes the scheduler's whole state in its key of the per-user registry store, and takes over the older ini file once.
#pragma once

#include "Clock.h"
#include "ForeignSettingChanges.h"
#include "ForeignTaskChanges.h"
#include "SchedulerState.h"

#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform { class RegistryStoreIniFile; class RegistryStoreKey; }

namespace scheduler::app {

// Layout below the key: "Form" (window placement), "TaskList" (column
// widths and Count), "Task0"… (one task each, in display order), "LvTasks"
// (sort state), "Common" (Paused), "FrmInfo" (settings). Sections are never
// deleted; task sections beyond Count are ignored.
//
// Every save is one locked read-modify-write of the store file, replaced
// atomically: a crash leaves the old or the new store. A store file that
// cannot be read, or whose Count is negative, throws RegistryStoreError on
// load and on save alike, so a damaged file is reported and never written over.
//
// Another process may change the main key meanwhile (by hand or by a tool).
// A save of the main key first takes in what it changed since the scheduler
// last read or wrote the key (its tasks: ForeignTaskChanges; the other
// values: ForeignSettingChanges), under the same lock as the write, so the
// save never writes back an older state of them; TakeInForeignChanges does
// the same without saving.
class TaskListStore final
{
public:
    struct ForeignChangeHooks
    {
        // The editor of the task is open: its version is pending.
        std::function<bool(const tasks::TTask &task)> inEditor;
        // Tasks were taken in; the removed ones are handed over for release.
        std::function<void(ForeignTaskChanges::Outcome &outcome)> tookIn;
        // Values besides the tasks were taken in, or kept against the other process's.
        std::function<void(const ForeignSettingChanges::Outcome &outcome)> settingsTookIn;
    };

    static const QString MainKey;   // "Software\Tembrix\TembrixScheduler"
    static const QString BackupKey; // MainKey + "\Backup"

    TaskListStore(SchedulerState &state, const shared::Clock &clock, QString storeFilePath);
    ~TaskListStore();

    const QString &storeFilePath() const { return m_storeFilePath; }
    // The older store: $XDG_CONFIG_HOME/Tembrix/Scheduler/TbxScheduler.ini,
    // moved by a "Pfad.ini" beside the program.
    static QString LegacyIniFileName();

    // Writes the whole state to `key`. Count is written only when the list
    // holds tasks or `writeZeroCount` is set, so saving an empty list never
    // erases a stored one unless the last task was deleted.
    void SaveTaskList(const QString &key, bool writeZeroCount = false);
    // Reads the state from `key` (or from the ini file `iniFileName` when
    // `fromRegistry` is false) and appends its tasks to the list. Either all
    // tasks are appended or, when one cannot be read, none.
    void LoadTaskList(const QString &key, bool fromRegistry = true, const QString &iniFileName = QString());
    // Takes in what another process changed in the main key
    // since they were last read or written here. Does nothing while the file
    // is the one the previous call saw (its own lock file makes the folder
    // report a change, too). False, and nothing taken in, when the store
    // file or its key is gone: the list stays and the next save writes it
    // anew. Throws RegistryStoreError when the file cannot be read or is
    // damaged; the list stays as it is.
    bool TakeInForeignChanges();
    void setForeignChangeHooks(ForeignChangeHooks hooks) { m_foreignHooks = std::move(hooks); }
    // The user changed the task (editor, rename): until the next save of the
    // main key, a version of the other process does not replace it.
    void NoteChangedByUser(const tasks::TTask &task) { m_changedByUser.insert(&task); }

    // Whether the key exists; creates nothing.
    bool RegKeyExists(const QString &key) const;

    // The start-up choice: the main key when it exists; else the ini file,
    // once, which is then saved to the main key and renamed to
    // "TbxScheduler.ini_OLD"; else the (possibly missing) main key.
    void ChooseStoreAtStartUp(const QString &iniFileName);

private:
    template <typename Ini>
    void loadFrom(const Ini &ini);
    void writeState(platform::RegistryStoreIniFile &ini, bool writeZeroCount) const;
    // Kept between saves: while no other process has replaced the file,
    // a save reuses the tree of the previous one instead of parsing the file.
    platform::RegistryStoreIniFile &mainIni();
    // With the main key's lock held: false when the file or key is gone.
    bool takeInUnderLock(platform::RegistryStoreIniFile &ini);
    void rememberStored(const platform::RegistryStoreIniFile &ini, const TaskList *tasks, int first = 0);

    SchedulerState &m_state;
    const shared::Clock &m_clock;
    QString m_storeFilePath;
    std::unique_ptr<platform::RegistryStoreIniFile> m_mainIni;
    ForeignTaskChanges m_foreign;
    ForeignSettingChanges m_foreignSettings;
    // The tree of m_mainIni that was last remembered: another one means
    // the file was read anew, because another process replaced it. Null
    // whenever that tree may be gone, so that a new tree at its address
    // is never taken for it.
    const platform::RegistryStoreKey *m_rememberedRoot = nullptr;
    QSet<const tasks::TTask *> m_changedByUser;
    // The file as TakeInForeignChanges last saw it: device, inode, size,
    // modification and change time in nanoseconds; empty when it was missing.
    std::optional<std::vector<qint64>> m_takenInStamp;
    ForeignChangeHooks m_foreignHooks;
};

} // namespace scheduler::app
