// Next-run computation of schedules: every schedule kind, downtime, daylight saving.
#include "AppError.h"
#include "DueMinute.h"
#include "FakeClock.h"
#include "LocalTimeGap.h"
#include "NextExecCalculator.h"
#include "Schedule.h"

#include <QTest>

#include <ctime>

using namespace scheduler::recurrence;
using namespace shared;

namespace {

// Builds a wall-clock DateTime with day and month first, so the rows read like dates. The default
// year 2024 is a leap year, which the rows about a 29-day February rely on.
DateTime at(int day, int month, int hour = 0, int minute = 0, int second = 0, int year = 2024)
{
    return DateTime::encode(year, month, day, hour, minute, second);
}

// Renders weekday, date and time down to the millisecond, so a failing QCOMPARE prints readable
// values. A null value prints "0", so "no further run" can never look like a real date.
QString show(DateTime value)
{
    if (value.isNull())
        return QStringLiteral("0");
    return value.date().toString(QStringLiteral("ddd dd.MM.yyyy ")) + value.time().toString(QStringLiteral("HH:mm:ss.zzz"));
}

// The wall-clock reading that the system clock shows at an instant (TZ=Europe/Berlin).
DateTime wallClockAt(qint64 secsSinceEpoch)
{
    const std::time_t instant = std::time_t(secsSinceEpoch);
    std::tm local{};
    // localtime_r takes the zone from the process environment, so the daylight-saving rows only
    // hold when the tests run in that zone.
    localtime_r(&instant, &local);
    // tm_year counts from 1900 and tm_mon from 0, hence the two offsets.
    return DateTime::encode(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                            local.tm_sec);
}

// Gives the real instant of a UTC reading in 2024. The simulations step through these instants, so
// the wall clock jumps or repeats exactly where the zone makes it.
qint64 utcSecs(int day, int month, int hour, int minute)
{
    return QDateTime(QDate(2024, month, day), QTime(hour, minute), Qt::UTC).toSecsSinceEpoch();
}

// Takes the schedule by value and returns a copy with only the start replaced. In the rows, the
// start's time of day is the time the runs land on.
Schedule startingAt(Schedule schedule, DateTime start)
{
    schedule.start = start;
    return schedule;
}

// A schedule with its planned run, as a task keeps them.
struct PlannedRun
{
    // Holds the kind, count, weekday bits and start that the calculator reads.
    Schedule schedule;
    // A null value means nothing is planned yet. The calculator then reckons from the clock
    // instead.
    DateTime nextExec;

    // The previous plan is passed in as the reference and the result overwrites it. The calculator
    // reads the current moment only through the clock passed here.
    void calcNextExec(const Clock &clock) { nextExec = NextExecCalculator(schedule, clock).CalcNextExec(nextExec); }
};

// Bits of DaysOfWeek.
constexpr int Mo = 1, Th = 8, We = 4, Fr = 16, Su = 64;

// One minute tick of the scheduling loop at an instant: runs the planned run
// when due like a task's Execute does (the launch, then the next run is
// planned), and returns how many runs the tick made.
int tick(PlannedRun &task, FakeClock &clock, qint64 secsSinceEpoch)
{
    // The one-second timer sees the new minute within its first second.
    const DateTime now = wallClockAt(secsSinceEpoch + 1);
    // The calculator must see this tick's moment, or it would plan from the previous tick's
    // reading.
    clock.setNow(now);
    int runs = 0;
    // Recomputes for as long as the plan stays due at this moment. A plan that stays due after one
    // computation therefore shows up as extra runs in the same tick. The cap of 100 stops a
    // calculator that never moves forward from hanging the test.
    while (DueMinute::reached(task.nextExec, now) && runs < 100) {
        ++runs;
        task.calcNextExec(clock);
    }
    // 0 means nothing was due. More than 1 means one tick started the task several times.
    return runs;
}

// One start: the tick's instant in UTC seconds and its wall-clock reading as text.
struct Run
{
    qint64 utcSecs;
    QString wallClock;
};

// Every run of every tick becomes one entry carrying that tick's instant. A burst therefore
// appears as repeated entries with the same instant, plus a warning.
QList<Run> simulate(PlannedRun &task, FakeClock &clock, qint64 fromUtc, qint64 toUtc)
{
    QList<Run> runs;
    // The loop steps 60 real seconds at a time, not wall-clock minutes. In spring the gap's 60
    // readings are never seen; in autumn the repeated hour's readings are seen twice.
    for (qint64 secs = fromUtc; secs <= toUtc; secs += 60) {
        const int count = tick(task, clock, secs);
        if (count > 1)
            qWarning("burst: %d runs in one tick", count);
        for (int i = 0; i < count; ++i)
            runs.append({secs, show(wallClockAt(secs))});
    }
    return runs;
}

} // namespace

