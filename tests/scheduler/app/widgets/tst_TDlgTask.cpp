// The task editor on its own: filling from a task, the layout rules of the kinds and monthly variants, and what OK writes.
#include "FakeClock.h"
#include "FakeFileDialogService.h"
#include "TDlgTask.h"
#include "TTask.h"
#include "TempTree.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

using namespace scheduler::recurrence;
using namespace scheduler::tasks;
using namespace scheduler::tasks::ui;
using namespace shared;

namespace {

// Members are built in declaration order, so clock and dialogs exist before the editor that is
// given both.
struct EditorFixture
{
    // A fixed clock makes now() known, so next-run times can be checked against it.
    FakeClock clock{DateTime::encode(2024, 5, 17, 8, 5, 33)};
    FakeFileDialogService dialogs;
    TDlgTask editor{{clock, dialogs, {}}};

    template <class T>
    T *child(const char *name) const
    {
        // The control is found by object name among all of the editor's descendants.
        T *widget = editor.findChild<T *>(QLatin1String(name));
        // qFatal stops the whole run, so a renamed control fails at once instead of dereferencing
        // null.
        if (widget == nullptr)
            qFatal("no child %s", name);
        return widget;
    }
    QComboBox *kind() const { return child<QComboBox>("CbxExec"); }
    void ok() { child<QPushButton>("BtnOK")->click(); }
    // Uses isHidden rather than isVisible: most tests never show the editor, and then isVisible
    // would be false for every group.
    QStringList visibleGroups() const
    {
        QStringList names;
        for (const QGroupBox *group : editor.findChildren<QGroupBox *>()) {
            if (!group->isHidden())
                names << group->objectName();
        }
        return names;
    }
};

} // namespace

class TestTDlgTask final : public QObject
{
    Q_OBJECT

private slots:
    void aTaskWithoutNameIsNamedNeueAufgabe();
    void kindShowsItsGroupAndControls_data();
    void kindShowsItsGroupAndControls();
    void switchingKindsPutsDefaultsBack();
    void monthlyWeekdayVariantIsShownFromTheTask();
    void monthlyRadiosEnableTheirControls();
    void browseNamesAnUnnamedTaskAfterTheProgram();
    void okWithoutChangesStillPlansFromNow();
    void fillingIsNoModification();
    void pageKeysStepTheSpinEditors_data();
    void pageKeysStepTheSpinEditors();
};

void TestTDlgTask::aTaskWithoutNameIsNamedNeueAufgabe()
{
    EditorFixture f;
    TTask task(f.clock);
    f.editor.SetTask(&task);
    // SetTask writes the default name into the task itself, not only into the name field.
    QCOMPARE(task.Name(), QStringLiteral("Neue Aufgabe"));
    QCOMPARE(f.child<QLineEdit>("EdtName")->text(), QStringLiteral("Neue Aufgabe"));
    f.editor.show();
    // The title is built from the name and is checked once the editor is shown.
    QCOMPARE(f.editor.windowTitle(), QStringLiteral("Geplante Aufgabe - Neue Aufgabe"));
}

// The kind value is used directly as the CbxExec index, so the combo's order matches the TExecItv
// values. An empty group means no group may be visible.
void TestTDlgTask::kindShowsItsGroupAndControls_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("startTime");
    QTest::addColumn<bool>("delayed");
    QTest::newRow("mehrfach") << int(eiMinutely) << "GrpMinutely" << false << true;
    QTest::newRow("täglich") << int(eiDaily) << "GrpDaily" << true << true;
    QTest::newRow("wöchentlich") << int(eiWeekly) << "GrpWeekly" << true << true;
    QTest::newRow("monatlich") << int(eiMonthly) << "GrpMonthly" << true << true;
    QTest::newRow("einmal") << int(eiOnce) << "GrpOnce" << true << true;
    QTest::newRow("anmeldung") << int(eiLogin) << "GrpLogin" << false << false;
    QTest::newRow("abmeldung") << int(eiLogoff) << "" << false << false;
}

void TestTDlgTask::kindShowsItsGroupAndControls()
{
    QFETCH(int, kind);
    QFETCH(QString, group);
    QFETCH(bool, startTime);
    QFETCH(bool, delayed);
    EditorFixture f;
    // Switching to a different kind first makes the next call a real change. QComboBox emits no
    // change when its current index is set again. For weekly the detour goes through daily.
    f.kind()->setCurrentIndex(kind == eiWeekly ? eiDaily : eiWeekly);
    f.kind()->setCurrentIndex(kind);
    // Exactly that one group is visible, and every other group is hidden.
    QCOMPARE(f.visibleGroups(), group.isEmpty() ? QStringList() : QStringList{group});
    QCOMPARE(!f.child<QWidget>("EdtStartTime")->isHidden(), startTime);
    QCOMPARE(!f.child<QWidget>("LblStartTime")->isHidden(), startTime);
    QCOMPARE(!f.child<QWidget>("ChkDelayed")->isHidden(), delayed);
}

