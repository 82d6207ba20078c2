// Saves pictures of the TbxScheduler windows: the main window with tasks of every kind, the editor per kind, the settings, the tray menu.
#include "SchedulerWindowFixture.h"

#include "ErrorCatchingApplication.h"

#include "SchedulerTray.h"
#include "TaskListView.h"
#include "TDlgTask.h"
#include "TFrmInfo.h"

#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QScreen>
#include <QTabWidget>
#include <QTextStream>

#include <algorithm>

using namespace platform;
using namespace scheduler::recurrence;
using namespace scheduler::tasks;
using namespace scheduler::tasks::ui;
using namespace shared;
using namespace shared::widgets;

namespace {

// Returns whether the PNG could be written, so main can fold each result into its exit code; the
// path is printed to stdout on success and to stderr on failure.
bool save(QWidget &widget, const QString &folder, const QString &name)
{
    // Layouts settle over several passes of the event loop (a page just
    // switched to, a longer text); the picture shows them settled.
    QTest::qWait(100);
    // For example, folder "docs/screenshots" and name "tbxscheduler-main" give
    // "docs/screenshots/tbxscheduler-main.png".
    const QString path = folder + QStringLiteral("/") + name + QStringLiteral(".png");
    const bool ok = widget.grab().save(path);
    QTextStream(ok ? stdout : stderr) << (ok ? "gespeichert: " : "FEHLER: ") << path << '\n';
    return ok;
}

// Fills the list with tasks of each schedule kind, one inactive task and some with run results.
// addTask has already planned each task from the fake "now", so a task whose schedule is changed
// afterwards calls Reset again.
void addSampleTasks(SchedulerWindowFixture &f)
{
    const DateTime lastWeek = DateTime::encode(2024, 5, 10, 20, 0);
    TTask &backup = f.addTask(QStringLiteral("Wöchentliche Sicherung"), eiWeekly, 1,
                              QStringLiteral("/opt/tembrix/Sarvento"));
    backup.SetParams(QStringLiteral("\"/P:/home/anna/Sicherung/Woche.kvx\" /S /X"));
    // Three distinct bits of the day mask, set after addTask, so the following Reset replans the
    // next run with them.
    backup.SetDaysOfWeek(1 | 4 | 16);
    backup.Reset();
    // The run history is set after the last Reset, and the result text is what the list shows for
    // the last run.
    backup.SetLastExec(lastWeek);
    backup.SetLastExecResult(QStringLiteral("OK"));
    backup.SetCountExec(12);
    backup.SetDatErst(DateTime::encode(2024, 3, 2, 9, 41, 12));
    backup.SetDatAend(DateTime::encode(2024, 4, 28, 18, 3, 55));
    backup.SetRemark(QStringLiteral("Sichert die Dokumente auf die externe Platte."));
    f.addTask(QStringLiteral("Postfach abrufen"), eiMinutely, 15, QStringLiteral("/usr/bin/fetchmail"));
    TTask &daily = f.addTask(QStringLiteral("Tagesbericht"), eiDaily, 1, QStringLiteral("/home/anna/bin/bericht.sh"));
    daily.SetLastExec(DateTime::encode(2024, 5, 16, 20, 0));
    daily.SetLastExecResult(QStringLiteral("Datei oder Verzeichnis nicht gefunden"));
    TTask &monthly = f.addTask(QStringLiteral("Monatsabschluss"), eiMonthly, -1, QStringLiteral("/home/anna/bin/abschluss.py"));
    monthly.Reset();
    TTask &weekday = f.addTask(QStringLiteral("Teamtreffen vorbereiten"), eiMonthly, 1,
                               QStringLiteral("https://intranet.example.de/treffen"));
    // The interval count is cleared and a week count and weekday are set instead, then Reset
    // replans from them.
    weekday.SetItvCount(0);
    weekday.SetWeekCount(1);
    weekday.SetDayOfWeek(2);
    weekday.Reset();
    f.addTask(QStringLiteral("Zeitung lesen"), eiDaily, 2, QStringLiteral("www.example.de"));
    TTask &once = f.addTask(QStringLiteral("Steuererklärung abgeben"), eiOnce, 1, QStringLiteral("/home/anna/Steuer/2023.pdf"));
    once.SetStartDate(DateTime::encode(2024, 7, 31));
    once.Reset();
    f.addTask(QStringLiteral("Netzlaufwerke verbinden"), eiLogin, 30, QStringLiteral("/home/anna/bin/netz.sh"));
    // The reference that addTask returns takes the parameters directly.
    f.addTask(QStringLiteral("Papierkorb leeren"), eiLogoff, 0, QStringLiteral("/usr/bin/gio"))
        .SetParams(QStringLiteral("trash --empty"));
    TTask &off = f.addTask(QStringLiteral("Alte Berichte löschen"), eiMonthly, 15, QStringLiteral("/home/anna/bin/aufraeumen.sh"));
    // Made inactive after planning, so this row keeps a planned next run.
    off.SetActive(false);
    f.addTask(QStringLiteral("Kalender abgleichen"), eiMinutely, 60, QStringLiteral("mailto:kalender@example.de"));
    TTask &twoWeeks = f.addTask(QStringLiteral("Rechnungen prüfen"), eiWeekly, 2, QStringLiteral("/usr/bin/libreoffice"));
    twoWeeks.SetDaysOfWeek(16);
    twoWeeks.Reset();
    twoWeeks.SetLastExec(DateTime::encode(2024, 5, 3, 20, 0));
    twoWeeks.SetLastExecResult(QStringLiteral("OK"));
}

// Returns the first task whose name matches. qFatal ends the program when none does, so a caller
// always gets a task.
TTask &taskNamed(SchedulerWindowFixture &f, const QString &name)
{
    for (const auto &task : f.app.state().tasks) {
        if (task->Name() == name)
            return *task;
    }
    qFatal("no task %s", qPrintable(name));
}

} // namespace

