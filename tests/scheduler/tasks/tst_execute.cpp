// Tests of launching tasks: real child processes, the confirmation question, run status, log lines, delayed runs.
#include "FakeClock.h"
#include "RecordingMessageService.h"
#include "AppError.h"
#include "TLogger.h"
#include "TTask.h"
#include "TaskExecutor.h"
#include "TempTree.h"

#include <QFile>
#include <QTest>

#include <cerrno>
#include <sys/wait.h>

using namespace platform;
using namespace scheduler::recurrence;
using namespace scheduler::tasks;
using namespace shared;

namespace {

// Writes its working folder and each argument on a line of its own.
const QByteArray ArgvWriter =
    "#!/bin/sh\n"
    "out=\"$OUT_FILE.tmp\"\n"
    "set -- \"$(pwd)\" \"$@\"\n"
    "printf '%s\\n' \"$@\" > \"$out\"\n"
    "mv \"$out\" \"$OUT_FILE\"\n";

// Answers every question with Yes and notes the task's next run at the moment the question is open.
class PeekingMessageService final : public MessageService
{
public:
    // Keeps a reference to the caller's pointer, so the test can point it at a task created after
    // this service.
    explicit PeekingMessageService(const TTask *&task) : m_task(task) {}
    MessageButton show(const MessageRequest &) override
    {
        // Records what the task had planned at the moment the question was asked; a null pointer
        // records a null DateTime.
        nextExecSeen.append(m_task ? m_task->NextExec() : DateTime());
        return MessageButton::Yes;
    }
    QList<DateTime> nextExecSeen;

private:
    // A reference to a pointer, so it follows later assignments to the test's variable.
    const TTask *&m_task;
};

} // namespace

class TestExecute final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void immediateLaunchRecordsAndLogs_data();
    void immediateLaunchRecordsAndLogs();
    void confirmationQuestion_data();
    void confirmationQuestion();
    void executeWithoutQuestionPlansAfterLaunch();
    void delayedRunStartsOnceAndNotifies();
    void destroyedTaskDiscardsItsDelayedRun();
    void delayBelowOneSecondRunsAtOnce_data();
    void delayBelowOneSecondRunsAtOnce();
    void delayedRunWaitsTheGivenSeconds_data();
    void delayedRunWaitsTheGivenSeconds();
    void delayedRunAsksAndPlans();
    void nextRunIsPlannedBeforeTheQuestion();
    void everyPathPlansAfterTheCurrentMinute_data();
    void everyPathPlansAfterTheCurrentMinute();
    void delayedRunErrorReachesHandlerAndAfterRun();
    void programEndIsRecorded_data();
    void programEndIsRecorded();
    void documentKeepsTheResultOfItsHandOver();

private:
    // Each test gets a fresh task with the same settings, built on the shared fake clock.
    std::unique_ptr<TTask> newTask();
    // The argument lines the script wrote, or an empty list if it did not write them within 5
    // seconds.
    QStringList launchedWith();
    // The raw bytes of the log file, so line ends and separators are compared exactly.
    QByteArray logBytes() const { return m_tree.readFile(QStringLiteral("log.csv")); }

    TempTree m_tree;
    QString m_program;
    QString m_outFile;
    // Shared by the logger and every task, so log timestamps and plans come from one fixed moment.
    FakeClock m_clock;
    RecordingMessageService m_messages;
    // Members are built in declaration order; m_clock comes first, so it exists before the logger
    // takes it.
    TLogger m_logger{m_clock};
};

