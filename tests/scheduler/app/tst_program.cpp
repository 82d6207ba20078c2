// Tests of the real TbxScheduler process: second start, /close, launching a script, log-off tasks on SIGTERM, logind's shutdown and GNOME's session end, kill -9 during a save.
#include "FakeClock.h"
#include "RegistryStore.h"
#include "RegistryStoreIniFile.h"
#include "TaskListStore.h"
#include "TempTree.h"
#include "TmpfsMount.h"
#include "tst_logindmock.h"

#include <QDBusConnection>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <csignal>

using namespace platform;
using namespace scheduler::app;
using namespace scheduler::recurrence;
using namespace scheduler::tasks;
using namespace shared;

namespace {

// Appends its first argument as a line to $MARK_FILE; addTask makes the task's name that argument,
// so marks.txt holds one line per run naming the task.
const QByteArray TouchScript = "#!/bin/sh\necho \"$1\" >> \"$MARK_FILE\"\n";

} // namespace

class TestProgram final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void secondStartHandsATaskAndCloseEndsIt();
    void madeUpRunLaunchesAScriptAndRecordsOk();
    void sigtermRunsPendingLogoffTasksAndSaves();
    void logindShutdownStartsLogoffTasks();
    void gnomeSessionEndStartsLogoffTasksThenAllowsTheEnd();
    void killDuringSaveLeavesOldOrNewStore();
    void switchAfterAProgramBelongsToTheProgram();
    void failedLastSaveEndsWithAnErrorCode();
    void failedProgramsShowInTheirTasks();
    void damagedStoreBoxHoldsNeitherCloseNorSigterm_data();
    void damagedStoreBoxHoldsNeitherCloseNorSigterm();

private:
    // A store with logging on and the given tasks.
    void writeStore(const std::function<void(SchedulerState &, const Clock &)> &fill);
    // Every process is kept in m_processes so cleanup can kill and delete it; stderr is forwarded
    // unless another mode is given.
    QProcess *start(const QStringList &arguments,
                    QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel);
    int run(const QStringList &arguments);
    QString storeFile() const
    {
        // The same path the started scheduler uses, derived from the XDG_CONFIG_HOME set in init.
        return m_env.value(QStringLiteral("XDG_CONFIG_HOME")) + QStringLiteral("/Tembrix/registry.json");
    }
    QString logText() const { return QString::fromUtf8(m_tree->readFile(QStringLiteral("log.csv"))); }
    QString marks() const { return QString::fromUtf8(m_tree->readFile(QStringLiteral("marks.txt"))); }

    std::unique_ptr<TempTree> m_tree;
    QString m_script;
    QProcessEnvironment m_env;
    QList<QProcess *> m_processes;
};

// Each test gets a fresh tree: a private config home and runtime folder inside it, Qt's offscreen
// platform, and MARK_FILE for the script.
void TestProgram::init()
{
    m_tree = std::make_unique<TempTree>();
    m_script = m_tree->writeFile(QStringLiteral("bin/mark"), TouchScript);
    QFile::setPermissions(m_script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_env = QProcessEnvironment::systemEnvironment();
    m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_tree->makeFolder(QStringLiteral("config")));
    m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_tree->makeFolder(QStringLiteral("run")));
    m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    m_env.insert(QStringLiteral("MARK_FILE"), m_tree->filePath(QStringLiteral("marks.txt")));
    // The variable is set in this process too, matching the child's config home for code in the
    // test that reads it.
    qputenv("XDG_CONFIG_HOME", m_env.value(QStringLiteral("XDG_CONFIG_HOME")).toLocal8Bit());
}

// Any child still running is killed and waited for up to five seconds before it is deleted, so no
// scheduler outlives its test and holds the next test's instance.
void TestProgram::cleanup()
{
    for (QProcess *process : std::as_const(m_processes)) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(5000);
        }
        delete process;
    }
    m_processes.clear();
}

void TestProgram::writeStore(const std::function<void(SchedulerState &, const Clock &)> &fill)
{
    SchedulerState state;
    // The settings turn logging on and send the log to log.csv in the tree, which logText reads.
    state.settings = SchedulerSettings{0, 0, true, true, m_tree->filePath(QStringLiteral("log.csv"))};
    fill(state, SystemClock::instance());
    // The Tembrix folder under the config home does not exist yet, so it is made before the save.
    QDir().mkpath(QFileInfo(storeFile()).absolutePath());
    // Saved with the system clock because the started program runs on real time, so past
    // next-execution dates are due when it starts.
    TaskListStore(state, SystemClock::instance(), storeFile()).SaveTaskList(TaskListStore::MainKey);
}

