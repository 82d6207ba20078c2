// The real scheduler window driven through its widgets: task commands, editor per kind, sorting, pause marker, settings, tray, autostart, layout.
#include "SchedulerWindowFixture.h"

#include "AutostartEntry.h"
#include "RegistryStoreIniFile.h"
#include "SchedulerTray.h"
#include "TDlgTask.h"
#include "TFrmInfo.h"
#include "TLogger.h"
#include "TaskListStore.h"
#include "TaskListView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTimeEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

using namespace platform;
using namespace scheduler::app;
using namespace scheduler::app::widgets;
using namespace scheduler::recurrence;
using namespace scheduler::tasks;
using namespace scheduler::tasks::ui;
using namespace shared;

namespace {

// Looks up a child widget of the dialog by object name and aborts the whole test run through
// qFatal when none exists, so a renamed widget stops the run at once instead of crashing later on
// a null pointer.
template <class T>
T *in(QWidget *dialog, const char *name)
{
    T *widget = dialog->findChild<T *>(QLatin1String(name));
    if (widget == nullptr)
        qFatal("no child %s", name);
    return widget;
}

// Collects the column 0 text of each top-level row in the order the tree shows them, which is how
// the tests compare the visible sort order.
QStringList rowNames(const QTreeWidget *tree)
{
    QStringList names;
    for (int row = 0; row < tree->topLevelItemCount(); ++row)
        names << tree->topLevelItem(row)->text(0);
    return names;
}

// Writes a shell script that exits with 0 under bin/ in the temporary tree and adds owner execute
// permission, so the run actions can actually start it.
QString executableScript(TempTree &tree, const QString &name)
{
    const QString path = tree.writeFile(QStringLiteral("bin/") + name, "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
    return path;
}

// Opens the store file anew on each call, so it sees what was written and not any cached state; -1
// means no Count key was found, which keeps "never stored" apart from an empty list stored as 0.
int storedCount(const QString &storeFile)
{
    return RegistryStoreIniFile(storeFile, TaskListStore::MainKey).ReadInteger(QStringLiteral("TaskList"),
                                                                              QStringLiteral("Count"), -1);
}

} // namespace

// Each slot builds its own SchedulerWindowFixture, so no test depends on what an earlier one left
// behind.
class TestTFrmTbxSchedulerMain final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs addThroughTheEditor once per row added here, with QFETCH reading that row's
    // values.
    void addThroughTheEditor_data();
    void addThroughTheEditor();
    void cancelledAddLeavesTheList();
    void editDuplicateAndDelete();
    void deletingTheLastRowsSelectsTheNewLastAndStoresZero();
    void renameInPlaceAndCtrlDelWhileRenaming();
    void everyConfirmedChangeIsStoredAtOnce_data();
    void everyConfirmedChangeIsStoredAtOnce();
    void runOneAndRunAll();
    void failedProgramMarksItsRow();
    void sortingByAColumnTwice();
    void tasksWithoutNextRunSortFirst();
    void pauseMarker();
    void settingsReachTheLoggerAndTheLoop();
    void settingsOfAnotherProgramStayBesideTheUsersOwn();
    void showLogfileMessages();
    void trayMenuAndDoubleClick();
    void autostartBox();
    void layoutSurvivesARestart();
    void toolBarAndPictureSizes();
    void pictureSizeFollowsTheDensityOfItsScreen();
    void helpOpensTheTopicWhenInstalled();
};

void TestTFrmTbxSchedulerMain::addThroughTheEditor_data()
{
    // kind is both the index set in the editor's CbxExec combo and the expected ExecItv value, so
    // the test relies on the combo listing the kinds in enum order.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("itvCount");
    // A bitmask of weekdays: with Wednesday and Friday ticked the weekly row expects 4 | 16 = 20.
    QTest::addColumn<int>("daysOfWeek");
    QTest::addColumn<int>("weekCount");
    QTest::addColumn<int>("dayOfWeek");
    QTest::addColumn<QString>("nextExec"); // column 3; empty: only "after now"
    QTest::addColumn<QString>("plan");
    QTest::newRow("mehrfach pro Tag") << int(eiMinutely) << 30 << 0 << 0 << 0 << "" << "Alle 30 Minute(n)";
    QTest::newRow("täglich") << int(eiDaily) << 3 << 0 << 0 << 0 << "17.05.2024 20:00" << "Alle 3 Tage um 20:00";
    QTest::newRow("wöchentlich") << int(eiWeekly) << 2 << (4 | 16) << 0 << 0 << "17.05.2024 20:00"
                                 << "Jede 2. Woche Mi., Fr. um 20:00";
    // Combo indexes are zero-based while the stored values are not: CbxMonthly1 index 2 gives
    // WeekCount 3 and CbxMonthly2 index 4 gives DayOfWeek 5, shown as "dritten Fr".
    QTest::newRow("monatlich") << int(eiMonthly) << 0 << 0 << 3 << 5 << "17.05.2024 20:00"
                               << "Jeden Monat am dritten Fr um 20:00";
    QTest::newRow("einmal") << int(eiOnce) << 0 << 0 << 0 << 0 << "01.06.2024 20:00" << "Am 01.06.2024 um 20:00";
    // For the login kind the 120 seconds of delay are expected in ItvCount, and the plan text
    // repeats them.
    QTest::newRow("anmeldung") << int(eiLogin) << 120 << 0 << 0 << 0 << "Bei der Anmeldung"
                               << "Bei der Anmeldung, Verzögerung: 120s";
    QTest::newRow("abmeldung") << int(eiLogoff) << 0 << 0 << 0 << 0 << "Bei der Abmeldung" << "Bei der Abmeldung";
}

