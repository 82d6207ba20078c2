#include "TaskListStore.h"

#include "RegistryStore.h"
#include "RegistryStoreError.h"
#include "RegistryStoreIniFile.h"
#include "StateValues.h"
#include "TaskPersistence.h"
#include "TtbxIniFile.h"
#include "tbxGlobals.h"

#include <QFile>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include <sys/stat.h>

namespace scheduler::app {

namespace {

const QString TaskListSection = QStringLiteral("TaskList");

QString taskSection(int index)
{
    return QStringLiteral("Task") + QString::number(index);
}

// One past the highest task section the file holds. A damaged or hostile
// Count (up to 2147483647) would otherwise make millions of empty tasks.
template <typename Ini>
int taskSectionsEnd(const Ini &ini)
{
    int end = 0;
    for (const QString &section : ini.ReadSections()) {
        if (!section.startsWith(QStringLiteral("Task"), Qt::CaseInsensitive))
            continue;
        bool ok = false;
        const int index = section.mid(4).toInt(&ok);
        if (ok && index >= 0 && index < std::numeric_limits<int>::max())
            end = std::max(end, index + 1);
    }
    return end;
}

QString fileOf(const platform::RegistryStoreIniFile &ini)
{
    return ini.store().filePath();
}

QString fileOf(const shared::TtbxIniFile &ini)
{
    return ini.fileName();
}

// The stored Count. A negative one (a dword of 2^31 or more) cannot come
// from a save: the file is damaged, and a save over it would write the
// tasks from Task0 on and hide the stored ones behind the new Count.
template <typename Ini>
int storedTaskCount(const Ini &ini)
{
    const int count = ini.ReadInteger(TaskListSection, QStringLiteral("Count"), 0);
    if (count < 0)
        throw platform::RegistryStoreError(QStringLiteral("Die Datei %1 ist beschädigt: ungültige Anzahl der Aufgaben "
                                                          "(TaskList\\Count)")
                                     .arg(fileOf(ini)));
    return count;
}

// What tells one version of the file from another: a replacement gets a
// new inode and change time. Empty for a missing file.
std::vector<qint64> fileStamp(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return {qint64(info.st_dev),
            qint64(info.st_ino),
            qint64(info.st_size),
            qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
            qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec};
}

} // namespace

const QString TaskListStore::MainKey = QStringLiteral("Software\\Tembrix\\TembrixScheduler");
const QString TaskListStore::BackupKey = QStringLiteral("Software\\Tembrix\\TembrixScheduler\\Backup");

TaskListStore::TaskListStore(SchedulerState &state, const shared::Clock &clock, QString storeFilePath)
    : m_state(state), m_clock(clock), m_storeFilePath(std::move(storeFilePath))
{
}

QString TaskListStore::LegacyIniFileName()
{
    return shared::GetDataFilePath(shared::withTrailingSlash(shared::userConfigFolder())
                                   + QStringLiteral("Tembrix/Scheduler/TbxScheduler.ini"));
}

TaskListStore::~TaskListStore() = default;

platform::RegistryStoreIniFile &TaskListStore::mainIni()
{
    if (!m_mainIni)
        m_mainIni = std::make_unique<platform::RegistryStoreIniFile>(m_storeFilePath, MainKey);
    return *m_mainIni;
}

void TaskListStore::rememberStored(const platform::RegistryStoreIniFile &ini, const TaskList *tasks, int first)
{
    m_foreign.remember(ini, std::min(storedTaskCount(ini), taskSectionsEnd(ini)), tasks, first);
    m_foreignSettings.remember(ini, m_state);
    m_rememberedRoot = &ini.store().root();
    m_changedByUser.clear();
}

bool TaskListStore::takeInUnderLock(platform::RegistryStoreIniFile &ini)
{
    // Nothing known to compare with (never read, or read from elsewhere):
    // the save writes the list as it is.
    if (!m_foreign.isKnown() || &ini.store().root() == m_rememberedRoot)
        return true;
    if (!ini.KeyExists()) {
        m_rememberedRoot = nullptr; // this tree is no state of the list; the next one is compared
        return false;
    }
    const int count = std::min(storedTaskCount(ini), taskSectionsEnd(ini));
    const auto ownVersionPending = [this](const tasks::TTask &task) {
        return m_changedByUser.contains(&task) || (m_foreignHooks.inEditor && m_foreignHooks.inEditor(task));
    };
    ForeignTaskChanges::Outcome outcome = m_foreign.takeIn(ini, count, m_state.tasks, m_clock, ownVersionPending);
    m_rememberedRoot = &ini.store().root();
    if (outcome.any() && m_foreignHooks.tookIn)
        m_foreignHooks.tookIn(outcome);
    const ForeignSettingChanges::Outcome settings = m_foreignSettings.takeIn(ini, m_state);
    if ((settings.any() || !settings.notTaken.isEmpty()) && m_foreignHooks.settingsTookIn)
        m_foreignHooks.settingsTookIn(settings);
    return true;
}

bool TaskListStore::TakeInForeignChanges()
{
    if (!m_foreign.isKnown())
        return true;
    // Taken before the file is read: a replacement meanwhile changes it again.
    std::vector<qint64> stamp = fileStamp(m_storeFilePath);
    if (stamp == m_takenInStamp)
        return true; // nothing new, nothing to report again
    m_takenInStamp = std::move(stamp);
    platform::RegistryStoreIniFile &ini = mainIni();
    bool present = false;
    ini.beginUpdate();
    try {
        present = takeInUnderLock(ini);
    } catch (...) {
        m_rememberedRoot = nullptr;
        ini.cancelUpdate();
        throw;
    }
    ini.endUpdate(); // nothing written: only the lock is released
    return present;
}

void TaskListStore::SaveTaskList(const QString &key, bool writeZeroCount)
{
    if (key.compare(MainKey, Qt::CaseInsensitive) != 0) {
        platform::RegistryStoreIniFile ini(m_storeFilePath, key);
        ini.beginUpdate();
        writeState(ini, writeZeroCount);
        ini.endUpdate();
        return;
    }
    platform::RegistryStoreIniFile &ini = mainIni();
    ini.beginUpdate();
    try {
        // A store file or key that is gone is written anew from the list.
        takeInUnderLock(ini);
        writeState(ini, writeZeroCount);
        ini.endUpdate();
    } catch (...) {
        m_rememberedRoot = nullptr;
        ini.cancelUpdate();
        throw;
    }
    rememberStored(ini, &m_state.tasks);
}

void TaskListStore::writeState(platform::RegistryStoreIniFile &ini, bool writeZeroCount) const
{
    storedTaskCount(ini); // a damaged store is never written over
    for (const StateValue &value : StateValues())
        value.write(ini, m_state);
    if (!m_state.tasks.isEmpty() || writeZeroCount)
        ini.WriteInteger(TaskListSection, QStringLiteral("Count"), m_state.tasks.size());
    for (int i = 0; i < m_state.tasks.size(); ++i)
        tasks::WriteProfile(m_state.tasks.at(i), ini, taskSection(i));
}

void TaskListStore::LoadTaskList(const QString &key, bool fromRegistry, const QString &iniFileName)
{
    // The list was cleared or is about to change: what was remembered of it may name released tasks.
    m_foreign.forget();
    m_foreignSettings.forget();
    if (!fromRegistry) {
        loadFrom(shared::TtbxIniFile(iniFileName));
        return;
    }
    const platform::RegistryStoreIniFile ini(m_storeFilePath, key);
    const int first = m_state.tasks.size();
    loadFrom(ini);
    // What the main key holds now is the state the next save compares with;
    // after a restore from another key, none of its tasks is in the list.
    const bool mainKey = key.compare(MainKey, Qt::CaseInsensitive) == 0;
    if (mainKey) {
        rememberStored(ini, &m_state.tasks, first);
    } else {
        const platform::RegistryStoreIniFile main(m_storeFilePath, MainKey);
        rememberStored(main, nullptr);
    }
    m_rememberedRoot = nullptr; // read by another object: the next save compares
}

template <typename Ini>
void TaskListStore::loadFrom(const Ini &ini)
{
    // Tasks first, into a list of their own: a task that cannot be read
    // ends the load before anything of the state has changed.
    std::vector<std::unique_ptr<tasks::TTask>> loaded;
    const int count = std::min(storedTaskCount(ini), taskSectionsEnd(ini));
    for (int i = 0; i < count; ++i) {
        auto task = std::make_unique<tasks::TTask>(m_clock);
        tasks::ReadProfile(*task, ini, taskSection(i));
        loaded.push_back(std::move(task));
    }

    for (auto &task : loaded)
        m_state.tasks.append(std::move(task));
    for (const StateValue &value : StateValues())
        value.read(ini, m_state);
}

bool TaskListStore::RegKeyExists(const QString &key) const
{
    return platform::RegistryStore(m_storeFilePath).keyExists(key);
}

void TaskListStore::ChooseStoreAtStartUp(const QString &iniFileName)
{
    if (!QFile::exists(iniFileName) || RegKeyExists(MainKey)) {
        LoadTaskList(MainKey);
        return;
    }
    LoadTaskList(MainKey, false, iniFileName);
    SaveTaskList(MainKey);
    // A failed rename only means the file is taken over again at the next start.
    QFile::rename(iniFileName, iniFileName + QStringLiteral("_OLD"));
}

} // namespace scheduler::app
