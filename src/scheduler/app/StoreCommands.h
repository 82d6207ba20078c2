// The service commands on the store as a whole: reload, backup, restore, export to a ".reg" file.
#pragma once

#include "SchedulerState.h"

#include <functional>

namespace platform { class FileDialogService; class MessageService; }

namespace scheduler::app {

class SchedulingLoop;
class TaskListStore;

class StoreCommands final
{
public:
    // Help context of the export's boxes.
    static constexpr int ExportHelpContext = 5;

    // `listReplaced` is called after reload and restore, for the window to
    // show the new list. While `questionOpen` says so, reload and restore
    // are refused: an open confirmation question refers to its task.
    StoreCommands(SchedulerState &state, TaskListStore &store, SchedulingLoop &loop, platform::MessageService &messages,
                  platform::FileDialogService &dialogs, std::function<void()> listReplaced = {},
                  std::function<bool()> questionOpen = {});

    void ActReloadExecute();
    void ActBackupExecute();
    void ActRestoreExecute();
    // Writes the main key with all sub-keys, as last saved, in the regedit
    // format; there is no registry editor to start on Linux.
    void ActSaveTasksExecute();

private:
    bool confirm(const QString &heading, const QString &text);
    // Refuses with a box while a question is open; true when the list may be replaced.
    bool mayReplaceList();
    void replaceListFrom(const QString &key);

    SchedulerState &m_state;
    TaskListStore &m_store;
    SchedulingLoop &m_loop;
    platform::MessageService &m_messages;
    platform::FileDialogService &m_dialogs;
    std::function<void()> m_listReplaced;
    std::function<bool()> m_questionOpen;
};

} // namespace scheduler::app