void TestExecute::initTestCase()
{
    QVERIFY(m_tree.isValid());
    // The script from ArgvWriter, which every ordinary launch runs.
    m_program = m_tree.writeFile(QStringLiteral("bin/argv-writer"), ArgvWriter);
    // Owner-only read, write and execute, which is all the launch needs.
    QFile::setPermissions(m_program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_outFile = m_tree.filePath(QStringLiteral("out.txt"));
    // The launched script reads $OUT_FILE, so it is set in this process's environment, which the
    // children inherit.
    qputenv("OUT_FILE", QFile::encodeName(m_outFile));
    m_logger.SetLogFilePath(m_tree.filePath(QStringLiteral("log.csv")));
    m_logger.SetUseLogfile(true);
}

void TestExecute::init()
{
    // Removing the output and the log means each test sees only what it produced itself.
    QFile::remove(m_outFile);
    QFile::remove(m_tree.filePath(QStringLiteral("log.csv")));
    m_messages.clear();
    // Every log line and every plan is computed from this fixed moment, 20:00:05.
    m_clock.setNow(DateTime::encode(2024, 5, 17, 20, 0, 5));
}

std::unique_ptr<TTask> TestExecute::newTask()
{
    auto task = std::make_unique<TTask>(m_clock);
    task->SetName(QStringLiteral("Wochensicherung"));
    task->SetCmd(m_program);
    // The quoted part contains a space and must reach the program as one argument, without its
    // quotes.
    task->SetParams(QStringLiteral("\"/P:/home/anna/Meine Daten/Woche.kvx\" /S /X"));
    task->SetWorkDir(m_tree.makeFolder(QStringLiteral("Arbeit")));
    // A 15-minute rhythm, so a planned 20:00 is followed by 20:15.
    task->SetExecItv(eiMinutely);
    task->SetItvCount(15);
    // A previous result and a count of 3 let the tests tell whether a run recorded itself: a run
    // gives count 4 and a new result.
    task->SetLastExecResult(QStringLiteral("alt"));
    task->SetCountExec(3);
    return task;
}

QStringList TestExecute::launchedWith()
{
    // The script writes a temporary file and renames it, so once the file exists its content is
    // complete.
    if (!QTest::qWaitFor([&] { return QFile::exists(m_outFile); }, 5000))
        return {};
    QFile file(m_outFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // The last line ends in a newline, so splitting leaves an empty last entry, which is dropped
    // here.
    lines.removeLast();
    return lines;
}

void TestExecute::immediateLaunchRecordsAndLogs_data()
{
    QTest::addColumn<QString>("cmd");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("countExec");
    QTest::addColumn<bool>("launched");
    // "program" is a marker meaning the script from newTask is kept.
    QTest::newRow("program") << QStringLiteral("program") << QStringLiteral("OK") << 4 << true;
    // A program that cannot be started still counts as a run: the count rises to 4 and the result
    // holds the error text.
    QTest::newRow("missing program") << QStringLiteral("/gibt/es/nicht") << QStringLiteral("Datei oder Verzeichnis nicht gefunden") << 4 << false;
    // With no command, nothing counts as a run: the count stays at 3.
    QTest::newRow("empty command") << QString() << QStringLiteral("Keine Aktion definiert") << 3 << false;
}

void TestExecute::immediateLaunchRecordsAndLogs()
{
    QFETCH(QString, cmd);
    QFETCH(QString, result);
    QFETCH(int, countExec);
    QFETCH(bool, launched);
    TaskExecutor executor(m_messages, m_logger);
    auto task = newTask();
    if (cmd != QLatin1String("program"))
        task->SetCmd(cmd);
    task->SetActive(false); // the list command starts inactive tasks too
    // A plan in the past, so the test can check that an immediate start leaves it untouched.
    task->RestoreNextExec(DateTime::encode(2024, 5, 17, 19, 0));

    executor.ExecuteImmediate(*task);
    QCOMPARE(task->LastExecResult(), result);
    QCOMPARE(task->CountExec(), countExec);
    QCOMPARE(task->LastExec(), m_clock.now());
    // An immediate start does not plan the next run.
    QCOMPARE(task->NextExec(), DateTime::encode(2024, 5, 17, 19, 0));
    QVERIFY(m_messages.requests().isEmpty());
    // A header, then one line per start: semicolon-separated fields, CR line ends and the clock's
    // time.
    QCOMPARE(logBytes(), QByteArray("Datum/Zeit;Aufgabe;Ergebnis\r2024-05-17 20:00:05;Wochensicherung;")
                             + result.toUtf8() + '\r');
    if (launched) {
        // The first line is the working folder the script saw, then each parameter with its quotes
        // removed.
        QCOMPARE(launchedWith(), QStringList({task->WorkDir(), QStringLiteral("/P:/home/anna/Meine Daten/Woche.kvx"),
                                              QStringLiteral("/S"), QStringLiteral("/X")}));
    } else {
        QVERIFY(!QFile::exists(m_outFile));
    }
}

void TestExecute::confirmationQuestion_data()
{
    QTest::addColumn<QString>("hint");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("expectedText");
    const QString question = QStringLiteral("Soll die Aufgabe \"Wochensicherung\" jetzt ausgeführt werden?");
    QTest::newRow("no") << QString() << int(MessageButton::No) << question;
    // A closed question counts like No.
    QTest::newRow("closed") << QString() << int(MessageButton::Cancel) << question;
    QTest::newRow("yes") << QString() << int(MessageButton::Yes) << question;
    // A hint comes before the question, separated by two CRs.
    QTest::newRow("yes with hint") << QStringLiteral("Bitte Festplatte anschließen.") << int(MessageButton::Yes)
                                   << QStringLiteral("Bitte Festplatte anschließen.\r\r") + question;
}

void TestExecute::confirmationQuestion()
{
    QFETCH(QString, hint);
    QFETCH(int, answer);
    QFETCH(QString, expectedText);
    TaskExecutor executor(m_messages, m_logger);
    int broughtToFront = 0;
    // Counts how often the executor asks for the application to be brought to the front before
    // asking.
    executor.SetBringToFront([&] { ++broughtToFront; });
    auto task = newTask();
    task->SetConfirmExecution(true);
    task->SetConfirmExecutionText(hint);
    // Due at 20:00 with the clock at 20:00:05, so Execute treats the run as due.
    task->RestoreNextExec(DateTime::encode(2024, 5, 17, 20, 0));
    const DateTime lastExec = task->LastExec();
    // The plan the question must already see: one computation from the due run.
    TTask expected(m_clock);
    expected.CopySettingsFrom(*task);
    expected.RestoreNextExec(task->NextExec());
    expected.CalcNextExec();
    QVERIFY(expected.NextExec() > m_clock.now());

    m_messages.setNextAnswer(MessageButton(answer));
    executor.Execute(*task);

    QCOMPARE(m_messages.requests().size(), 1);
    const MessageRequest request = m_messages.last();
    QCOMPARE(request.heading, QStringLiteral("Aufgabe ausführen?"));
    QCOMPARE(request.text, expectedText);
    QCOMPARE(request.kind, MessageKind::Confirmation);
    // Only Yes and No are offered, even though a Cancel answer is also handled.
    QCOMPARE(request.buttons, MessageButtons(MessageButton::Yes | MessageButton::No));
    QCOMPARE(request.defaultButton, MessageButton::Yes);
    QCOMPARE(request.helpContext, 0);
    QCOMPARE(broughtToFront, 1);
    // The plan advances whatever the answer, so a refused run is not asked about again in the same
    // minute.
    QCOMPARE(task->NextExec(), expected.NextExec());

    if (MessageButton(answer) == MessageButton::Yes) {
        QCOMPARE(task->LastExecResult(), QStringLiteral("OK"));
        QCOMPARE(task->CountExec(), 4);
        QVERIFY(!launchedWith().isEmpty());
    } else {
        // Declining leaves result, count and last run as they were, and writes no log at all.
        QCOMPARE(task->LastExecResult(), QStringLiteral("alt"));
        QCOMPARE(task->CountExec(), 3);
        QCOMPARE(task->LastExec(), lastExec);
        QVERIFY(!m_tree.exists(QStringLiteral("log.csv")));
        QVERIFY(!QFile::exists(m_outFile));
    }
}

void TestExecute::executeWithoutQuestionPlansAfterLaunch()
{
    TaskExecutor executor(m_messages, m_logger);
    auto task = newTask();
    task->RestoreNextExec(DateTime::encode(2024, 5, 17, 20, 0));
    executor.Execute(*task);
    QVERIFY(m_messages.requests().isEmpty());
    QCOMPARE(task->LastExecResult(), QStringLiteral("OK"));
    QCOMPARE(task->CountExec(), 4);
    // One step of the schedule from the run that fell due, not two.
    QCOMPARE(task->NextExec(), DateTime::encode(2024, 5, 17, 20, 15));
    QVERIFY(!launchedWith().isEmpty());
    // Exactly one log line after the header, carrying the launch's result.
    QCOMPARE(logBytes(), QByteArray("Datum/Zeit;Aufgabe;Ergebnis\r2024-05-17 20:00:05;Wochensicherung;OK\r"));
}

void TestExecute::delayedRunStartsOnceAndNotifies()
{
    TaskExecutor executor(m_messages, m_logger);
    auto task = newTask();
    QStringList calls;
    // The handler receives the task that ran, so it can name it.
    executor.ExecuteDelayed(*task, 1, [&](TTask &sender) { calls << QStringLiteral("erster ") + sender.Name(); });
    QVERIFY(TaskExecutor::IsDelayed(*task));
    // A second request while one is pending is dropped: only the first handler may ever be called.
    executor.ExecuteDelayed(*task, 1, [&](TTask &) { calls << QStringLiteral("zweiter"); });

    QTRY_COMPARE_WITH_TIMEOUT(calls, QStringList{QStringLiteral("erster Wochensicherung")}, 5000);
    QVERIFY(!TaskExecutor::IsDelayed(*task));
    QCOMPARE(task->CountExec(), 4);
    QVERIFY(!launchedWith().isEmpty());
    // Only one launch: one log line after the header.
    QCOMPARE(logBytes().count('\r'), 2);
    // Waits more than another second, so a second run that arrives late would still be counted.
    QTest::qWait(1200);
    QCOMPARE(calls.size(), 1);
}

void TestExecute::destroyedTaskDiscardsItsDelayedRun()
{
    TaskExecutor executor(m_messages, m_logger);
    auto task = newTask();
    bool called = false;
    executor.ExecuteDelayed(*task, 1, [&](TTask &) { called = true; });
    QVERIFY(task->IsDelayed());
    // The task is destroyed while its delayed run is pending.
    task.reset();

    // A run of a second task shows when the first one's moment has passed.
    auto other = newTask();
    // No command, so this run starts nothing, and an out.txt can only come from the first task's
    // run.
    other->SetCmd(QString());
    bool otherCalled = false;
    // Two seconds, so when this handler fires, the first run's one-second moment has passed.
    executor.ExecuteDelayed(*other, 2, [&](TTask &) { otherCalled = true; });
    QTRY_VERIFY_WITH_TIMEOUT(otherCalled, 5000);
    QVERIFY(!called);
    QVERIFY(!QFile::exists(m_outFile));
}

void TestExecute::delayBelowOneSecondRunsAtOnce_data()
{
    QTest::addColumn<int>("seconds");
    QTest::newRow("zero") << 0;
    QTest::newRow("negative") << -5;
}

void TestExecute::delayBelowOneSecondRunsAtOnce()
{
    // Such a delay must not leave the task waiting for a timer that never fires.
    QFETCH(int, seconds);
    TaskExecutor executor(m_messages, m_logger);
    auto task = newTask();
    int calls = 0;
    // Zero or a negative delay still goes through the event loop, so the handler is awaited.
    executor.ExecuteDelayed(*task, seconds, [&](TTask &) { ++calls; });
    QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 2000);
    QVERIFY(!task->IsDelayed());
    QCOMPARE(task->CountExec(), 4);
    QCOMPARE(task->LastExecResult(), QStringLiteral("OK"));
}

void TestExecute::delayedRunWaitsTheGivenSeconds_data()
{
    QTest::addColumn<int>("seconds");
    QTest::newRow("1 s") << 1;
    QTest::newRow("30 s") << 30;
    QTest::newRow("one hour") << 3600;
}

void TestExecute::delayedRunWaitsTheGivenSeconds()
{
    // Made-up runs and log-on tasks are spaced by exactly this wait.
    QFETCH(int, seconds);
    TaskExecutor executor(m_messages, m_logger);
    auto task = newTask();
    // -1 before any delayed run has been requested.
    QCOMPARE(task->DelayInterval(), -1);
    executor.ExecuteDelayed(*task, seconds, [](TTask &) {});
    // The delay is kept in milliseconds: 30 seconds is 30000.
    QCOMPARE(task->DelayInterval(), seconds * 1000);
}

void TestExecute::delayedRunAsksAndPlans()
{
    // A delayed run is a scheduled run: it asks first and plans the next run.
    TaskExecutor executor(m_messages, m_logger);
    auto task = newTask();
    task->SetConfirmExecution(true);
    // From 19:45, one step gives 20:00, which lies in the current minute of 20:00:05, so the plan
    // moves on to 20:15.
    task->RestoreNextExec(DateTime::encode(2024, 5, 17, 19, 45));
    m_messages.setNextAnswer(MessageButton::Yes);
    bool after = false;
    // A delay of 0 runs at once, through the same path as a scheduled run.
    executor.ExecuteDelayed(*task, 0, [&](TTask &) { after = true; });
    QTRY_VERIFY_WITH_TIMEOUT(after, 2000);
    QCOMPARE(m_messages.requests().size(), 1);
    QCOMPARE(m_messages.last().heading, QStringLiteral("Aufgabe ausführen?"));
    QCOMPARE(task->NextExec(), DateTime::encode(2024, 5, 17, 20, 15));
    QCOMPARE(task->LastExecResult(), QStringLiteral("OK"));
}

void TestExecute::nextRunIsPlannedBeforeTheQuestion()
{
    // Still null when the service is built; the task comes later.
    const TTask *watched = nullptr;
    PeekingMessageService messages(watched);
    TaskExecutor executor(messages, m_logger);
    auto task = newTask();
    task->SetConfirmExecution(true);
    task->RestoreNextExec(DateTime::encode(2024, 5, 17, 20, 0));
    // Set before Execute, so the question sees the running task.
    watched = task.get();
    executor.Execute(*task);
    // The question already saw 20:15, so the plan was made before asking.
    QCOMPARE(messages.nextExecSeen, QList<DateTime>{DateTime::encode(2024, 5, 17, 20, 15)});
}

void TestExecute::everyPathPlansAfterTheCurrentMinute_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<bool>("expectError");
    QTest::addColumn<DateTime>("expected");
    // The clock reads exactly 20:00:00.000 and the run was due at 20:00.
    QTest::newRow("daily at the minute's start") << int(eiDaily) << 1 << false << false
                                                 << DateTime::encode(2024, 5, 18, 20, 0);
    QTest::newRow("daily, confirmed") << int(eiDaily) << 1 << true << false << DateTime::encode(2024, 5, 18, 20, 0);
    // Every minute from 20:00 gives 20:01.
    QTest::newRow("every minute") << int(eiMinutely) << 1 << false << false << DateTime::encode(2024, 5, 17, 20, 1);
    // Monthly weekday variant with an impossible weekday: launched, then no further run.
    QTest::newRow("impossible monthly weekday") << int(eiMonthly) << 0 << false << true << DateTime();
    QTest::newRow("impossible monthly weekday, confirmed") << int(eiMonthly) << 0 << true << true << DateTime();
}