class TestNextExec final : public QObject
{
    Q_OBJECT

private slots:
    void calcNextExec_data();
    void calcNextExec();
    void minutelyAfterLongDowntimeKeepsRhythm();
    void monthlyWeekdayOutOfRangeFails_data();
    void monthlyWeekdayOutOfRangeFails();
    void dailyAcrossDaylightSaving_data();
    void dailyAcrossDaylightSaving();
    void quarterHourAcrossDaylightSaving_data();
    void quarterHourAcrossDaylightSaving();
    void localTimeGap_data();
    void localTimeGap();
};

// Each row gives a schedule, its start, the stored plan (null for none), the clock reading and the
// expected single result of one computation.
void TestNextExec::calcNextExec_data()
{
    QTest::addColumn<Schedule>("schedule");
    QTest::addColumn<DateTime>("start");
    QTest::addColumn<DateTime>("storedNextExec");
    QTest::addColumn<DateTime>("now");
    QTest::addColumn<DateTime>("expected");

    const DateTime ten = at(1, 1, 10, 0);
    // A null DateTime serves both as "no stored plan" and as the expected result for kinds that
    // have no timed next run.
    const DateTime none;
    const Schedule daily{eiDaily, 1};
    const Schedule every3rdDay{eiDaily, 3};
    const Schedule quarterHour{eiMinutely, 15};

    // Clock at 09:00 is before the start time of 10:00, so the run falls on the same day at 10:00.
    QTest::newRow("daily, before start time") << daily << ten << none << at(5, 3, 9, 0) << at(5, 3, 10, 0);
    // Past the start time on a day before the task's day: still this month.
    QTest::newRow("monthly day 20, late on the 10th") << Schedule{eiMonthly, 20} << ten << none << at(10, 3, 15, 0)
                                                      << at(20, 3, 10, 0);
    // A stored plan equal to the current reading leads to the same result as having no stored
    // plan.
    QTest::newRow("monthly day 20, late on the 10th, stored")
        << Schedule{eiMonthly, 20} << ten << at(10, 3, 15, 0) << at(10, 3, 15, 0) << at(20, 3, 10, 0);
    // Day -1 is the last day of the month: from the 10th of March this gives the 31st.
    QTest::newRow("monthly last day, late on the 10th") << Schedule{eiMonthly, -1} << ten << none
                                                        << at(10, 3, 15, 0) << at(31, 3, 10, 0);
    // 11:00 is past 10:00, so today's run is gone and the next day at 10:00 follows.
    QTest::newRow("daily, after start time") << daily << ten << none << at(5, 3, 11, 0) << at(6, 3, 10, 0);
    // From the run on the 5th, three days on gives the 8th at 10:00.
    QTest::newRow("every 3rd day, just run") << every3rdDay << ten << at(5, 3, 10, 0) << at(5, 3, 10, 0, 20)
                                             << at(8, 3, 10, 0);
    // The steps from the stored 5th are the 8th, 11th, 14th and 17th. The 14th at 10:00 lies
    // before 12:00 on the 15th, so the 17th follows. The rhythm counts from the stored run, not
    // from now.
    QTest::newRow("every 3rd day, downtime keeps rhythm")
        << every3rdDay << ten << at(5, 3, 10, 0) << at(15, 3, 12, 0) << at(17, 3, 10, 0);

    // 10:00 plus 15 minutes gives 10:15.
    QTest::newRow("15 min, just run") << quarterHour << ten << at(5, 3, 10, 0) << at(5, 3, 10, 0, 30)
                                      << at(5, 3, 10, 15);
    // Quarter-hour steps from 07:00 pass 10:00, which is before 10:07, so the first step at or
    // after now is 10:15.
    QTest::newRow("15 min, downtime") << quarterHour << ten << at(5, 3, 7, 0) << at(5, 3, 10, 7) << at(5, 3, 10, 15);
    // A stored plan ahead of now is still taken as the reference and advanced once: 12:00 becomes
    // 12:15.
    QTest::newRow("15 min, stored run in the future takes one step")
        << quarterHour << ten << at(5, 3, 12, 0) << at(5, 3, 10, 7) << at(5, 3, 12, 15);
    // With no stored plan the reference is now, seconds included: 10:07:42 plus 15 minutes gives
    // 10:22:42, not a rounded minute.
    QTest::newRow("15 min, seconds of the reference kept")
        << quarterHour << ten << none << at(5, 3, 10, 7, 42) << at(5, 3, 10, 22, 42);

    const DateTime eight = at(1, 1, 8, 0);
    // Friday the 8th is the last ticked day of its week, so Monday the 11th comes next.
    QTest::newRow("weekly Mo We Fr, Friday run") << Schedule{eiWeekly, 1, Mo | We | Fr} << eight << at(8, 3, 8, 0)
                                                 << at(8, 3, 8, 0, 10) << at(11, 3, 8, 0);
    // No ticked day follows Thursday in that week, so the next one is Monday two weeks on: the
    // 18th.
    QTest::newRow("2nd week Mo Th, after Thursday") << Schedule{eiWeekly, 2, Mo | Th} << ten << at(7, 3, 10, 0)
                                                    << at(7, 3, 10, 0, 10) << at(18, 3, 10, 0);
    // Thursday the 21st is a ticked day in the same week as Monday the 18th, so no week is
    // skipped.
    QTest::newRow("2nd week Mo Th, after Monday") << Schedule{eiWeekly, 2, Mo | Th} << ten << at(18, 3, 10, 0)
                                                  << at(18, 3, 10, 0, 10) << at(21, 3, 10, 0);
    // Sunday ends the week, so after Sunday the 17th comes Monday of the week two on: the 25th.
    QTest::newRow("2nd week Mo Su, after Sunday") << Schedule{eiWeekly, 2, Mo | Su} << ten << at(17, 3, 10, 0)
                                                  << at(17, 3, 10, 0, 10) << at(25, 3, 10, 0);
    // From Wednesday the 6th the result is Monday the 18th.
    QTest::newRow("2nd week Mo, from a Wednesday") << Schedule{eiWeekly, 2, Mo} << ten << none << at(6, 3, 9, 0)
                                                   << at(18, 3, 10, 0);
    // From Monday the 4th at 09:00 the result is the 11th, whereas the next row, with count 1,
    // gives the 4th itself.
    QTest::newRow("2nd week Mo, from a Monday skips a week")
        << Schedule{eiWeekly, 2, Mo} << ten << none << at(4, 3, 9, 0) << at(11, 3, 10, 0);
    QTest::newRow("every week Mo, from a Monday morning") << Schedule{eiWeekly, 1, Mo} << ten << none
                                                         << at(4, 3, 9, 0) << at(4, 3, 10, 0);
    // The stored Monday on the 18th lies ahead of now, yet it is still advanced, to the 25th.
    QTest::newRow("2nd week Mo, future Monday moves on") << Schedule{eiWeekly, 2, Mo} << ten << at(18, 3, 10, 0)
                                                        << at(6, 3, 9, 0) << at(25, 3, 10, 0);
    // DaysOfWeek 0 means every day: Saturday the 9th is followed by Sunday the 10th.
    QTest::newRow("weekly, no day ticked means every day") << Schedule{eiWeekly, 1, 0} << ten << at(9, 3, 10, 0)
                                                          << at(9, 3, 10, 0, 10) << at(10, 3, 10, 0);
    // A bit outside the named weekdays, on its own, is read like 0.
    QTest::newRow("weekly, only an unknown bit counts as every day")
        << Schedule{eiWeekly, 1, 0x80} << ten << at(9, 3, 10, 0) << at(9, 3, 10, 0, 10) << at(10, 3, 10, 0);
    // When a named day is also set, the extra bit is dropped: from Saturday the 9th only Monday
    // the 11th qualifies.
    QTest::newRow("weekly, unknown bit beside Monday is ignored")
        << Schedule{eiWeekly, 1, 0x80 | Mo} << ten << at(9, 3, 10, 0) << at(9, 3, 10, 0, 10) << at(11, 3, 10, 0);

    // April has 30 days, so day 31 is clamped to the 30th.
    QTest::newRow("day 31 after March 31") << Schedule{eiMonthly, 31} << ten << at(31, 3, 10, 0)
                                           << at(31, 3, 10, 0, 10) << at(30, 4, 10, 0);
    // The next step starts again from day 31, not from the clamped 30th, so May gives the 31st.
    QTest::newRow("day 31 after April 30") << Schedule{eiMonthly, 31} << ten << at(30, 4, 10, 0)
                                           << at(30, 4, 10, 0, 10) << at(31, 5, 10, 0);
    // Same stored plan as the previous row but with the clock a month earlier: the result is the
    // stored plan itself.
    QTest::newRow("day 31, April 30 in the future") << Schedule{eiMonthly, 31} << ten << at(30, 4, 10, 0)
                                                    << at(31, 3, 10, 0, 10) << at(30, 4, 10, 0);
    // 2024 is a leap year, so day 31 is clamped to the 29th of February.
    QTest::newRow("day 31 in a leap February") << Schedule{eiMonthly, 31} << ten << at(31, 1, 10, 0)
                                               << at(31, 1, 10, 0, 10) << at(29, 2, 10, 0);
    QTest::newRow("day 15 after the 15th") << Schedule{eiMonthly, 15} << ten << none << at(20, 3, 9, 0)
                                           << at(15, 4, 10, 0);
    QTest::newRow("day 15 before the 15th") << Schedule{eiMonthly, 15} << ten << none << at(10, 3, 9, 0)
                                            << at(15, 3, 10, 0);
    // A monthly step from December carries into January of the next year.
    QTest::newRow("day 15, December to January") << Schedule{eiMonthly, 15} << ten << at(15, 12, 10, 0)
                                                 << at(15, 12, 10, 0, 10) << at(15, 1, 10, 0, 0, 2025);
    // Day -1 decides, even though week and weekday values are also given: from the 29th of
    // February the result is the 31st of March.
    QTest::newRow("last day after leap February") << Schedule{eiMonthly, -1, 0, 3, 3} << ten << at(29, 2, 10, 0)
                                                  << at(29, 2, 10, 0, 10) << at(31, 3, 10, 0);
    QTest::newRow("last day from the 5th") << Schedule{eiMonthly, -1} << ten << none << at(5, 3, 9, 0)
                                           << at(31, 3, 10, 0);
    // Count 0 selects the weekday variant, with week number and weekday 1 for Monday to 7 for
    // Sunday. The Tuesdays of April fall on the 2nd and the 9th, so the second one is the 9th.
    QTest::newRow("second Tuesday") << Schedule{eiMonthly, 0, 0, 2, 2} << ten << at(12, 3, 10, 0)
                                    << at(12, 3, 10, 0, 10) << at(9, 4, 10, 0);
    // April's Fridays are the 5th, 12th, 19th and 26th, so week 5 means the last one, the 26th,
    // and not a fifth.
    QTest::newRow("last Friday") << Schedule{eiMonthly, 0, 0, 5, 5} << ten << at(29, 3, 10, 0)
                                 << at(29, 3, 10, 0, 10) << at(26, 4, 10, 0);
    QTest::newRow("first Monday") << Schedule{eiMonthly, 0, 0, 1, 1} << ten << none << at(20, 3, 9, 0)
                                  << at(1, 4, 10, 0);
    QTest::newRow("last Sunday") << Schedule{eiMonthly, 0, 0, 5, 7} << ten << none << at(1, 3, 9, 0)
                                 << at(31, 3, 10, 0);
    // January's Thursdays are the 2nd, 9th, 16th and 23rd, so the fourth is the 23rd.
    QTest::newRow("fourth Thursday, December to January") << Schedule{eiMonthly, 0, 0, 4, 4} << ten
                                                         << at(26, 12, 10, 0) << at(26, 12, 10, 0, 10)
                                                         << at(23, 1, 10, 0, 0, 2025);
    // Planned past the start time on a day before this month's run day: still this month.
    QTest::newRow("first Friday, edited on the 1st after the start time")
        << Schedule{eiMonthly, 0, 0, 1, 5} << ten << none << at(1, 3, 10, 30, 0, 2027) << at(5, 3, 10, 0, 0, 2027);
    // The stored plan falls on a Monday that is not the last one in December, and the result is
    // the month's last Monday, the 28th.
    QTest::newRow("last Monday, from a stored run earlier today")
        << Schedule{eiMonthly, 0, 0, 5, 1} << at(1, 1, 0, 0) << at(14, 12, 0, 0, 0, 2026)
        << at(14, 12, 2, 50, 0, 2026) << at(28, 12, 0, 0, 0, 2026);
    // At 10:05 on the last Monday, today's 10:00 is gone, so the result is January's last Monday,
    // the 25th.
    QTest::newRow("last Monday, its own day after the start time")
        << Schedule{eiMonthly, 0, 0, 5, 1} << ten << none << at(28, 12, 10, 5, 0, 2026) << at(25, 1, 10, 0, 0, 2027);

    const DateTime mayDay = at(1, 5, 12, 0);
    // A one-off run that lies ahead is planned at its start.
    QTest::newRow("once, ahead") << Schedule{eiOnce} << mayDay << none << at(1, 3, 10, 0) << mayDay;
    // Once the one-off run has happened, nothing further is planned.
    QTest::newRow("once, just run") << Schedule{eiOnce} << mayDay << mayDay << at(1, 5, 12, 0, 10) << none;
    // Log-on and log-off kinds never get a timed next run, even with a stored plan.
    QTest::newRow("log-on") << Schedule{eiLogin, 30} << ten << at(1, 3, 10, 0) << at(5, 3, 9, 0) << none;
    QTest::newRow("log-off") << Schedule{eiLogoff} << ten << none << at(5, 3, 9, 0) << none;

    // Counts below 1 come only from a hand-edited store; they must not hang.
    QTest::newRow("daily, count 0 counts as 1") << Schedule{eiDaily, 0} << ten << at(5, 3, 10, 0)
                                                << at(5, 3, 10, 0, 10) << at(6, 3, 10, 0);
    // A negative count steps a single minute, so the run is 10:01.
    QTest::newRow("minutely, negative count counts as 1") << Schedule{eiMinutely, -5} << ten << at(5, 3, 10, 0)
                                                          << at(5, 3, 10, 0, 10) << at(5, 3, 10, 1);
    // With count 0, weekly runs every week: Monday the 4th is followed by Monday the 11th.
    QTest::newRow("weekly, count 0 counts as 1") << Schedule{eiWeekly, 0, Mo} << ten << at(4, 3, 10, 0)
                                                 << at(4, 3, 10, 0, 10) << at(11, 3, 10, 0);
}

