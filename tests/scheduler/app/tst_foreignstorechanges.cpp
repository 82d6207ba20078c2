// Another process changes the scheduler's store file while the scheduler runs: the running scheduler shows
// the change and its own later saves keep it; a removed, damaged or unreadable file leaves the list as it is.
#include "CommandLine.h"
#include "FakeClock.h"
#include "RecordingMessageService.h"
#include "SchedulerApp.h"
#include "TaskListStore.h"
#include "TempTree.h"

#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using namespace platform;
using namespace scheduler::app;
using namespace scheduler::recurrence;
using namespace scheduler::tasks;
using namespace shared;

namespace {

// Name and command of every task, in list order.
QStringList describe(const TaskList &tasks)
{
    QStringList lines;
    for (const auto &task : tasks)
        lines.append(task->Name() + QLatin1Char('=') + task->Cmd());
    return lines;
}

QStringList sorted(QStringList lines)
{
    lines.sort();
    return lines;
}

TTask *findTask(const TaskList &tasks, const QString &name)
{
    for (const auto &task : tasks) {
        if (task->Name() == name)
            return task.get();
    }
    return nullptr;
}

// What a second scheduler, or a tool working like it, does to the store file.
enum class Change { Command, Added, Removed };

} // namespace

Q_DECLARE_METATYPE(Change)

class TestForeignStoreChanges final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void changeShowsAndLaterSavesKeepIt_data();
    void changeShowsAndLaterSavesKeepIt();
    void saveBeforeTheWatchFiresKeepsTheChange();
    void runStatusOfTheSchedulerJoinsTheOtherSettings();
    void openEditorKeepsBothVersions_data();
    void openEditorKeepsBothVersions();
    void ownSavesLeaveTheWatchQuiet();
    void lostStoreFileKeepsTheList_data();
    void lostStoreFileKeepsTheList();

private:
    // Tasks "A", "B", "C"; without `creationRecorded` all have DatErst 0, as tasks taken over from the ini file.
    void writeInitialStore(bool creationRecorded = true);
    void startApp();
    // Loads the store like a second program, applies `change` to task "B", saves.
    void changeByOtherProgram(Change change);
    QStringList storedTasks() const;

    FakeClock m_clock{DateTime::encode(2024, 5, 17, 8, 5, 33)};
    std::unique_ptr<TempTree> m_tree;
    QString m_file;
    RecordingMessageService m_messages;
    std::unique_ptr<SchedulerApp> m_app;
};

void TestForeignStoreChanges::init()
{
    m_tree = std::make_unique<TempTree>();
    m_file = m_tree->filePath(QStringLiteral("Tembrix/registry.json"));
    m_messages.clear();
    writeInitialStore();
    startApp();
}

void TestForeignStoreChanges::cleanup()
{
    m_app.reset();
    m_tree.reset();
}

void TestForeignStoreChanges::writeInitialStore(bool creationRecorded)
{
    SchedulerState state;
    int minute = 0;
    for (const QString &name : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}) {
        auto task = std::make_unique<TTask>(m_clock);
        task->SetName(name);
        task->SetCmd(QStringLiteral("/bin/true"));
        task->SetExecItv(eiDaily);
        if (creationRecorded)
            task->SetDatErst(DateTime::encode(2024, 1, 2, 10, minute++));
        task->Reset();
        state.tasks.append(std::move(task));
    }
    TaskListStore(state, m_clock, m_file).SaveTaskList(TaskListStore::MainKey);
}

void TestForeignStoreChanges::startApp()
{
    m_app = std::make_unique<SchedulerApp>(
        SchedulerApp::Services{m_messages, m_clock, m_file, m_tree->filePath(QStringLiteral("kein.ini")), {}, {}});
    m_app->StartUp(CommandLine{});
    QCOMPARE(describe(m_app->state().tasks), (QStringList{"A=/bin/true", "B=/bin/true", "C=/bin/true"}));
}

void TestForeignStoreChanges::changeByOtherProgram(Change change)
{
    SchedulerState state;
    TaskListStore other(state, m_clock, m_file);
    other.LoadTaskList(TaskListStore::MainKey);
    TTask *b = findTask(state.tasks, QStringLiteral("B"));
    QVERIFY(b);
    switch (change) {
    case Change::Command:
        b->SetCmd(QStringLiteral("/bin/anders"));
        break;
    case Change::Added: {
        auto task = std::make_unique<TTask>(m_clock);
        task->SetName(QStringLiteral("D"));
        task->SetCmd(QStringLiteral("/bin/neu"));
        task->SetDatErst(DateTime::encode(2024, 5, 17, 8, 0));
        state.tasks.append(std::move(task));
        break;
    }
    case Change::Removed:
        state.tasks.remove(state.tasks.indexOf(b));
        break;
    }
    other.SaveTaskList(TaskListStore::MainKey, true);
}