void TestTDlgTask::switchingKindsPutsDefaultsBack()
{
    EditorFixture f;
    TTask task(f.clock);
    task.SetName(QStringLiteral("Sicherung"));
    task.SetItvCount(3);
    // Two weekday bits are set, and Monday's box is not one of them.
    task.SetDaysOfWeek(4 | 16);
    f.editor.SetTask(&task);
    QCOMPARE(f.child<QSpinBox>("EdtWeekly")->value(), 3);
    QVERIFY(!f.child<QCheckBox>("ChkWeeklyMo")->isChecked());
    // Leaving weekly and coming back drops the task's values. The count resets to 1 and only
    // Monday is ticked.
    f.kind()->setCurrentIndex(eiDaily);
    f.kind()->setCurrentIndex(eiWeekly);
    QCOMPARE(f.child<QSpinBox>("EdtWeekly")->value(), 1);
    QVERIFY(f.child<QCheckBox>("ChkWeeklyMo")->isChecked());
    for (const char *name : {"ChkWeeklyTu", "ChkWeeklyWe", "ChkWeeklyTh", "ChkWeeklyFr", "ChkWeeklySa", "ChkWeeklySu"})
        QVERIFY2(!f.child<QCheckBox>(name)->isChecked(), name);
    // The kind switch itself counts as a modification.
    QVERIFY(f.editor.Modified());

    // No weekday ticked: every day of the run weeks.
    f.child<QCheckBox>("ChkWeeklyMo")->setChecked(false);
    // OK writes the editor into the task. With no weekday box ticked, DaysOfWeek is stored as 0.
    f.ok();
    QCOMPARE(task.ExecItv(), eiWeekly);
    QCOMPARE(task.DaysOfWeek(), 0);
    QCOMPARE(task.ItvCount(), 1);
}

void TestTDlgTask::monthlyWeekdayVariantIsShownFromTheTask()
{
    EditorFixture f;
    TTask task(f.clock);
    task.SetName(QStringLiteral("Abschluss"));
    task.SetExecItv(eiMonthly);
    // A count of 0 with a week count and a weekday selects the weekday variant. The editor shows
    // week 5 as "letzten" and day 7 as "Sonntag".
    task.SetItvCount(0);
    task.SetWeekCount(5);
    task.SetDayOfWeek(7);
    f.editor.SetTask(&task);
    QVERIFY(f.child<QRadioButton>("RadMonthly2")->isChecked());
    QCOMPARE(f.child<QComboBox>("CbxMonthly1")->currentText(), QStringLiteral("letzten"));
    QCOMPARE(f.child<QComboBox>("CbxMonthly2")->currentText(), QStringLiteral("Sonntag"));
    QVERIFY(!f.child<QSpinBox>("EdtMonthly")->isEnabled());
    // Filling the editor from the task, including choosing the radio, is not a modification.
    QVERIFY(!f.editor.Modified());
}

void TestTDlgTask::monthlyRadiosEnableTheirControls()
{
    EditorFixture f;
    f.kind()->setCurrentIndex(eiMonthly);
    auto *day = f.child<QSpinBox>("EdtMonthly");
    auto *week = f.child<QComboBox>("CbxMonthly1");
    auto *weekday = f.child<QComboBox>("CbxMonthly2");
    QVERIFY(day->isEnabled() && !week->isEnabled() && !weekday->isEnabled());
    // By default the first variant is active: the day is 1 and no week entry is selected (-1).
    QCOMPARE(day->text(), QStringLiteral("1"));
    QCOMPARE(week->currentIndex(), -1);

    f.child<QRadioButton>("RadMonthly2")->click();
    QVERIFY(!day->isEnabled() && week->isEnabled() && weekday->isEnabled());
    // The weekday variant clears the day text and selects the first entry of both combo boxes.
    QCOMPARE(day->text(), QString());
    QCOMPARE(week->currentText(), QStringLiteral("ersten"));
    QCOMPARE(weekday->currentText(), QStringLiteral("Montag"));

    f.child<QRadioButton>("RadMonthly3")->click();
    QVERIFY(!day->isEnabled() && !week->isEnabled() && !weekday->isEnabled());
    // The third variant disables all three controls and clears the week selection again.
    QCOMPARE(week->currentIndex(), -1);

    f.child<QRadioButton>("RadMonthly1")->click();
    QVERIFY(day->isEnabled());
    QCOMPARE(day->text(), QStringLiteral("1"));
}