void TestTFrmTbxSchedulerMain::addThroughTheEditor()
{
    QFETCH(int, kind);
    QFETCH(int, itvCount);
    QFETCH(int, daysOfWeek);
    QFETCH(int, weekCount);
    QFETCH(int, dayOfWeek);
    QFETCH(QString, nextExec);
    QFETCH(QString, plan);
    SchedulerWindowFixture f;
    f.start();
    bool edited = false;
    // The handler fills the editor while it is shown modally; setting edited at its end lets the
    // test tell a dialog that never appeared from one that was filled and confirmed.
    const auto modal = f.whenModal([&](QWidget *dialog) {
        QVERIFY(qobject_cast<TDlgTask *>(dialog) != nullptr);
        in<QLineEdit>(dialog, "EdtName")->setText(QStringLiteral("Aufgabe"));
        in<QLineEdit>(dialog, "EdtCmd")->setText(QStringLiteral("/usr/bin/true"));
        in<QComboBox>(dialog, "CbxExec")->setCurrentIndex(kind);
        // The 20:00 start time is what every timed plan text and next-run text below ends with.
        in<QTimeEdit>(dialog, "EdtStartTime")->setTime(QTime(20, 0));
        switch (kind) {
        case eiMinutely: in<QSpinBox>(dialog, "EdtMinutely")->setValue(30); break;
        case eiDaily: in<QSpinBox>(dialog, "EdtDaily")->setValue(3); break;
        case eiWeekly:
            in<QSpinBox>(dialog, "EdtWeekly")->setValue(2);
            // Monday is cleared so that only Wednesday and Friday count toward the expected mask
            // of 20.
            in<QCheckBox>(dialog, "ChkWeeklyMo")->setChecked(false);
            in<QCheckBox>(dialog, "ChkWeeklyWe")->setChecked(true);
            in<QCheckBox>(dialog, "ChkWeeklyFr")->setChecked(true);
            break;
        case eiMonthly:
            // Chooses the monthly form whose two combos give the week number and weekday checked
            // below.
            in<QRadioButton>(dialog, "RadMonthly2")->click();
            in<QComboBox>(dialog, "CbxMonthly1")->setCurrentIndex(2);
            in<QComboBox>(dialog, "CbxMonthly2")->setCurrentIndex(4);
            break;
        case eiOnce: in<QDateEdit>(dialog, "EdtOnce")->setDate(QDate(2024, 6, 1)); break;
        case eiLogin: in<QSpinBox>(dialog, "EdtLoginDelay")->setValue(120); break;
        default: break;
        }
        edited = true;
        in<QPushButton>(dialog, "BtnOK")->click();
    });
    // The checks right after this call need the editor to have closed and the task to have been
    // added by the time trigger returns.
    f.action("ActAdd")->trigger();
    QVERIFY(edited);

    QCOMPARE(f.app.state().tasks.size(), 1);
    const TTask &task = f.app.state().tasks.at(0);
    QCOMPARE(int(task.ExecItv()), kind);
    QCOMPARE(task.ItvCount(), itvCount);
    QCOMPARE(task.DaysOfWeek(), daysOfWeek);
    QCOMPARE(task.WeekCount(), weekCount);
    QCOMPARE(task.DayOfWeek(), dayOfWeek);
    // The creation date is compared with the fixture's own clock, so the stamp must come from that
    // clock and not from the system time.
    QCOMPARE(task.DatErst(), f.clock.now());
    QTreeWidget *tree = f.window.list().tree();
    QCOMPARE(tree->topLevelItemCount(), 1);
    const QTreeWidgetItem *row = tree->topLevelItem(0);
    QCOMPARE(row->text(0), QStringLiteral("Aufgabe"));
    // Column 1 shows only the file name of the command: /usr/bin/true becomes "true".
    QCOMPARE(row->text(1), QStringLiteral("true"));
    QCOMPARE(row->text(2), plan);
    // The minutely plan has no fixed next-run text to compare, so only its next run lying after
    // now is checked.
    if (nextExec.isEmpty())
        QVERIFY(task.NextExec() > f.clock.now());
    else
        QCOMPARE(row->text(3), nextExec);
    // The new row ends up selected, which is also what enables the edit action.
    QVERIFY(row->isSelected());
    QVERIFY(f.action("ActEdit")->isEnabled());
}

void TestTFrmTbxSchedulerMain::cancelledAddLeavesTheList()
{
    SchedulerWindowFixture f;
    f.addTask(QStringLiteral("Sicherung"), eiDaily);
    f.start();
    const auto modal = f.whenModal([](QWidget *dialog) {
        // Opening the editor from a command string prefills the default name, the part before the
        // pipe as program and the rest as parameters.
        QCOMPARE(in<QLineEdit>(dialog, "EdtName")->text(), QStringLiteral("Neue Aufgabe"));
        QCOMPARE(in<QLineEdit>(dialog, "EdtCmd")->text(), QStringLiteral("/opt/Sarvento"));
        QCOMPARE(in<QLineEdit>(dialog, "EdtParams")->text(), QStringLiteral("/P:Woche.kvx /S"));
        in<QPushButton>(dialog, "BtnCancel")->click();
    });
    f.window.AddTask(QStringLiteral("/opt/Sarvento|/P:Woche.kvx /S"));
    // Confirms the handler really ran; the cancel must leave both the rows and the task list as
    // they were.
    QVERIFY(modal.waitShown());
    QCOMPARE(rowNames(f.window.list().tree()), QStringList{QStringLiteral("Sicherung")});
    QCOMPARE(f.app.state().tasks.size(), 1);
}