void TestExecute::everyPathPlansAfterTheCurrentMinute()
{
    QFETCH(int, kind);
    QFETCH(int, count);
    QFETCH(bool, confirm);
    QFETCH(bool, expectError);
    QFETCH(DateTime, expected);
    // Exactly at the start of the minute the run is due in.
    m_clock.setNow(DateTime::encode(2024, 5, 17, 20, 0));
    TaskExecutor executor(m_messages, m_logger);
    auto task = newTask();
    // No command, so no program is started in any row.
    task->SetCmd(QString());
    task->SetExecItv(TExecItv(kind));
    task->SetItvCount(count);
    task->SetStartTime(DateTime::encode(2024, 5, 1, 20, 0));
    // Week and weekday only matter for the monthly rows.
    task->SetWeekCount(2);
    task->SetDayOfWeek(9);
    task->SetConfirmExecution(confirm);
    task->RestoreNextExec(DateTime::encode(2024, 5, 17, 20, 0));
    // Answers Yes to every question, without scripting each one.
    if (confirm)
        m_messages.setUnscriptedAnswer(MessageButton::Yes);

    bool failed = false;
    try {
        executor.Execute(*task);
    } catch (const AppError &) {
        failed = true;
    }
    QCOMPARE(failed, expectError);
    // On failure the plan ends up null rather than staying at the due run.
    QCOMPARE(task->NextExec(), expected);
    // In every row the task is no longer due at this moment, so the loop will not start it again
    // in the same minute.
    QVERIFY(!task->IsDueAt(m_clock.now()));
}

