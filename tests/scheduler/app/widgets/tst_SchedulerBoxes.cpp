// Tests of the scheduler with real message boxes (offscreen) open: the minute loop goes on while a question or an error box waits.
#include "CommandLine.h"
#include "FakeClock.h"
#include "FakeFileDialogService.h"
#include "QtMessageService.h"
#include "RecordingMessageService.h"
#include "SchedulerApp.h"
#include "StoreCommands.h"
#include "TFrmTbxSchedulerMain.h"
#include "TaskColumns.h"
#include "TaskListView.h"
#include "TDlgTask.h"
#include "TempTree.h"
#include "TmpfsMount.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace platform;
using namespace platform::widgets;
using namespace scheduler::app;
using namespace scheduler::app::widgets;
using namespace scheduler::recurrence;
using namespace scheduler::tasks;
using namespace scheduler::tasks::ui;
using namespace shared;

namespace {

DateTime at(int hour, int minute, int second = 0)
{
    return DateTime::encode(2024, 5, 17, hour, minute, second);
}

// The boxes on screen whose text (heading included) contains `heading`.
QList<QMessageBox *> openBoxes(const QString &heading)
{
    QList<QMessageBox *> boxes;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (box && box->isVisible() && box->text().contains(heading))
            boxes << box;
    }
    return boxes;
}

void press(QMessageBox *box, const QString &caption)
{
    for (QAbstractButton *button : box->buttons()) {
        if (button->text() == caption) {
            button->click();
            return;
        }
    }
}

// Steps run by a timer of their own, so they go on inside whatever event
// loop is running, a box's own included: the test never waits inside the
// code under test.
class Driver final
{
public:
    explicit Driver(std::function<void(int step)> act) : m_act(std::move(act))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { m_act(m_step++); });
        m_timer.start(1200); // a little more than the scheduler's one-second tick
    }
    int step() const { return m_step; }
    void stop() { m_timer.stop(); }

private:
    std::function<void(int step)> m_act;
    QTimer m_timer;
    int m_step = 0;
};

// A task every minute from 10:00 that starts /bin/true.
TTask &addMinutely(SchedulerApp &app, const Clock &clock, const QString &name, bool confirm)
{
    auto task = std::make_unique<TTask>(clock);
    task->SetName(name);
    task->SetCmd(QStringLiteral("/bin/true"));
    task->SetExecItv(eiMinutely);
    task->SetItvCount(1);
    task->SetStartDate(at(10, 0));
    task->SetStartTime(at(10, 0));
    task->SetConfirmExecution(confirm);
    task->RestoreNextExec(at(10, 0));
    return app.state().tasks.append(std::move(task));
}

// A log-off task whose program appends its name to `log`.
TTask &addLogoffWriter(SchedulerApp &app, const Clock &clock, TempTree &tree, const QString &name, bool confirm)
{
    const QString script = tree.writeFile(QStringLiteral("bin/") + name,
                                          QStringLiteral("#!/bin/sh\necho %1 >> '%2'\n")
                                              .arg(name, tree.filePath(QStringLiteral("log")))
                                              .toUtf8());
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    auto task = std::make_unique<TTask>(clock);
    task->SetName(name);
    task->SetCmd(script);
    task->SetExecItv(eiLogoff);
    task->SetConfirmExecution(confirm);
    return app.state().tasks.append(std::move(task));
}

} // namespace

class TestSchedulerBoxes final : public QObject
{
    Q_OBJECT

private slots:
    void minutesGoOnWhileAQuestionIsOpen();
    void minutesGoOnWhileAFailedSaveIsShown();
    void rowShowsTheNewNextRunWhileTheQuestionIsOpen();
    void listIsNotReplacedWhileAQuestionIsOpen_data();
    void listIsNotReplacedWhileAQuestionIsOpen();
    void logoffTasksRunOnceWhenTheSessionEndsAgainDuringTheirQuestion();
    void handedOverTasksAreEditedOneAfterTheOther();
};

