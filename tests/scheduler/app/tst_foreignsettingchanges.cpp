// Another process changes the pause flag, the settings or the sort state in the scheduler's store while the
// scheduler runs: the scheduler takes them in and acts on them, and its own later saves keep them; a value the
// user changed as well keeps the user's, and the other one goes to the debug log.
#include "CommandLine.h"
#include "FakeClock.h"
#include "RecordingMessageService.h"
#include "RegistryStoreIniFile.h"
#include "SchedulerApp.h"
#include "StderrCapture.h"
#include "TaskListStore.h"
#include "TempTree.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace platform;
using namespace scheduler::app;
using namespace scheduler::recurrence;
using namespace scheduler::tasks;
using namespace shared;

namespace {

// Section and key names under which the tests write as the other program, and under which they
// read back what the scheduler saved.
const QString Common = QStringLiteral("Common");
const QString Paused = QStringLiteral("Paused");
const QString LvTasks = QStringLiteral("LvTasks");
const QString SortDirection = QStringLiteral("SortDirection");
const QString FrmInfo = QStringLiteral("FrmInfo");

// Names are returned in list order, so a comparison checks the order as well as the members, as
// the sort test needs.
QStringList names(const TaskList &tasks)
{
    QStringList list;
    for (const auto &task : tasks)
        list.append(task->Name());
    return list;
}

// This sums CountExec over all tasks, so 0 means no task has run yet.
int runsOf(const TaskList &tasks)
{
    int runs = 0;
    for (const auto &task : tasks)
        runs += task->CountExec();
    return runs;
}

} // namespace

class TestForeignSettingChanges final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pauseFromOutsideStopsAndResumesRuns();
    void settingsFromOutsideTakeEffect();
    void sortStateFromOutsideReordersTheList();
    void confirmedSettingWinsOnlyForItsValue_data();
    void confirmedSettingWinsOnlyForItsValue();

private:
    // Writes like a second program: one locked read-modify-write, the file replaced atomically.
    void writeByOtherProgram(const std::function<void(RegistryStoreIniFile &ini)> &change);
    // A new RegistryStoreIniFile is built on the store file at each call, under the main key.
    RegistryStoreIniFile stored() const { return RegistryStoreIniFile(m_file, TaskListStore::MainKey); }
    // A save of the scheduler that changes none of the values under test.
    void saveByScheduler();

    // The clock starts at 08:05:33 and the tasks start at 20:00, so no task is due at init and
    // runsOf starts at 0.
    FakeClock m_clock{DateTime::encode(2024, 5, 17, 8, 5, 33)};
    std::unique_ptr<TempTree> m_tree;
    QString m_file;
    RecordingMessageService m_messages;
    std::unique_ptr<SchedulerApp> m_app;
};

void TestForeignSettingChanges::init()
{
    // Each test gets a fresh temporary tree and its own store file, so no test sees another's
    // changes or saved state.
    m_tree = std::make_unique<TempTree>();
    m_file = m_tree->filePath(QStringLiteral("Tembrix/registry.json"));
    m_messages.clear();
    SchedulerState state;
    int minute = 0;
    // Three daily tasks, A, B and C, with creation moments at 10:00, 10:01 and 10:02, so each one
    // has a distinct and ordered creation time.
    for (const QString &name : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}) {
        auto task = std::make_unique<TTask>(m_clock);
        task->SetName(name);
        task->SetCmd(QStringLiteral("/bin/true"));
        task->SetExecItv(eiDaily);
        task->SetStartTime(DateTime::encode(2024, 5, 17, 20, 0));
        task->SetDatErst(DateTime::encode(2024, 1, 2, 10, minute++));
        task->Reset();
        state.tasks.append(std::move(task));
    }
    // The store is written before the app exists, so StartUp loads exactly these three tasks from
    // it.
    TaskListStore(state, m_clock, m_file).SaveTaskList(TaskListStore::MainKey);

    // The second path points at a file in the tree that these tests never create.
    m_app = std::make_unique<SchedulerApp>(
        SchedulerApp::Services{m_messages, m_clock, m_file, m_tree->filePath(QStringLiteral("kein.ini")), {}, {}});
    m_app->StartUp(CommandLine{});
    QCOMPARE(names(m_app->state().tasks), (QStringList{"A", "B", "C"}));
    QVERIFY(!m_app->loop().Paused());
    QCOMPARE(runsOf(m_app->state().tasks), 0);
}