void TestNextExec::calcNextExec()
{
    QFETCH(Schedule, schedule);
    QFETCH(DateTime, start);
    QFETCH(DateTime, storedNextExec);
    QFETCH(DateTime, now);
    QFETCH(DateTime, expected);

    FakeClock clock(now);
    PlannedRun task{startingAt(schedule, start), storedNextExec};

    // Exactly one computation, as a task makes after each start.
    task.calcNextExec(clock);

    // Compares the readable form first, so a failure shows dates rather than raw numbers.
    QCOMPARE(show(task.nextExec), show(expected));
    // Also compares the raw value, so a difference below the millisecond that show prints still
    // fails.
    QCOMPARE(task.nextExec.value(), expected.value());
}

void TestNextExec::minutelyAfterLongDowntimeKeepsRhythm()
{
    // Ten years of every-7-minutes steps: the result is the first step of
    // the old rhythm at or after now, to the millisecond.
    FakeClock clock(at(5, 3, 10, 0, 0));
    // The old run carries 30 seconds, so the test can check that the seconds survive ten years of
    // steps.
    const DateTime old = DateTime::encode(2014, 3, 5, 10, 0, 30);
    PlannedRun task{startingAt({eiMinutely, 7}, at(1, 1, 0, 0)), old};

    task.calcNextExec(clock);

    // The value counts days, so ×1440 gives minutes. llround absorbs floating-point error built up
    // over ten years of steps.
    const qint64 minutes = qint64(std::llround((task.nextExec.value() - old.value()) * 1440.0));
    // A whole number of 7-minute steps means the result stays on the old rhythm.
    QCOMPARE(minutes % 7, 0);
    QVERIFY(task.nextExec >= clock.now());
    // At or after now and less than one step later: the first step of the rhythm, not some later
    // one.
    QVERIFY(task.nextExec < clock.now().addMinutes(7));
    QCOMPARE(task.nextExec.time().second(), 30);
    QCOMPARE(task.nextExec.time().msec(), 0);
}

