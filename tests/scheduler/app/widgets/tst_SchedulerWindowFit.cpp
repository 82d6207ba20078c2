// Every TbxScheduler window and dialog is whole on the screen it runs on: as it opens and made as small as it lets itself be.
// Registered once per screen (tst_SchedulerWindowFit.cmake): 1920x1080 at scale 1 and 2, 1024x600 at scale 1.
#include "SchedulerWindowFixture.h"

#include "ErrorCatchingApplication.h"
#include "SmallScreen.h"
#include "TDlgTask.h"
#include "TFrmInfo.h"
#include "WindowFitFaults.h"

#include <QTabWidget>

using namespace scheduler::recurrence;
using namespace scheduler::tasks;
using namespace scheduler::tasks::ui;

namespace {

// AsOpened checks the window at the size it opens with. Smallest first shrinks it to its
// minimumSize.
enum class Size { AsOpened, Smallest };

// The faults of a shown window, made smallest first when asked; each one is
// printed, as a test message would cut a long list.
QStringList faultsOf(QWidget &window, Size size)
{
    if (size == Size::Smallest)
        window.resize(window.minimumSize());
    // Processing events lets the resize and any pending layout requests take effect before the
    // faults are collected.
    QCoreApplication::processEvents();
    const QStringList faults = windowFitFaults(window);
    for (const QString &fault : faults)
        qWarning("%s", qPrintable(fault));
    // The list is returned so the caller can report how many faults there were.
    return faults;
}

// The editor's pages: the task, the schedule once per kind, the remark, the statistics.
struct EditorPage
{
    // Index of the tab to select in the editor's PageControl.
    int page;
    // Kind the task is created with. Page 1 is listed once per kind, because the kind decides what
    // that page shows.
    TExecItv kind;
};

} // namespace

// Registering both types lets QTest carry them as data columns.
Q_DECLARE_METATYPE(Size)
Q_DECLARE_METATYPE(EditorPage)

class TestSchedulerWindowFit final : public QObject
{
    Q_OBJECT
private slots:
    void mainWindowIsWhole_data()
    {
        QTest::addColumn<Size>("size");
        QTest::newRow("wie geöffnet") << Size::AsOpened;
        QTest::newRow("kleinste Größe") << Size::Smallest;
    }

    void mainWindowIsWhole()
    {
        QFETCH(Size, size);
        SchedulerWindowFixture f;
        f.start();
        // Two tasks of different kinds fill the list, so rows are measured and not just an empty
        // view.
        f.addTask(u"Wöchentliche Sicherung"_qs, eiWeekly, 1, u"/opt/tembrix/Sarvento"_qs);
        f.addTask(u"Postfach abrufen"_qs, eiMinutely, 15, u"/usr/bin/fetchmail"_qs);
        f.showTasks();
        const QStringList faults = faultsOf(f.window, size);
        // The message gives only the count. faultsOf has already printed each fault.
        QVERIFY2(faults.isEmpty(), qPrintable(u"%1 Mängel, siehe oben"_qs.arg(faults.size())));
    }

    void editorIsWhole_data()
    {
        QTest::addColumn<EditorPage>("page");
        QTest::addColumn<Size>("size");
        const QList<QPair<QString, EditorPage>> pages{
            {u"Aufgabe"_qs, {0, eiWeekly}},
            {u"Zeitplan mehrfach pro Tag"_qs, {1, eiMinutely}},
            {u"Zeitplan täglich"_qs, {1, eiDaily}},
            {u"Zeitplan wöchentlich"_qs, {1, eiWeekly}},
            {u"Zeitplan monatlich"_qs, {1, eiMonthly}},
            {u"Zeitplan einmal"_qs, {1, eiOnce}},
            {u"Zeitplan Anmeldung"_qs, {1, eiLogin}},
            {u"Zeitplan Abmeldung"_qs, {1, eiLogoff}},
            {u"Bemerkung"_qs, {2, eiWeekly}},
            {u"Statistik"_qs, {3, eiWeekly}}};
        // Every page gets two rows, one per Size, so the ten pages give twenty rows.
        for (const auto &[name, page] : pages) {
            QTest::newRow(qPrintable(name + u" wie geöffnet"_qs)) << page << Size::AsOpened;
            QTest::newRow(qPrintable(name + u" kleinste Größe"_qs)) << page << Size::Smallest;
        }
    }

    void editorIsWhole()
    {
        QFETCH(EditorPage, page);
        QFETCH(Size, size);
        SchedulerWindowFixture f;
        f.start();
        // SetTask fills the editor from this task, so its kind decides which schedule controls
        // page 1 shows.
        TTask &task = f.addTask(u"Wöchentliche Sicherung"_qs, page.kind, 1, u"/opt/tembrix/Sarvento"_qs);
        TDlgTask editor({f.clock, f.dialogs, [](int) {}}, &f.window);
        editor.SetTask(&task);
        // The tab is chosen before show(), so the first layout is already that page's.
        editor.findChild<QTabWidget *>(u"PageControl"_qs)->setCurrentIndex(page.page);
        editor.show();
        const QStringList faults = faultsOf(editor, size);
        QVERIFY2(faults.isEmpty(), qPrintable(u"%1 Mängel, siehe oben"_qs.arg(faults.size())));
    }

    void settingsAreWhole_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<Size>("size");
        const QStringList pages{u"Einstellungen"_qs, u"Info"_qs};
        // The loop index is both the row label's index and the tab index: 0 is Einstellungen, 1 is
        // Info.
        for (int page = 0; page < pages.size(); ++page) {
            QTest::newRow(qPrintable(pages.at(page) + u" wie geöffnet"_qs)) << page << Size::AsOpened;
            QTest::newRow(qPrintable(pages.at(page) + u" kleinste Größe"_qs)) << page << Size::Smallest;
        }
    }

    void settingsAreWhole()
    {
        QFETCH(int, page);
        QFETCH(Size, size);
        SchedulerWindowFixture f;
        f.start();
        TFrmInfo &info = f.window.settingsDialog();
        SchedulerSettings settings;
        // Turning the log file on with a path makes the log controls hold content when the layout
        // is measured.
        settings.ChkUseLogfile = true;
        settings.EdtLogfilePath = u"/home/anna/Protokolle/scheduler.csv"_qs;
        info.setSettings(settings);
        info.findChild<QTabWidget *>(u"PageControl"_qs)->setCurrentIndex(page);
        info.show();
        const QStringList faults = faultsOf(info, size);
        // Hidden before the verdict, because a failing QVERIFY2 returns from the function and
        // would skip this line.
        info.hide();
        QVERIFY2(faults.isEmpty(), qPrintable(u"%1 Mängel, siehe oben"_qs.arg(faults.size())));
    }
};

ENVIRONMENT_SCREEN_TEST_MAIN(TestSchedulerWindowFit)
#include "tst_SchedulerWindowFit.moc"