// "Frage" asks before each run, "Minütlich" does not; both every minute.
// The question of 10:00 stays open for four minutes.
void TestSchedulerBoxes::minutesGoOnWhileAQuestionIsOpen()
{
    TempTree tree;
    FakeClock clock(at(9, 59, 30));
    QtMessageService messages;
    SchedulerApp app({messages, clock, tree.filePath(QStringLiteral("registry.json")), QString(), {}, {}});
    addMinutely(app, clock, QStringLiteral("Frage"), true);
    addMinutely(app, clock, QStringLiteral("Minütlich"), false);
    app.StartUp(CommandLine{});
    clock.setNow(at(10, 0, 10));

    QSet<QMessageBox *> questions; // every question box that was ever open
    bool answered = false;
    Driver driver([&](int step) {
        const QList<QMessageBox *> open = openBoxes(QStringLiteral("Aufgabe ausführen?"));
        for (QMessageBox *box : open)
            questions.insert(box);
        if (step < 3) {
            clock.setNow(clock.now().addSeconds(60)); // 10:01:10, 10:02:10, 10:03:10
            return;
        }
        // "Ja" to the question open since 10:00; "Nein" to any asked after it.
        for (QMessageBox *box : open)
            press(box, answered ? QStringLiteral("Nein") : QStringLiteral("Ja"));
        answered = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(answered && driver.step() >= 5, 20000);
    driver.stop();

    const TTask &asking = app.state().tasks.at(0);
    const TTask &plain = app.state().tasks.at(1);
    QCOMPARE(plain.CountExec(), 4);      // 10:00 … 10:03, the question open throughout
    QCOMPARE(questions.size(), 1);       // not asked again while its question is open
    QCOMPARE(asking.CountExec(), 1);     // "Ja" runs it once
    QCOMPARE(asking.NextExec(), at(10, 4));
    QVERIFY(openBoxes(QStringLiteral("Aufgabe ausführen?")).isEmpty());
}

// Every save fails (the store's disk turned read-only): the "Fehler" box of
// 10:00 stays open, the minutely task still runs each minute, and the same
// fault is shown in one box only.
void TestSchedulerBoxes::minutesGoOnWhileAFailedSaveIsShown()
{
    TmpfsMount disk(QStringLiteral("1m"));
    if (!disk.isMounted())
        QSKIP("mounting a tmpfs needs root");
    FakeClock clock(at(9, 59, 30));
    QtMessageService messages;
    SchedulerApp app({messages, clock, disk.filePath(QStringLiteral("registry.json")), QString(), {}, {}});
    addMinutely(app, clock, QStringLiteral("Minütlich"), false);
    app.StartUp(CommandLine{});
    QCOMPARE(QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,ro"), disk.path()}),
             0);
    clock.setNow(at(10, 0, 10));

    int errorBoxes = 0;
    bool closed = false;
    Driver driver([&](int step) {
        errorBoxes = std::max(errorBoxes, int(openBoxes(QStringLiteral("Fehler")).size()));
        if (step < 3) {
            clock.setNow(clock.now().addSeconds(60));
        } else {
            // Each later save fails as well; every box that opens is closed.
            closed = true;
            for (QMessageBox *box : openBoxes(QStringLiteral("Fehler")))
                press(box, QStringLiteral("OK"));
        }
    });
    QTRY_VERIFY_WITH_TIMEOUT(closed && driver.step() >= 5, 20000);
    driver.stop();
    // No event is processed from here on: a box of a later failed save
    // goes with the scheduler at the end of this function.
    QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,rw"), disk.path()});

    QCOMPARE(app.state().tasks.at(0).CountExec(), 4);
    QCOMPARE(errorBoxes, 1);
}

// The row of a task whose question is open shows its next run, not the run
// it is asking about.
void TestSchedulerBoxes::rowShowsTheNewNextRunWhileTheQuestionIsOpen()
{
    TempTree tree;
    FakeClock clock(at(9, 59, 30));
    QtMessageService messages;
    FakeFileDialogService dialogs;
    SchedulerApp app({messages, clock, tree.filePath(QStringLiteral("registry.json")), QString(), {}, {}});
    TFrmTbxSchedulerMain window({app, messages, dialogs, clock, [](const QString &) { return QString(); },
                                 tree.filePath(QStringLiteral("bin/TbxScheduler"))});
    TTask &asking = addMinutely(app, clock, QStringLiteral("Frage"), true);
    app.StartUp(CommandLine{});
    window.show();
    auto *list = window.findChild<QTreeWidget *>();
    QVERIFY(list);
    QCOMPARE(list->topLevelItem(0)->text(TaskColumns::NextExec), asking.NextExecText()); // 10:00
    const QString dueText = asking.NextExecText();
    clock.setNow(at(10, 0, 10));

    QString shownWhileAsking;
    bool answered = false;
    Driver driver([&](int) {
        if (answered)
            return;
        const QList<QMessageBox *> boxes = openBoxes(QStringLiteral("Aufgabe ausführen?"));
        if (boxes.isEmpty())
            return;
        shownWhileAsking = list->topLevelItem(0)->text(TaskColumns::NextExec);
        answered = true;
        press(boxes.first(), QStringLiteral("Nein"));
    });
    QTRY_VERIFY_WITH_TIMEOUT(answered, 10000);
    driver.stop();
    QCOMPARE(asking.NextExec(), at(10, 1));
    QVERIFY(shownWhileAsking != dueText);
    QCOMPARE(shownWhileAsking, asking.NextExecText());
}

void TestSchedulerBoxes::listIsNotReplacedWhileAQuestionIsOpen_data()
{
    QTest::addColumn<bool>("logoff");
    QTest::newRow("question of the minute loop") << false;
    QTest::newRow("log-off question that waits") << true;
}

// While "Aufgabe ausführen?" is open, reload and restore are off in the
// menus (the tray's included) and refused when called all the same; the
// task asked about stays in the list. Answered, both are on again.
void TestSchedulerBoxes::listIsNotReplacedWhileAQuestionIsOpen()
{
    QFETCH(bool, logoff);
    TempTree tree;
    FakeClock clock(at(9, 59, 30));
    QtMessageService messages;
    FakeFileDialogService dialogs;
    SchedulerApp app({messages, clock, tree.filePath(QStringLiteral("registry.json")), QString(), {}, {}});
    TFrmTbxSchedulerMain window({app, messages, dialogs, clock, [](const QString &) { return QString(); },
                                 tree.filePath(QStringLiteral("bin/TbxScheduler"))});
    TTask &asking = addMinutely(app, clock, QStringLiteral("Frage"), true);
    if (logoff)
        asking.SetExecItv(eiLogoff);
    app.StartUp(CommandLine{});
    app.SaveTaskList();
    // A backup, so that restoring would really replace the list.
    RecordingMessageService storeMessages;
    StoreCommands commands(app.state(), app.store(), app.loop(), storeMessages, dialogs, {},
                           [&app] { return app.QuestionOpen(); });
    storeMessages.setNextAnswer(MessageButton::Ok);
    commands.ActBackupExecute();
    auto *reload = window.findChild<QAction *>(QStringLiteral("ActReload"));
    auto *restore = window.findChild<QAction *>(QStringLiteral("ActRestore"));
    QVERIFY(reload && restore);
    QVERIFY(reload->isEnabled() && restore->isEnabled());

    bool offWhileAsking = false;
    bool answered = false;
    Driver driver([&](int) {
        const QList<QMessageBox *> boxes = openBoxes(QStringLiteral("Aufgabe ausführen?"));
        if (answered || boxes.isEmpty())
            return;
        offWhileAsking = !reload->isEnabled() && !restore->isEnabled();
        storeMessages.clear();
        storeMessages.setNextAnswer(MessageButton::Ok);
        storeMessages.setNextAnswer(MessageButton::Ok);
        commands.ActReloadExecute();
        commands.ActRestoreExecute();
        answered = true;
        press(boxes.first(), QStringLiteral("Nein"));
    });
    if (logoff)
        app.logoff().ExecuteLogoffTasks(); // waits for the answer inside
    else
        clock.setNow(at(10, 0, 10));
    QTRY_VERIFY_WITH_TIMEOUT(answered, 10000);
    driver.stop();
    QVERIFY(offWhileAsking);
    QCOMPARE(storeMessages.headings(),
             (QStringList{QStringLiteral("Aufgabenliste wird verwendet"), QStringLiteral("Aufgabenliste wird verwendet")}));
    QCOMPARE(app.state().tasks.size(), 1);
    QCOMPARE(&app.state().tasks.at(0), &asking);
    QTRY_VERIFY(reload->isEnabled() && restore->isEnabled());
}

// The session end is held, the log-off tasks start from the event loop and
// the first one asks. While its box is open (a nested event loop), every
// other way to end arrives: the session manager asks again, logind's
// shutdown, a "/logoff" start and SIGTERM. None starts the tasks a second
// time; answered, each has run exactly once.
void TestSchedulerBoxes::logoffTasksRunOnceWhenTheSessionEndsAgainDuringTheirQuestion()
{
    TempTree tree;
    FakeClock clock(at(17, 0));
    QtMessageService messages;
    FakeFileDialogService dialogs;
    SchedulerApp app({messages, clock, tree.filePath(QStringLiteral("registry.json")), QString(), {}, {}});
    TFrmTbxSchedulerMain window({app, messages, dialogs, clock, [](const QString &) { return QString(); },
                                 tree.filePath(QStringLiteral("bin/TbxScheduler"))});
    addLogoffWriter(app, clock, tree, QStringLiteral("Frage"), true);
    addLogoffWriter(app, clock, tree, QStringLiteral("Zweite"), false);
    app.StartUp(CommandLine{});

    bool askedAgain = false;
    bool heldMeanwhile = false;
    int openAtOnce = 0; // most "Aufgabe ausführen?" boxes open at the same time
    Driver driver([&](int) {
        const QList<QMessageBox *> boxes = openBoxes(QStringLiteral("Aufgabe ausführen?"));
        if (boxes.isEmpty())
            return;
        openAtOnce = std::max(openAtOnce, int(boxes.size()));
        if (!askedAgain) {
            askedAgain = true;
            // From an event of its own, so that a second box opened by a
            // second pass would find this driver free to answer it.
            QTimer::singleShot(0, &app, [&] {
                heldMeanwhile = !app.logoff().QueryEndSession();
                app.EndOfSession();
                app.handleMessage(InstanceMessage{InstanceMessage::Type::Logoff, {}});
                app.Terminate();
            });
            return;
        }
        press(boxes.first(), QStringLiteral("Ja"));
    });
    QVERIFY(!app.logoff().QueryEndSession());
    QTRY_VERIFY_WITH_TIMEOUT(app.logoff().LogoffDone(), 15000);
    driver.stop();
    QVERIFY(askedAgain);
    QVERIFY(heldMeanwhile);
    QCOMPARE(openAtOnce, 1);
    QTRY_COMPARE(tree.readFile(QStringLiteral("log")), QByteArray("Frage\nZweite\n"));
    QTest::qWait(300); // a second start would append within this time
    QCOMPARE(tree.readFile(QStringLiteral("log")), QByteArray("Frage\nZweite\n"));
    QVERIFY(app.logoff().QueryEndSession());
}

// Three hand-overs arrive in one read of the channel, and a plain second
// start comes while the first editor is open. One editor at a time, in the
// order the tasks came; each accepted task is stored once.
void TestSchedulerBoxes::handedOverTasksAreEditedOneAfterTheOther()
{
    TempTree tree;
    FakeClock clock(at(9, 0));
    QtMessageService messages;
    FakeFileDialogService dialogs;
    SchedulerApp app({messages, clock, tree.filePath(QStringLiteral("registry.json")), QString(), {}, {}});
    TFrmTbxSchedulerMain window({app, messages, dialogs, clock, [](const QString &) { return QString(); },
                                 tree.filePath(QStringLiteral("bin/TbxScheduler"))});
    app.StartUp(CommandLine{});

    QStringList edited;
    int openAtOnce = 0;
    bool secondStartSent = false;
    Driver driver([&](int) {
        QList<TDlgTask *> editors;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *editor = qobject_cast<TDlgTask *>(widget); editor && editor->isVisible())
                editors << editor;
        }
        openAtOnce = std::max(openAtOnce, int(editors.size()));
        if (editors.isEmpty())
            return;
        if (!secondStartSent) {
            secondStartSent = true;
            app.handleMessage(InstanceMessage{InstanceMessage::Type::Show, {}});
            return; // the posted show comes in the next turn of the loop
        }
        auto *name = editors.first()->findChild<QLineEdit *>(QStringLiteral("EdtName"));
        edited << (name ? name->text() : QString());
        auto *ok = editors.first()->findChild<QPushButton *>(QStringLiteral("BtnOK"));
        QVERIFY(ok != nullptr);
        ok->click();
    });
    for (const QString &name : {QStringLiteral("Eins"), QStringLiteral("Zwei"), QStringLiteral("Drei")})
        app.handleMessage(InstanceMessage::newTask(QStringLiteral("/bin/true|") + name, name));
    QTRY_COMPARE_WITH_TIMEOUT(app.state().tasks.size(), qsizetype(3), 20000);
    QTest::qWait(2500); // a further editor would be answered within two ticks
    driver.stop();
    QCOMPARE(openAtOnce, 1);
    QCOMPARE(edited, (QStringList{QStringLiteral("Eins"), QStringLiteral("Zwei"), QStringLiteral("Drei")}));
    QCOMPARE(app.state().tasks.size(), qsizetype(3));
    QStringList stored;
    for (const auto &task : app.state().tasks)
        stored << task->Name() + QLatin1Char(' ') + task->Params();
    stored.sort();
    QCOMPARE(stored, (QStringList{QStringLiteral("Drei Drei"), QStringLiteral("Eins Eins"), QStringLiteral("Zwei Zwei")}));
}

QTEST_MAIN(TestSchedulerBoxes)
#include "tst_SchedulerBoxes.moc"