QStringList TestForeignStoreChanges::storedTasks() const
{
    SchedulerState state;
    TaskListStore(state, m_clock, m_file).LoadTaskList(TaskListStore::MainKey);
    return sorted(describe(state.tasks));
}

void TestForeignStoreChanges::changeShowsAndLaterSavesKeepIt_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("creationRecorded"); // else the tasks are told apart by their order
    QTest::addColumn<QStringList>("expected");  // after the scheduler renamed "A" to "A2"
    for (const bool recorded : {true, false}) {
        const char *suffix = recorded ? "" : ", no creation moments";
        QTest::addRow("command changed%s", suffix)
            << Change::Command << recorded << QStringList{"A2=/bin/true", "B=/bin/anders", "C=/bin/true"};
        QTest::addRow("task added%s", suffix)
            << Change::Added << recorded << QStringList{"A2=/bin/true", "B=/bin/true", "C=/bin/true", "D=/bin/neu"};
        QTest::addRow("task removed%s", suffix)
            << Change::Removed << recorded << QStringList{"A2=/bin/true", "C=/bin/true"};
    }
}

void TestForeignStoreChanges::changeShowsAndLaterSavesKeepIt()
{
    QFETCH(Change, change);
    QFETCH(bool, creationRecorded);
    QFETCH(QStringList, expected);
    if (!creationRecorded) {
        m_app.reset();
        writeInitialStore(false);
        startApp();
    }
    QSignalSpy listChanged(m_app.get(), &SchedulerApp::listChanged);
    changeByOtherProgram(change);

    // Shown once the watch on the store has fired.
    QVERIFY(listChanged.wait(5000));
    QStringList shown = expected;
    shown.replaceInStrings(QStringLiteral("A2="), QStringLiteral("A="));
    QCOMPARE(sorted(describe(m_app->state().tasks)), shown);
    QVERIFY(m_messages.requests().isEmpty());

    // The user changes another task; its save keeps the other program's change.
    m_app->commands().RenameTask(*findTask(m_app->state().tasks, QStringLiteral("A")), QStringLiteral("A2"));
    QCOMPARE(storedTasks(), expected);
    QCOMPARE(sorted(describe(m_app->state().tasks)), expected);
}

void TestForeignStoreChanges::saveBeforeTheWatchFiresKeepsTheChange()
{
    // No event is handled between the other program's save and the
    // scheduler's: the save itself takes the change in.
    changeByOtherProgram(Change::Command);
    m_app->commands().RenameTask(*findTask(m_app->state().tasks, QStringLiteral("C")), QStringLiteral("C2"));
    const QStringList expected{"A=/bin/true", "B=/bin/anders", "C2=/bin/true"};
    QCOMPARE(storedTasks(), expected);
    QCOMPARE(sorted(describe(m_app->state().tasks)), expected);
}

void TestForeignStoreChanges::runStatusOfTheSchedulerJoinsTheOtherSettings()
{
    TTask *b = findTask(m_app->state().tasks, QStringLiteral("B"));
    const int runsBefore = b->CountExec();
    changeByOtherProgram(Change::Command);
    // The scheduler runs "B" and stores its last run before it saw the change.
    m_app->commands().ExecuteTask(*b);

    SchedulerState stored;
    TaskListStore(stored, m_clock, m_file).LoadTaskList(TaskListStore::MainKey);
    const TTask *storedB = findTask(stored.tasks, QStringLiteral("B"));
    QVERIFY(storedB);
    QCOMPARE(storedB->Cmd(), QStringLiteral("/bin/anders"));
    QCOMPARE(storedB->CountExec(), runsBefore + 1);
    QCOMPARE(storedB->LastExec(), DateTime::encode(2024, 5, 17, 8, 5)); // stored to the minute
    QCOMPARE(stored.tasks.size(), 3);
}

