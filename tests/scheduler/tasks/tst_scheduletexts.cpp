// German schedule, next-run and last-run texts of scheduler tasks.
#include "FakeClock.h"
#include "ScheduleTexts.h"
#include "TTask.h"

#include <QTest>

using namespace scheduler::recurrence;
using namespace scheduler::tasks;
using namespace shared;

namespace {

// Bits of DaysOfWeek.
constexpr int Mo = 1, We = 4, Fr = 16, Su = 64;

// One row of plan settings, filled by aggregate initialization in field order, so
// PlanCase{eiMonthly, 0, 0, 2, 2} means count 0, no weekday bits, weekCount 2 and dayOfWeek 2;
// left-out fields give an active task with count 1.
struct PlanCase
{
    TExecItv kind;
    // Meaning depends on kind, as the rows show: interval for minutes, days and weeks; the day of
    // the month for monthly (15 gives "Am 15. Tag", -1 the last day, 0 the weekday form); the
    // delay in seconds for log-on (30 gives "Verzögerung: 30s").
    int count = 1;
    // Sum of the Mo..Su bits; 0x7F sets all seven and lists every day from Mo. to So.
    int daysOfWeek = 0;
    // Week of the month for the monthly weekday form: 2 reads "zweiten", 5 reads "letzten", and 9
    // yields an empty word.
    int weekCount = 0;
    // Weekday for the monthly weekday form, counted from Monday: 2 reads "Di", 7 reads "So".
    int dayOfWeek = 0;
    bool active = true;
};

// Every row gets the same start, 1 May 2024 at 10:00, so each timed text ends in "um 10:00" and
// the once text shows 01.05.2024.
void apply(TTask &task, const PlanCase &plan)
{
    task.SetExecItv(plan.kind);
    task.SetItvCount(plan.count);
    task.SetDaysOfWeek(plan.daysOfWeek);
    task.SetWeekCount(plan.weekCount);
    task.SetDayOfWeek(plan.dayOfWeek);
    task.SetActive(plan.active);
    task.SetStartDate(DateTime::encode(2024, 5, 1));
    // The time is passed on the day-zero date 30 Dec 1899, so only its time of day matters here.
    task.SetStartTime(DateTime::encode(1899, 12, 30, 10, 0));
}

} // namespace

// Each expected text is checked twice: through ScheduleTexts given an explicit German
// LocaleFormat, and through the task's own text methods, so both paths must agree.
class TestScheduleTexts final : public QObject
{
    Q_OBJECT

private slots:
    void plan_data();
    void plan();
    void nextExecText_data();
    void nextExecText();
    void lastExecText_data();
    void lastExecText();

private:
    // Every task in these tests is built on this clock, fixed at 5 March 2024 09:00.
    FakeClock m_clock{DateTime::encode(2024, 3, 5, 9, 0)};
    LocaleFormat m_german = LocaleFormat::forLocale("de_DE.UTF-8");
};

void TestScheduleTexts::plan_data()
{
    QTest::addColumn<PlanCase>("plan");
    QTest::addColumn<QString>("expected");

    QTest::newRow("every 30 minutes") << PlanCase{eiMinutely, 30} << QStringLiteral("Alle 30 Minute(n)");
    QTest::newRow("every day") << PlanCase{eiDaily, 1} << QStringLiteral("Jeden Tag um 10:00");
    QTest::newRow("every 2nd day") << PlanCase{eiDaily, 2} << QStringLiteral("Alle 2 Tage um 10:00");
    // A stored count below 1 is planned as 1, and the text says so.
    QTest::newRow("minutes, count 0") << PlanCase{eiMinutely, 0} << QStringLiteral("Alle 1 Minute(n)");
    // A count of 0 on days gives the same text as the every-day row, not "Alle 0 Tage".
    QTest::newRow("days, count 0") << PlanCase{eiDaily, 0} << QStringLiteral("Jeden Tag um 10:00");
    QTest::newRow("weeks, count 0") << PlanCase{eiWeekly, 0, Mo} << QStringLiteral("Wöchentlich jeden Mo. um 10:00");
    QTest::newRow("days, count -3") << PlanCase{eiDaily, -3} << QStringLiteral("Jeden Tag um 10:00");
    QTest::newRow("weekly Mo We Fr") << PlanCase{eiWeekly, 1, Mo | We | Fr}
                                     << QStringLiteral("Wöchentlich jeden Mo., Mi., Fr. um 10:00");
    QTest::newRow("every 3rd week Su") << PlanCase{eiWeekly, 3, Su} << QStringLiteral("Jede 3. Woche So. um 10:00");
    // With no day bits the list is empty, which leaves two spaces between "jeden" and "um".
    QTest::newRow("weekly, no day") << PlanCase{eiWeekly, 1, 0} << QStringLiteral("Wöchentlich jeden  um 10:00");
    QTest::newRow("weekly, every day") << PlanCase{eiWeekly, 1, 0x7F}
                                       << QStringLiteral("Wöchentlich jeden Mo., Di., Mi., Do., Fr., Sa., So. um 10:00");
    QTest::newRow("monthly day 15") << PlanCase{eiMonthly, 15} << QStringLiteral("Am 15. Tag jeden Monats um 10:00");
    // Count -1 selects the last day of the month; the weekCount and dayOfWeek in this row do not
    // appear in the text.
    QTest::newRow("monthly last day") << PlanCase{eiMonthly, -1, 0, 2, 2}
                                      << QStringLiteral("Am letzten Tag jedes Monats um 10:00");
    // Count 0 switches monthly plans to the nth-weekday form built from weekCount and dayOfWeek.
    QTest::newRow("second Tuesday") << PlanCase{eiMonthly, 0, 0, 2, 2}
                                    << QStringLiteral("Jeden Monat am zweiten Di um 10:00");
    QTest::newRow("last Sunday") << PlanCase{eiMonthly, 0, 0, 5, 7}
                                 << QStringLiteral("Jeden Monat am letzten So um 10:00");
    // A week and weekday of 9 are both out of range, so both words are empty, leaving three spaces
    // before "um".
    QTest::newRow("out-of-range week and weekday") << PlanCase{eiMonthly, 0, 0, 9, 9}
                                                   << QStringLiteral("Jeden Monat am   um 10:00");
    QTest::newRow("once") << PlanCase{eiOnce} << QStringLiteral("Am 01.05.2024 um 10:00");
    // With count 0 a log-on plan carries no delay suffix.
    QTest::newRow("log-on") << PlanCase{eiLogin, 0} << QStringLiteral("Bei der Anmeldung");
    QTest::newRow("log-on with delay") << PlanCase{eiLogin, 30} << QStringLiteral("Bei der Anmeldung, Verzögerung: 30s");
    QTest::newRow("log-off") << PlanCase{eiLogoff} << QStringLiteral("Bei der Abmeldung");
    // An inactive task reads "Deaktiviert" whatever its kind, as the log-off row below also shows.
    QTest::newRow("inactive daily") << PlanCase{eiDaily, 1, 0, 0, 0, false} << QStringLiteral("Deaktiviert");
    QTest::newRow("inactive log-off") << PlanCase{eiLogoff, 1, 0, 0, 0, false} << QStringLiteral("Deaktiviert");
}

