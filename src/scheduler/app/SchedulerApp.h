// The scheduler without its window: store, minute loop, log-off tasks, start-up and end, requests of later starts.
#pragma once

#include "Clock.h"
#include "CommandLine.h"
#include "InstanceMessage.h"
#include "LogoffTasks.h"
#include "SchedulerState.h"
#include "SchedulingLoop.h"
#include "TaskCommands.h"
#include "TLogger.h"
#include "TaskExecutor.h"
#include "TaskListStore.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

#include <functional>

namespace platform { class MessageService; }
namespace shared { class AppError; }

namespace scheduler::app {

class SchedulerApp final : public QObject
{
    Q_OBJECT

public:
    struct Services
    {
        platform::MessageService &messages;
        const shared::Clock &clock;
        QString storeFilePath;
        QString legacyIniFileName;
        // Shutdown block reason while log-off tasks hold the session; unset: none.
        std::function<void(const QString &reason)> setBlockReason;
        std::function<void()> clearBlockReason;
    };
    explicit SchedulerApp(Services services, QObject *parent = nullptr);
    ~SchedulerApp() override;

    SchedulerState &state() { return m_state; }
    tasks::TLogger &logger() { return m_logger; }
    tasks::TaskExecutor &executor() { return m_executor; }
    TaskListStore &store() { return m_store; }
    SchedulingLoop &loop() { return m_loop; }
    LogoffTasks &logoff() { return m_logoff; }
    TaskCommands &commands() { return m_commands; }
    const QTimer &timerStart() const { return m_timerStart; }

    // While the editor is open on a task, another process's version of it
    // does not replace it (see TaskListStore).
    void setTaskEditor(TaskCommands::TaskEditor editor);

    // Reads the store (taking over the older ini file once), applies the
    // settings, runs log-on tasks (with "a"), makes up missed runs,
    // determines the next task and starts the one-second timer. A store
    // that cannot be read is reported; nothing is saved afterwards, so the
    // damaged file is kept for the user to repair.
    void StartUp(const CommandLine &commandLine);
    // The store was read at start-up: only then do hiding and ending save.
    bool storeLoaded() const { return m_storeLoaded; }

    // Main key; nothing before the store was read. Announced first by
    // aboutToSave, so that the window can hand over its current layout.
    void SaveTaskList(bool writeZeroCount = false);
    // A change the user confirmed (the settings, an answer): saved at once,
    // a failed save shown in the "Fehler" box.
    void SaveChange();
    // A confirmation question is open or waiting for its answer: the task
    // it asks about must stay, so the list is not replaced meanwhile.
    bool QuestionOpen() const;
    // The list was read anew (reload, restore): sorted, and shown again.
    void StateReloaded();
    // Takes in what another process changed in the store (tasks, pause,
    // settings, layout); called when the store file or its folder changes.
    // A store file that is gone, unreadable or damaged leaves the list as it
    // is and is reported.
    void TakeInStoreChanges();
    void ApplySettings();
    // The settings dialog closed: the values the user changed from those
    // `shown` replace the current ones and are saved at once. The others
    // stay as they are now, so a value another process set while the
    // dialog was open is kept.
    void SettingsConfirmed(const tasks::SchedulerSettings &shown, const tasks::SchedulerSettings &confirmed);
    // The application-wide error box "Fehler".
    void showError(const QString &message);
    void reportError(const shared::AppError &error);
    // The error box shown from the event loop, after the caller returned;
    // the same text waiting or open is not shown twice.
    void postError(const QString &message);

    // A new task "program|parameters" (or empty), named `name` when that is
    // not empty: created, edited, appended when accepted.
    tasks::TTask *AddTask(const QString &text, const QString &name = QString()) { return m_commands.AddTask(text, name); }
    // A request of a later start of the program.
    void handleMessage(const InstanceMessage &message);
    // Show the window, then add the pending handed-over tasks one after the
    // other; while one's editor is open, only the window is raised.
    void WMSchedulerShow();

    // The window was closed: it only hides; the list is saved.
    void FormClose();
    // Exit code after a last save that failed.
    static constexpr int ExitSaveFailed = 1;
    // Before the program ends (tray "Beenden", "/close"): stops the minute
    // loop and saves for the last time. A failed save is reported (log,
    // stderr and, unless the session is ending, the "Fehler" box); the store
    // on disk stays the last good one. Returns the exit code.
    int Finish(bool sessionEnding);
    // SIGTERM: starts pending log-off tasks, then Finish without any box.
    int Terminate();
    // The program ends: trace line, the last save unless Finish made it
    // (no box), release the tasks.
    void FormDestroy();
    // logind's shutdown or the session manager's end: start pending log-off
    // tasks, then save; a failed save goes to the log and stderr, never to
    // a box, since the session may end at any moment.
    void EndOfSession();

signals:
    void showWindowRequested();
    void quitRequested();
    void taskChanged(tasks::TTask *task);
    void listChanged();
    // The store was read: placement, column widths and sort state may be new.
    void stateLoaded();
    // A save is about to write the state; connect directly.
    void aboutToSave();
    // The layout is about to be compared with another process's; connect directly.
    void layoutWanted();
    // A task was added from the command line or a later start.
    void taskAdded(tasks::TTask *task);
    void pauseChanged(bool paused);
    // The list was saved or its log-off tasks ran: whether any are still pending.
    void logoffPendingChanged(bool pending);
    // A confirmation question opened or was answered (see QuestionOpen).
    void questionsChanged();
    // A program a task started ended with an error (`result` as in the log);
    // `program` is empty when the task no longer exists.
    void programFailed(const QString &taskName, const QString &program, const QString &result);

private:
    void showPendingErrors();
    // Watches the store file and its folder: the file is replaced by a
    // rename, which the folder reports, and then watched anew.
    void watchStore();
    void storeTouched();
    void foreignChangesTaken(ForeignTaskChanges::Outcome &outcome);
    void foreignSettingsTaken(const ForeignSettingChanges::Outcome &outcome);
    void foreignValueNotTaken(const QString &value);
    void releaseRemovedTasks();

    SchedulerState m_state;
    platform::MessageService &m_messages;
    const shared::Clock &m_clock;
    QString m_legacyIniFileName;
    tasks::TLogger m_logger;
    tasks::TaskExecutor m_executor;
    TaskListStore m_store;
    SchedulingLoop m_loop;
    LogoffTasks m_logoff;
    TaskCommands m_commands;
    QTimer m_timerStart;
    bool m_storeLoaded = false;
    bool m_finished = false;
    // Handed-over tasks waiting for their editor, in the order they came;
    // one editor at a time.
    struct HandedOverTask
    {
        QString text;
        QString name;
    };
    QList<HandedOverTask> m_handedOver;
    bool m_editingHandedOver = false;
    QStringList m_pendingErrors; // the first one's box is open or posted
    QFileSystemWatcher m_storeWatch;
    // Several events of one replacement make one take-in.
    QTimer m_storeTouched;
    const tasks::TTask *m_taskInEditor = nullptr;
    // Removed by another process; released from the event loop, since the
    // caller of the save that took them in may still refer to them.
    std::vector<std::unique_ptr<tasks::TTask>> m_removedTasks;
};

} // namespace scheduler::app
