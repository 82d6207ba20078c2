// Tests of the minute loop and the start-up passes, driven by a fake clock: which task runs when, and how often.
#include "AppError.h"
#include "FakeClock.h"
#include "RecordingMessageService.h"
#include "SchedulingLoop.h"
#include "TLogger.h"
#include "TaskExecutor.h"

#include <QTest>

using namespace scheduler::app;
using namespace scheduler::recurrence;
using namespace scheduler::tasks;
using namespace shared;

namespace {

DateTime at(int day, int hour, int minute, int second = 0)
{
    return DateTime::encode(2024, 5, day, hour, minute, second);
}

// The loop with its hooks recorded: which task ran (its row was updated), saves, errors.
struct LoopFixture
{
    FakeClock clock{at(17, 0, 0)};
    RecordingMessageService messages;
    TLogger logger{clock};
    TaskExecutor executor{messages, logger};
    SchedulerState state;
    QStringList updated;
    int saves = 0;
    QStringList errors;
    // The hooks are, in order: row updated, save requested and error reported, with the fourth
    // left empty. The loop holds references to the members above, so it has to be declared after
    // them, because members are initialised in declaration order.
    SchedulingLoop loop{state, executor, logger, clock,
                        SchedulingLoop::Hooks{[this](TTask &task) { updated << task.Name(); }, [this] { ++saves; },
                                              [this](const AppError &error) { errors << error.message(); }, {}}};

    // A task that launches nothing (no command), so runs are seen through its row and LastExec.
    TTask &add(const QString &name, TExecItv kind, int count, DateTime start)
    {
        // Each task gets the fixture's fake clock, so its next-run arithmetic follows the time
        // that the test sets.
        auto task = std::make_unique<TTask>(clock);
        task->SetName(name);
        task->SetExecItv(kind);
        task->SetItvCount(count);
        task->SetStartDate(start);
        // One value serves as both start date and start time.
        task->SetStartTime(start);
        // Reset comes after the last setter so the next run is computed from the final settings.
        // Tests that change settings afterwards call Reset again, as the weekly task below does,
        // or pin the run with RestoreNextExec.
        task->Reset();
        // The returned reference lets a test adjust or inspect the task after it joins the list.
        return state.tasks.append(std::move(task));
    }
    // Moves the fake clock and then fires one timer tick, as the minute timer would at that
    // moment.
    void tickAt(DateTime now)
    {
        clock.setNow(now);
        loop.TimerStartTimer();
    }
};

} // namespace

class TestSchedulingLoop final : public QObject
{
    Q_OBJECT

private slots:
    void aDayOfMinuteTicks();
    void sameMinuteRunsInOrderOfNextRunThenList();
    void runPlannedWithSecondsFallsDueInTheNextMinute();
    void sameReadingOneDayLaterDoesNothing();
    void missedRunsAreMadeUpOnceEach_data();
    void missedRunsAreMadeUpOnceEach();
    void spacedMadeUpRunsFireAndSave();
    void longAbsenceSavesOnceForAllDroppedRuns();
    void waitingMadeUpRunsDoNotHoldDueTasks();
    void loginTasksRunAtOnceOrAfterTheirDelay();
    void pauseHoldsTheLoopAndTheEndMakesUpOnce();
    void startUpPassesIgnoreThePause();
    void impossibleScheduleIsReportedOnce();
};