void TestForeignSettingChanges::cleanup()
{
    // The app is reset before the tree, so the app is gone before the folder holding its store is
    // removed.
    m_app.reset();
    m_tree.reset();
}

void TestForeignSettingChanges::writeByOtherProgram(const std::function<void(RegistryStoreIniFile &ini)> &change)
{
    RegistryStoreIniFile ini(m_file, TaskListStore::MainKey);
    // The change runs between beginUpdate and endUpdate, so all of its writes reach the file in
    // one update.
    ini.beginUpdate();
    change(ini);
    ini.endUpdate();
}

void TestForeignSettingChanges::saveByScheduler()
{
    // The first task gets "2" appended: "A" becomes "A2", or "C" becomes "C2" once the list is
    // reversed.
    TTask &task = m_app->state().tasks.at(0);
    m_app->commands().RenameTask(task, task.Name() + QLatin1Char('2'));
}

void TestForeignSettingChanges::pauseFromOutsideStopsAndResumesRuns()
{
    QSignalSpy pauseChanged(m_app.get(), &SchedulerApp::pauseChanged);
    writeByOtherProgram([](RegistryStoreIniFile &ini) { ini.WriteBool(Common, Paused, true); });
    // The app learns of the outside write only by itself, so the test waits up to 5 s for
    // pauseChanged; the signal's argument is the new paused state.
    QVERIFY(pauseChanged.wait(5000));
    QCOMPARE(pauseChanged.takeFirst().at(0).toBool(), true);
    QVERIFY(m_app->loop().Paused());

    // Every task is due, but the paused minute loop runs none.
    m_clock.advanceDays(2);
    m_app->loop().TimerStartTimer();
    QCOMPARE(runsOf(m_app->state().tasks), 0);
    // The scheduler's own save must keep the foreign Paused value rather than write back an older
    // one.
    saveByScheduler();
    QCOMPARE(stored().ReadBool(Common, Paused, false), true);

    writeByOtherProgram([](RegistryStoreIniFile &ini) { ini.WriteBool(Common, Paused, false); });
    QVERIFY(pauseChanged.wait(5000));
    QCOMPARE(pauseChanged.takeFirst().at(0).toBool(), false);
    m_app->loop().TimerStartTimer();
    // Once unpaused, the same step runs at least one due task.
    QVERIFY(runsOf(m_app->state().tasks) > 0);
    QCOMPARE(stored().ReadBool(Common, Paused, true), false);
}

void TestForeignSettingChanges::settingsFromOutsideTakeEffect()
{
    const QString logFile = m_tree->filePath(QStringLiteral("protokoll.csv"));
    // A settings change is reported through stateLoaded, not through pauseChanged.
    QSignalSpy stateLoaded(m_app.get(), &SchedulerApp::stateLoaded);
    writeByOtherProgram([&](RegistryStoreIniFile &ini) {
        ini.WriteBool(FrmInfo, QStringLiteral("ChkUseLogfile"), true);
        ini.WriteString(FrmInfo, QStringLiteral("EdtLogfilePath"), logFile);
        ini.WriteInteger(FrmInfo, QStringLiteral("EdtDelay"), 30);
        ini.WriteInteger(FrmInfo, QStringLiteral("RadTouchMode"), 1);
    });
    QVERIFY(stateLoaded.wait(5000));

    // The execution log now goes to the file the other program set.
    m_app->commands().ExecuteTask(m_app->state().tasks.at(1));
    QFile log(logFile);
    QVERIFY2(log.open(QIODevice::ReadOnly), qPrintable(logFile));
    QVERIFY2(log.readAll().contains(";B;"), qPrintable(logFile));
    QCOMPARE(m_app->state().settings.EdtDelay, 30);
    QCOMPARE(m_app->state().settings.RadTouchMode, 1);

    saveByScheduler();
    const RegistryStoreIniFile ini = stored();
    QCOMPARE(ini.ReadBool(FrmInfo, QStringLiteral("ChkUseLogfile"), false), true);
    QCOMPARE(ini.ReadString(FrmInfo, QStringLiteral("EdtLogfilePath"), QString()), logFile);
    QCOMPARE(ini.ReadInteger(FrmInfo, QStringLiteral("EdtDelay"), 0), 30);
    QCOMPARE(ini.ReadInteger(FrmInfo, QStringLiteral("RadTouchMode"), 0), 1);
    // Task0's name "A2" shows that this save wrote the rename and also kept the foreign settings.
    QCOMPARE(ini.ReadString(QStringLiteral("Task0"), QStringLiteral("Name"), QString()), QStringLiteral("A2"));
    // No dialog or message reached the user during any of this.
    QVERIFY(m_messages.requests().isEmpty());
}