// Each row puts the week number (valid 1 to 5) or the weekday (valid 1 to 7) just outside its
// range, or puts both below it.
void TestNextExec::monthlyWeekdayOutOfRangeFails_data()
{
    QTest::addColumn<int>("weekCount");
    QTest::addColumn<int>("dayOfWeek");

    QTest::newRow("week 0") << 0 << 2;
    QTest::newRow("week 6") << 6 << 2;
    QTest::newRow("weekday 0") << 2 << 0;
    QTest::newRow("weekday 8") << 2 << 8;
    QTest::newRow("both negative") << -1 << -1;
}

void TestNextExec::monthlyWeekdayOutOfRangeFails()
{
    QFETCH(int, weekCount);
    QFETCH(int, dayOfWeek);

    FakeClock clock(at(5, 3, 9, 0));
    // A placeholder inside the name must reach the message unchanged.
    const QString name = QStringLiteral("Monatsbericht %2");
    // Count 0 selects the weekday variant, so the week and weekday values are the ones checked.
    Schedule schedule = startingAt({eiMonthly, 0, 0, weekCount, dayOfWeek}, at(1, 1, 10, 0));
    schedule.name = name;
    PlannedRun task{schedule, at(12, 3, 10, 0)};

    try {
        task.calcNextExec(clock);
        QFAIL("an impossible monthly weekday was accepted");
    } catch (const AppError &error) {
        // The name must appear in double quotes, with its %2 intact. If the message were built by
        // chained arg calls, the placeholder inside the name could be replaced by a number.
        QVERIFY2(error.message().contains(QLatin1Char('"') + name + QLatin1Char('"')), qPrintable(error.message()));
        // Both rejected values must be named, with the German labels the message uses.
        const QString values = QStringLiteral("Woche %1, Wochentag %2").arg(weekCount).arg(dayOfWeek);
        QVERIFY2(error.message().contains(values), qPrintable(error.message()));
    }
    // A rejected computation leaves the stored plan as it was.
    QCOMPARE(show(task.nextExec), show(at(12, 3, 10, 0)));
}