void TestSchedulingLoop::aDayOfMinuteTicks()
{
    LoopFixture f;
    f.add(QStringLiteral("Viertelstunde"), eiMinutely, 15, at(17, 0, 0));
    f.add(QStringLiteral("Täglich"), eiDaily, 1, at(1, 10, 0));
    TTask &weekly = f.add(QStringLiteral("Freitags"), eiWeekly, 1, at(1, 20, 0));
    weekly.SetDaysOfWeek(16);
    weekly.Reset();
    f.add(QStringLiteral("Monatlich"), eiMonthly, 17, at(1, 12, 30));
    f.add(QStringLiteral("Einmal"), eiOnce, 1, at(17, 15, 45));
    f.add(QStringLiteral("Anmeldung"), eiLogin, 0, at(1, 8, 0));
    f.add(QStringLiteral("Abmeldung"), eiLogoff, 0, at(1, 8, 0));
    TTask &inactive = f.add(QStringLiteral("Inaktiv"), eiDaily, 1, at(1, 9, 0));
    inactive.SetActive(false);
    // Picks the first task due before any tick arrives; every test that ticks the loop calls this
    // first.
    f.loop.DetermineNextTask(false);

    // Covers all 1440 minutes of day 17, ticking each minute twice: once on the full minute and
    // once 30 seconds later.
    for (int minute = 0; minute < 24 * 60; ++minute) {
        const DateTime now = at(17, minute / 60, minute % 60);
        f.tickAt(now);
        f.tickAt(now.addSeconds(30)); // the second tick of a minute does nothing
    }

    // The quarter slots of the day run from 00:00 to 23:45, which makes 96. The start at 00:00
    // itself is not run, which leaves 95.
    QCOMPARE(f.updated.count(QStringLiteral("Viertelstunde")), 95); // 00:15 … 23:45
    for (const QString &once : {QStringLiteral("Täglich"), QStringLiteral("Freitags"), QStringLiteral("Monatlich"),
                                QStringLiteral("Einmal")})
        QCOMPARE(f.updated.count(once), 1);
    for (const QString &never : {QStringLiteral("Anmeldung"), QStringLiteral("Abmeldung"), QStringLiteral("Inaktiv")})
        QCOMPARE(f.updated.count(never), 0);
    // Every run asks for one save, so the save count equals the number of row updates.
    QCOMPARE(f.saves, f.updated.size());
    QVERIFY(f.errors.isEmpty());
    // Each ran in the tick of its own minute.
    QCOMPARE(f.state.tasks.at(1).LastExec(), at(17, 10, 0));
    QCOMPARE(f.state.tasks.at(2).LastExec(), at(17, 20, 0));
    QCOMPARE(f.state.tasks.at(3).LastExec(), at(17, 12, 30));
    QCOMPARE(f.state.tasks.at(4).LastExec(), at(17, 15, 45));
    // Once the one-off task has run it has no next run, so NextExec is the default DateTime.
    QCOMPARE(f.state.tasks.at(4).NextExec(), DateTime());
    // The daily task moves on to the same time on the following day.
    QCOMPARE(f.state.tasks.at(1).NextExec(), at(18, 10, 0));
}

void TestSchedulingLoop::sameMinuteRunsInOrderOfNextRunThenList()
{
    LoopFixture f;
    f.add(QStringLiteral("B gleich"), eiDaily, 1, at(1, 10, 0));
    // Pins this task's next run 30 seconds earlier than the other two, still inside the minute
    // before 10:00.
    f.add(QStringLiteral("C früher"), eiDaily, 1, at(1, 10, 0)).RestoreNextExec(at(17, 9, 59, 30));
    f.add(QStringLiteral("A gleich"), eiDaily, 1, at(1, 10, 0));
    f.loop.DetermineNextTask(false);
    // A single tick one second after 10:00 finds all three due. C runs first because its next run
    // is earliest. B and A are tied and run in list order, not in name order.
    f.tickAt(at(17, 10, 0, 1));
    QCOMPARE(f.updated, (QStringList{QStringLiteral("C früher"), QStringLiteral("B gleich"), QStringLiteral("A gleich")}));
}

void TestSchedulingLoop::runPlannedWithSecondsFallsDueInTheNextMinute()
{
    LoopFixture f;
    // Pins the next run to 10:05:30, in the middle of a minute.
    f.add(QStringLiteral("Halb"), eiMinutely, 60, at(17, 0, 0)).RestoreNextExec(at(17, 10, 5, 30));
    f.loop.DetermineNextTask(false);
    // At 10:05:40 the planned time has passed, yet nothing runs: a run planned with seconds counts
    // only from the following minute.
    f.tickAt(at(17, 10, 5, 40));
    QVERIFY(f.updated.isEmpty());
    f.tickAt(at(17, 10, 6, 0));
    QCOMPARE(f.updated, QStringList{QStringLiteral("Halb")});
}