void TestForeignSettingChanges::sortStateFromOutsideReordersTheList()
{
    QSignalSpy listChanged(m_app.get(), &SchedulerApp::listChanged);
    writeByOtherProgram(
        [](RegistryStoreIniFile &ini) { ini.WriteInteger(LvTasks, SortDirection, 1); });
    QVERIFY(listChanged.wait(5000));
    // With direction 1 the list comes out as C, B, A, the reverse of the creation order.
    QCOMPARE(names(m_app->state().tasks), (QStringList{"C", "B", "A"}));

    saveByScheduler();
    QCOMPARE(stored().ReadInteger(LvTasks, SortDirection, 0), 1);
    // Task0 is now "C", so the rename stores "C2"; the saved order follows the new sort.
    QCOMPARE(stored().ReadString(QStringLiteral("Task0"), QStringLiteral("Name"), QString()), QStringLiteral("C2"));
}

void TestForeignSettingChanges::confirmedSettingWinsOnlyForItsValue_data()
{
    // The two rows cover both timings: the watch reloads before the confirmation, or the
    // confirming save itself merges the foreign change.
    QTest::addColumn<bool>("watchFiresFirst"); // else the confirming save takes the other change in
    QTest::newRow("taken in while the dialog is open") << true;
    QTest::newRow("taken in by the confirming save") << false;
}

void TestForeignSettingChanges::confirmedSettingWinsOnlyForItsValue()
{
    QFETCH(bool, watchFiresFirst);
    // The settings dialog opens with what the scheduler has; meanwhile the
    // other program sets the delay and the debug log.
    const SchedulerSettings shown = m_app->state().settings;
    QCOMPARE(shown.EdtDelay, 0);
    QCOMPARE(shown.ChkDebugLog, false);
    QSignalSpy stateLoaded(m_app.get(), &SchedulerApp::stateLoaded);
    writeByOtherProgram([](RegistryStoreIniFile &ini) {
        ini.WriteInteger(FrmInfo, QStringLiteral("EdtDelay"), 99);
        ini.WriteBool(FrmInfo, QStringLiteral("ChkDebugLog"), true);
    });
    // In the second row there is no wait, so the confirmation happens before the watch has
    // reloaded.
    if (watchFiresFirst)
        QVERIFY(stateLoaded.wait(5000));

    // The user changed the delay only.
    SchedulerSettings confirmed = shown;
    confirmed.EdtDelay = 5;
    // The capture collects the debug output written during the confirmation.
    StderrCapture debugLog;
    m_app->SettingsConfirmed(shown, confirmed);

    // The delay, which the user changed, keeps the user's 5 over the other program's 99. The
    // debug-log flag, which the user left alone, takes the other program's true.
    QCOMPARE(m_app->state().settings.EdtDelay, 5);
    QCOMPARE(m_app->state().settings.ChkDebugLog, true);
    const RegistryStoreIniFile ini = stored();
    QCOMPARE(ini.ReadInteger(FrmInfo, QStringLiteral("EdtDelay"), 0), 5);
    QCOMPARE(ini.ReadBool(FrmInfo, QStringLiteral("ChkDebugLog"), false), true);
    const QByteArray logged = debugLog.text();
    // The losing foreign value is logged as section\key = value. ChkDebugLog had no conflict, so
    // nothing is logged for it.
    QVERIFY2(logged.contains("FrmInfo\\EdtDelay = 99"), logged.constData());
    QVERIFY2(!logged.contains("ChkDebugLog"), logged.constData());
    QVERIFY(m_messages.requests().isEmpty());
}

QTEST_GUILESS_MAIN(TestForeignSettingChanges)
#include "tst_foreignsettingchanges.moc"