void TestNextExec::dailyAcrossDaylightSaving_data()
{
    // Each row gives the stretch of real time to simulate, plus the expected runs both as
    // wall-clock text and as UTC instants.
    QTest::addColumn<qint64>("fromUtc");
    QTest::addColumn<qint64>("toUtc");
    QTest::addColumn<QStringList>("expectedRuns");
    // The expected readings end in :01 because a tick reads the clock one second into the minute.
    // In spring the daily 02:30 does not exist on the 31st, so the run falls at 03:00, which is
    // 01:00 UTC.
    QTest::addColumn<QList<qint64>>("expectedUtc");

    // 31 March 2024: 02:00 CET becomes 03:00 CEST; 02:30 is never shown.
    QTest::newRow("spring") << utcSecs(29, 3, 23, 0) << utcSecs(1, 4, 6, 0)
                            << QStringList{show(at(30, 3, 2, 30, 1)), show(at(31, 3, 3, 0, 1)),
                                           show(at(1, 4, 2, 30, 1))}
                            << QList<qint64>{utcSecs(30, 3, 1, 30), utcSecs(31, 3, 1, 0), utcSecs(1, 4, 0, 30)};
    // 27 October 2024: 03:00 CEST becomes 02:00 CET; 02:30 is shown twice.
    QTest::newRow("autumn") << utcSecs(25, 10, 22, 0) << utcSecs(28, 10, 6, 0)
                            << QStringList{show(at(26, 10, 2, 30, 1)), show(at(27, 10, 2, 30, 1)),
                                           show(at(28, 10, 2, 30, 1))}
                            << QList<qint64>{utcSecs(26, 10, 0, 30), utcSecs(27, 10, 0, 30),
                                             utcSecs(28, 10, 1, 30)};
}