// Exits with 0 only when every picture was saved. An optional first argument names the output
// folder; mkpath creates it with any missing parents.
int main(int argc, char *argv[])
{
    // The application object of the program: it keeps every window inside its screen.
    ErrorCatchingApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("TbxScheduler"));
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots");
    QDir().mkpath(folder);

    // Help is on, with the page placed beside the program in the temporary tree.
    SchedulerWindowFixture f(true);
    // Any message box the run raises is answered with Ok instead of waiting for a click.
    f.messages.setUnscriptedAnswer(MessageButton::Ok);
    f.start();
    // The tasks are added after start-up and are shown only after the reload that showTasks
    // triggers.
    addSampleTasks(f);
    f.showTasks();
    f.window.list().selectRow(0, true);
    bool ok = save(f.window, folder, QStringLiteral("tbxscheduler-main"));

    QMenu *tray = f.window.tray().menu();
    // Opens the tray menu at the point 40,40 of the window, mapped to screen coordinates.
    tray->popup(f.window.mapToGlobal(QPoint(40, 40)));
    // save comes before "&& ok" so that every picture is still taken after one has failed; "ok &&
    // save(...)" would skip the rest.
    ok = save(*tray, folder, QStringLiteral("tbxscheduler-traymenue")) && ok;
    tray->hide();

    // The weekly backup's program ended with exit code 3 (destination drive missing).
    TTask &backup = taskNamed(f, QStringLiteral("Wöchentliche Sicherung"));
    backup.SetLastExecResult(QStringLiteral("Beendet mit Exitcode 3"));
    // The signal makes the window redraw the changed row.
    emit f.app.taskChanged(&backup);
    const QSize size = f.window.size();
    // Room for the whole result text, as far as the screen allows.
    const int screenWidth = f.window.screen()->availableGeometry().width();
    // For example, a width of 800 on a 1920-pixel screen gives min(1000, 1920) = 1000. A 900-pixel
    // screen gives 900. If the window is already wider than the screen, max keeps its width, so it
    // never shrinks.
    f.window.resize(std::min(size.width() + 200, std::max(size.width(), screenWidth)), size.height());
    ok = save(f.window, folder, QStringLiteral("tbxscheduler-fehlgeschlagen")) && ok;
    // The size and the result are put back so that later pictures show the normal state.
    f.window.resize(size);
    backup.SetLastExecResult(QStringLiteral("OK"));
    emit f.app.taskChanged(&backup);

    // The paused state is pictured, then cancelled so that the editors below are taken unpaused.
    f.app.loop().ActPauseExecute();
    ok = save(f.window, folder, QStringLiteral("tbxscheduler-main-pausiert")) && ok;
    f.app.loop().ActCancelPauseExecute();

    // The editor on each schedule kind, filled from the sample tasks.
    const QList<QPair<QString, QString>> kinds{
        {QStringLiteral("Postfach abrufen"), QStringLiteral("mehrfach-pro-tag")},
        {QStringLiteral("Tagesbericht"), QStringLiteral("taeglich")},
        {QStringLiteral("Wöchentliche Sicherung"), QStringLiteral("woechentlich")},
        {QStringLiteral("Teamtreffen vorbereiten"), QStringLiteral("monatlich")},
        {QStringLiteral("Steuererklärung abgeben"), QStringLiteral("einmal")},
        {QStringLiteral("Netzlaufwerke verbinden"), QStringLiteral("anmeldung")},
        {QStringLiteral("Papierkorb leeren"), QStringLiteral("abmeldung")}};
    // Each editor lives on the stack and is destroyed at the end of its pass, so only one is open
    // at a time.
    for (const auto &[taskName, name] : kinds) {
        TTask &task = taskNamed(f, taskName);
        // The editor's callback does nothing here.
        TDlgTask editor({f.clock, f.dialogs, [](int) {}}, &f.window);
        editor.SetTask(&task);
        // Tab 1 is the schedule page that this loop pictures for each kind.
        editor.findChild<QTabWidget *>(QStringLiteral("PageControl"))->setCurrentIndex(1);
        editor.show();
        ok = save(editor, folder, QStringLiteral("tbxscheduler-aufgabe-zeitplan-") + name) && ok;
    }
    {
        TDlgTask editor({f.clock, f.dialogs, [](int) {}}, &f.window);
        editor.SetTask(&taskNamed(f, QStringLiteral("Wöchentliche Sicherung")));
        editor.show();
        auto *pages = editor.findChild<QTabWidget *>(QStringLiteral("PageControl"));
        // The empty name at index 1 skips the schedule tab, which the loop above has already
        // pictured per kind.
        const QStringList pageNames{QStringLiteral("aufgabe"), QString(), QStringLiteral("bemerkung"),
                                    QStringLiteral("statistik")};
        for (int page = 0; page < pageNames.size(); ++page) {
            if (pageNames.at(page).isEmpty())
                continue;
            pages->setCurrentIndex(page);
            ok = save(editor, folder, QStringLiteral("tbxscheduler-aufgabe-") + pageNames.at(page)) && ok;
        }
    }

    // The settings dialog is filled with sample values; its first tab holds the settings and its
    // second the info page.
    TFrmInfo &info = f.window.settingsDialog();
    SchedulerSettings settings;
    settings.EdtDelay = 30;
    settings.ChkUseLogfile = true;
    settings.EdtLogfilePath = QStringLiteral("/home/anna/Protokolle/scheduler.csv");
    info.setSettings(settings);
    info.show();
    auto *infoPages = info.findChild<QTabWidget *>(QStringLiteral("PageControl"));
    infoPages->setCurrentIndex(0);
    ok = save(info, folder, QStringLiteral("tbxscheduler-einstellungen")) && ok;
    infoPages->setCurrentIndex(1);
    ok = save(info, folder, QStringLiteral("tbxscheduler-einstellungen-info")) && ok;
    info.hide();
    // A single failed save makes the exit code 1.
    return ok ? 0 : 1;
}