void TestSchedulingLoop::sameReadingOneDayLaterDoesNothing()
{
    LoopFixture f;
    TTask &task = f.add(QStringLiteral("Täglich"), eiDaily, 1, at(1, 10, 0));
    f.loop.DetermineNextTask(false);
    // This tick records 9:00 as the last handled minute; the 10:00 run of day 17 is then missed.
    f.tickAt(at(17, 9, 0));
    // Suspended for a day: the first tick shows the same hour and minute.
    f.tickAt(at(18, 9, 0, 20));
    // The reading matches the last handled hour and minute, so this tick is skipped even though
    // the day has changed and a run is overdue.
    QVERIFY(f.updated.isEmpty());
    f.tickAt(at(18, 9, 1));
    QCOMPARE(f.updated, QStringList{QStringLiteral("Täglich")});
    // After the late run, the next run is the regular 10:00 on day 18 and is not counted from the
    // late run.
    QCOMPARE(task.NextExec(), at(18, 10, 0));
}

void TestSchedulingLoop::missedRunsAreMadeUpOnceEach_data()
{
    QTest::addColumn<int>("delay");
    // The delay column is in seconds. The waits column gives one entry per made-up task, in the
    // order the tasks were added.
    QTest::addColumn<QList<int>>("waits"); // per made-up task: -1 ran at once, else the delay in ms
    QTest::newRow("no spacing") << 0 << QList<int>{-1, -1, -1};
    // With 30 s spacing the first made-up task runs at once and each later one waits 30 s longer
    // than the one before: -1, 30000, 60000.
    QTest::newRow("30 s apart") << 30 << QList<int>{-1, 30000, 60000};
}

void TestSchedulingLoop::missedRunsAreMadeUpOnceEach()
{
    QFETCH(int, delay);
    QFETCH(QList<int>, waits);
    LoopFixture f;
    // Tasks are created at 8:00 on day 10, so their planned runs fall inside the week of downtime.
    f.clock.setNow(at(10, 8, 0));
    QList<TTask *> madeUp;
    madeUp << &f.add(QStringLiteral("Viertelstunde"), eiMinutely, 15, at(10, 8, 0));
    TTask &dropped = f.add(QStringLiteral("Nicht nachholen"), eiDaily, 1, at(1, 9, 0));
    // This task is never made up; the pass only moves it on to its next future run.
    dropped.SetExecDelayed(false);
    madeUp << &f.add(QStringLiteral("Täglich"), eiDaily, 1, at(1, 9, 0));
    // A one-off run on day 20 still lies ahead and is not touched by the pass.
    f.add(QStringLiteral("Zukunft"), eiOnce, 1, at(20, 9, 0));
    madeUp << &f.add(QStringLiteral("Wöchentlich"), eiWeekly, 1, at(1, 9, 0));
    f.state.settings.EdtDelay = delay;
    // A week of downtime; started at 10:00:30 on the 17th.
    f.clock.setNow(at(17, 10, 0, 30));
    f.loop.ExecuteMissedTasks();

    for (int i = 0; i < madeUp.size(); ++i) {
        const TTask &task = *madeUp[i];
        // DelayInterval is -1 for a task that ran during the pass; otherwise it holds the wait in
        // ms before the task's own delayed run.
        QCOMPARE(task.DelayInterval(), waits[i]);
        if (waits[i] < 0) {
            QCOMPARE(task.LastExec(), f.clock.now());
            QCOMPARE(f.updated.count(task.Name()), 1); // once, however many runs it missed
            QVERIFY(task.NextExec() > f.clock.now());
        }
    }
    QCOMPARE(dropped.LastExec(), DateTime());
    // The next 9:00 after 10:00:30 on day 17 is 9:00 on day 18.
    QCOMPARE(dropped.NextExec(), at(18, 9, 0));
    // Index 3 is the future one-off task, which has never run.
    QCOMPARE(f.state.tasks.at(3).LastExec(), DateTime());
    QCOMPARE(f.saves, 1); // once for the whole pass
}

