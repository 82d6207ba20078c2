// Tests of the task list store on real store files: round trip, Count rules, damaged files, the older ini file, service commands.
#include "FakeClock.h"
#include "FakeFileDialogService.h"
#include "RecordingMessageService.h"
#include "RegistryStore.h"
#include "RegistryStoreError.h"
#include "SchedulerApp.h"
#include "StoreCommands.h"
#include "TaskListStore.h"
#include "TempTree.h"

#include <QFile>
#include <QTest>

using namespace platform;
using namespace scheduler::app;
using namespace scheduler::recurrence;
using namespace scheduler::tasks;
using namespace shared;

namespace {

// Builds a task with its name, command, quoted parameters, schedule, remark and run history all
// set, so a round trip has something to lose in every one of these.
void addTask(SchedulerState &state, const Clock &clock, const QString &name, TExecItv kind, int count)
{
    auto task = std::make_unique<TTask>(clock);
    task->SetName(name);
    task->SetCmd(QStringLiteral("/usr/bin/sarvento"));
    // The parameters contain quotes and spaces, so storing them must keep the text unchanged.
    task->SetParams(QStringLiteral("\"/P:/home/anna/Meine Daten/Woche.kvx\" /S"));
    task->SetExecItv(kind);
    task->SetItvCount(count);
    task->SetDaysOfWeek(16 | 1);
    task->SetWeekCount(2);
    task->SetDayOfWeek(3);
    task->SetRemark(QStringLiteral("Zeile 1"));
    task->Reset();
    // The run history is set after Reset, so each stored task carries a last run, result and run
    // count.
    task->SetLastExec(DateTime::encode(2024, 5, 16, 20, 0));
    task->SetLastExecResult(QStringLiteral("OK"));
    task->SetCountExec(7);
    state.tasks.append(std::move(task));
}

void fillState(SchedulerState &state, const Clock &clock)
{
    // One task of each interval kind, named "Aufgabe 0" to "Aufgabe 6" in this order.
    const TExecItv kinds[] = {eiMinutely, eiDaily, eiWeekly, eiMonthly, eiOnce, eiLogin, eiLogoff};
    int i = 0;
    for (TExecItv kind : kinds)
        addTask(state, clock, QStringLiteral("Aufgabe %1").arg(i++), kind, kind == eiMonthly ? -1 : 2);
    // Layout, pause flag and settings all differ from a fresh state, so loading them back shows
    // they were stored.
    state.layout = WindowLayout{10, 20, 800, 400, {150, 0, 200, 105, 105, 80}, 3, 1};
    state.paused = true;
    state.settings = SchedulerSettings{30, 1, true, true, QStringLiteral("/home/anna/log.csv")};
}

} // namespace

class TestTaskListStore final : public QObject
{
    Q_OBJECT

private slots:
    void savedAndLoadedAgainUnchanged();
    void countIsWrittenOnlyForTasksOrWhenAsked();
    void missingTaskSectionTakesDefaults();
    void damagedStoreIsReportedAndNeverWrittenOver_data();
    void damagedStoreIsReportedAndNeverWrittenOver();
    void olderIniFileIsTakenOverOnce_data();
    void olderIniFileIsTakenOverOnce();
    void backupRestoreReloadAndExport();

private:
    // A fixed time shared by all tests here, so saved files do not depend on when the tests run.
    FakeClock m_clock{DateTime::encode(2024, 5, 17, 8, 5, 33)};
};

void TestTaskListStore::savedAndLoadedAgainUnchanged()
{
    TempTree tree;
    const QString file = tree.filePath(QStringLiteral("registry.json"));
    SchedulerState state;
    fillState(state, m_clock);
    // A temporary store writes the state under the main key and is destroyed at once; a fresh
    // store then reads the file.
    TaskListStore(state, m_clock, file).SaveTaskList(TaskListStore::MainKey);
    // The raw bytes are kept for an exact comparison after the second save.
    const QByteArray first = tree.readFile(QStringLiteral("registry.json"));

    SchedulerState loaded;
    TaskListStore store(loaded, m_clock, file);
    store.LoadTaskList(TaskListStore::MainKey);
    QCOMPARE(loaded.tasks.size(), 7);
    QCOMPARE(loaded.layout, state.layout);
    QCOMPARE(loaded.settings, state.settings);
    QCOMPARE(loaded.paused, true);
    for (int i = 0; i < 7; ++i) {
        QCOMPARE(loaded.tasks.at(i).Name(), state.tasks.at(i).Name());
        QCOMPARE(loaded.tasks.at(i).Params(), state.tasks.at(i).Params());
        QCOMPARE(loaded.tasks.at(i).ExecItv(), state.tasks.at(i).ExecItv());
    }
    // Saving what was loaded writes the very same store.
    store.SaveTaskList(TaskListStore::MainKey);
    // Equal bytes show that load followed by save reproduces every value that the save writes.
    QCOMPARE(tree.readFile(QStringLiteral("registry.json")), first);
}

