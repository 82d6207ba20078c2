// One scheduled task of the scheduler: what to start, when, and what happened at its last run.
#pragma once

#include "Clock.h"
#include "DateTime.h"
#include "Schedule.h"
#include "TExecItv.h"

#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

namespace scheduler::tasks {

class TTask;

// Called after a delayed execution has run; receives the task as sender.
using TNotifyEvent = std::function<void(TTask &sender)>;

// The task is data plus its schedule: the record, its defaults and setters,
// the next-run computation and the display texts. Launching (Execute,
// ExecuteImmediate, ExecuteDelayed and the delay timer's handler) lives in a
// separate TaskExecutor, which keeps process start-up and the execution log
// out of this class. The task still owns the pending delay timer, so that
// destroying a task discards its delayed run: the executor hands a started
// one-shot timer over with SetDelayTimer and takes it back with
// TakeDelayTimer when it fires.
//
// "Now" comes from the injected clock; it must outlive the task.
class TTask final
{
public:
    // A weekly task, every week, on Monday, active, made up after downtime,
    // its start date the moment of construction (seconds included).
    explicit TTask(const shared::Clock &clock);
    ~TTask();
    Q_DISABLE_COPY_MOVE(TTask)

    const shared::Clock &clock() const { return *m_clock; }

    // --- settings (edited by the task editor, copied by a duplicate) ---
    bool Active() const { return FActive; }
    void SetActive(bool value) { FActive = value; }
    const QString &Cmd() const { return FCmd; }
    void SetCmd(const QString &value) { FCmd = value; }
    bool ConfirmExecution() const { return FConfirmExecution; }
    void SetConfirmExecution(bool value) { FConfirmExecution = value; }
    // Monthly weekday variant: 1 = Monday … 7 = Sunday.
    int DayOfWeek() const { return FDayOfWeek; }
    void SetDayOfWeek(int value) { FDayOfWeek = value; }
    // Weekly: bit 0 = Monday … bit 6 = Sunday; 0 means every day.
    int DaysOfWeek() const { return FDaysOfWeek; }
    void SetDaysOfWeek(int value) { FDaysOfWeek = value; }
    // "Nachträglich ausführen": a run missed while the scheduler was not running is made up.
    bool ExecDelayed() const { return FExecDelayed; }
    void SetExecDelayed(bool value) { FExecDelayed = value; }
    recurrence::TExecItv ExecItv() const { return FExecItv; }
    void SetExecItv(recurrence::TExecItv value) { FExecItv = value; }
    // Minutes, days, weeks, day of month (-1 last, 0 weekday variant) or log-on delay in seconds.
    int ItvCount() const { return FItvCount; }
    void SetItvCount(int value) { FItvCount = value; }
    const QString &Name() const { return FName; }
    void SetName(const QString &value) { FName = value; }
    // May contain double quotes.
    const QString &Params() const { return FParams; }
    void SetParams(const QString &value) { FParams = value; }
    // Both readers return the whole value: the date is the run date of a
    // once task, the time of day the start time of every kind that uses one.
    shared::DateTime StartDate() const { return FStartDate; }
    shared::DateTime StartTime() const { return FStartDate; }
    // Keeps the time of day and takes the date (whole part) of `value`.
    void SetStartDate(shared::DateTime value);
    // Keeps the date and takes hours and minutes of `value`; seconds and milliseconds become 0.
    void SetStartTime(shared::DateTime value);
    // Monthly weekday variant: 1 = first … 4 = fourth, 5 = last.
    int WeekCount() const { return FWeekCount; }
    void SetWeekCount(int value) { FWeekCount = value; }
    const QString &WorkDir() const { return FWorkDir; }
    void SetWorkDir(const QString &value) { FWorkDir = value; }
    // "Hinweistext": shown ahead of the confirmation question.
    const QString &ConfirmExecutionText() const { return FConfirmExecutionText; }
    void SetConfirmExecutionText(const QString &value) { FConfirmExecutionText = value; }
    const QString &Remark() const { return FRemark; }
    void SetRemark(const QString &value) { FRemark = value; }

    // The schedule settings as a value for the next-run computation.
    recurrence::Schedule Recurrence() const;

    // Copies every setting (not the run status) of `other`.
    void CopySettingsFrom(const TTask &other);