void TestForeignStoreChanges::openEditorKeepsBothVersions_data()
{
    QTest::addColumn<QString>("edited");
    QTest::addColumn<Change>("change"); // of "B"
    QTest::addColumn<QStringList>("whileOpen");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("changed while edited")
        << "B" << Change::Command << QStringList{"A=/bin/true", "B=/bin/anders", "B=/bin/true", "C=/bin/true"}
        << QStringList{"A=/bin/true", "B=/bin/anders", "B=/bin/vom-nutzer", "C=/bin/true"};
    QTest::newRow("removed while edited") << "B" << Change::Removed
                                          << QStringList{"A=/bin/true", "B=/bin/true", "C=/bin/true"}
                                          << QStringList{"A=/bin/true", "B=/bin/vom-nutzer", "C=/bin/true"};
    // The tasks after the removed one move up a section: each is still itself.
    QTest::newRow("the one before removed while edited")
        << "C" << Change::Removed << QStringList{"A=/bin/true", "C=/bin/true"}
        << QStringList{"A=/bin/true", "C=/bin/vom-nutzer"};
}

void TestForeignStoreChanges::openEditorKeepsBothVersions()
{
    QFETCH(QString, edited);
    QFETCH(Change, change);
    QFETCH(QStringList, whileOpen);
    QFETCH(QStringList, expected);
    QStringList shownWhileOpen;
    m_app->setTaskEditor([&](TTask &task) {
        changeByOtherProgram(change);
        m_app->TakeInStoreChanges();
        shownWhileOpen = sorted(describe(m_app->state().tasks));
        task.SetCmd(QStringLiteral("/bin/vom-nutzer"));
        return TaskCommands::EditOutcome{true, true};
    });
    QVERIFY(m_app->commands().EditTask(*findTask(m_app->state().tasks, edited)));
    QCOMPARE(shownWhileOpen, whileOpen);
    QCOMPARE(sorted(describe(m_app->state().tasks)), expected);
    QCOMPARE(storedTasks(), expected);
}

// The scheduler's own save, and the lock file its look at the store makes,
// are no change of another process: no look follows on another.
void TestForeignStoreChanges::ownSavesLeaveTheWatchQuiet()
{
    QFileSystemWatcher folder({QFileInfo(m_file).absolutePath()});
    QSignalSpy folderChanged(&folder, &QFileSystemWatcher::directoryChanged);
    QSignalSpy listChanged(m_app.get(), &SchedulerApp::listChanged);
    m_app->commands().RenameTask(*findTask(m_app->state().tasks, QStringLiteral("C")), QStringLiteral("C2"));
    QVERIFY(folderChanged.wait(5000));
    QTest::qWait(1000); // the watch has looked at the saved file
    folderChanged.clear();
    QTest::qWait(500);
    QCOMPARE(folderChanged.count(), 0);
    QCOMPARE(listChanged.count(), 0);
    QVERIFY(m_messages.requests().isEmpty());
}

void TestForeignStoreChanges::lostStoreFileKeepsTheList_data()
{
    QTest::addColumn<QString>("loss");
    QTest::addColumn<bool>("savedAgain"); // the scheduler's next save writes the list
    QTest::newRow("removed") << QStringLiteral("removed") << true;
    QTest::newRow("damaged") << QStringLiteral("damaged") << false;
    QTest::newRow("unreadable (a folder now)") << QStringLiteral("folder") << false;
}

void TestForeignStoreChanges::lostStoreFileKeepsTheList()
{
    QFETCH(QString, loss);
    QFETCH(bool, savedAgain);
    m_messages.setUnscriptedAnswer(MessageButton::Ok);
    QVERIFY(QFile::remove(m_file));
    if (loss == QLatin1String("damaged"))
        m_tree->writeFile(QStringLiteral("Tembrix/registry.json"), "{\"HKEY_CURRENT_USER\": [");
    else if (loss == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(m_file));

    QTRY_VERIFY_WITH_TIMEOUT(!m_messages.requests().isEmpty(), 5000);
    QCOMPARE(m_messages.requests().first().heading, QStringLiteral("Fehler"));
    QVERIFY2(m_messages.requests().first().text.contains(m_file), qPrintable(m_messages.requests().first().text));
    const QStringList all{"A=/bin/true", "B=/bin/true", "C=/bin/true"};
    QCOMPARE(describe(m_app->state().tasks), all);

    m_app->commands().RenameTask(*findTask(m_app->state().tasks, QStringLiteral("C")), QStringLiteral("C"));
    QCOMPARE(describe(m_app->state().tasks), all);
    if (savedAgain)
        QCOMPARE(storedTasks(), all);
    else if (loss == QLatin1String("damaged"))
        QCOMPARE(m_tree->readFile(QStringLiteral("Tembrix/registry.json")), QByteArray("{\"HKEY_CURRENT_USER\": ["));
    else
        QVERIFY(QFileInfo(m_file).isDir());
}

QTEST_GUILESS_MAIN(TestForeignStoreChanges)
#include "tst_foreignstorechanges.moc"
