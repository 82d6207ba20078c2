/*
 * Implements the task's out-of-line members. Start date and start time share one stored moment,
 * FStartDate, which the two setters split into a day and a time of day. CalcNextExec hands the
 * Recurrence snapshot and the clock to NextExecCalculator, stepping on from the current FNextExec.
 */
#include "TTask.h"

#include "DueMinute.h"
#include "LocaleFormat.h"
#include "NextExecCalculator.h"
#include "ScheduleTexts.h"
#include "WallClockMsecs.h"

namespace scheduler::tasks {

namespace {

using Ms = recurrence::WallClockMsecs;

} // namespace

TTask::TTask(const shared::Clock &clock)
    : m_clock(&clock), FStartDate(clock.now())
{
}

TTask::~TTask() = default;

void TTask::SetStartDate(shared::DateTime value)
{
    // Only the day is taken from value; the time of day of the current start moment is kept and
    // added back in milliseconds.
    const qint64 timeOfDay = Ms::timeOfDay(Ms::fromDateTime(FStartDate));
    FStartDate = Ms::toDateTime(Ms::dayOf(Ms::fromDateTime(value)) * Ms::PerDay + timeOfDay);
}

void TTask::SetStartTime(shared::DateTime value)
{
    const qint64 day = Ms::dayOf(Ms::fromDateTime(FStartDate));
    // Integer division drops seconds and milliseconds: 14:37:25.500 becomes minute 877, which is
    // written back as 14:37:00.
    const qint64 minutes = Ms::timeOfDay(Ms::fromDateTime(value)) / Ms::PerMinute;
    FStartDate = Ms::toDateTime(day * Ms::PerDay + minutes * Ms::PerMinute);
}

recurrence::Schedule TTask::Recurrence() const
{
    return recurrence::Schedule{FExecItv, FItvCount, FDaysOfWeek, FWeekCount, FDayOfWeek, FStartDate, FName};
}

void TTask::CopySettingsFrom(const TTask &other)
{
    FName = other.FName;
    FCmd = other.FCmd;
    FParams = other.FParams;
    FWorkDir = other.FWorkDir;
    FRemark = other.FRemark;
    FActive = other.FActive;
    FConfirmExecution = other.FConfirmExecution;
    FConfirmExecutionText = other.FConfirmExecutionText;
    FExecItv = other.FExecItv;
    FItvCount = other.FItvCount;
    FDaysOfWeek = other.FDaysOfWeek;
    FWeekCount = other.FWeekCount;
    FDayOfWeek = other.FDayOfWeek;
    FStartDate = other.FStartDate;
    FExecDelayed = other.FExecDelayed;
}

void TTask::Reset()
{
    // Clearing NextExec first makes the calculator plan from now instead of stepping on from the
    // old run.
    FNextExec = shared::DateTime();
    CalcNextExec();
}

void TTask::CalcNextExec()
{
    // The current FNextExec is the starting point, so each call continues from the run planned
    // last.
    FNextExec = recurrence::NextExecCalculator(Recurrence(), *m_clock).CalcNextExec(FNextExec);
}

bool TTask::IsDueAt(shared::DateTime now) const
{
    return FActive && recurrence::DueMinute::reached(FNextExec, now);
}

QString TTask::Plan() const
{
    return ScheduleTexts(shared::LocaleFormat::user()).Plan(*this);
}

QString TTask::NextExecText() const
{
    return ScheduleTexts(shared::LocaleFormat::user()).NextExecText(*this);
}

QString TTask::LastExecText() const
{
    return ScheduleTexts(shared::LocaleFormat::user()).LastExecText(*this);
}

int TTask::DelayInterval() const
{
    return FTimer ? FTimer->interval() : -1;
}

void TTask::SetDelayTimer(std::unique_ptr<QTimer> timer)
{
    // Assigning over a held timer destroys it, which drops a delayed run that was still pending.
    FTimer = std::move(timer);
}

std::unique_ptr<QTimer> TTask::TakeDelayTimer()
{
    return std::move(FTimer);
}

} // namespace scheduler::tasks