void TestExecute::delayedRunErrorReachesHandlerAndAfterRun()
{
    TaskExecutor executor(m_messages, m_logger);
    QStringList errors;
    // A delayed run has no caller to throw to, so its errors go to this handler.
    executor.SetErrorHandler([&](const AppError &error) { errors << error.message(); });
    auto task = newTask();
    task->SetCmd(QString());
    task->SetExecItv(eiMonthly);
    // Count 0 selects the weekday variant; week 0 is out of range.
    task->SetItvCount(0);
    task->SetWeekCount(0);
    task->SetDayOfWeek(3);
    task->RestoreNextExec(DateTime::encode(2024, 5, 17, 19, 0));
    bool after = false;
    executor.ExecuteDelayed(*task, 0, [&](TTask &) { after = true; });
    QTRY_VERIFY_WITH_TIMEOUT(after, 2000);
    QCOMPARE(errors.size(), 1);
    // The message begins with the German text for an invalid date.
    QVERIFY(errors.first().startsWith(QStringLiteral("Ungültiges Datum")));
    // The failed computation leaves the task without a next run.
    QCOMPARE(task->NextExec(), DateTime());
}

// Whether the process `pid` is a child of this process not reaped yet (a
// zombie once it ended); looks without reaping it.
static bool isUnreapedChild(pid_t pid)
{
    // WNOWAIT leaves the child in place to be reaped later, and WNOHANG returns at once even if it
    // is still running.
    siginfo_t info{};
    // waitid returns 0 for a child not yet reaped. ECHILD means the pid is no longer a child of
    // this process, so any other error is counted as unreaped.
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 || errno != ECHILD;
}