void TestTaskListStore::countIsWrittenOnlyForTasksOrWhenAsked()
{
    TempTree tree;
    const QString file = tree.filePath(QStringLiteral("registry.json"));
    SchedulerState state;
    addTask(state, m_clock, QStringLiteral("Eine"), eiDaily, 1);
    TaskListStore store(state, m_clock, file);
    store.SaveTaskList(TaskListStore::MainKey);
    state.tasks.clear();
    store.SaveTaskList(TaskListStore::MainKey); // an empty list never erases a stored one
    SchedulerState check;
    TaskListStore(check, m_clock, file).LoadTaskList(TaskListStore::MainKey);
    QCOMPARE(check.tasks.size(), 1);

    // Passing true writes Count even when the list is empty, so a deliberate deletion of the last
    // task is stored.
    store.SaveTaskList(TaskListStore::MainKey, true); // the last task was deleted
    SchedulerState after;
    TaskListStore(after, m_clock, file).LoadTaskList(TaskListStore::MainKey);
    QCOMPARE(after.tasks.size(), 0);
    // The Task0 key is still there, yet nothing loads: loading follows Count, not the task keys it
    // finds.
    QVERIFY(RegistryStore(file).keyExists(TaskListStore::MainKey + QStringLiteral("\\Task0")));
}