    // --- run status (kept by the task, the executor and the list commands; stored) ---
    // Next planned run; 0 = none ("Nie").
    shared::DateTime NextExec() const { return FNextExec; }
    // Takes over a stored next run unchanged, without recomputing it. Only
    // for reading the store; everything else plans through CalcNextExec/Reset.
    void RestoreNextExec(shared::DateTime value) { FNextExec = value; }
    // Moment of the last launch attempt; 0 = never.
    shared::DateTime LastExec() const { return FLastExec; }
    void SetLastExec(shared::DateTime value) { FLastExec = value; }
    // "OK", "Keine Aktion definiert" or the system's error text.
    const QString &LastExecResult() const { return FLastExecResult; }
    void SetLastExecResult(const QString &value) { FLastExecResult = value; }
    // Launches handed to the system, refused ones included.
    int CountExec() const { return FCountExec; }
    void SetCountExec(int value) { FCountExec = value; }
    // Creation moment and last change in the editor; 0 = not recorded.
    shared::DateTime DatErst() const { return FDatErst; }
    void SetDatErst(shared::DateTime value) { FDatErst = value; }
    shared::DateTime DatAend() const { return FDatAend; }
    void SetDatAend(shared::DateTime value) { FDatAend = value; }

    // --- schedule ---
    // NextExec := 0, then CalcNextExec: the next run afresh from now.
    void Reset();
    // Steps NextExec on by the schedule until it is no longer in the past (0
    // when there is no further run). Throws AppError for a monthly weekday
    // variant whose WeekCount or DayOfWeek is out of range.
    void CalcNextExec();
    // Whether the minute loop should start the task at the wall-clock
    // moment `now`: active, planned, and its next run has been reached by
    // the start of now's minute. A next run inside the spring
    // daylight-saving gap counts from the first minute after the gap.
    bool IsDueAt(shared::DateTime now) const;

    // --- display texts in the user's locale ---
    QString Plan() const;
    QString NextExecText() const;
    QString LastExecText() const;

    // --- pending delayed execution (driven by TaskExecutor) ---
    bool IsDelayed() const { return FTimer != nullptr; }
    // The wait of the pending delayed run in milliseconds; -1 when none is pending.
    int DelayInterval() const;
    // Takes ownership of a started one-shot timer. Replacing a pending one
    // discards it.
    void SetDelayTimer(std::unique_ptr<QTimer> timer);
    // Gives the pending timer back (null when none); IsDelayed is false
    // afterwards. When called from the timer's own timeout, release it with
    // deleteLater().
    std::unique_ptr<QTimer> TakeDelayTimer();
    const TNotifyEvent &AfterDelayedExecute() const { return FAfterDelayedExecute; }
    void SetAfterDelayedExecute(TNotifyEvent value) { FAfterDelayedExecute = std::move(value); }

    // --- open confirmation question (driven by TaskExecutor) ---
    // The handle of the question "Aufgabe ausführen?" while it is open;
    // destroying the task closes it unanswered.
    bool IsAsking() const { return FQuestion != nullptr; }
    void SetQuestion(std::unique_ptr<QObject> question) { FQuestion = std::move(question); }
    std::unique_ptr<QObject> TakeQuestion() { return std::move(FQuestion); }

    // --- programs started by the task (watched by TaskExecutor) ---
    // Expires when the task is destroyed: a program that ends later finds out
    // whether its task still exists.
    std::weak_ptr<const void> Presence() const { return FPresence; }

private:
    const shared::Clock *m_clock;

    bool FActive = true;
    QString FCmd;
    bool FConfirmExecution = false;
    int FDayOfWeek = 0;
    int FDaysOfWeek = 1;
    bool FExecDelayed = true;
    recurrence::TExecItv FExecItv = recurrence::eiWeekly;
    int FItvCount = 1;
    shared::DateTime FLastExec;
    QString FName;
    shared::DateTime FNextExec;
    QString FParams;
    shared::DateTime FStartDate;
    std::unique_ptr<QTimer> FTimer;
    int FWeekCount = 0;
    QString FWorkDir;
    TNotifyEvent FAfterDelayedExecute;
    QString FConfirmExecutionText;
    QString FRemark;
    shared::DateTime FDatErst;
    shared::DateTime FDatAend;
    int FCountExec = 0;
    QString FLastExecResult;
    std::unique_ptr<QObject> FQuestion;
    std::shared_ptr<const void> FPresence = std::make_shared<char>(0);
};

} // namespace scheduler::tasks
