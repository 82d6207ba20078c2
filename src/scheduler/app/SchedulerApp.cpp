/*
 * Ties the scheduler's parts to one Qt object. The constructor builds the executor, store, minute
 * loop, log-off handling and commands on one shared SchedulerState, and wires their hooks back to
 * this object's signals, saves and error boxes. StartUp reads the store, runs the due tasks and
 * starts the one-second timer. Later, the file watcher and a 50 ms single-shot timer take in
 * another process's changes, and handleMessage serves later starts. Error boxes that must not
 * block their caller are queued through postError and shown from the event loop, and every way to
 * end funnels into Finish.
 */
#include "SchedulerApp.h"

#include "AppError.h"
#include "ErrorMessage.h"
#include "MessageService.h"
#include "StateValues.h"
#include "tbxGlobals.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <cstdio>

namespace scheduler::app {

namespace {

SchedulingLoop::Hooks loopHooks(SchedulerApp &app)
{
    // The lambdas capture the app by reference and are stored in a member of that same app.
    SchedulingLoop::Hooks hooks;
    hooks.updateTaskItem = [&app](tasks::TTask &task) { emit app.taskChanged(&task); };
    hooks.saveTaskList = [&app] { app.SaveTaskList(); };
    // Shown from the event loop, never inside the minute tick: a box waiting
    // there would hold the timer and every task with it.
    hooks.reportError = [&app](const shared::AppError &error) { app.postError(error.message()); };
    hooks.pauseChanged = [&app](bool paused) { emit app.pauseChanged(paused); };
    return hooks;
}

LogoffTasks::Hooks logoffHooks(SchedulerApp &app, const SchedulerApp::Services &services)
{
    // post queues the work through a queued invokeMethod, so QueryEndSession answers the end
    // request with false before the log-off tasks start.
    LogoffTasks::Hooks hooks;
    hooks.updateTaskItem = [&app](tasks::TTask &task) { emit app.taskChanged(&task); };
    hooks.saveTaskList = [&app] { app.SaveTaskList(); };
    // The session may end at any moment: no box is waited for.
    hooks.reportError = [&app](const shared::AppError &error) { app.postError(error.message()); };
    hooks.setBlockReason = services.setBlockReason;
    hooks.clearBlockReason = services.clearBlockReason;
    hooks.post = [&app](std::function<void()> work) {
        QMetaObject::invokeMethod(&app, std::move(work), Qt::QueuedConnection);
    };
    return hooks;
}

TaskCommands::Hooks commandHooks(SchedulerApp &app)
{
    // Unlike the loop and log-off hooks, errors here go to reportError, which shows the box at
    // once instead of posting it.
    TaskCommands::Hooks hooks;
    hooks.updateTaskItem = [&app](tasks::TTask &task) { emit app.taskChanged(&task); };
    hooks.listChanged = [&app] { emit app.listChanged(); };
    hooks.saveTaskList = [&app](bool writeZeroCount) { app.SaveTaskList(writeZeroCount); };
    hooks.reportError = [&app](const shared::AppError &error) { app.reportError(error); };
    hooks.changedByUser = [&app](tasks::TTask &task) { app.store().NoteChangedByUser(task); };
    return hooks;
}

} // namespace

// Members are built in declaration order: m_state and m_logger come before the parts that take
// them by reference.
SchedulerApp::SchedulerApp(Services services, QObject *parent)
    : QObject(parent)
    , m_messages(services.messages)
    , m_clock(services.clock)
    , m_legacyIniFileName(services.legacyIniFileName)
    , m_logger(services.clock)
    , m_executor(services.messages, m_logger)
    , m_store(m_state, services.clock, services.storeFilePath)
    , m_loop(m_state, m_executor, m_logger, services.clock, loopHooks(*this))
    , m_logoff(m_state.tasks, m_executor, logoffHooks(*this, services))
    , m_commands(m_state, m_loop, m_executor, services.messages, services.clock, commandHooks(*this))
{
    // The executor's callbacks become signals. An answered question or a failed program changes
    // its task, so that task is saved at once through SaveChange.
    m_executor.SetErrorHandler([this](const shared::AppError &error) { reportError(error); });
    m_executor.SetBringToFront([this] { emit showWindowRequested(); });
    m_executor.SetPlannedHandler([this](tasks::TTask &task) { emit taskChanged(&task); });
    m_executor.SetAnsweredHandler([this](tasks::TTask &task) {
        emit taskChanged(&task);
        SaveChange();
    });
    m_executor.SetQuestionsChangedHandler([this] { emit questionsChanged(); });
    m_executor.SetProgramFailedHandler([this](tasks::TTask *task, const QString &taskName, const QString &result) {
        // A null task means the task no longer exists: nothing is saved, and the signal carries an
        // empty program.
        if (task) {
            emit taskChanged(task);
            SaveChange();
        }
        emit programFailed(taskName, task ? task->Cmd() : QString(), result);
    });
    // The one-second tick of the scheduling loop; it is only started at the end of StartUp.
    m_timerStart.setInterval(1000);
    connect(&m_timerStart, &QTimer::timeout, this, [this] { m_loop.TimerStartTimer(); });

    TaskListStore::ForeignChangeHooks storeHooks;
    // Compares addresses with the task whose editor is open (set by setTaskEditor), so the store
    // leaves that task as it is.
    storeHooks.inEditor = [this](const tasks::TTask &task) { return &task == m_taskInEditor; };
    storeHooks.tookIn = [this](ForeignTaskChanges::Outcome &outcome) { foreignChangesTaken(outcome); };
    storeHooks.settingsTookIn = [this](const ForeignSettingChanges::Outcome &outcome) {
        foreignSettingsTaken(outcome);
    };
    m_store.setForeignChangeHooks(std::move(storeHooks));
    // Each watcher event restarts this single-shot timer, so a burst of events from one file
    // replacement yields one TakeInStoreChanges once 50 ms pass quietly.
    m_storeTouched.setSingleShot(true);
    m_storeTouched.setInterval(50);
    connect(&m_storeTouched, &QTimer::timeout, this, &SchedulerApp::TakeInStoreChanges);
    connect(&m_storeWatch, &QFileSystemWatcher::fileChanged, this, &SchedulerApp::storeTouched);
    connect(&m_storeWatch, &QFileSystemWatcher::directoryChanged, this, &SchedulerApp::storeTouched);
}

void SchedulerApp::setTaskEditor(TaskCommands::TaskEditor editor)
{
    // m_taskInEditor points at the edited task while the editor runs. The guard restores the
    // previous value even if the editor throws, and keeping `outer` keeps nested editors right.
    m_commands.setTaskEditor([this, editor = std::move(editor)](tasks::TTask &task) {
        const tasks::TTask *outer = m_taskInEditor;
        m_taskInEditor = &task;
        const auto closed = qScopeGuard([this, outer] { m_taskInEditor = outer; });
        return editor(task);
    });
}

SchedulerApp::~SchedulerApp()
{
    // Drops the loop's pending next task before the members, the task list among them, are
    // destroyed.
    m_loop.ForgetNextTask();
}

void SchedulerApp::StartUp(const CommandLine &commandLine)
{
    // On a failed read m_storeLoaded stays false, so SaveTaskList writes nothing and the damaged
    // file is kept; the list starts empty.
    try {
        m_store.ChooseStoreAtStartUp(m_legacyIniFileName);
        m_storeLoaded = true;
        watchStore();
    } catch (const shared::AppError &error) {
        m_state.tasks.clear();
        // Shown once the event loop runs: a box waiting here, before it,
        // would swallow a "/close" or SIGTERM that arrives meanwhile.
        postError(error.message()
                  + QStringLiteral("\r\rDie Aufgabenliste wird nicht gespeichert, bis die Datei %1 repariert oder "
                                   "entfernt ist.")
                        .arg(m_store.storeFilePath()));
    }
    // From here start-up goes on the same way with the read list or the empty one.
    m_commands.SortTaskList();
    emit stateLoaded();
    emit listChanged();
    emit pauseChanged(m_state.paused);
    ApplySettings();
    m_logger.LogDebugInfo(QStringLiteral("Tembrix Scheduler gestartet"));
    // Log-on tasks run only for an autostart. Missed runs are made up before DetermineNextTask
    // picks the next task, and only then does the timer start.
    if (commandLine.autostart)
        m_loop.ExecuteLoginTasks();
    m_loop.ExecuteMissedTasks();
    m_loop.DetermineNextTask(false);
    m_timerStart.start();
    emit logoffPendingChanged(m_logoff.IsPending());
}

void SchedulerApp::SaveTaskList(bool writeZeroCount)
{
    // Before the store was read, or after a failed read, nothing is written.
    if (!storeLoaded())
        return;
    // Directly connected, the window writes its layout into the state before it is saved.
    // watchStore afterwards picks up a file or folder the save created.
    emit aboutToSave();
    m_store.SaveTaskList(TaskListStore::MainKey, writeZeroCount);
    watchStore();
    emit logoffPendingChanged(m_logoff.IsPending());
}

void SchedulerApp::SaveChange()
{
    // Called from the executor's handlers and SettingsConfirmed: a failed save becomes the error
    // box instead of an exception.
    try {
        SaveTaskList();
    } catch (const shared::AppError &error) {
        reportError(error);
    }
}

bool SchedulerApp::QuestionOpen() const
{
    // True while the executor waits for an answer or any task is asking.
    return m_executor.IsWaitingForAnswer()
           || std::any_of(m_state.tasks.begin(), m_state.tasks.end(), [](const auto &task) { return task->IsAsking(); });
}

void SchedulerApp::StateReloaded()
{
    m_commands.SortTaskList();
    m_loop.DetermineNextTask(false);
    emit stateLoaded();
    emit listChanged();
    emit pauseChanged(m_state.paused);
}

void SchedulerApp::watchStore()
{
    // A folder that does not exist yet is watched after the first save made it.
    const QFileInfo file(m_store.storeFilePath());
    // Each path is added once. QFileSystemWatcher stops watching a file that was removed or
    // replaced, which storeTouched makes up for.
    if (file.dir().exists() && !m_storeWatch.directories().contains(file.absolutePath()))
        m_storeWatch.addPath(file.absolutePath());
    if (file.exists() && !m_storeWatch.files().contains(file.absoluteFilePath()))
        m_storeWatch.addPath(file.absoluteFilePath());
}

void SchedulerApp::storeTouched()
{
    // A replaced file is a new one: watched again.
    watchStore();
    // Restarting the single-shot timer postpones the take-in until events have been quiet for 50
    // ms.
    m_storeTouched.start();
}

void SchedulerApp::TakeInStoreChanges()
{
    // Nothing is taken in before the store was read or once Finish has run.
    if (!storeLoaded() || m_finished)
        return;
    // The window hands over its placement first: one the user changed
    // since the last save is the scheduler's own, not replaced.
    emit layoutWanted();
    try {
        // False means the file is gone: the list stays in memory and the loss is reported, not
        // applied.
        if (!m_store.TakeInForeignChanges())
            postError(QStringLiteral("Die Datei %1 mit der Aufgabenliste wurde von einem anderen Programm entfernt. Die "
                                     "Aufgaben bleiben erhalten und werden beim nächsten Speichern neu geschrieben.")
                          .arg(m_store.storeFilePath()));
    } catch (const shared::AppError &error) {
        postError(error.message() + QStringLiteral("\r\rDie Aufgabenliste bleibt unverändert."));
    }
}

void SchedulerApp::foreignChangesTaken(ForeignTaskChanges::Outcome &outcome)
{
    m_logger.LogDebugInfo(QStringLiteral("Aufgabenliste von einem anderen Programm geändert"));
    // A removed task may be the loop's next one, so that is forgotten first. The task objects move
    // into m_removedTasks and are freed on a later event-loop turn by the queued
    // releaseRemovedTasks.
    if (!outcome.removed.empty()) {
        m_loop.ForgetNextTask();
        for (auto &task : outcome.removed) {
            // Its delayed run goes with it at once, not only when it is released.
            if (std::unique_ptr<QTimer> timer = task->TakeDelayTimer()) {
                timer->stop();
                timer.release()->deleteLater();
            }
            m_removedTasks.push_back(std::move(task));
        }
        QMetaObject::invokeMethod(this, &SchedulerApp::releaseRemovedTasks, Qt::QueuedConnection);
    }
    // The set of tasks and their times may differ now, so the list is sorted again and the next
    // task chosen anew.
    m_commands.SortTaskList();
    m_loop.DetermineNextTask(false);
    for (tasks::TTask *task : outcome.changed)
        emit taskChanged(task);
    emit listChanged();
}

void SchedulerApp::foreignSettingsTaken(const ForeignSettingChanges::Outcome &outcome)
{
    // Each value for which the user's own change won over the other process's is logged.
    for (const QString &value : outcome.notTaken)
        foreignValueNotTaken(value);
    if (outcome.settings) {
        m_logger.LogDebugInfo(QStringLiteral("Einstellungen von einem anderen Programm geändert"));
        ApplySettings();
    }
    if (outcome.pause) {
        m_logger.LogDebugInfo(QStringLiteral("Pause von einem anderen Programm geändert"));
        emit pauseChanged(m_state.paused);
    }
    if (outcome.layout) {
        m_commands.SortTaskList();
        emit listChanged();
    }
    // stateLoaded lets the window reread placement, column widths and sort state when layout or
    // settings came in.
    if (outcome.layout || outcome.settings)
        emit stateLoaded();
}

void SchedulerApp::foreignValueNotTaken(const QString &value)
{
    // The user's own change stays; the other one is not dropped unseen.
    shared::WriteDebugLog(shared::llWarning,
                          QStringLiteral("Von einem anderen Programm geändert, die eigene Änderung bleibt: ") + value);
}

void SchedulerApp::releaseRemovedTasks()
{
    m_removedTasks.clear();
}

void SchedulerApp::SettingsConfirmed(const tasks::SchedulerSettings &shown, const tasks::SchedulerSettings &confirmed)
{
    // Only the settings part of these two states is filled, so that StateValues can compare shown
    // and confirmed value by value.
    SchedulerState before;
    before.settings = shown;
    SchedulerState after;
    after.settings = confirmed;
    for (const StateValue &value : StateValues()) {
        // Example: EdtLogfilePath shown "a", confirmed "b", current "c": it differs from both, so
        // it is logged as not taken and set to "b". A value the user left (after equals before)
        // keeps whatever m_state holds.
        if (value.area != StateValue::Area::Settings || value.get(after) == value.get(before))
            continue;
        // Taken in from another process while the dialog was open, and changed by the user, too.
        if (value.get(m_state) != value.get(before) && value.get(m_state) != value.get(after))
            foreignValueNotTaken(value.describe(m_state));
        value.set(m_state, value.get(after));
    }
    ApplySettings();
    SaveChange();
}

void SchedulerApp::ApplySettings()
{
    m_logger.SetUseLogfile(m_state.settings.ChkUseLogfile);
    m_logger.SetDebugLog(m_state.settings.ChkDebugLog);
    m_logger.SetLogFilePath(m_state.settings.EdtLogfilePath);
}

void SchedulerApp::showError(const QString &message)
{
    m_messages.show(platform::errorMessage(message));
}

void SchedulerApp::reportError(const shared::AppError &error)
{
    showError(error.message());
}

void SchedulerApp::postError(const QString &message)
{
    // A box already waiting with this text says it already.
    if (m_pendingErrors.contains(message))
        return;
    m_pendingErrors.append(message);
    if (m_pendingErrors.size() == 1)
        QMetaObject::invokeMethod(this, &SchedulerApp::showPendingErrors, Qt::QueuedConnection);
}

void SchedulerApp::showPendingErrors()
{
    // One box at a time; the text stays listed while its box is open.
    while (!m_pendingErrors.isEmpty()) {
        showError(m_pendingErrors.first());
        // The text is removed only after its box closes. A postError of the same text during the
        // box's event loop is therefore ignored, and no second showPendingErrors is posted while
        // the list is not empty.
        m_pendingErrors.removeFirst();
    }
}

void SchedulerApp::handleMessage(const InstanceMessage &message)
{
    switch (message.type) {
    case InstanceMessage::Type::Show:
        // Posted: the sender does not wait for the editor to close.
        QMetaObject::invokeMethod(this, &SchedulerApp::WMSchedulerShow, Qt::QueuedConnection);
        break;
    case InstanceMessage::Type::NewTask:
        // The window is raised at once and the task queued with its name. Several NewTask requests
        // that arrive before the posted WMSchedulerShow runs are all taken by that one call.
        emit showWindowRequested();
        m_handedOver.append({message.taskText(), message.taskName()});
        m_logger.LogDebugInfo(QStringLiteral("Neue Aufgabe übergeben: ") + message.taskText());
        if (!message.taskName().isEmpty())
            m_logger.LogDebugInfo(QStringLiteral("Name der neuen Aufgabe: ") + message.taskName());
        QMetaObject::invokeMethod(this, &SchedulerApp::WMSchedulerShow, Qt::QueuedConnection);
        break;
    case InstanceMessage::Type::Close:
        emit quitRequested();
        break;
    case InstanceMessage::Type::Logoff:
        // ExecuteLogoffTasks itself ignores a call once the tasks ran or while they run.
        m_logoff.ExecuteLogoffTasks();
        emit logoffPendingChanged(m_logoff.IsPending());
        break;
    }
}

void SchedulerApp::WMSchedulerShow()
{
    emit showWindowRequested();
    // The editor of a handed-over task is open (its own event loop): the
    // tasks that came meanwhile wait for it to close, each edited once.
    if (m_editingHandedOver)
        return;
    // The guard clears the flag even if AddTask throws. Since each task is taken off before
    // AddTask, one handed over during an editor's loop is appended and picked up by this same
    // loop.
    m_editingHandedOver = true;
    const auto editorClosed = qScopeGuard([this] { m_editingHandedOver = false; });
    while (!m_handedOver.isEmpty()) {
        const HandedOverTask next = m_handedOver.takeFirst();
        if (tasks::TTask *added = AddTask(next.text, next.name))
            emit taskAdded(added);
    }
}

void SchedulerApp::FormClose()
{
    SaveTaskList();
}

int SchedulerApp::Finish(bool sessionEnding)
{
    // The timer stops and m_finished is set before the save, so no minute tick and no store
    // take-in runs after this point.
    m_timerStart.stop();
    m_finished = true;
    try {
        SaveTaskList();
    } catch (const shared::AppError &error) {
        const QString message = QStringLiteral("Die Aufgabenliste konnte beim Beenden nicht gespeichert werden: ")
                                + error.message();
        shared::WriteDebugLog(shared::llError, message);
        std::fprintf(stderr, "TbxScheduler: %s\n", message.toLocal8Bit().constData());
        // At the end of a session nobody may be there to answer a box.
        if (!sessionEnding)
            showError(message);
        // The exit code is ExitSaveFailed (1) after a failed save and 0 otherwise.
        return ExitSaveFailed;
    }
    return 0;
}

int SchedulerApp::Terminate()
{
    // Pending log-off tasks start first; Finish(true) then saves without a box.
    if (m_logoff.IsPending())
        m_logoff.ExecuteLogoffTasks();
    const int code = Finish(true);
    emit logoffPendingChanged(m_logoff.IsPending());
    return code;
}

void SchedulerApp::FormDestroy()
{
    m_timerStart.stop();
    m_logger.LogDebugInfo(QStringLiteral("Tembrix Scheduler beendet"));
    // Every way to end goes through Finish; this is the last chance for any
    // other quit, which has nobody to show a box to.
    if (!m_finished)
        Finish(true);
    // The next task is forgotten before the tasks are cleared, and listChanged lets views drop
    // them.
    m_loop.ForgetNextTask();
    m_state.tasks.clear();
    emit listChanged();
}

void SchedulerApp::EndOfSession()
{
    // Unlike Terminate, this neither stops the timer nor sets m_finished, so the program keeps
    // working if the session end is cancelled.
    if (m_logoff.IsPending())
        m_logoff.ExecuteLogoffTasks();
    try {
        SaveTaskList();
    } catch (const shared::AppError &error) {
        shared::WriteDebugLog(shared::llError, error.message());
        std::fprintf(stderr, "TbxScheduler: %s\n", error.message().toLocal8Bit().constData());
    }
    emit logoffPendingChanged(m_logoff.IsPending());
}

} // namespace scheduler::app