void TestNextExec::dailyAcrossDaylightSaving()
{
    QFETCH(qint64, fromUtc);
    QFETCH(qint64, toUtc);
    QFETCH(QStringList, expectedRuns);
    QFETCH(QList<qint64>, expectedUtc);

    // The clock starts at the first simulated instant, so the first plan is computed from there.
    FakeClock clock(wallClockAt(fromUtc));
    // No stored plan, so the first computation reckons from the clock.
    PlannedRun task{startingAt({eiDaily, 1}, at(1, 1, 2, 30)), DateTime()};
    task.calcNextExec(clock);

    const QList<Run> runs = simulate(task, clock, fromUtc, toUtc);

    QStringList shown;
    QList<qint64> instants;
    for (const Run &run : runs) {
        // The +1 matches the reading that tick used, so the text is what the task saw when it
        // started.
        shown << show(wallClockAt(run.utcSecs + 1));
        instants << run.utcSecs;
    }
    QCOMPARE(shown, expectedRuns);
    // In autumn the 27th shows 02:30 twice, at 00:30 and 01:30 UTC, but only 00:30 UTC may appear.
    // The repeated reading must not start the task again.
    QCOMPARE(instants, expectedUtc);
}

void TestNextExec::quarterHourAcrossDaylightSaving_data()
{
    // The stored plan the simulation starts from, in wall-clock time.
    QTest::addColumn<DateTime>("firstRun");
    QTest::addColumn<qint64>("fromUtc");
    QTest::addColumn<qint64>("toUtc");
    QTest::addColumn<QStringList>("expectedRuns");

    // The planned 02:00, 02:15, 02:30 and 02:45 do not exist: one run when
    // the clock shows 03:00, then the quarter hours again.
    QTest::newRow("spring") << at(31, 3, 1, 30) << utcSecs(31, 3, 0, 0) << utcSecs(31, 3, 2, 0)
                            << QStringList{QStringLiteral("01:30"), QStringLiteral("01:45"), QStringLiteral("03:00"),
                                           QStringLiteral("03:15"), QStringLiteral("03:30"), QStringLiteral("03:45"),
                                           QStringLiteral("04:00")};
    // The readings 02:00 to 02:59 of the second pass were already planned
    // and run in the first pass; the rhythm goes on at 03:00.
    QTest::newRow("autumn") << at(27, 10, 2, 15) << utcSecs(26, 10, 23, 0) << utcSecs(27, 10, 3, 0)
                            << QStringList{QStringLiteral("02:15"), QStringLiteral("02:30"), QStringLiteral("02:45"),
                                           QStringLiteral("03:00"), QStringLiteral("03:15"), QStringLiteral("03:30"),
                                           QStringLiteral("03:45"), QStringLiteral("04:00")};
}

