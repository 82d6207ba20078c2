// Tests of the log-off state machine with a fake session: refuse once, start the tasks, then allow.
#include "FakeClock.h"
#include "LogoffTasks.h"
#include "RecordingMessageService.h"
#include "TLogger.h"
#include "TaskExecutor.h"

#include <QTest>

using namespace scheduler::app;
using namespace scheduler::recurrence;
using namespace scheduler::tasks;

namespace {

// The session side: the block reason held, and the posted work waiting for the event loop.
struct FakeSession
{
    // Hook calls in the order made, checked as a whole in the first test.
    QStringList events;
    // Work handed to post waits here until runPosted, standing in for the event loop.
    QList<std::function<void()>> posted;
    // The lambdas capture ran and this by reference, so the session and the list must outlive the
    // LogoffTasks built from them; updateTaskItem records the name of each task that ran.
    LogoffTasks::Hooks hooks(QStringList &ran)
    {
        LogoffTasks::Hooks h;
        h.updateTaskItem = [&ran](TTask &task) { ran << task.Name(); };
        h.saveTaskList = [this] { events << QStringLiteral("save"); };
        h.setBlockReason = [this](const QString &reason) { events << QStringLiteral("block: ") + reason; };
        h.clearBlockReason = [this] { events << QStringLiteral("clear"); };
        h.post = [this](std::function<void()> work) { posted << std::move(work); };
        return h;
    }
    void runPosted()
    {
        // posted is emptied before any work runs, so work posted during the run waits for the next
        // runPosted.
        const auto work = std::exchange(posted, {});
        for (const auto &w : work)
            w();
    }
};

} // namespace

class TestLogoffTasks final : public QObject
{
    Q_OBJECT

private slots:
    void firstRequestRefusedTasksStartedNextAllowed();
    void nothingHeldWithoutActiveLogoffTasks_data();
    void nothingHeldWithoutActiveLogoffTasks();
    void directStartRunsOnce();

private:
    // Adds a task of the given interval kind, active unless told otherwise, built on the test's
    // fake clock.
    void add(TaskList &tasks, const QString &name, TExecItv kind, bool active = true)
    {
        auto task = std::make_unique<TTask>(m_clock);
        task->SetName(name);
        task->SetExecItv(kind);
        task->SetActive(active);
        tasks.append(std::move(task));
    }

    FakeClock m_clock;
    RecordingMessageService m_messages;
    TLogger m_logger{m_clock};
    TaskExecutor m_executor{m_messages, m_logger};
};

// Of four tasks only the two active log-off ones may run, in list order; the daily one and the
// inactive log-off one are skipped.
void TestLogoffTasks::firstRequestRefusedTasksStartedNextAllowed()
{
    TaskList tasks;
    add(tasks, QStringLiteral("Erste"), eiLogoff);
    add(tasks, QStringLiteral("Täglich"), eiDaily);
    add(tasks, QStringLiteral("Aus"), eiLogoff, false);
    add(tasks, QStringLiteral("Zweite"), eiLogoff);
    FakeSession session;
    QStringList ran;
    LogoffTasks logoff(tasks, m_executor, session.hooks(ran));
    QVERIFY(logoff.IsPending());

    QVERIFY(!logoff.QueryEndSession());
    QVERIFY(ran.isEmpty()); // nothing runs inside the request itself
    QVERIFY(!logoff.QueryEndSession()); // asked again before the tasks started: still held
    // Two refused requests still post the work only once.
    QCOMPARE(session.posted.size(), 1);
    session.runPosted();
    QCOMPARE(ran, (QStringList{QStringLiteral("Erste"), QStringLiteral("Zweite")}));
    QVERIFY(logoff.LogoffDone());
    // The run stamps the task with the fake clock's current time.
    QCOMPARE(tasks.at(0).LastExec(), m_clock.now());
    QVERIFY(logoff.QueryEndSession());
    // The exact sequence is compared: one block with the German reason, then the saves and clears,
    // so any change in how often a hook is called fails here.
    QCOMPARE(session.events,
             (QStringList{QStringLiteral("block: Es werden geplante Aufgaben ausgeführt."), QStringLiteral("save"),
                          QStringLiteral("save"), QStringLiteral("clear"), QStringLiteral("clear")}));
    // A cancelled session end does not run them again in this process.
    QVERIFY(logoff.QueryEndSession());
    QCOMPARE(ran.size(), 2);
}

void TestLogoffTasks::nothingHeldWithoutActiveLogoffTasks_data()
{
    QTest::addColumn<bool>("inactiveLogoffTask");
    QTest::newRow("no log-off task") << false;
    QTest::newRow("inactive log-off task") << true;
}

void TestLogoffTasks::nothingHeldWithoutActiveLogoffTasks()
{
    QFETCH(bool, inactiveLogoffTask);
    TaskList tasks;
    add(tasks, QStringLiteral("Täglich"), eiDaily);
    if (inactiveLogoffTask)
        add(tasks, QStringLiteral("Aus"), eiLogoff, false);
    FakeSession session;
    QStringList ran;
    LogoffTasks logoff(tasks, m_executor, session.hooks(ran));
    // An inactive log-off task counts as none: nothing to hold, so the request is allowed at once
    // and no hook or posted work is used.
    QVERIFY(!logoff.HasLogoffTasks());
    QVERIFY(logoff.QueryEndSession());
    QVERIFY(session.events.isEmpty());
    QVERIFY(session.posted.isEmpty());
}

void TestLogoffTasks::directStartRunsOnce()
{
    // SIGTERM and logind's shutdown start the tasks without a refused request.
    TaskList tasks;
    add(tasks, QStringLiteral("Erste"), eiLogoff);
    FakeSession session;
    QStringList ran;
    LogoffTasks logoff(tasks, m_executor, session.hooks(ran));
    // The second call must do nothing: the task runs once, and afterwards nothing is pending and
    // the session end is allowed.
    logoff.ExecuteLogoffTasks();
    logoff.ExecuteLogoffTasks();
    QCOMPARE(ran, QStringList{QStringLiteral("Erste")});
    QVERIFY(!logoff.IsPending());
    QVERIFY(logoff.QueryEndSession());
}

QTEST_GUILESS_MAIN(TestLogoffTasks)
#include "tst_logofftasks.moc"