void TestExecute::programEndIsRecorded_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("result");
    QTest::newRow("exit 0") << QByteArray("exit 0") << QStringLiteral("OK");
    QTest::newRow("exit 4") << QByteArray("exit 4") << QStringLiteral("Beendet mit Exitcode 4");
    // The shell kills itself with signal 9 before it can exit normally.
    QTest::newRow("killed") << QByteArray("kill -KILL $$") << QStringLiteral("Beendet durch Signal 9");
    // The program ends 0.3 seconds after the task has been destroyed.
    QTest::newRow("ends after its task") << QByteArray("sleep 0.3; exit 3") << QStringLiteral("Beendet mit Exitcode 3");
}

void TestExecute::programEndIsRecorded()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, result);
    // Its own file: programs of earlier tests may still write out.txt.
    const QString pidFile = m_tree.filePath(QStringLiteral("pid.txt"));
    QFile::remove(pidFile);
    // Writes its own pid through a temporary file and a rename, so the pid file is complete
    // whenever it exists.
    const QString program = m_tree.writeFile(QStringLiteral("bin/ends"), "#!/bin/sh\necho $$ > \"$PID_FILE.tmp\"\n"
                                             "mv \"$PID_FILE.tmp\" \"$PID_FILE\"\n" + script + '\n');
    qputenv("PID_FILE", QFile::encodeName(pidFile));
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    TaskExecutor executor(m_messages, m_logger);
    struct Failure
    {
        TTask *task;
        QString name;
        QString result;
    };
    QList<Failure> failures;
    // The handler receives the task, its name and the end text. Since each call is recorded, the
    // tests can count them.
    executor.SetProgramFailedHandler([&](TTask *task, const QString &name, const QString &text) {
        failures.append({task, name, text});
    });
    auto task = newTask();
    task->SetCmd(program);
    const bool taskGoesFirst = QByteArray(QTest::currentDataTag()) == "ends after its task";

    executor.ExecuteImmediate(*task);
    // Right after the launch the result is OK; the program's end is reported later.
    QCOMPARE(task->LastExecResult(), QStringLiteral("OK"));
    QVERIFY(QTest::qWaitFor([&] { return QFile::exists(pidFile); }, 5000));
    if (taskGoesFirst)
        task.reset();
    const bool fails = result != QLatin1String("OK");
    // When no failure is expected, a short wait is enough to catch one that should not come.
    QTest::qWaitFor([&] { return !failures.isEmpty(); }, fails ? 5000 : 500);
    QCOMPARE(failures.size(), fails ? 1 : 0);
    QByteArray log = "Datum/Zeit;Aufgabe;Ergebnis\r2024-05-17 20:00:05;Wochensicherung;OK\r";
    if (fails) {
        // After the reset get() is null, so the handler must have received a null task.
        QCOMPARE(failures[0].task, task.get());
        QCOMPARE(failures[0].name, QStringLiteral("Wochensicherung"));
        QCOMPARE(failures[0].result, result);
        // The end adds a second log line with the same fixed time and the end text.
        log += "2024-05-17 20:00:05;Wochensicherung;" + result.toUtf8() + '\r';
    }
    if (task)
        QCOMPARE(task->LastExecResult(), result);
    QCOMPARE(logBytes(), log);
    const pid_t pid = m_tree.readFile(QStringLiteral("pid.txt")).trimmed().toInt();
    QVERIFY(pid > 0);
    // After a clean exit nothing is reported, so the test waits for the child to be reaped.
    if (!fails)
        QTest::qWaitFor([&] { return !isUnreapedChild(pid); }, 5000);
    // In every row the ended child has been reaped, so no zombie remains.
    QVERIFY(!isUnreapedChild(pid));
}