void TestTDlgTask::browseNamesAnUnnamedTaskAfterTheProgram()
{
    TempTree tree;
    // The program is a real file in a temporary tree, and its folder is expected to become
    // WorkDir.
    const QString program = tree.writeFile(QStringLiteral("bin/sync.sh"), "#!/bin/sh\n");
    EditorFixture f;
    TTask task(f.clock);
    f.editor.SetTask(&task);
    // Clearing the name leaves the task unnamed, so choosing a program may name it after the file.
    f.child<QLineEdit>("EdtName")->clear();
    f.dialogs.setNextResult(program);
    f.child<QPushButton>("BtnCmd")->click();
    f.ok();
    QCOMPARE(task.Name(), QStringLiteral("sync.sh"));
    QCOMPARE(task.Cmd(), program);
    QCOMPARE(task.WorkDir(), tree.filePath(QStringLiteral("bin")));

    // A name the user gave stays.
    TTask named(f.clock);
    named.SetName(QStringLiteral("Abgleich"));
    // The second editor shares the clock and the file dialog, and its slots are called directly
    // instead of clicking.
    TDlgTask second({f.clock, f.dialogs, {}});
    second.SetTask(&named);
    f.dialogs.setNextResult(program);
    second.BtnCmdClick();
    second.BtnOkClick();
    QCOMPARE(named.Name(), QStringLiteral("Abgleich"));
}

void TestTDlgTask::okWithoutChangesStillPlansFromNow()
{
    EditorFixture f;
    TTask task(f.clock);
    task.SetName(QStringLiteral("Postfach"));
    task.SetExecItv(eiMinutely);
    task.SetItvCount(15);
    task.SetStartTime(DateTime::encode(2024, 5, 17, 8, 0));
    // The next run is set in the past, so OK must plan again from the clock's now.
    task.RestoreNextExec(DateTime::encode(2024, 5, 1, 8, 0));
    f.editor.SetTask(&task);
    f.ok();
    // The editor is still unmodified, yet OK has moved NextExec.
    QVERIFY(!f.editor.Modified());
    QVERIFY(task.NextExec() > f.clock.now());
    // With a 15-minute interval, the next run lies after now and at most one interval later.
    QVERIFY(task.NextExec() <= f.clock.now().addMinutes(15));
}

void TestTDlgTask::fillingIsNoModification()
{
    EditorFixture f;
    TTask task(f.clock);
    task.SetName(QStringLiteral("Bericht"));
    task.SetRemark(QStringLiteral("Zeile"));
    task.SetExecItv(eiOnce);
    f.editor.SetTask(&task);
    QVERIFY(!f.editor.Modified());
    // Editing a field after filling marks the editor as modified.
    f.child<QLineEdit>("EdtParams")->setText(QStringLiteral("-v"));
    QVERIFY(f.editor.Modified());
}

QTEST_MAIN(TestTDlgTask)
void TestTDlgTask::pageKeysStepTheSpinEditors_data()
{
    QTest::addColumn<QString>("spin");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");
    // On EdtMinutely, page keys step 60 (100 becomes 160 or 40), while arrows keep a step of 1.
    QTest::newRow("minutes up an hour") << "EdtMinutely" << 100 << int(Qt::Key_PageUp) << 160;
    QTest::newRow("minutes down an hour") << "EdtMinutely" << 100 << int(Qt::Key_PageDown) << 40;
    // 30 minus 60 would be -30, so the value stops at the minimum of 1. Likewise 1400 plus 60
    // stops at 1439.
    QTest::newRow("minutes stop at 1") << "EdtMinutely" << 30 << int(Qt::Key_PageDown) << 1;
    QTest::newRow("minutes stop at 1439") << "EdtMinutely" << 1400 << int(Qt::Key_PageUp) << 1439;
    QTest::newRow("minutes arrow keeps 1") << "EdtMinutely" << 100 << int(Qt::Key_Up) << 101;
    // On EdtLoginDelay, page keys step 60 and arrows step 5, so 100 minus 5 gives 95.
    QTest::newRow("log-on delay up a minute") << "EdtLoginDelay" << 0 << int(Qt::Key_PageUp) << 60;
    QTest::newRow("log-on delay down a minute") << "EdtLoginDelay" << 100 << int(Qt::Key_PageDown) << 40;
    QTest::newRow("log-on delay arrow keeps 5") << "EdtLoginDelay" << 100 << int(Qt::Key_Down) << 95;
    // EdtDaily keeps a page step of 10, so 5 becomes 15.
    QTest::newRow("days keep ten steps") << "EdtDaily" << 5 << int(Qt::Key_PageUp) << 15;
}

void TestTDlgTask::pageKeysStepTheSpinEditors()
{
    QFETCH(QString, spin);
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, expected);
    EditorFixture f;
    f.editor.show();
    // Waiting until the window is exposed lets setFocus take effect before the key is sent.
    QVERIFY(QTest::qWaitForWindowExposed(&f.editor));
    // The spin box name is converted to Latin-1 because child() takes a const char*.
    auto *box = f.child<QSpinBox>(spin.toLatin1().constData());
    box->setValue(start);
    box->setFocus();
    QTest::keyClick(box, Qt::Key(key));
    QCOMPARE(box->value(), expected);
}

#include "tst_TDlgTask.moc"