void TestTFrmTbxSchedulerMain::editDuplicateAndDelete()
{
    SchedulerWindowFixture f;
    TTask &source = f.addTask(QStringLiteral("Sicherung"), eiWeekly, 1, QStringLiteral("/opt/Sarvento"));
    source.SetLastExec(DateTime::encode(2024, 5, 10, 20, 0));
    source.SetLastExecResult(QStringLiteral("OK"));
    source.SetCountExec(4);
    f.addTask(QStringLiteral("Bericht"), eiDaily);
    f.start();
    QTreeWidget *tree = f.window.list().tree();
    // Rows are listed by name although "Bericht" was added after "Sicherung".
    QCOMPARE(rowNames(tree), (QStringList{QStringLiteral("Bericht"), QStringLiteral("Sicherung")}));

    // Duplicate, cancelled: only the source, unchanged.
    f.window.list().selectRow(1, true);
    const auto modal = f.whenModal([](QWidget *dialog) {
        QCOMPARE(in<QLineEdit>(dialog, "EdtName")->text(), QStringLiteral("Kopie von Sicherung"));
        in<QPushButton>(dialog, "BtnCancel")->click();
    });
    f.action("ActDuplicate")->trigger();
    QVERIFY(modal.waitShown());
    QCOMPARE(rowNames(tree), (QStringList{QStringLiteral("Bericht"), QStringLiteral("Sicherung")}));
    // A cancelled duplicate must not touch the source's run count of 4.
    QCOMPARE(source.CountExec(), 4);

    // Duplicate, accepted: a copy without runs, selected.
    const auto modal2 = f.whenModal([](QWidget *dialog) { in<QPushButton>(dialog, "BtnOK")->click(); });
    f.action("ActDuplicate")->trigger();
    // The accepted copy is sorted in among the rows by its name.
    QCOMPARE(rowNames(tree), (QStringList{QStringLiteral("Bericht"), QStringLiteral("Kopie von Sicherung"),
                                          QStringLiteral("Sicherung")}));
    const TTask *copy = f.window.list().selectedTask();
    // The copy must be a separate task object, not the source selected again.
    QVERIFY(copy != nullptr && copy != &source);
    QCOMPARE(copy->Name(), QStringLiteral("Kopie von Sicherung"));
    QCOMPARE(copy->Cmd(), source.Cmd());
    // The run history (count, last run, last result) is not carried over to the copy.
    QCOMPARE(copy->CountExec(), 0);
    QVERIFY(copy->LastExec().isNull());
    QVERIFY(copy->LastExecResult().isEmpty());

    // Edit with Enter: the change date is stamped, the row shows the new name in place.
    f.window.list().selectRow(0, true);
    // Moving the clock on by 5 minutes makes the change date differ from the creation date, so the
    // comparison below proves it was stamped by this edit.
    f.clock.advanceMinutes(5);
    const auto modal3 = f.whenModal([](QWidget *dialog) {
        in<QLineEdit>(dialog, "EdtName")->setText(QStringLiteral("Tagesbericht"));
        in<QPushButton>(dialog, "BtnOK")->click();
    });
    // Return on the tree opens the editor for the selected row, the same as the edit action.
    QTest::keyClick(tree, Qt::Key_Return);
    const TTask *edited = f.window.list().selectedTask();
    QCOMPARE(edited->Name(), QStringLiteral("Tagesbericht"));
    QCOMPARE(edited->DatAend(), f.clock.now());
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Tagesbericht"));

    // Delete asks; No keeps the task, Yes removes it and saves.
    f.window.list().selectRow(2, true);
    // Answers only the next message; the first delete is refused and all three rows stay.
    f.messages.setNextAnswer(MessageButton::No);
    f.action("ActDelete")->trigger();
    QCOMPARE(tree->topLevelItemCount(), 3);
    QCOMPARE(f.messages.last().heading, QStringLiteral("Aufgabe löschen?"));
    QCOMPARE(f.messages.last().text, QStringLiteral("Soll die Aufgabe \"Sicherung\" wirklich gelöscht werden?"));
    QCOMPARE(f.messages.last().kind, MessageKind::Confirmation);
    f.messages.setNextAnswer(MessageButton::Yes);
    // After Yes, the store file read anew holds a count of 2, so deleting saves at once.
    f.action("ActDelete")->trigger();
    QCOMPARE(rowNames(tree), (QStringList{QStringLiteral("Tagesbericht"), QStringLiteral("Kopie von Sicherung")}));
    QCOMPARE(storedCount(f.storeFile), 2);
}

void TestTFrmTbxSchedulerMain::deletingTheLastRowsSelectsTheNewLastAndStoresZero()
{
    SchedulerWindowFixture f;
    f.addTask(QStringLiteral("A"), eiDaily);
    f.addTask(QStringLiteral("B"), eiDaily);
    f.start();
    QTreeWidget *tree = f.window.list().tree();
    // Answers every confirmation that has no scripted answer, here both deletes.
    f.messages.setUnscriptedAnswer(MessageButton::Yes);
    f.window.list().selectRow(1, true);
    f.action("ActDelete")->trigger();
    QCOMPARE(rowNames(tree), QStringList{QStringLiteral("A")});
    // Deleting the last row moves the selection to the row that is now last, index 0.
    QCOMPARE(f.window.list().selectedRow(), 0);
    f.action("ActDelete")->trigger();
    QCOMPARE(tree->topLevelItemCount(), 0);
    QCOMPARE(f.window.list().selectedTask(), nullptr);
    // With no rows left there is nothing to delete, so the action is disabled.
    QVERIFY(!f.action("ActDelete")->isEnabled());
    // The empty list is still written: Count reads 0, not the -1 of a missing key.
    QCOMPARE(storedCount(f.storeFile), 0);
}