void TestExecute::documentKeepsTheResultOfItsHandOver()
{
    // A document goes to xdg-open, which hands it to another program and
    // ends: its exit code says nothing about the document.
    const QString bin = m_tree.makeFolder(QStringLiteral("opener"));
    const QString opened = m_tree.filePath(QStringLiteral("opened.txt"));
    const QString opener = m_tree.writeFile(QStringLiteral("opener/xdg-open"),
                                            "#!/bin/sh\ntouch '" + QFile::encodeName(opened) + "'\nexit 4\n");
    QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // Its folder goes in front of PATH, so this opener is found first.
    qputenv("PATH", QFile::encodeName(bin) + ':' + path);
    TaskExecutor executor(m_messages, m_logger);
    int failures = 0;
    executor.SetProgramFailedHandler([&](TTask *, const QString &, const QString &) { ++failures; });
    auto task = newTask();
    // The command is a text document, not a program, so it is handed to the opener.
    task->SetCmd(m_tree.writeFile(QStringLiteral("Brief.txt"), "Hallo"));
    executor.ExecuteImmediate(*task);
    const bool handedOver = QTest::qWaitFor([&] { return QFile::exists(opened); }, 5000);
    // Leaves time for a failure report from the opener's exit 4 to arrive.
    QTest::qWait(200);
    // PATH is restored before the checks, so a failing check does not leave it changed for later
    // tests.
    qputenv("PATH", path);
    QVERIFY(handedOver);
    QCOMPARE(failures, 0);
    QCOMPARE(task->LastExecResult(), QStringLiteral("OK"));
}

QTEST_GUILESS_MAIN(TestExecute)
#include "tst_execute.moc"