void TestNextExec::quarterHourAcrossDaylightSaving()
{
    QFETCH(DateTime, firstRun);
    QFETCH(qint64, fromUtc);
    QFETCH(qint64, toUtc);
    QFETCH(QStringList, expectedRuns);

    // Clock and stored plan are set directly; unlike the daily test, no computation precedes the
    // simulation.
    FakeClock clock(wallClockAt(fromUtc));
    PlannedRun task{startingAt({eiMinutely, 15}, at(1, 1, 0, 0)), firstRun};

    QStringList shown;
    qint64 previousTick = 0;
    for (qint64 secs = fromUtc; secs <= toUtc; secs += 60) {
        const int runs = tick(task, clock, secs);
        // One start per tick at most: a burst would mean a whole row of lost quarter hours being
        // run at once.
        QVERIFY2(runs <= 1, qPrintable(QStringLiteral("%1 runs in one tick").arg(runs)));
        if (runs == 1) {
            // The gap is measured in UTC seconds, so a repeated wall-clock hour cannot hide two
            // runs close together. In spring, 01:45 CET (00:45 UTC) to 03:00 CEST (01:00 UTC) is
            // exactly 15 minutes.
            QVERIFY2(previousTick == 0 || secs - previousTick >= 15 * 60, "two runs less than 15 minutes apart");
            previousTick = secs;
            // In autumn, 02:45 CEST is 00:45 UTC and the next run, 03:00 CET, is 02:00 UTC. The
            // repeated 02:00–02:59 therefore brings no runs.
            shown << wallClockAt(secs).time().toString(QStringLiteral("HH:mm"));
        }
    }
    QCOMPARE(shown, expectedRuns);
}