void TestTFrmTbxSchedulerMain::renameInPlaceAndCtrlDelWhileRenaming()
{
    SchedulerWindowFixture f;
    TTask &task = f.addTask(QStringLiteral("Sicherung"), eiDaily);
    f.start();
    int saves = 0;
    // Counts every aboutToSave emission after start, to prove how many saves a rename causes.
    QObject::connect(&f.app, &SchedulerApp::aboutToSave, [&saves] { ++saves; });
    QTreeWidget *tree = f.window.list().tree();
    f.window.list().selectRow(0, true);
    // F2 starts renaming in place; the in-place editor then has the focus.
    QTest::keyClick(tree, Qt::Key_F2);
    QVERIFY(f.window.list().isEditing());
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor != nullptr);
    // Ctrl+Del typed into the rename editor and a direct delete call during renaming both leave
    // the task alone and ask nothing: one task, zero messages.
    QTest::keyClick(editor, Qt::Key_Delete, Qt::ControlModifier);
    f.window.ActDeleteExecute(false);
    QCOMPARE(f.app.state().tasks.size(), 1);
    QCOMPARE(f.messages.requests().size(), 0);

    // Selecting all first makes the typed text replace the old name instead of being inserted into
    // it.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Wochensicherung"));
    QTest::keyClick(editor, Qt::Key_Return);
    // Polls, since the rename may finish only after further event processing.
    QTRY_VERIFY(!f.window.list().isEditing());
    QCOMPARE(task.Name(), QStringLiteral("Wochensicherung"));
    // Unlike an edit through the dialog, renaming in place does not stamp the change date, which
    // stays a default DateTime.
    QCOMPARE(task.DatAend(), DateTime());
    QCOMPARE(saves, 1); // the new name is stored at once
}

// What the store file holds right after each action the user confirmed,
// read anew from the file: nothing waits for a run or the program's end.
void TestTFrmTbxSchedulerMain::everyConfirmedChangeIsStoredAtOnce_data()
{
    // section and key name the entry in the store file; expected is always text, so numbers are
    // compared as their decimal string.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("add") << "add" << "Task0" << "Name" << "Neue Aufgabe";
    QTest::newRow("edit") << "edit" << "Task0" << "Name" << "Tagesbericht";
    QTest::newRow("rename") << "rename" << "Task0" << "Name" << "Wochensicherung";
    QTest::newRow("duplicate") << "duplicate" << "Task0" << "Name" << "Kopie von Sicherung";
    QTest::newRow("pause") << "pause" << "Common" << "Paused" << "1";
    QTest::newRow("resume") << "resume" << "Common" << "Paused" << "0";
    QTest::newRow("settings") << "settings" << "FrmInfo" << "EdtDelay" << "30";
}

