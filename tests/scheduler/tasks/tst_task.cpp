// The scheduler task record: construction values, start date and time setters, Reset, due test, delay timer.
#include "FakeClock.h"
#include "TTask.h"

#include <QSignalSpy>
#include <QTest>

using namespace scheduler::recurrence;
using namespace scheduler::tasks;
using namespace shared;

namespace {

// Renders a value as an ISO date plus time down to milliseconds, or "0" when null, so a failed
// QCOMPARE prints a readable value and the comparison still sees milliseconds.
QString show(DateTime value)
{
    if (value.isNull())
        return QStringLiteral("0");
    return value.date().toString(Qt::ISODate) + QLatin1Char(' ') + value.time().toString(QStringLiteral("HH:mm:ss.zzz"));
}

// Returns a single-shot timer already started that sets the caller's flag on timeout. The lambda
// holds a reference to the flag, so the flag must outlive the timer.
std::unique_ptr<QTimer> startedTimer(int msecs, bool &fired)
{
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    timer->setInterval(msecs);
    QObject::connect(timer.get(), &QTimer::timeout, [&fired] { fired = true; });
    timer->start();
    return timer;
}

} // namespace

class TestTask final : public QObject
{
    Q_OBJECT

private slots:
    void constructionValues();
    void setStartDateKeepsTime_data();
    void setStartDateKeepsTime();
    void setStartTimeKeepsDateDropsSeconds_data();
    void setStartTimeKeepsDateDropsSeconds();
    void resetPlansFromNow();
    void copySettingsLeavesRunStatus();
    void isDueAt_data();
    void isDueAt();
    void delayTimerIsOwnedByTask();
    void destroyingTaskDiscardsDelayedRun();
};

// A new task is active and weekly, with count 1 and DaysOfWeek bit 1 (Monday). Both start values
// equal the clock's now, down to the 250 ms, and all run status is null, zero or empty.
void TestTask::constructionValues()
{
    const DateTime created = DateTime::encode(2024, 3, 5, 9, 17, 42, 250);
    FakeClock clock(created);
    const TTask task(clock);

    QVERIFY(task.Active());
    QCOMPARE(task.ExecItv(), eiWeekly);
    QCOMPARE(task.ItvCount(), 1);
    QCOMPARE(task.DaysOfWeek(), 1);
    QCOMPARE(task.WeekCount(), 0);
    QCOMPARE(task.DayOfWeek(), 0);
    QVERIFY(task.ExecDelayed());
    QVERIFY(!task.ConfirmExecution());
    QCOMPARE(show(task.StartDate()), show(created));
    QCOMPARE(show(task.StartTime()), show(created));
    QCOMPARE(show(task.NextExec()), QStringLiteral("0"));
    QCOMPARE(show(task.LastExec()), QStringLiteral("0"));
    QCOMPARE(show(task.DatErst()), QStringLiteral("0"));
    QCOMPARE(show(task.DatAend()), QStringLiteral("0"));
    QCOMPARE(task.CountExec(), 0);
    QVERIFY(task.Name().isEmpty() && task.Cmd().isEmpty() && task.Params().isEmpty() && task.WorkDir().isEmpty());
    QVERIFY(task.Remark().isEmpty() && task.ConfirmExecutionText().isEmpty() && task.LastExecResult().isEmpty());
    QVERIFY(!task.IsDelayed());
    QVERIFY(!task.AfterDelayedExecute());
}

// The date comes from the argument and the time of day from the old start value, which is the
// clock's now at construction.
void TestTask::setStartDateKeepsTime_data()
{
    QTest::addColumn<DateTime>("before");
    QTest::addColumn<DateTime>("argument");
    QTest::addColumn<DateTime>("expected");

    // The argument's 17:45:12 is dropped and the old 10:00 kept, giving 1 May 2024 10:00.
    QTest::newRow("date with a time of day") << DateTime::encode(2024, 3, 5, 10, 0)
                                             << DateTime::encode(2024, 5, 1, 17, 45, 12)
                                             << DateTime::encode(2024, 5, 1, 10, 0);
    // Seconds and milliseconds of the old value survive: 09:17:42.250 moves onto 28 Feb 2025
    // unchanged.
    QTest::newRow("seconds of the old value kept") << DateTime::encode(2024, 3, 5, 9, 17, 42, 250)
                                                   << DateTime::encode(2025, 2, 28)
                                                   << DateTime::encode(2025, 2, 28, 9, 17, 42, 250);
    // The kept time may land in the spring gap: 02:30 on 31 March 2024 is stored as is.
    QTest::newRow("into the spring gap") << DateTime::encode(2024, 1, 1, 2, 30)
                                         << DateTime::encode(2024, 3, 31)
                                         << DateTime::encode(2024, 3, 31, 2, 30);
}

void TestTask::setStartDateKeepsTime()
{
    QFETCH(DateTime, before);
    QFETCH(DateTime, argument);
    QFETCH(DateTime, expected);

    FakeClock clock(before);
    TTask task(clock);
    task.SetStartDate(argument);

    QCOMPARE(show(task.StartDate()), show(expected));
}