void TestNextExec::localTimeGap_data()
{
    QTest::addColumn<DateTime>("wallClock");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<DateTime>("firstExisting");

    // An ordinary day has no gap, so every reading exists and maps to itself.
    QTest::newRow("ordinary day") << at(5, 3, 2, 30) << true << at(5, 3, 2, 30);
    // The reading just before the gap still exists, seconds included.
    QTest::newRow("last minute before the gap") << at(31, 3, 1, 59, 30) << true << at(31, 3, 1, 59, 30);
    QTest::newRow("gap start") << at(31, 3, 2, 0) << false << at(31, 3, 3, 0);
    // Inside the gap the result is the first minute after it, with the seconds dropped: 02:30:15
    // maps to 03:00:00.
    QTest::newRow("gap middle with seconds") << at(31, 3, 2, 30, 15) << false << at(31, 3, 3, 0);
    QTest::newRow("gap end") << at(31, 3, 2, 59) << false << at(31, 3, 3, 0);
    QTest::newRow("first minute after the gap") << at(31, 3, 3, 0) << true << at(31, 3, 3, 0);
    // Readings in the repeated autumn hour exist: they map to themselves and are not moved.
    QTest::newRow("repeated hour in autumn") << at(27, 10, 2, 30) << true << at(27, 10, 2, 30);
}

void TestNextExec::localTimeGap()
{
    QFETCH(DateTime, wallClock);
    QFETCH(bool, exists);
    QFETCH(DateTime, firstExisting);

    QCOMPARE(LocalTimeGap::exists(wallClock), exists);
    // Compared as text, so a failure prints both readings.
    QCOMPARE(show(LocalTimeGap::firstExistingMinute(wallClock)), show(firstExisting));
}

QTEST_GUILESS_MAIN(TestNextExec)
#include "tst_nextexec.moc"