void TestTFrmTbxSchedulerMain::everyConfirmedChangeIsStoredAtOnce()
{
    QFETCH(QString, action);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    SchedulerWindowFixture f;
    f.addTask(QStringLiteral("Sicherung"), eiDaily);
    f.start();
    // Resuming only makes sense from a paused loop, so the pause is set before the baseline save.
    if (action == QStringLiteral("resume"))
        f.app.loop().ActPauseExecute();
    f.app.SaveTaskList(); // the store as it was before the action
    // Row 0 is selected for the edit, rename and duplicate cases, which act on the selection.
    f.window.list().selectRow(0, true);
    QTreeWidget *tree = f.window.list().tree();

    if (action == QStringLiteral("add")) {
        const auto modal = f.whenModal([](QWidget *dialog) {
            in<QLineEdit>(dialog, "EdtName")->setText(QStringLiteral("Neue Aufgabe"));
            in<QPushButton>(dialog, "BtnOK")->click();
        });
        f.action("ActAdd")->trigger();
    } else if (action == QStringLiteral("edit")) {
        const auto modal2 = f.whenModal([](QWidget *dialog) {
            in<QLineEdit>(dialog, "EdtName")->setText(QStringLiteral("Tagesbericht"));
            in<QPushButton>(dialog, "BtnOK")->click();
        });
        QTest::keyClick(tree, Qt::Key_Return);
    } else if (action == QStringLiteral("rename")) {
        QTest::keyClick(tree, Qt::Key_F2);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor != nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("Wochensicherung"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(!f.window.list().isEditing());
    } else if (action == QStringLiteral("duplicate")) {
        const auto modal3 = f.whenModal([](QWidget *dialog) { in<QPushButton>(dialog, "BtnOK")->click(); });
        f.action("ActDuplicate")->trigger();
    } else if (action == QStringLiteral("pause")) {
        f.action("ActPause")->trigger();
    } else if (action == QStringLiteral("resume")) {
        f.action("ActCancelPause")->trigger();
    } else if (action == QStringLiteral("settings")) {
        const auto modal4 = f.whenModal([](QWidget *dialog) {
            in<QSpinBox>(dialog, "EdtDelay")->setValue(30);
            in<QPushButton>(dialog, "BtnOK")->click();
        });
        f.action("ActInfo")->trigger();
    }

    // A new reader opened after the action sees only what reached the file.
    const RegistryStoreIniFile stored(f.storeFile, TaskListStore::MainKey);
    const QString text = stored.ReadString(section, key, QString());
    // When the string read yields nothing, the value is read as an integer and turned into text,
    // so a stored Paused of 1 compares with "1"; a missing key ends up as "-1" and fails.
    QCOMPARE(text.isEmpty() ? QString::number(stored.ReadInteger(section, key, -1)) : text, expected);
}

void TestTFrmTbxSchedulerMain::runOneAndRunAll()
{
    SchedulerWindowFixture f;
    const QString script = executableScript(f.tree, QStringLiteral("job.sh"));
    TTask &one = f.addTask(QStringLiteral("A"), eiDaily, 1, script);
    TTask &two = f.addTask(QStringLiteral("B"), eiDaily, 1, script);
    TTask &off = f.addTask(QStringLiteral("C"), eiDaily, 1, script);
    // The inactive task C is the one run-all must skip.
    off.SetActive(false);
    f.start();
    int saves = 0;
    QObject::connect(&f.app, &SchedulerApp::aboutToSave, [&saves] { ++saves; });
    // The planned next run is kept to show that a manual run does not move it.
    const DateTime planned = one.NextExec();

    f.window.list().selectRow(0, true);
    f.action("ActExecute")->trigger();
    // The result "OK" is there as soon as trigger returns, since the start of the program is
    // recorded as its result.
    QCOMPARE(one.LastExecResult(), QStringLiteral("OK"));
    QCOMPARE(one.CountExec(), 1);
    QCOMPARE(one.NextExec(), planned);
    // Column 5 shows the last result of the row.
    QCOMPARE(f.window.list().tree()->topLevelItem(0)->text(5), QStringLiteral("OK"));
    // A single manual run causes exactly one save.
    QCOMPARE(saves, 1);

    f.messages.setNextAnswer(MessageButton::No);
    // Run-all asks a warning first; with No nothing runs, so B's count stays 0.
    f.action("ActExecuteAll")->trigger();
    QCOMPARE(two.CountExec(), 0);
    QCOMPARE(f.messages.last().heading, QStringLiteral("Alle Aufgaben starten?"));
    QCOMPARE(f.messages.last().kind, MessageKind::Warning);

    f.app.loop().ActPauseExecute(); // manual runs ignore the pause
    saves = 0;                      // the pause itself was saved
    f.messages.setNextAnswer(MessageButton::Yes);
    f.action("ActExecuteAll")->trigger();
    // With Yes each active task runs once more: A reaches 2, B 1, and the inactive C stays at 0
    // despite the pause.
    QCOMPARE(one.CountExec(), 2);
    QCOMPARE(two.CountExec(), 1);
    QCOMPARE(off.CountExec(), 0);
    // saves was reset after the pause, so these three saves all come from the run-all call.
    QCOMPARE(saves, 3);
}

// The program ends with an error after its start was recorded as "OK": the
// row shows the result and the error picture, the store has it, and the
// window says which task failed.
void TestTFrmTbxSchedulerMain::failedProgramMarksItsRow()
{
    SchedulerWindowFixture f;
    // This script exits with code 4, the failure the test watches for.
    const QString script = f.tree.writeFile(QStringLiteral("bin/fails.sh"), "#!/bin/sh\nexit 4\n");
    QFile::setPermissions(script, QFile::permissions(script) | QFile::ExeOwner);
    f.addTask(QStringLiteral("A"), eiDaily, 1, script);
    f.start();
    // The spy records the arguments of each programFailed emission.
    QSignalSpy failed(&f.app, &SchedulerApp::programFailed);
    QTreeWidgetItem *row = f.window.list().tree()->topLevelItem(0);

    f.window.list().selectRow(0, true);
    f.action("ActExecute")->trigger();
    // Right after the start the row shows "OK" and still has no picture.
    QCOMPARE(row->text(5), QStringLiteral("OK"));
    QVERIFY(row->icon(0).isNull());
    // The failure arrives only when the process ends, so the test waits up to 5 seconds for the
    // signal.
    QVERIFY(failed.wait(5000));
    // The signal carries the task name, the program path and the result text, in that order.
    QCOMPARE(failed[0], (QVariantList{QStringLiteral("A"), script, QStringLiteral("Beendet mit Exitcode 4")}));
    QCOMPARE(row->text(5), QStringLiteral("Beendet mit Exitcode 4"));
    // A picture now marks the failed row.
    QVERIFY(!row->icon(0).isNull());
    // The failure text reached the store's Task0 section without any further save call by the
    // test.
    QCOMPARE(RegistryStoreIniFile(f.storeFile, TaskListStore::MainKey)
                 .ReadString(QStringLiteral("Task0"), QStringLiteral("LastExecResult"), QString()),
             QStringLiteral("Beendet mit Exitcode 4"));
}

void TestTFrmTbxSchedulerMain::sortingByAColumnTwice()
{
    SchedulerWindowFixture f;
    f.addTask(QStringLiteral("b"), eiDaily, 2);
    f.addTask(QStringLiteral("A"), eiMinutely, 15);
    f.addTask(QStringLiteral("c"), eiLogoff, 0);
    f.start();
    QTreeWidget *tree = f.window.list().tree();
    QHeaderView *header = tree->header();
    QCOMPARE(rowNames(tree), (QStringList{QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("c")}));
    // At start the list is sorted by column 0, the name.
    QCOMPARE(header->sortIndicatorSection(), 0);

    // Clicks 5 pixels inside the left edge of the section at half the header's height, so the
    // click hits that section the way a user's would.
    const auto clickHeader = [header](int section) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
    };
    clickHeader(2); // plans: "Alle 15 Minute(n)", "Alle 2 Tage um 20:00", "Bei der Abmeldung"
    // The first click on another column sorts it ascending; the three plan texts already stand in
    // that order.
    QCOMPARE(rowNames(tree), (QStringList{QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("c")}));
    QCOMPARE(header->sortIndicatorSection(), 2);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    // A second click on the same column reverses the order.
    clickHeader(2);
    QCOMPARE(rowNames(tree), (QStringList{QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("A")}));
    QCOMPARE(header->sortIndicatorSection(), 2);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // The list itself is in the shown order: the store numbers its sections so.
    QCOMPARE(f.app.state().tasks.at(0).Name(), QStringLiteral("c"));
    // The layout keeps the sort column and direction, which is what is stored and restored.
    QCOMPARE(f.app.state().layout.SortColumn, 2);
    QCOMPARE(f.app.state().layout.SortDirection, int(sdDescending));
}

void TestTFrmTbxSchedulerMain::tasksWithoutNextRunSortFirst()
{
    SchedulerWindowFixture f;
    f.addTask(QStringLiteral("Täglich"), eiDaily);
    f.addTask(QStringLiteral("Minütlich"), eiMinutely, 5);
    f.addTask(QStringLiteral("Anmeldung"), eiLogin, 0);
    f.start();
    // Sorts by column 3, the next run, through the command object instead of a header click.
    f.app.commands().ColumnClick(3);
    // The login task has no next run and comes first; the minutely task's next run is earlier than
    // the daily one's.
    QCOMPARE(rowNames(f.window.list().tree()),
             (QStringList{QStringLiteral("Anmeldung"), QStringLiteral("Minütlich"), QStringLiteral("Täglich")}));
}