void TestSchedulingLoop::spacedMadeUpRunsFireAndSave()
{
    LoopFixture f;
    f.clock.setNow(at(10, 8, 0));
    f.add(QStringLiteral("Erste"), eiDaily, 1, at(1, 9, 0));
    f.add(QStringLiteral("Zweite"), eiDaily, 1, at(1, 9, 0));
    // One second between made-up runs, so the second run fires shortly after the first.
    f.state.settings.EdtDelay = 1;
    f.clock.setNow(at(17, 10, 0));
    f.loop.ExecuteMissedTasks();
    // Only the first task runs inside the call; the second waits on its own timer.
    QCOMPARE(f.updated, QStringList{QStringLiteral("Erste")});
    // Keeps processing events until the delayed run has fired, and fails if it has not after 5 s.
    QTRY_COMPARE_WITH_TIMEOUT(f.updated, (QStringList{QStringLiteral("Erste"), QStringLiteral("Zweite")}), 5000);
    // One save covers the pass and one follows the delayed run.
    QCOMPARE(f.saves, 2);
    QCOMPARE(f.loop.NextTask(), &f.state.tasks.at(0)); // determined anew after the delayed run
}

void TestSchedulingLoop::longAbsenceSavesOnceForAllDroppedRuns()
{
    LoopFixture f;
    f.clock.setNow(at(1, 8, 0));
    for (int i = 0; i < 1000; ++i)
        f.add(QStringLiteral("Nicht nachholen %1").arg(i), eiDaily, 1, at(1, 9, 0)).SetExecDelayed(false);
    f.clock.setNow(at(17, 10, 0, 30));
    f.loop.ExecuteMissedTasks();
    // Each dropped task still gets its row updated, yet the whole pass saves only once.
    QCOMPARE(f.updated.size(), 1000);
    QCOMPARE(f.saves, 1);
    // The last task, like the rest, is moved to the first 9:00 after the start-up time.
    QCOMPARE(f.state.tasks.at(999).NextExec(), at(18, 9, 0));
}

void TestSchedulingLoop::waitingMadeUpRunsDoNotHoldDueTasks()
{
    LoopFixture f;
    f.clock.setNow(at(10, 8, 0));
    for (int i = 1; i <= 4; ++i)
        f.add(QStringLiteral("Verpasst %1").arg(i), eiDaily, 1, at(1, 9, 0));
    f.state.settings.EdtDelay = 40;
    f.clock.setNow(at(17, 10, 0, 30));
    // Added after the clock has moved, and pinned to 10:01, so this task is not part of the missed
    // pass.
    TTask &minutely = f.add(QStringLiteral("Minütlich"), eiMinutely, 1, at(17, 10, 1));
    minutely.RestoreNextExec(at(17, 10, 1));
    // The missed pass runs the first of the four at once and puts the other three on 40, 80 and
    // 120 s timers; DetermineNextTask then resumes normal scheduling.
    f.loop.ExecuteMissedTasks();
    f.loop.DetermineNextTask(false);
    QCOMPARE(f.updated, QStringList{QStringLiteral("Verpasst 1")}); // the other three wait 40, 80, 120 s

    // These ticks fall well before the first 40 s timer, so the minutely task runs twice while the
    // three others are still waiting.
    f.tickAt(at(17, 10, 1, 0));
    f.tickAt(at(17, 10, 2, 0));
    QCOMPARE(f.updated.count(QStringLiteral("Minütlich")), 2);
    QCOMPARE(minutely.LastExec(), at(17, 10, 2, 0));
    // Indices 1 to 3 hold the second to fourth missed tasks.
    for (int i = 1; i < 4; ++i)
        QVERIFY(f.state.tasks.at(i).IsDelayed()); // still waiting for their own timers
}