void TestTaskListStore::missingTaskSectionTakesDefaults()
{
    TempTree tree;
    const QString file = tree.filePath(QStringLiteral("registry.json"));
    SchedulerState state;
    for (const QString &name : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")})
        addTask(state, m_clock, name, eiDaily, 1);
    TaskListStore(state, m_clock, file).SaveTaskList(TaskListStore::MainKey);
    RegistryStore store(file);
    // Removes the middle task's key while Count stays at 3.
    QVERIFY(store.deleteKey(TaskListStore::MainKey + QStringLiteral("\\Task1")));
    // Writes the change to the file before it is loaded again.
    store.save();

    SchedulerState loaded;
    TaskListStore(loaded, m_clock, file).LoadTaskList(TaskListStore::MainKey);
    // Count still says 3, so a task fills the gap with defaults: an empty name and the weekly
    // interval. The tasks after the gap keep their places.
    QCOMPARE(loaded.tasks.size(), 3);
    QCOMPARE(loaded.tasks.at(1).Name(), QString());
    QCOMPARE(loaded.tasks.at(1).ExecItv(), eiWeekly);
    QCOMPARE(loaded.tasks.at(2).Name(), QStringLiteral("C"));
}

void TestTaskListStore::damagedStoreIsReportedAndNeverWrittenOver_data()
{
    QTest::addColumn<QByteArray>("damaged");
    // The head opens the nested keys down to the program's own key, whose list of child keys each
    // row fills; the tail closes every bracket the head opened.
    const QByteArray head = R"({"format": "Tembrix registry store", "version": 1, "HKEY_CURRENT_USER": {"name": "HKEY_CURRENT_USER",
        "values": [], "keys": [{"name": "Software", "values": [], "keys": [{"name": "Tembrix", "values": [], "keys": [
        {"name": "TembrixScheduler", "values": [], "keys": [)";
    const QByteArray tail = "]}]}]}]}}\n";
    const QByteArray task0 = R"({"name": "Task0", "keys": [], "values": [{"name": "Name", "type": "string", "data": "A"}]})";
    const QByteArray task1 = R"({"name": "Task1", "keys": [], "values": [{"name": "Name", "type": "string", "data": "B"}]})";
    // JSON cut off in the middle, so it cannot be parsed at all.
    QTest::newRow("no JSON") << QByteArray("{\"HKEY_CURRENT_USER\": {\"keys\": [");
    QTest::newRow("Count of 2^31")
        << head + task0 + "," + task1
               + R"(, {"name": "TaskList", "keys": [], "values": [{"name": "Count", "type": "dword", "data": 2147483648}]})"
               + tail;
    QTest::newRow("task keys differing in case")
        << head + task0 + R"(, {"name": "task0", "keys": [], "values": [{"name": "Cmd", "type": "string", "data": "x"}]})"
               + R"(, {"name": "TaskList", "keys": [], "values": [{"name": "Count", "type": "dword", "data": 1}]})" + tail;
}

void TestTaskListStore::damagedStoreIsReportedAndNeverWrittenOver()
{
    QFETCH(QByteArray, damaged);
    TempTree tree;
    // Writes the damaged bytes and returns the file's full path.
    const QString file = tree.writeFile(QStringLiteral("registry.json"), damaged);
    RecordingMessageService messages;
    // Answers the error message that start-up shows.
    messages.setNextAnswer(MessageButton::Ok);
    {
        // The ini path names a file that is never created, so only the damaged store is read.
        SchedulerApp app({messages, m_clock, file, tree.filePath(QStringLiteral("kein.ini")), {}, {}});
        app.StartUp(CommandLine{});
        // Shown from the event loop, so that a "/close" meanwhile is not swallowed.
        QTRY_COMPARE(messages.headings(), QStringList{QStringLiteral("Fehler")});
        // The message names the damaged file.
        QVERIFY(messages.last().text.contains(file));
        QVERIFY(!app.storeLoaded());
        addTask(app.state(), m_clock, QStringLiteral("Neu"), eiDaily, 1);
        // Saving after a failed load must leave the file alone.
        app.SaveTaskList();
        app.FormClose();
        app.FormDestroy();
    }
    // Checked after the block has closed, so the app's destructor has also run without writing the
    // file.
    QCOMPARE(tree.readFile(QStringLiteral("registry.json")), damaged);
    // The store itself refuses to write over the damage, too.
    SchedulerState state;
    addTask(state, m_clock, QStringLiteral("Neu"), eiDaily, 1);
    // A save made straight through the store throws instead of writing.
    QVERIFY_THROWS_EXCEPTION(RegistryStoreError, TaskListStore(state, m_clock, file).SaveTaskList(TaskListStore::MainKey));
    QCOMPARE(tree.readFile(QStringLiteral("registry.json")), damaged);
}

void TestTaskListStore::olderIniFileIsTakenOverOnce_data()
{
    QTest::addColumn<bool>("mainKeyExists");
    QTest::newRow("main key missing: take over") << false;
    QTest::newRow("main key present: ignore the file") << true;
}

void TestTaskListStore::olderIniFileIsTakenOverOnce()
{
    QFETCH(bool, mainKeyExists);
    TempTree tree;
    const QString file = tree.filePath(QStringLiteral("registry.json"));
    // A file in the older ini format with one task, the pause flag and a delay of 15.
    const QString ini = tree.writeFile(QStringLiteral("Tembrix/Scheduler/TbxScheduler.ini"),
                                       "[TaskList]\nCount=1\n[Task0]\nName=Aus der Ini\nCmd=/bin/true\n"
                                       "ExecItv=D\nItvCount=2\nStartTime=20:00\n[Common]\nPaused=1\n"
                                       "[FrmInfo]\nEdtDelay=15\n");
    if (mainKeyExists) {
        SchedulerState existing;
        addTask(existing, m_clock, QStringLiteral("Aus dem Speicher"), eiDaily, 1);
        // Creates the main key beforehand, so the ini file is to be ignored.
        TaskListStore(existing, m_clock, file).SaveTaskList(TaskListStore::MainKey);
    }
    SchedulerState state;
    TaskListStore store(state, m_clock, file);
    // Takes over the ini file only when the main key is missing; otherwise it loads the existing
    // store.
    store.ChooseStoreAtStartUp(ini);

    QCOMPARE(state.tasks.size(), 1);
    if (mainKeyExists) {
        QCOMPARE(state.tasks.at(0).Name(), QStringLiteral("Aus dem Speicher"));
        QVERIFY(QFile::exists(ini));
        return;
    }
    QCOMPARE(state.tasks.at(0).Name(), QStringLiteral("Aus der Ini"));
    QCOMPARE(state.tasks.at(0).ItvCount(), 2);
    QCOMPARE(state.paused, true);
    QCOMPARE(state.settings.EdtDelay, 15);
    QVERIFY(!QFile::exists(ini));
    // The ini file is renamed with the suffix "_OLD", so it is not taken over again at the next
    // start.
    QVERIFY(QFile::exists(ini + QStringLiteral("_OLD")));
    SchedulerState reread;
    // The taken-over list was saved under the main key.
    TaskListStore(reread, m_clock, file).LoadTaskList(TaskListStore::MainKey);
    QCOMPARE(reread.tasks.at(0).Name(), QStringLiteral("Aus der Ini"));
}

void TestTaskListStore::backupRestoreReloadAndExport()
{
    TempTree tree;
    const QString file = tree.filePath(QStringLiteral("registry.json"));
    SchedulerState state;
    RecordingMessageService messages;
    FakeFileDialogService dialogs;
    TLogger logger(m_clock);
    TaskExecutor executor(messages, logger);
    TaskListStore store(state, m_clock, file);
    // The loop gets no hooks; it is needed only so reloads can pick the next task.
    SchedulingLoop loop(state, executor, logger, m_clock, {});
    StoreCommands commands(state, store, loop, messages, dialogs);

    messages.setNextAnswer(MessageButton::Ok);
    // With nothing stored yet, the backup is refused and the restore finds no backup; each message
    // is answered with OK.
    commands.ActBackupExecute();
    messages.setNextAnswer(MessageButton::Ok);
    commands.ActRestoreExecute();
    QCOMPARE(messages.headings(),
             (QStringList{QStringLiteral("Sicherung nicht möglich"), QStringLiteral("Keine Sicherung vorhanden")}));

    addTask(state, m_clock, QStringLiteral("Gesichert"), eiDaily, 1);
    messages.setNextAnswer(MessageButton::Ok);
    commands.ActBackupExecute();
    QCOMPARE(messages.last().heading, QStringLiteral("Sicherung erstellt"));
    // Saved after the backup, so the main key and the backup both hold the task "Gesichert".
    store.SaveTaskList(TaskListStore::MainKey);
    state.tasks.at(0).SetName(QStringLiteral("Geändert"));

    // Answering No to the reload question keeps the unsaved change in memory.
    messages.setNextAnswer(MessageButton::No);
    commands.ActReloadExecute();
    QCOMPARE(state.tasks.at(0).Name(), QStringLiteral("Geändert"));
    messages.setNextAnswer(MessageButton::Yes);
    // Answering Yes replaces the list with the stored one.
    commands.ActReloadExecute();
    QCOMPARE(state.tasks.size(), 1);
    QCOMPARE(state.tasks.at(0).Name(), QStringLiteral("Gesichert"));
    // A reload picks the next task anew from the reloaded list.
    QCOMPARE(loop.NextTask(), &state.tasks.at(0));

    addTask(state, m_clock, QStringLiteral("Zweite"), eiDaily, 1);
    messages.setNextAnswer(MessageButton::Yes);
    // The restore replaces the two-task list with the backup's single task.
    commands.ActRestoreExecute();
    QCOMPARE(state.tasks.size(), 1);

    // An earlier export is replaced without a question.
    const QString regFile = tree.writeFile(QStringLiteral("Aufgaben.reg"), "alt");
    dialogs.setNextResult(regFile);
    messages.setNextAnswer(MessageButton::Ok);
    commands.ActSaveTasksExecute();
    QCOMPARE(messages.last().heading, QStringLiteral("Aufgabenliste gespeichert"));
    QCOMPARE(messages.last().helpContext, 5);
    // The save dialog is opened with no overwrite question.
    QCOMPARE(dialogs.calls().last().overwrite, FileDialogService::Overwrite::DoNotAsk);
    const QByteArray bytes = tree.readFile(QStringLiteral("Aufgaben.reg"));
    // The export begins with these two bytes, followed by 16-bit text.
    QVERIFY(bytes.startsWith("\xff\xfe"));
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    QVERIFY(text.startsWith(QStringLiteral("Windows Registry Editor Version 5.00\r\n")));
    // The export contains the Backup key's tasks, with Task0 among them.
    QVERIFY(text.contains(QStringLiteral("[HKEY_CURRENT_USER\\Software\\Tembrix\\TembrixScheduler\\Backup\\Task0]")));
}

QTEST_GUILESS_MAIN(TestTaskListStore)
#include "tst_taskliststore.moc"