void TestTFrmTbxSchedulerMain::pauseMarker()
{
    SchedulerWindowFixture f;
    f.start();
    auto *label = f.child<QLabel>("LblPaused");
    auto *image = f.child<QLabel>("ImgPaused");
    // Before a pause neither the label nor the picture is visible.
    QVERIFY(!label->isVisible() && !image->isVisible());
    QVERIFY(f.action("ActPause")->isEnabled());
    QVERIFY(!f.action("ActCancelPause")->isEnabled());

    // Pausing shows both markers and swaps which of the two pause actions is enabled.
    f.action("ActPause")->trigger();
    QVERIFY(f.app.loop().Paused());
    QVERIFY(label->isVisible() && image->isVisible());
    QVERIFY(!f.action("ActPause")->isEnabled());
    QVERIFY(f.action("ActCancelPause")->isEnabled());

    // A click on the label resumes the loop and hides the marker again.
    QTest::mouseClick(label, Qt::LeftButton);
    QVERIFY(!f.app.loop().Paused());
    QVERIFY(!label->isVisible());
    // Paused once more so that the picture alone can be tested as a way to resume.
    f.action("ActPause")->trigger();
    QTest::mouseClick(image, Qt::LeftButton);
    QVERIFY(!f.app.loop().Paused());
}

void TestTFrmTbxSchedulerMain::settingsReachTheLoggerAndTheLoop()
{
    SchedulerWindowFixture f;
    const QString script = executableScript(f.tree, QStringLiteral("job.sh"));
    f.addTask(QStringLiteral("Protokollierte Aufgabe"), eiDaily, 1, script);
    f.start();
    // The log file lies in a folder the test creates; the file itself is not written by the test.
    const QString logFile = f.tree.filePath(QStringLiteral("log/scheduler.csv"));
    f.tree.makeFolder(QStringLiteral("log"));
    const auto modal = f.whenModal([&](QWidget *dialog) {
        QVERIFY(qobject_cast<TFrmInfo *>(dialog) != nullptr);
        in<QSpinBox>(dialog, "EdtDelay")->setValue(30);
        in<QCheckBox>(dialog, "ChkUseLogfile")->setChecked(true);
        // The fake file dialog returns this path for the next request, so it must be set before
        // the button is clicked.
        f.dialogs.setNextResult(logFile);
        in<QToolButton>(dialog, "BtnSelectLogfile")->click();
        in<QRadioButton>(dialog, "RadTouchMode1")->setChecked(true);
        in<QPushButton>(dialog, "BtnOK")->click();
    });
    f.action("ActInfo")->trigger();
    // Exactly one file dialog was asked for, titled "Logdatei".
    QCOMPARE(f.dialogs.calls().size(), 1);
    QCOMPARE(f.dialogs.calls().at(0).title, QStringLiteral("Logdatei"));
    // An existing log is chosen without a question: it is appended to.
    QCOMPARE(f.dialogs.calls().at(0).overwrite, FileDialogService::Overwrite::DoNotAsk);
    // On OK the dialog's values are applied to the settings in the state.
    QCOMPARE(f.app.state().settings.EdtDelay, 30);
    QCOMPARE(f.app.state().settings.RadTouchMode, 1);
    // The logger gets both the flag and the chosen path.
    QVERIFY(f.app.logger().UseLogfile());
    QCOMPARE(f.app.logger().LogFilePath(), logFile);

    f.window.list().selectRow(0, true);
    f.action("ActExecute")->trigger();
    // The run appends a CSV line with the task name and its result to the chosen log.
    const QString log = QString::fromUtf8(f.tree.readFile(QStringLiteral("log/scheduler.csv")));
    QVERIFY2(log.contains(QStringLiteral(";Protokollierte Aufgabe;OK")), qPrintable(log));
    // The settings reach the store with the save of that run.
    QCOMPARE(RegistryStoreIniFile(f.storeFile, TaskListStore::MainKey)
                 .ReadInteger(QStringLiteral("FrmInfo"), QStringLiteral("EdtDelay"), -1),
             30);
}

void TestTFrmTbxSchedulerMain::settingsOfAnotherProgramStayBesideTheUsersOwn()
{
    SchedulerWindowFixture f;
    f.addTask(QStringLiteral("Aufgabe"), eiDaily);
    f.start();
    f.app.SaveChange(); // the store exists, as after any earlier run
    const QString frmInfo = QStringLiteral("FrmInfo");
    // stateLoaded is emitted when the application takes in a changed store, which the handler
    // waits for.
    QSignalSpy stateLoaded(&f.app, &SchedulerApp::stateLoaded);
    bool takenInWhileOpen = false;
    // While the dialog is open a second store object writes the debug log and touch mode, then
    // waits up to 5 seconds for the application to load them, and only afterwards does the user
    // change the delay and confirm.
    const auto modal = f.whenModal([&](QWidget *dialog) {
        // Another program sets the debug log and the touch mode while the dialog shows the old values.
        RegistryStoreIniFile other(f.storeFile, TaskListStore::MainKey);
        other.beginUpdate();
        other.WriteBool(frmInfo, QStringLiteral("ChkDebugLog"), true);
        other.WriteInteger(frmInfo, QStringLiteral("RadTouchMode"), 1);
        other.endUpdate();
        takenInWhileOpen = stateLoaded.wait(5000);
        in<QSpinBox>(dialog, "EdtDelay")->setValue(30);
        in<QPushButton>(dialog, "BtnOK")->click();
    });
    f.action("ActInfo")->trigger();
    QVERIFY(modal.waitShown());
    // The outside change was taken in while the dialog was still open.
    QVERIFY(takenInWhileOpen);

    // After OK the other program's values are still in effect beside the user's new delay of 30.
    QVERIFY(f.app.logger().DebugLog());
    QCOMPARE(f.app.state().settings.RadTouchMode, 1);
    // Touch mode 1 adds padding to the task list's style sheet.
    QVERIFY(f.child<QWidget>("LvTasks")->styleSheet().contains(QStringLiteral("padding")));
    const RegistryStoreIniFile stored(f.storeFile, TaskListStore::MainKey);
    QCOMPARE(stored.ReadInteger(frmInfo, QStringLiteral("EdtDelay"), -1), 30);
    QCOMPARE(stored.ReadBool(frmInfo, QStringLiteral("ChkDebugLog"), false), true);
    QCOMPARE(stored.ReadInteger(frmInfo, QStringLiteral("RadTouchMode"), -1), 1);
}