QProcess *TestProgram::start(const QStringList &arguments, QProcess::ProcessChannelMode channels)
{
    auto *process = new QProcess;
    m_processes << process;
    process->setProcessEnvironment(m_env);
    process->setProcessChannelMode(channels);
    process->start(QStringLiteral(TBXSCHEDULER_PATH), arguments);
    process->waitForStarted();
    return process;
}

// Exit code after a normal end, -1 when the process has not finished within 20 seconds, -2 when it
// crashed or was killed; the member run hides this name, hence the calls as ::run.
int run(QProcess *process)
{
    if (!process->waitForFinished(20000))
        return -1;
    return process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -2;
}

int TestProgram::run(const QStringList &arguments)
{
    return ::run(start(arguments));
}

// Interval count 60, parameters set to the name for the mark script, and nextExec restored as
// given; a date in the past makes the task due right at start.
static void addTask(SchedulerState &state, const Clock &clock, const QString &name, TExecItv kind,
                    const QString &cmd, DateTime nextExec = {})
{
    auto task = std::make_unique<TTask>(clock);
    task->SetName(name);
    task->SetExecItv(kind);
    task->SetItvCount(60);
    task->SetCmd(cmd);
    task->SetParams(name);
    task->RestoreNextExec(nextExec);
    state.tasks.append(std::move(task));
}

void TestProgram::secondStartHandsATaskAndCloseEndsIt()
{
    writeStore([](SchedulerState &, const Clock &) {});
    QProcess *first = start({QStringLiteral("/a")});
    // The start message in the log shows the first instance is up and holds the instance before
    // the second start.
    QTRY_VERIFY_WITH_TIMEOUT(logText().contains(QStringLiteral("Tembrix Scheduler gestartet")), 10000);
    // A second start with a program is handed to the first and must end with 0 itself.
    QCOMPARE(run({QStringLiteral("/opt/Sarvento/Sarvento"), QStringLiteral("/P:/home/anna/Meine Daten/Woche.kvx"),
                  QStringLiteral("/S")}),
             0);
    QTRY_VERIFY_WITH_TIMEOUT(
        logText().contains(QStringLiteral(
            "Neue Aufgabe übergeben: /opt/Sarvento/Sarvento|\"/P:/home/anna/Meine Daten/Woche.kvx\" /S")),
        10000);
    // A handed-over task does not end the first instance; only /close does.
    QCOMPARE(first->state(), QProcess::Running);
    QCOMPARE(run({QStringLiteral("/close")}), 0);
    QCOMPARE(::run(first), 0);
    QVERIFY(logText().contains(QStringLiteral("Tembrix Scheduler beendet")));
}

void TestProgram::madeUpRunLaunchesAScriptAndRecordsOk()
{
    writeStore([this](SchedulerState &state, const Clock &clock) {
        // A minutely task whose next run lay two days back is due at once when the program starts.
        addTask(state, clock, QStringLiteral("Skript"), eiMinutely, m_script, clock.now().addDays(-2));
    });
    QProcess *first = start({QStringLiteral("/a")});
    QTRY_COMPARE_WITH_TIMEOUT(marks(), QStringLiteral("Skript\n"), 10000);
    // The log line for the run ends with a carriage return.
    QTRY_VERIFY_WITH_TIMEOUT(logText().contains(QStringLiteral(";Skript;OK\r")), 10000);
    QCOMPARE(run({QStringLiteral("/close")}), 0);
    QCOMPARE(::run(first), 0);
    // After /close the saved store is read back and must hold the run's result.
    RegistryStoreIniFile ini(storeFile(), TaskListStore::MainKey);
    QCOMPARE(ini.ReadString(QStringLiteral("Task0"), QStringLiteral("LastExecResult"), QString()), QStringLiteral("OK"));
}