// The reverse of SetStartDate: the date stays from the old value, hour and minute come from the
// argument, and seconds and milliseconds become zero.
void TestTask::setStartTimeKeepsDateDropsSeconds_data()
{
    QTest::addColumn<DateTime>("before");
    QTest::addColumn<DateTime>("argument");
    QTest::addColumn<DateTime>("expected");

    // The argument's date, 7 July 2030, is ignored, and 20:15:59.999 becomes 20:15 on the old 5
    // March 2024.
    QTest::newRow("time with a date") << DateTime::encode(2024, 3, 5, 9, 17, 42, 250)
                                      << DateTime::encode(2030, 7, 7, 20, 15, 59, 999)
                                      << DateTime::encode(2024, 3, 5, 20, 15);
    QTest::newRow("time only") << DateTime::encode(2024, 3, 5, 9, 17, 42)
                               << DateTime::encode(1899, 12, 30, 0, 0, 30)
                               << DateTime::encode(2024, 3, 5, 0, 0);
    // 23:59:59 is cut to 23:59, not rounded into the next day.
    QTest::newRow("last minute of the day") << DateTime::encode(2024, 3, 5)
                                            << DateTime::encode(1899, 12, 30, 23, 59, 59)
                                            << DateTime::encode(2024, 3, 5, 23, 59);
}

void TestTask::setStartTimeKeepsDateDropsSeconds()
{
    QFETCH(DateTime, before);
    QFETCH(DateTime, argument);
    QFETCH(DateTime, expected);

    FakeClock clock(before);
    TTask task(clock);
    task.SetStartTime(argument);

    QCOMPARE(show(task.StartTime()), show(expected));
}

void TestTask::resetPlansFromNow()
{
    // A stored next run far ahead is dropped: Reset plans from now.
    FakeClock clock(DateTime::encode(2024, 3, 5, 9, 0));
    TTask task(clock);
    task.SetExecItv(eiDaily);
    task.SetStartTime(DateTime::encode(1899, 12, 30, 10, 0));
    task.RestoreNextExec(DateTime::encode(2024, 6, 1, 10, 0));

    // With the clock at 09:00 and a daily start at 10:00, Reset plans the same day's 10:00 and
    // drops the restored June date.
    task.Reset();
    QCOMPARE(show(task.NextExec()), show(DateTime::encode(2024, 3, 5, 10, 0)));

    // A log-off task has no timed run, so Reset leaves its next run null.
    task.SetExecItv(eiLogoff);
    task.Reset();
    QCOMPARE(show(task.NextExec()), QStringLiteral("0"));
}

// CopySettingsFrom takes every setting from the source but none of its run status: next and last
// run, result, run count and both stamp dates stay as built.
void TestTask::copySettingsLeavesRunStatus()
{
    FakeClock clock(DateTime::encode(2024, 3, 5, 9, 0));
    TTask source(clock);
    source.SetName(QStringLiteral("Sicherung"));
    source.SetCmd(QStringLiteral("/usr/bin/sarvento"));
    source.SetParams(QStringLiteral("\"/P:/home/anna/Woche.kvx\" /S /X"));
    source.SetWorkDir(QStringLiteral("/home/anna"));
    source.SetRemark(QStringLiteral("Zeile 1\nZeile 2"));
    source.SetActive(false);
    source.SetConfirmExecution(true);
    source.SetConfirmExecutionText(QStringLiteral("Festplatte anschließen"));
    source.SetExecItv(eiMonthly);
    source.SetItvCount(0);
    source.SetDaysOfWeek(0);
    source.SetWeekCount(2);
    source.SetDayOfWeek(3);
    source.SetStartDate(DateTime::encode(2024, 5, 1));
    source.SetStartTime(DateTime::encode(1899, 12, 30, 20, 0));
    source.SetExecDelayed(false);
    source.RestoreNextExec(DateTime::encode(2024, 3, 13, 20, 0));
    source.SetLastExec(DateTime::encode(2024, 2, 14, 20, 0));
    source.SetLastExecResult(QStringLiteral("OK"));
    source.SetCountExec(7);
    source.SetDatErst(DateTime::encode(2023, 1, 1));
    source.SetDatAend(DateTime::encode(2023, 6, 1));

    // The clock is moved before the copy is built, so a start date equal to the source's proves it
    // was copied, not taken from the clock.
    clock.setNow(DateTime::encode(2024, 3, 6, 8, 0));
    TTask copy(clock);
    copy.CopySettingsFrom(source);

    QCOMPARE(copy.Name(), source.Name());
    QCOMPARE(copy.Cmd(), source.Cmd());
    QCOMPARE(copy.Params(), source.Params());
    QCOMPARE(copy.WorkDir(), source.WorkDir());
    QCOMPARE(copy.Remark(), source.Remark());
    QCOMPARE(copy.Active(), false);
    QCOMPARE(copy.ConfirmExecution(), true);
    QCOMPARE(copy.ConfirmExecutionText(), source.ConfirmExecutionText());
    QCOMPARE(copy.ExecItv(), eiMonthly);
    QCOMPARE(copy.ItvCount(), 0);
    QCOMPARE(copy.DaysOfWeek(), 0);
    QCOMPARE(copy.WeekCount(), 2);
    QCOMPARE(copy.DayOfWeek(), 3);
    // The start date carries 20:00 because the source's later SetStartTime also set the time of
    // day on its start date.
    QCOMPARE(show(copy.StartDate()), show(DateTime::encode(2024, 5, 1, 20, 0)));
    QCOMPARE(copy.ExecDelayed(), false);

    QCOMPARE(show(copy.NextExec()), QStringLiteral("0"));
    QCOMPARE(show(copy.LastExec()), QStringLiteral("0"));
    QVERIFY(copy.LastExecResult().isEmpty());
    QCOMPARE(copy.CountExec(), 0);
    QCOMPARE(show(copy.DatErst()), QStringLiteral("0"));
    QCOMPARE(show(copy.DatAend()), QStringLiteral("0"));
}