void TestTFrmTbxSchedulerMain::showLogfileMessages()
{
    SchedulerWindowFixture f;
    // Works on the settings dialog directly, without starting the window.
    TFrmInfo &info = f.window.settingsDialog();
    const QString logFile = f.tree.filePath(QStringLiteral("scheduler.csv"));
    // Two Ok answers are queued for the two error messages expected below.
    f.messages.setNextAnswer(MessageButton::Ok);
    f.messages.setNextAnswer(MessageButton::Ok);
    // Empty settings give the message that no log file is set.
    info.setSettings({});
    info.ActShowLogfileExecute();
    SchedulerSettings settings;
    settings.EdtLogfilePath = logFile;
    // A path to a file that does not exist gives the second message, of kind Error.
    info.setSettings(settings);
    info.ActShowLogfileExecute();
    QCOMPARE(f.messages.headings(),
             (QStringList{QStringLiteral("Keine Logdatei eingestellt"), QStringLiteral("Logdatei nicht vorhanden")}));
    QCOMPARE(f.messages.last().kind, MessageKind::Error);
    f.tree.writeFile(QStringLiteral("scheduler.csv"), "Datum/Zeit;Aufgabe;Ergebnis\r");
    // With the file present it is handed to the fixture's opener and no third message appears.
    info.ActShowLogfileExecute();
    QCOMPARE(f.opened, QStringList{logFile});
    QCOMPARE(f.messages.requests().size(), 2);
}

void TestTFrmTbxSchedulerMain::trayMenuAndDoubleClick()
{
    SchedulerWindowFixture f;
    f.start();
    QMenu *menu = f.window.tray().menu();
    const QList<QAction *> items = menu->actions();
    // The first item, which shows the window, is the menu's default action and is drawn in bold.
    QCOMPARE(items.first()->text(), QStringLiteral("&Aufgaben..."));
    QCOMPARE(menu->defaultAction(), items.first());
    QVERIFY(items.first()->font().bold());
    // The second item is the very same action object as ActExecuteAll, not a copy.
    QCOMPARE(items.at(1), f.action("ActExecuteAll"));
    QCOMPARE(items.last()->text(), QStringLiteral("&Beenden"));
    QCOMPARE(f.window.tray().icon()->toolTip(), QStringLiteral("Tembrix Scheduler"));

    // Closing only hides the window; it must come back through the tray.
    f.window.close();
    QVERIFY(!f.window.isVisible());
    // Emitting activated by hand stands for the user's double click on the tray icon.
    emit f.window.tray().icon()->activated(QSystemTrayIcon::DoubleClick);
    QVERIFY(f.window.isVisible());
    f.window.hide();
    // The first menu item shows the hidden window as well.
    items.first()->trigger();
    QVERIFY(f.window.isVisible());

    QSignalSpy quit(&f.app, &SchedulerApp::quitRequested);
    // The last item asks the application to quit exactly once.
    items.last()->trigger();
    QCOMPARE(quit.count(), 1);
}

void TestTFrmTbxSchedulerMain::autostartBox()
{
    SchedulerWindowFixture f;
    f.start();
    auto *box = f.child<QCheckBox>("ChkAutoStart");
    QVERIFY(!box->isChecked());
    // Ticking the box writes a desktop entry whose command is the program path followed by " /a".
    box->click();
    QVERIFY(AutostartEntry::isSet());
    const QString entry = QString::fromUtf8(f.tree.readFile(QStringLiteral("config/autostart/tembrix-scheduler.desktop")));
    QVERIFY2(entry.contains(f.tree.filePath(QStringLiteral("bin/TbxScheduler")) + QStringLiteral(" /a")),
             qPrintable(entry));
    // Unticking removes the entry again.
    box->click();
    QVERIFY(!AutostartEntry::isSet());

    // Reading the entry at start ticks the box without writing anything.
    QVERIFY(AutostartEntry::write(QStringLiteral("/opt/TbxScheduler")));
    const QByteArray written = f.tree.readFile(QStringLiteral("config/autostart/tembrix-scheduler.desktop"));
    // Reading ticks the box; a write would replace the path with the fixture's own program path,
    // as the first click showed, so the unchanged bytes prove nothing was written.
    f.window.readAutostart();
    QVERIFY(box->isChecked());
    QCOMPARE(f.tree.readFile(QStringLiteral("config/autostart/tembrix-scheduler.desktop")), written);
}

void TestTFrmTbxSchedulerMain::layoutSurvivesARestart()
{
    SchedulerWindowFixture f;
    f.addTask(QStringLiteral("A"), eiDaily);
    f.start();
    // Column width 177, sort column 4 and size 700×300 are the values that must come back after
    // the restart.
    f.window.list().tree()->setColumnWidth(1, 177);
    f.app.commands().ColumnClick(4);
    f.window.resize(700, 300);
    f.window.close(); // hiding saves

    // A second application and window on the same store file and the same fakes stand for the
    // program's next start.
    SchedulerApp again({f.messages, f.clock, f.storeFile, QString(), {}, {}});
    TFrmTbxSchedulerMain window({again, f.messages, f.dialogs, f.clock, [](const QString &) { return QString(); },
                                 f.tree.filePath(QStringLiteral("bin/TbxScheduler"))});
    // Starting with an empty command line loads the stored layout into the new window.
    again.StartUp(CommandLine{});
    QCOMPARE(window.list().tree()->columnWidth(1), 177);
    QCOMPARE(window.list().tree()->header()->sortIndicatorSection(), 4);
    QCOMPARE(window.size(), QSize(700, 300));
    // Closed here because this window belongs to the test and not to the fixture.
    window.close();
}