void TestProgram::sigtermRunsPendingLogoffTasksAndSaves()
{
    writeStore([this](SchedulerState &state, const Clock &clock) {
        addTask(state, clock, QStringLiteral("Abmeldung"), eiLogoff, m_script);
    });
    QProcess *first = start({QStringLiteral("/a")});
    QTRY_VERIFY_WITH_TIMEOUT(logText().contains(QStringLiteral("Tembrix Scheduler gestartet")), 10000);
    // No mark before the signal: log-off tasks do not run at start.
    QVERIFY(marks().isEmpty());
    first->terminate();
    QCOMPARE(::run(first), 0);
    // The mark is awaited after the exit because the script runs as a process of its own.
    QTRY_COMPARE_WITH_TIMEOUT(marks(), QStringLiteral("Abmeldung\n"), 5000);
    RegistryStoreIniFile ini(storeFile(), TaskListStore::MainKey);
    QCOMPARE(ini.ReadString(QStringLiteral("Task0"), QStringLiteral("LastExecResult"), QString()), QStringLiteral("OK"));
}

void TestProgram::logindShutdownStartsLogoffTasks()
{
    // The logind mock is reset first, so inhibitors of an earlier run cannot satisfy delayHeld.
    const DBusMockObject logind = logindMock();
    QVERIFY(logind.reset());
    writeStore([this](SchedulerState &state, const Clock &clock) {
        addTask(state, clock, QStringLiteral("Herunterfahren"), eiLogoff, m_script);
    });
    QProcess *first = start({QStringLiteral("/a")});
    // True while an inhibitor from TbxScheduler in delay mode is registered with the mock.
    const auto delayHeld = [] {
        for (const MockInhibitor &inhibitor : logindInhibitors()) {
            if (inhibitor.who == QStringLiteral("TbxScheduler") && inhibitor.mode == QStringLiteral("delay"))
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(delayHeld(), 10000);
    QVERIFY(marks().isEmpty());
    // PrepareForShutdown(true) must start the log-off task and then release the delay lock.
    QVERIFY(logind.mockCall(QStringLiteral("EmitSignal"),
                            {QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForShutdown"),
                             QStringLiteral("b"), QVariantList{true}})
                .type()
            == QDBusMessage::ReplyMessage);
    QTRY_COMPARE_WITH_TIMEOUT(marks(), QStringLiteral("Herunterfahren\n"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!delayHeld(), 10000);
    // The shutdown signal alone does not end the scheduler; /close does afterwards.
    QCOMPARE(first->state(), QProcess::Running);
    QCOMPARE(run({QStringLiteral("/close")}), 0);
    QCOMPARE(::run(first), 0);
}

void TestProgram::gnomeSessionEndStartsLogoffTasksThenAllowsTheEnd()
{
    const QString clientPath = QStringLiteral("/org/gnome/SessionManager/Client7");
    const QString clientInterface = QStringLiteral("org.gnome.SessionManager.ClientPrivate");
    SessionBusMock manager(QStringLiteral("org.gnome.SessionManager"), QStringLiteral("/org/gnome/SessionManager"),
                           QStringLiteral("org.gnome.SessionManager"));
    QVERIFY(manager.waitUntilRegistered());
    // RegisterClient creates the client object with an EndSessionResponse method and returns its
    // path, as the real session manager would.
    QVERIFY(manager.object.addMethod(
        QStringLiteral("org.gnome.SessionManager"), QStringLiteral("RegisterClient"), QStringLiteral("ss"),
        QStringLiteral("o"),
        QStringLiteral("self.AddObject('%1', '%2', {}, [('EndSessionResponse', 'bs', '', '')])\n"
                       "ret = dbus.ObjectPath('%1')\n")
            .arg(clientPath, clientInterface)));
    QVERIFY(manager.object.addMethod(QStringLiteral("org.gnome.SessionManager"), QStringLiteral("UnregisterClient"),
                                     QStringLiteral("o"), QString(), QString()));
    const DBusMockObject client(QDBusConnection::sessionBus(), QStringLiteral("org.gnome.SessionManager"), clientPath);
    // Emits a signal from the client object; a signature of "u" is sent only when an argument is
    // given, so Stop goes without one.
    const auto emitOnClient = [&](const QString &name, const QVariantList &arguments) {
        const QString signature = arguments.isEmpty() ? QString() : QStringLiteral("u");
        return client.mockCall(QStringLiteral("EmitSignal"), {clientInterface, name, signature, arguments}).type()
            == QDBusMessage::ReplyMessage;
    };
    // Every EndSessionResponse call the scheduler has made, with its arguments.
    const auto responses = [&] { return client.callsOf(QStringLiteral("EndSessionResponse")); };
    writeStore([this](SchedulerState &state, const Clock &clock) {
        addTask(state, clock, QStringLiteral("Abmeldung"), eiLogoff, m_script);
    });
    // Only this test's child gets the autostart id, since init rebuilds m_env for every test; it
    // must come back as RegisterClient's second argument.
    m_env.insert(QStringLiteral("DESKTOP_AUTOSTART_ID"), QStringLiteral("start-42"));
    QProcess *first = start({QStringLiteral("/a")});

    QTRY_COMPARE_WITH_TIMEOUT(manager.object.callsOf(QStringLiteral("RegisterClient")).size(), 1, 10000);
    QCOMPARE(manager.object.callsOf(QStringLiteral("RegisterClient")).first(),
             (QVariantList{QStringLiteral("TbxScheduler"), QStringLiteral("start-42")}));
    QVERIFY(marks().isEmpty());

    // First request: refused with the reason, and the log-off task starts.
    QVERIFY(emitOnClient(QStringLiteral("QueryEndSession"), {0u}));
    QTRY_COMPARE_WITH_TIMEOUT(responses().size(), 1, 10000);
    QCOMPARE(responses().at(0), (QVariantList{false, QStringLiteral("Es werden geplante Aufgaben ausgeführt.")}));
    QTRY_COMPARE_WITH_TIMEOUT(marks(), QStringLiteral("Abmeldung\n"), 10000);

    // Next request: allowed; the task does not run again.
    QVERIFY(emitOnClient(QStringLiteral("QueryEndSession"), {0u}));
    QTRY_COMPARE_WITH_TIMEOUT(responses().size(), 2, 10000);
    QCOMPARE(responses().at(1), (QVariantList{true, QString()}));

    // The end itself: the list is saved before the answer (the store is
    // removed first, so only a new save can bring it back).
    QVERIFY(QFile::remove(storeFile()));
    QVERIFY(emitOnClient(QStringLiteral("EndSession"), {0u}));
    QTRY_COMPARE_WITH_TIMEOUT(responses().size(), 3, 10000);
    QCOMPARE(responses().at(2), (QVariantList{true, QString()}));
    {
        RegistryStoreIniFile ini(storeFile(), TaskListStore::MainKey);
        QCOMPARE(ini.ReadString(QStringLiteral("Task0"), QStringLiteral("LastExecResult"), QString()),
                 QStringLiteral("OK"));
    }
    // Stop ends the program with 0; the task has run just once and the client unregisters once.
    QVERIFY(emitOnClient(QStringLiteral("Stop"), {}));
    QCOMPARE(::run(first), 0);
    QCOMPARE(marks(), QStringLiteral("Abmeldung\n"));
    QCOMPARE(manager.object.callsOf(QStringLiteral("UnregisterClient")).size(), 1);
}

void TestProgram::killDuringSaveLeavesOldOrNewStore()
{
    // Many tasks make each save take a while; the process is killed at
    // different moments of its start-up saves.
    writeStore([](SchedulerState &state, const Clock &clock) {
        // 1500 tasks due a day back make the start-up saves long enough that a kill can land in
        // the middle of one.
        for (int i = 0; i < 1500; ++i)
            addTask(state, clock, QStringLiteral("A%1").arg(i), eiMinutely, QString(), clock.now().addDays(-1));
    });
    // Each delay kills a new start at a different moment of its start-up saves.
    for (int delay : {50, 120, 200, 300, 450}) {
        QProcess *process = start({QStringLiteral("/a")});
        QTest::qWait(delay);
        process->kill(); // only while it runs: a finished child has no pid left to kill
        process->waitForFinished(5000);
        // The file is whole: it parses, and holds every task.
        RegistryStoreIniFile ini(storeFile(), TaskListStore::MainKey);
        // Whenever the kill came, the file must parse and hold all 1500 tasks, ending with
        // Task1499.
        QCOMPARE(ini.ReadInteger(QStringLiteral("TaskList"), QStringLiteral("Count"), 0), 1500);
        QVERIFY(ini.SectionExists(QStringLiteral("Task1499")));
        // The killed run's lock file is removed so that the next start in the loop begins without
        // it.
        QFile::remove(m_env.value(QStringLiteral("XDG_RUNTIME_DIR")) + QStringLiteral("/TbxScheduler/instance.lock"));
    }
}

// "/close" after a program is the program's parameter: the running
// scheduler receives a new task and goes on.
void TestProgram::switchAfterAProgramBelongsToTheProgram()
{
    writeStore([](SchedulerState &, const Clock &) {});
    QProcess *first = start({QStringLiteral("/a")});
    QTRY_VERIFY_WITH_TIMEOUT(logText().contains(QStringLiteral("Tembrix Scheduler gestartet")), 10000);
    QCOMPARE(run({QStringLiteral("/usr/bin/prog"), QStringLiteral("/close")}), 0);
    QTRY_VERIFY_WITH_TIMEOUT(logText().contains(QStringLiteral("Neue Aufgabe übergeben: /usr/bin/prog|/close")),
                             10000);
    // The pause gives a wrongly obeyed /close time to end the scheduler before the check that it
    // still runs.
    QTest::qWait(500);
    QCOMPARE(first->state(), QProcess::Running);
    QCOMPARE(run({QStringLiteral("/close")}), 0);
    QCOMPARE(::run(first), 0);
}

// The store's disk turns read-only while the scheduler runs; SIGTERM's last
// save fails: reported on stderr, exit code 1 (no crash), no box waited for,
// and the store on disk is the last good one.
void TestProgram::failedLastSaveEndsWithAnErrorCode()
{
    // A 4 MB tmpfs lets the store's disk be remounted read-only during the run; without root the
    // test is skipped.
    TmpfsMount disk(QStringLiteral("4m"));
    if (!disk.isMounted())
        QSKIP("mounting a tmpfs needs root");
    // Both the child and this process use the tmpfs as config home, so writeStore saves there.
    m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), disk.path());
    qputenv("XDG_CONFIG_HOME", disk.path().toLocal8Bit());
    writeStore([this](SchedulerState &state, const Clock &clock) {
        addTask(state, clock, QStringLiteral("Abmeldung"), eiLogoff, m_script);
    });
    const QByteArray before = [this] {
        QFile file(storeFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QVERIFY(!before.isEmpty());

    // Separate channels so the scheduler's stderr can be read after it ends.
    QProcess *first = start({QStringLiteral("/a")}, QProcess::SeparateChannels);
    QTRY_VERIFY_WITH_TIMEOUT(logText().contains(QStringLiteral("Tembrix Scheduler gestartet")), 10000);
    QCOMPARE(QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,ro"), disk.path()}),
             0);
    first->terminate();
    const int code = ::run(first);
    // The disk is made writable again before any check, since a failing QCOMPARE returns at once.
    QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,rw"), disk.path()});
    QCOMPARE(code, 1);
    QCOMPARE(marks(), QStringLiteral("Abmeldung\n")); // the log-off task still ran
    const QString said = QString::fromLocal8Bit(first->readAllStandardError());
    QVERIFY2(said.contains(QStringLiteral("Die Aufgabenliste konnte beim Beenden nicht gespeichert werden")),
             qPrintable(said));
    QFile file(storeFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

// Made-up runs of programs that fail in different ways: each task's result,
// its log line and the store say how the program ended; a program still
// running when the scheduler ends keeps "OK".
void TestProgram::failedProgramsShowInTheirTasks()
{
#ifndef SARVENTO_PATH
    QSKIP("built without the backup program");
#else
    // Each script marks its run like TouchScript and then ends in its own way through the appended
    // line.
    const auto script = [this](const QString &name, const QByteArray &end) {
        const QString path = m_tree->writeFile(QStringLiteral("bin/") + name, TouchScript + end + '\n');
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    };
    const QString fails = script(QStringLiteral("fails"), "exit 4");
    // The shell kills itself with signal 9, so the result must name that signal.
    const QString killed = script(QStringLiteral("killed"), "kill -KILL $$");
    // exec replaces the shell with a sleep still running when /close arrives; that task's result
    // stays OK.
    const QString sleeps = script(QStringLiteral("sleeps"), "exec sleep 30");
    m_tree->makeFolder(QStringLiteral("quelle"));
    // The profile backs up the quelle folder to a BackupDir that does not exist; the test expects
    // that task's run to end with exit code 3.
    const QString profile = m_tree->writeFile(
        QStringLiteral("Woche.kvx"),
        "[Options]\nBackupDir=/mnt/sarvento-nicht-eingesteckt/Sicherung/\n[Info]\nLblLastDate=keine\nLblCount=7\n"
        "[Backup]\n0=" + m_tree->filePath(QStringLiteral("quelle/")).toUtf8() + "|*.*||Ja|\n");
    writeStore([&](SchedulerState &state, const Clock &clock) {
        const DateTime missed = clock.now().addDays(-2);
        addTask(state, clock, QStringLiteral("Exitcode"), eiMinutely, fails, missed);
        addTask(state, clock, QStringLiteral("Signal"), eiMinutely, killed, missed);
        addTask(state, clock, QStringLiteral("Läuft"), eiMinutely, sleeps, missed);
        addTask(state, clock, QStringLiteral("Sicherung"), eiMinutely, QStringLiteral(SARVENTO_PATH), missed);
        // Task index 3 is Sicherung; its parameters become the profile switches, with /P: quoted
        // in case the path holds blanks.
        state.tasks.at(3).SetParams(QStringLiteral("\"/P:%1\" /S /X /F").arg(profile));
    });
    QProcess *first = start({QStringLiteral("/a")});
    for (const char *line : {";Exitcode;Beendet mit Exitcode 4\r", ";Signal;Beendet durch Signal 9\r",
                             ";Sicherung;Beendet mit Exitcode 3\r"})
        QTRY_VERIFY2_WITH_TIMEOUT(logText().contains(QString::fromUtf8(line)), qPrintable(logText()), 15000);
    QVERIFY(marks().contains(QStringLiteral("Läuft\n")));
    QCOMPARE(run({QStringLiteral("/close")}), 0);
    QCOMPARE(::run(first), 0);

    RegistryStoreIniFile ini(storeFile(), TaskListStore::MainKey);
    QMap<QString, QString> results;
    // Results are keyed by task name, so the order of the tasks in the saved store does not
    // matter.
    for (int i = 0; i < 4; ++i) {
        const QString section = QStringLiteral("Task%1").arg(i);
        results.insert(ini.ReadString(section, QStringLiteral("Name"), QString()),
                       ini.ReadString(section, QStringLiteral("LastExecResult"), QString()));
    }
    QCOMPARE(results, (QMap<QString, QString>{{QStringLiteral("Exitcode"), QStringLiteral("Beendet mit Exitcode 4")},
                                              {QStringLiteral("Signal"), QStringLiteral("Beendet durch Signal 9")},
                                              {QStringLiteral("Läuft"), QStringLiteral("OK")},
                                              {QStringLiteral("Sicherung"), QStringLiteral("Beendet mit Exitcode 3")}}));
#endif
}

void TestProgram::damagedStoreBoxHoldsNeitherCloseNorSigterm_data()
{
    QTest::addColumn<bool>("bySignal");
    QTest::newRow("/close") << false;
    QTest::newRow("SIGTERM") << true;
}

// The start-up box about a damaged store is open: an acknowledged "/close"
// and a SIGTERM end the program all the same, and the damaged file stays.
void TestProgram::damagedStoreBoxHoldsNeitherCloseNorSigterm()
{
    QFETCH(bool, bySignal);
    // Text that is no valid JSON, so the start-up reports a damaged store.
    m_tree->writeFile(QStringLiteral("config/Tembrix/registry.json"), "{ kaputt");
    QProcess *first = start({QStringLiteral("/a")});
    const QString socket = m_env.value(QStringLiteral("XDG_RUNTIME_DIR")) + QStringLiteral("/TbxScheduler/instance.socket");
    // The socket's existence shows the instance has claimed its folder and can take /close.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket), 10000);
    QTest::qWait(500); // the box is open by now
    if (bySignal)
        first->terminate();
    else
        QCOMPARE(run({QStringLiteral("/close")}), 0);
    QCOMPARE(::run(first), 0);
    // Neither way of ending may overwrite the damaged file with a new save.
    QCOMPARE(m_tree->readFile(QStringLiteral("config/Tembrix/registry.json")), QByteArray("{ kaputt"));
}

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