void TestSchedulingLoop::loginTasksRunAtOnceOrAfterTheirDelay()
{
    LoopFixture f;
    TTask &atOnce = f.add(QStringLiteral("Sofort"), eiLogin, 0, at(1, 8, 0));
    // For a login task the count is a delay in seconds: 45 becomes a wait of 45000 ms.
    TTask &later = f.add(QStringLiteral("Später"), eiLogin, 45, at(1, 8, 0));
    TTask &inactive = f.add(QStringLiteral("Aus"), eiLogin, 0, at(1, 8, 0));
    inactive.SetActive(false);
    TTask &daily = f.add(QStringLiteral("Täglich"), eiDaily, 1, at(1, 8, 0));
    // Runs active login tasks with a count of 0 at once and delays those with a count above 0.
    // Inactive tasks and tasks of other kinds are skipped.
    f.loop.ExecuteLoginTasks();
    QCOMPARE(f.updated, QStringList{QStringLiteral("Sofort")});
    QCOMPARE(atOnce.LastExec(), f.clock.now());
    QCOMPARE(later.DelayInterval(), 45000);
    QCOMPARE(inactive.LastExec(), DateTime());
    QVERIFY(!daily.IsDelayed());
    // A single save for the whole pass.
    QCOMPARE(f.saves, 1);
}

void TestSchedulingLoop::pauseHoldsTheLoopAndTheEndMakesUpOnce()
{
    LoopFixture f;
    TTask &task = f.add(QStringLiteral("Viertelstunde"), eiMinutely, 15, at(17, 0, 0));
    task.SetExecDelayed(false); // not consulted when a pause ends
    f.loop.DetermineNextTask(false);
    // While paused, ticks leave tasks alone.
    f.loop.ActPauseExecute();
    QVERIFY(f.loop.Paused());
    // Ticks once a minute from 0:00 to 0:50, each time 10 seconds past the minute. The runs due at
    // 0:15, 0:30 and 0:45 all pass during this span.
    for (int minute = 0; minute <= 50; ++minute)
        f.tickAt(at(17, 0, minute, 10));
    QVERIFY(f.updated.isEmpty());
    f.loop.ActCancelPauseExecute();
    f.tickAt(at(17, 0, 50, 20)); // same minute: the paused ticks did not mark it
    QCOMPARE(f.updated, QStringList{QStringLiteral("Viertelstunde")});
    // After the single make-up run, the next run is the next quarter slot after now (1:00), not
    // the next of the skipped ones.
    QCOMPARE(task.NextExec(), at(17, 1, 0));
}

void TestSchedulingLoop::startUpPassesIgnoreThePause()
{
    LoopFixture f;
    f.clock.setNow(at(10, 8, 0));
    f.add(QStringLiteral("Täglich"), eiDaily, 1, at(1, 9, 0));
    f.add(QStringLiteral("Anmeldung"), eiLogin, 0, at(1, 9, 0));
    // The pause is set directly in the state, as loading a stored list that was paused would leave
    // it.
    f.state.paused = true;
    f.clock.setNow(at(17, 10, 0));
    f.loop.ExecuteLoginTasks();
    f.loop.ExecuteMissedTasks();
    // Both passes run their tasks despite the pause, login tasks first because that pass was
    // called first.
    QCOMPARE(f.updated, (QStringList{QStringLiteral("Anmeldung"), QStringLiteral("Täglich")}));
}

void TestSchedulingLoop::impossibleScheduleIsReportedOnce()
{
    LoopFixture f;
    TTask &task = f.add(QStringLiteral("Kaputt"), eiDaily, 1, at(1, 9, 0));
    // The rule is changed after Reset, so the restored next run still falls due. The task's
    // schedule is then recomputed only after it has run.
    task.SetExecItv(eiMonthly);
    task.SetItvCount(0);
    task.SetWeekCount(2);
    task.SetDayOfWeek(8);
    task.RestoreNextExec(at(17, 9, 0));
    f.loop.DetermineNextTask(false);
    for (int minute = 0; minute < 10; ++minute)
        f.tickAt(at(17, 9, minute, 5));
    // It runs at 9:00, but no following run can be found from these settings. The error is
    // reported once, NextExec is cleared and no task is next, so later ticks do nothing.
    QCOMPARE(f.updated, QStringList{QStringLiteral("Kaputt")});
    QCOMPARE(f.errors.size(), 1);
    QCOMPARE(task.NextExec(), DateTime());
    QCOMPARE(f.loop.NextTask(), nullptr);
}

// Runs the tests without a GUI application object. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSchedulingLoop)
#include "tst_schedulingloop.moc"