void TestTFrmTbxSchedulerMain::toolBarAndPictureSizes()
{
    SchedulerWindowFixture f;
    auto *bar = f.child<QToolBar>("ToolBar");
    QStringList order;
    // Separators are recorded as "|", every other entry by the object name of its button.
    for (QAction *action : bar->actions())
        order << (action->isSeparator() ? QStringLiteral("|") : bar->widgetForAction(action)->objectName());
    const QStringList expected{QStringLiteral("BtnAdd"), QStringLiteral("BtnDelete"), QStringLiteral("BtnEdit"),
                               QStringLiteral("BtnDuplicate"), QStringLiteral("|"), QStringLiteral("BtnExecute"),
                               QStringLiteral("|"), QStringLiteral("BtnTools"), QStringLiteral("BtnInfo"),
                               QStringLiteral("BtnHelp"), QStringLiteral("BtnShowPDF")};
    QCOMPARE(order, expected);
    // The delete button shows its text beside the icon while the info button shows only its icon.
    QCOMPARE(qobject_cast<QToolButton *>(bar->widgetForAction(f.action("ActDelete")))->toolButtonStyle(),
             Qt::ToolButtonTextBesideIcon);
    QCOMPARE(qobject_cast<QToolButton *>(bar->widgetForAction(f.action("ActInfo")))->toolButtonStyle(),
             Qt::ToolButtonIconOnly);

    // The picture size scales with the density: 16 × 144 / 96 = 24 pixels, and 96 gives back 16;
    // the pause action follows the same rule.
    f.window.SetActionImages(144);
    QCOMPARE(f.action("ActAdd")->icon().availableSizes(), QList<QSize>{QSize(24, 24)});
    f.window.SetActionImages(96);
    QCOMPARE(f.action("ActAdd")->icon().availableSizes(), QList<QSize>{QSize(16, 16)});
    QCOMPARE(f.action("ActPause")->icon().availableSizes(), QList<QSize>{QSize(16, 16)});
}

// The platform reports a new density of the screen the window is on, as it
// does when the desktop's scaling setting changes.
void TestTFrmTbxSchedulerMain::pictureSizeFollowsTheDensityOfItsScreen()
{
    SchedulerWindowFixture f;
    f.start();
    // The window must have been started so that it has a native window and a screen.
    QScreen *screen = f.window.windowHandle()->screen();
    QVERIFY(screen != nullptr);
    // The density at start is kept so that it can be put back after the test.
    const qreal before = screen->logicalDotsPerInch();
    // Sends the density change the way the platform would and flushes it, so the window has
    // handled it before the next check.
    const auto setDpi = [screen](qreal dpi) {
        QWindowSystemInterface::handleScreenLogicalDotsPerInchChange(screen, dpi, dpi);
        QWindowSystemInterface::flushWindowSystemEvents();
    };
    // Runs the reset in its destructor, so the screen gets its old density back even when a
    // failing QCOMPARE returns from the test early.
    struct Restore {
        std::function<void()> run;
        ~Restore() { run(); }
    } restore{[&] { setDpi(before); }};
    const auto addPictureSize = [&f] { return f.action("ActAdd")->icon().availableSizes(); };
    QCOMPARE(addPictureSize(), QList<QSize>{QSize(16, 16)});

    setDpi(144);
    QCOMPARE(addPictureSize(), QList<QSize>{QSize(24, 24)});
    QCOMPARE(f.action("ActPause")->icon().availableSizes(), QList<QSize>{QSize(24, 24)});
    setDpi(96);
    QCOMPARE(addPictureSize(), QList<QSize>{QSize(16, 16)});
    // Shown again later: still one connection, and still following.
    f.window.hide();
    f.window.show();
    setDpi(144);
    QCOMPARE(addPictureSize(), QList<QSize>{QSize(24, 24)});
}

void TestTFrmTbxSchedulerMain::helpOpensTheTopicWhenInstalled()
{
    SchedulerWindowFixture f;
    // Without an installed help page the help action is disabled and the manual action hidden.
    QVERIFY(!f.action("ActHelp")->isEnabled());
    QVERIFY(!f.action("ActShowPDF")->isVisible());

    const QString page = f.tree.writeFile(QStringLiteral("bin/hilfe/TbxScheduler.html"), "<html></html>");
    const QString manual = f.tree.writeFile(QStringLiteral("bin/TbxScheduler.pdf"), "%PDF-1.4");
    QStringList opened;
    // A second window is built after the help files exist; the fixture's own window was built
    // before them.
    TFrmTbxSchedulerMain window({f.app, f.messages, f.dialogs, f.clock,
                                 [&opened](const QString &target) {
                                     opened << target;
                                     return QString();
                                 },
                                 f.tree.filePath(QStringLiteral("bin/TbxScheduler"))});
    window.findChild<QAction *>(QStringLiteral("ActHelp"))->trigger();
    window.findChild<QAction *>(QStringLiteral("ActShowPDF"))->trigger();
    // The local page is opened as a file URL with the "#thema-3" anchor, the manual as a plain
    // path.
    QCOMPARE(opened, (QStringList{QUrl::fromLocalFile(page).toString() + QStringLiteral("#thema-3"), manual}));

    // Installed as a package: one page per topic in the shared data folder.
    const QString topicPage = f.tree.writeFile(QStringLiteral("share/sarvento/hilfe/TbxScheduler/kontext-3.html"),
                                               "<html></html>");
    opened.clear();
    // The same window finds the per-topic page on this trigger; with both kinds of pages present
    // only that page is opened, without an anchor.
    window.findChild<QAction *>(QStringLiteral("ActHelp"))->trigger();
    QCOMPARE(opened, QStringList{QUrl::fromLocalFile(topicPage).toString()});
}

// QTEST_MAIN creates the application object and runs all test slots; the moc include is needed
// because the Q_OBJECT class is defined in this file.
QTEST_MAIN(TestTFrmTbxSchedulerMain)
#include "tst_TFrmTbxSchedulerMain.moc"
