#include "TaskExecutor.h"

#include "AppError.h"
#include "ChildWatch.h"
#include "MessageService.h"
#include "NextExecCalculator.h"
#include "ShellOpen.h"
#include "TLogger.h"
#include "tbxGlobals.h"

#include <QTimer>

#include <algorithm>
#include <exception>
#include <limits>

namespace scheduler::tasks {

namespace {

const QString NoAction = QStringLiteral("Keine Aktion definiert");
const QString Success = QStringLiteral("OK");

// Timer interval for a delay in seconds. Callers keep delays at 1 second or
// more; a negative interval would never fire and leave the task marked as
// delayed for good, so anything below 1 runs at the next pass of the event
// loop, and a delay too long for the timer waits as long as the timer can.
int delayMsecs(int seconds)
{
    constexpr int MaxSeconds = std::numeric_limits<int>::max() / 1000;
    return std::clamp(seconds, 0, MaxSeconds) * 1000;
}

// "Now" one millisecond after the task's clock: a plan made with it lies after
// a reading taken exactly at the start of a minute.
class OneMsLaterClock final : public shared::Clock
{
public:
    explicit OneMsLaterClock(const shared::Clock &clock) : m_clock(clock) {}
    shared::DateTime now() const override { return shared::DateTime(m_clock.now().value() + shared::DateTime::OneMillisecond); }
    qint64 currentMSecsSinceEpoch() const override { return m_clock.currentMSecsSinceEpoch() + 1; }

private:
    const shared::Clock &m_clock;
};

bool isAfterStartOfMinute(shared::DateTime value, shared::DateTime now)
{
    const QTime time = now.time();
    return value > shared::DateTime::fromDateAndTime(now.date(), QTime(time.hour(), time.minute()));
}

} // namespace

TaskExecutor::TaskExecutor(platform::MessageService &messages, TLogger &logger)
    : m_messages(&messages)
    , m_logger(&logger)
    , m_errorHandler([](const shared::AppError &error) { shared::WriteDebugLog(shared::llError, error.message()); })
    , m_context(std::make_unique<QObject>())
{
}

TaskExecutor::~TaskExecutor() = default;

void TaskExecutor::SetBringToFront(std::function<void()> bringToFront)
{
    m_bringToFront = std::move(bringToFront);
}

void TaskExecutor::SetErrorHandler(std::function<void(const shared::AppError &error)> handler)
{
    m_errorHandler = std::move(handler);
}

QString TaskExecutor::ConfirmationText(const TTask &task)
{
    const QString question = QStringLiteral("Soll die Aufgabe \"%1\" jetzt ausgeführt werden?").arg(task.Name());
    if (task.ConfirmExecutionText().isEmpty())
        return question;
    return task.ConfirmExecutionText() + QStringLiteral("\r\r") + question;
}

void TaskExecutor::PlanNextExec(TTask &task)
{
    try {
        task.CalcNextExec();
    } catch (...) {
        // A schedule that cannot be computed has no further run; otherwise
        // the past run would fall due again at every minute.
        task.RestoreNextExec(shared::DateTime());
        throw;
    }
    const shared::DateTime next = task.NextExec();
    if (next.value() > 0 && !isAfterStartOfMinute(next, task.clock().now())) {
        // Planned exactly for "now" read at hh:mm:00.000: the same minute
        // would find the task due again.
        const OneMsLaterClock later(task.clock());
        task.RestoreNextExec(recurrence::NextExecCalculator(task.Recurrence(), later).CalcNextExec(task.NextExec()));
    }
}

void TaskExecutor::Execute(TTask &task, Question question)
{
    if (!task.ConfirmExecution()) {
        // The next run is planned whatever the launch did, so that a failed
        // launch is not repeated at every minute; the first error is raised.
        std::exception_ptr error;
        try {
            ExecuteImmediate(task);
            reportLaunchFailure(task);
        } catch (...) {
            error = std::current_exception();
        }
        try {
            PlanNextExec(task);
        } catch (...) {
            if (!error)
                error = std::current_exception();
        }
        announcePlan(task);
        if (error)
            std::rethrow_exception(error);
        return;
    }
    // Planned before the question: while it is open the minute loop keeps
    // running and must not find the task due again. It is planned once only;
    // a second computation would skip a whole interval of a minutely task.
    PlanNextExec(task);
    announcePlan(task);
    if (task.IsAsking()) {
        // Its question from an earlier run is still open: one question per task.
        m_logger->LogDebugInfo(QStringLiteral("Frage noch offen, nicht erneut gestellt"), task.Name());
        return;
    }
    if (m_bringToFront)
        m_bringToFront();
    platform::MessageRequest request;
    request.heading = QStringLiteral("Aufgabe ausführen?");
    request.text = ConfirmationText(task);
    request.kind = platform::MessageKind::Confirmation;
    request.buttons = platform::MessageButton::Yes | platform::MessageButton::No;
    request.defaultButton = platform::MessageButton::Yes;
    if (question == Question::Waits) {
        if (askAndWait(request) == platform::MessageButton::Yes) {
            ExecuteImmediate(task);
            reportLaunchFailure(task);
        }
        return;
    }
    // The question does not wait: the scheduler goes on while it is open, and
    // the answer runs or drops the task.
    task.SetQuestion(m_messages->ask(request, [this, &task](platform::MessageButton answer) {
        QuestionAnswered(task, answer);
    }));
    if (task.IsAsking())
        questionsChanged();
}

platform::MessageButton TaskExecutor::askAndWait(const platform::MessageRequest &request)
{
    ++m_waitingQuestions;
    questionsChanged();
    platform::MessageButton answer = platform::MessageButton::Cancel;
    try {
        answer = m_messages->show(request);
    } catch (...) {
        --m_waitingQuestions;
        questionsChanged();
        throw;
    }
    --m_waitingQuestions;
    questionsChanged();
    return answer;
}

void TaskExecutor::SetQuestionsChangedHandler(std::function<void()> handler)
{
    m_questionsChanged = std::move(handler);
}

void TaskExecutor::questionsChanged() const
{
    if (m_questionsChanged)
        m_questionsChanged();
}

void TaskExecutor::QuestionAnswered(TTask &task, platform::MessageButton answer)
{
    if (std::unique_ptr<QObject> question = task.TakeQuestion())
        question.release()->deleteLater(); // called from the box's own signal
    questionsChanged();
    if (answer != platform::MessageButton::Yes)
        return;
    try {
        ExecuteImmediate(task);
        reportLaunchFailure(task);
    } catch (const shared::AppError &error) {
        m_errorHandler(error);
    }
    if (m_answered)
        m_answered(task);
}

void TaskExecutor::SetPlannedHandler(std::function<void(TTask &task)> handler)
{
    m_planned = std::move(handler);
}

void TaskExecutor::announcePlan(TTask &task) const
{
    if (m_planned)
        m_planned(task);
}

void TaskExecutor::SetAnsweredHandler(std::function<void(TTask &task)> handler)
{
    m_answered = std::move(handler);
}

void TaskExecutor::reportLaunchFailure(const TTask &task) const
{
    if (m_launchFailed && !task.Cmd().isEmpty() && task.LastExecResult() != Success)
        m_launchFailed(task);
}

void TaskExecutor::SetLaunchFailedHandler(std::function<void(const TTask &task)> handler)
{
    m_launchFailed = std::move(handler);
}

void TaskExecutor::ExecuteImmediate(TTask &task)
{
    task.SetLastExec(task.clock().now());
    if (task.Cmd().isEmpty()) {
        task.SetLastExecResult(NoAction);
    } else {
        try {
            const platform::ProcessLauncher::Started started =
                platform::ShellOpen::openWatchable(task.Cmd(), task.Params(), task.WorkDir());
            task.SetLastExecResult(started.result.ok() ? Success : started.result.errorText());
            task.SetCountExec(task.CountExec() + 1);
            if (started.pidfd >= 0)
                watchProgram(task, started.pidfd);
        } catch (...) {
            // The log line is written on every path; the error itself belongs to the caller.
            m_logger->LogExecution(task.LastExec(), task.Name(), task.LastExecResult());
            throw;
        }
    }
    m_logger->LogExecution(task.LastExec(), task.Name(), task.LastExecResult());
}

void TaskExecutor::SetProgramFailedHandler(ProgramFailedHandler handler)
{
    m_programFailed = std::move(handler);
}

void TaskExecutor::watchProgram(TTask &task, int pidfd)
{
    // The watch belongs to the executor, not the task: a program outlives an
    // edited, removed or reloaded task and must still be reaped.
    auto *watch = new platform::ChildWatch(pidfd, m_context.get());
    QObject::connect(watch, &platform::ChildWatch::ended, m_context.get(),
                     [this, watch, taskPointer = &task, presence = task.Presence(), name = task.Name()](
                         const platform::ChildExit &exit) {
                         watch->deleteLater();
                         if (!exit.success())
                             programEnded(presence.expired() ? nullptr : taskPointer, name, exit.text());
                     });
}

void TaskExecutor::programEnded(TTask *task, const QString &taskName, const QString &result)
{
    if (task)
        task->SetLastExecResult(result);
    m_logger->LogExecution(m_logger->clock().now(), taskName, result);
    if (m_programFailed)
        m_programFailed(task, taskName, result);
}

void TaskExecutor::ExecuteDelayed(TTask &task, int seconds, TNotifyEvent afterDelayedExecute)
{
    if (task.IsDelayed())
        return;
    task.SetAfterDelayedExecute(std::move(afterDelayedExecute));
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    timer->setInterval(delayMsecs(seconds));
    QObject::connect(timer.get(), &QTimer::timeout, m_context.get(), [this, &task] { DelayTimerTimer(task); });
    timer->start();
    task.SetDelayTimer(std::move(timer));
}

void TaskExecutor::DelayTimerTimer(TTask &task)
{
    std::unique_ptr<QTimer> timer = task.TakeDelayTimer();
    if (timer) {
        timer->stop();
        // This runs inside the timer's own signal: release it once control returns to the loop.
        timer.release()->deleteLater();
    }
    // Nothing above the event loop could catch an error of a timer handler.
    // The handler after the run is called on every path: it plans what the
    // scheduler does next, and the failed task has a new next run as well.
    try {
        Execute(task);
    } catch (const shared::AppError &error) {
        m_errorHandler(error);
    }
    if (task.AfterDelayedExecute())
        task.AfterDelayedExecute()(task);
}

} // namespace scheduler::tasks
