// Launches tasks: the confirmation question, the start through the desktop's "open", the run status, the log line, delayed runs.
#pragma once

#include "TTask.h"

#include <QObject>

#include <functional>
#include <memory>

namespace platform { enum class MessageButton; class MessageService; struct MessageRequest; }
namespace shared { class AppError; }

namespace scheduler::tasks {

class TLogger;

// One executor serves every task of the scheduler. A pending delayed run is
// a one-shot timer owned by its task (TTask::SetDelayTimer), so destroying
// the task discards it; the timer's handler is tied to the executor's
// lifetime as well.
class TaskExecutor final
{
public:
    TaskExecutor(platform::MessageService &messages, TLogger &logger);
    ~TaskExecutor();
    Q_DISABLE_COPY_MOVE(TaskExecutor)

    // Called before the confirmation question, to bring the program's window to the front.
    void SetBringToFront(std::function<void()> bringToFront);
    // Receives errors of a delayed run, which has no caller to throw to
    // (the program shows them in its "Fehler" box); the after-run handler
    // is called afterwards all the same. By default they go to WriteDebugLog.
    void SetErrorHandler(std::function<void(const shared::AppError &error)> handler);
    // Told of every scheduled launch (Execute, also delayed) that could not
    // start its program or document; the task's LastExecResult holds the
    // system's reason.
    void SetLaunchFailedHandler(std::function<void(const TTask &task)> handler);
    // A program started by a task ended with an exit code other than 0 or
    // by a signal while the scheduler runs. `task` is null when the task no
    // longer exists; otherwise its LastExecResult already holds `result`
    // ("Beendet mit Exitcode 4"), and the log has its line.
    using ProgramFailedHandler = std::function<void(TTask *task, const QString &taskName, const QString &result)>;
    void SetProgramFailedHandler(ProgramFailedHandler handler);
    // Called as soon as Execute has planned the next run, before the launch
    // is reported or the question asked, so that the shown next run is
    // never the one just due.
    void SetPlannedHandler(std::function<void(TTask &task)> handler);
    // Called after a confirmation question was answered with "Ja" and the
    // task launched, to show and save its run.
    void SetAnsweredHandler(std::function<void(TTask &task)> handler);
    // Called whenever a confirmation question opens or is answered, so
    // that commands which replace the task list can be held meanwhile.
    void SetQuestionsChangedHandler(std::function<void()> handler);
    // A log-off task's question is waiting for its answer (Question::Waits);
    // the open questions that do not wait are the tasks' own (TTask::IsAsking).
    bool IsWaitingForAnswer() const { return m_waitingQuestions > 0; }

    // The scheduled launch: asks first when the task wants it (the next run
    // is planned before the question; the question does not wait, "Ja"
    // launches when it is given, "Nein" launches nothing; a task whose
    // question is still open is not asked again), otherwise launches and
    // then plans the next run. On every path, errors included,
    // the task's NextExec is left 0 or after the start of the current minute.
    enum class Question {
        DoesNotWait, // the minute loop goes on while the question is open
        Waits        // log-off tasks: the question holds the end of the session
    };
    void Execute(TTask &task, Question question = Question::DoesNotWait);
    // CalcNextExec, made to land after the start of the current minute; a
    // schedule that cannot be computed leaves NextExec 0 and throws.
    static void PlanNextExec(TTask &task);
    // Launches now, without question and without touching NextExec; records
    // LastExec, LastExecResult and CountExec and writes the log line.
    void ExecuteImmediate(TTask &task);
    // Runs Execute once after `seconds`, then calls `afterDelayedExecute`.
    // While a delayed run is pending a second request is ignored. A delay
    // below 1 second runs at the next pass of the event loop.
    void ExecuteDelayed(TTask &task, int seconds, TNotifyEvent afterDelayedExecute);
    static bool IsDelayed(const TTask &task) { return task.IsDelayed(); }

    static QString ConfirmationText(const TTask &task);

private:
    void DelayTimerTimer(TTask &task);
    void QuestionAnswered(TTask &task, platform::MessageButton answer);
    void announcePlan(TTask &task) const;
    void reportLaunchFailure(const TTask &task) const;
    // Learns how the program of `task` ends (pidfd from the launch).
    void watchProgram(TTask &task, int pidfd);
    void programEnded(TTask *task, const QString &taskName, const QString &result);
    platform::MessageButton askAndWait(const platform::MessageRequest &request);
    void questionsChanged() const;

    platform::MessageService *m_messages;
    TLogger *m_logger;
    std::function<void()> m_bringToFront;
    std::function<void(const shared::AppError &error)> m_errorHandler;
    std::function<void(const TTask &task)> m_launchFailed;
    std::function<void(TTask &task)> m_answered;
    std::function<void(TTask &task)> m_planned;
    std::function<void()> m_questionsChanged;
    ProgramFailedHandler m_programFailed;
    int m_waitingQuestions = 0;
    // Context of the timer connections: they end when the executor does.
    std::unique_ptr<QObject> m_context;
};

} // namespace scheduler::tasks