void TestScheduleTexts::plan()
{
    QFETCH(PlanCase, plan);
    QFETCH(QString, expected);

    TTask task(m_clock);
    apply(task, plan);

    QCOMPARE(ScheduleTexts(m_german).Plan(task), expected);
    // The tests run in the German locale, which the task itself uses.
    QCOMPARE(task.Plan(), expected);
}

void TestScheduleTexts::nextExecText_data()
{
    QTest::addColumn<TExecItv>("kind");
    QTest::addColumn<bool>("active");
    QTest::addColumn<DateTime>("nextExec");
    QTest::addColumn<QString>("expected");

    // Seconds of the planned run are not shown: 07:05:59 reads 07:05. The planned run also lies
    // before the clock's 09:00 and is still shown as stored.
    const DateTime planned = DateTime::encode(2024, 3, 5, 7, 5, 59);
    QTest::newRow("planned") << eiDaily << true << planned << QStringLiteral("05.03.2024 07:05");
    // A planned run in the spring gap is shown as the stored wall-clock value 02:30, not moved to
    // 03:30.
    QTest::newRow("planned in the spring gap") << eiDaily << true << DateTime::encode(2024, 3, 31, 2, 30)
                                               << QStringLiteral("31.03.2024 02:30");
    // A null next run on an active once task reads "Nie"; on an inactive one, "Deaktiviert" takes
    // over, as the next row shows.
    QTest::newRow("once, passed") << eiOnce << true << DateTime() << QStringLiteral("Nie");
    QTest::newRow("once, inactive") << eiOnce << false << DateTime() << QStringLiteral("Deaktiviert");
    QTest::newRow("inactive with a planned run") << eiDaily << false << planned << QStringLiteral("Deaktiviert");
    // Log-on and log-off tasks show the kind of event instead of a date, even though no next run
    // is stored.
    QTest::newRow("log-on") << eiLogin << true << DateTime() << QStringLiteral("Bei der Anmeldung");
    QTest::newRow("log-off") << eiLogoff << true << DateTime() << QStringLiteral("Bei der Abmeldung");
}

void TestScheduleTexts::nextExecText()
{
    QFETCH(TExecItv, kind);
    QFETCH(bool, active);
    QFETCH(DateTime, nextExec);
    QFETCH(QString, expected);

    TTask task(m_clock);
    task.SetExecItv(kind);
    task.SetActive(active);
    // The text must equal the value given here, so RestoreNextExec stores it without planning it
    // anew.
    task.RestoreNextExec(nextExec);

    QCOMPARE(ScheduleTexts(m_german).NextExecText(task), expected);
    QCOMPARE(task.NextExecText(), expected);
}

void TestScheduleTexts::lastExecText_data()
{
    QTest::addColumn<bool>("active");
    QTest::addColumn<DateTime>("lastExec");
    QTest::addColumn<QString>("expected");

    QTest::newRow("never") << true << DateTime() << QStringLiteral("Nie");
    // Unlike the next-run text, the last-run text ignores the active flag: "Nie" and the date read
    // the same either way.
    QTest::newRow("never, inactive") << false << DateTime() << QStringLiteral("Nie");
    // Seconds and milliseconds are cut, not rounded: 23:59:59.999 on New Year's Eve stays
    // 31.12.2024 23:59 instead of rolling into 2025.
    QTest::newRow("ran") << true << DateTime::encode(2024, 12, 31, 23, 59, 59, 999)
                         << QStringLiteral("31.12.2024 23:59");
    QTest::newRow("ran, inactive") << false << DateTime::encode(2024, 1, 2, 0, 1)
                                   << QStringLiteral("02.01.2024 00:01");
}

void TestScheduleTexts::lastExecText()
{
    QFETCH(bool, active);
    QFETCH(DateTime, lastExec);
    QFETCH(QString, expected);

    TTask task(m_clock);
    task.SetActive(active);
    task.SetLastExec(lastExec);

    QCOMPARE(ScheduleTexts(m_german).LastExecText(task), expected);
    QCOMPARE(task.LastExecText(), expected);
}

QTEST_GUILESS_MAIN(TestScheduleTexts)
#include "tst_scheduletexts.moc"