// Due means active, with a next run set, and the clock has reached the minute of the planned run.
// For 10:05:30, 10:05:59 is not due but 10:06:00.400 is; for 10:05:00, even 10:05:00.999 is.
void TestTask::isDueAt_data()
{
    QTest::addColumn<bool>("active");
    QTest::addColumn<DateTime>("nextExec");
    QTest::addColumn<DateTime>("now");
    QTest::addColumn<bool>("due");

    const DateTime planned = DateTime::encode(2024, 3, 5, 10, 5, 30);
    QTest::newRow("minute before the planned one") << true << planned << DateTime::encode(2024, 3, 5, 10, 5, 59)
                                                   << false;
    QTest::newRow("first minute at or after it") << true << planned << DateTime::encode(2024, 3, 5, 10, 6, 0, 400)
                                                 << true;
    QTest::newRow("planned on the minute") << true << DateTime::encode(2024, 3, 5, 10, 5)
                                           << DateTime::encode(2024, 3, 5, 10, 5, 0, 999) << true;
    QTest::newRow("long overdue") << true << planned << DateTime::encode(2024, 3, 9) << true;
    QTest::newRow("inactive") << false << planned << DateTime::encode(2024, 3, 9) << false;
    QTest::newRow("no next run") << true << DateTime() << DateTime::encode(2024, 3, 9) << false;
    // Gap times compare as plain wall-clock values: 02:30 is not due at 01:59:59 but is due at
    // 03:00:01.
    QTest::newRow("in the spring gap, before it") << true << DateTime::encode(2024, 3, 31, 2, 30)
                                                  << DateTime::encode(2024, 3, 31, 1, 59, 59) << false;
    QTest::newRow("in the spring gap, first minute after it") << true << DateTime::encode(2024, 3, 31, 2, 30)
                                                              << DateTime::encode(2024, 3, 31, 3, 0, 1) << true;
}

void TestTask::isDueAt()
{
    QFETCH(bool, active);
    QFETCH(DateTime, nextExec);
    QFETCH(DateTime, now);
    QFETCH(bool, due);

    // The clock shows the same instant as the argument, so the result does not depend on which of
    // the two IsDueAt uses.
    FakeClock clock(now);
    TTask task(clock);
    task.SetActive(active);
    task.RestoreNextExec(nextExec);

    QCOMPARE(task.IsDueAt(now), due);
}

// SetDelayTimer takes ownership of the timer and IsDelayed reports that one is held.
// TakeDelayTimer hands back that same object and leaves none behind, so a second take yields null.
void TestTask::delayTimerIsOwnedByTask()
{
    FakeClock clock;
    TTask task(clock);
    bool fired = false;
    // At 60 seconds the timer cannot fire during this test.
    auto timer = startedTimer(60000, fired);
    QTimer *const raw = timer.get();

    task.SetDelayTimer(std::move(timer));
    QVERIFY(task.IsDelayed());

    std::unique_ptr<QTimer> back = task.TakeDelayTimer();
    QCOMPARE(back.get(), raw);
    QVERIFY(!task.IsDelayed());
    QVERIFY(!task.TakeDelayTimer());
}

// Destroying a task that holds a delay timer must delete the timer before it fires, so no delayed
// run happens for a task that no longer exists.
void TestTask::destroyingTaskDiscardsDelayedRun()
{
    FakeClock clock;
    bool fired = false;
    bool firedControl = false;
    {
        TTask task(clock);
        // The task is the timer's only owner, and it is destroyed at the closing brace while the
        // 20 ms are still running.
        task.SetDelayTimer(startedTimer(20, fired));
    }
    // A timer of the same length that nobody releases shows the event loop
    // had time to deliver the first one.
    auto control = startedTimer(20, firedControl);
    // Keeps the event loop running for up to 2000 ms until the control timer has fired.
    QTRY_VERIFY_WITH_TIMEOUT(firedControl, 2000);
    QVERIFY(!fired);
}

QTEST_GUILESS_MAIN(TestTask)
#include "tst_task.moc"
