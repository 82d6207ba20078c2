// TbxScheduler's main window on a screen smaller than it was designed for (scaled by 2): it opens inside it.
#include "SchedulerWindowFixture.h"

#include "ErrorCatchingApplication.h"
#include "SmallScreen.h"

#include <QScreen>

using namespace scheduler::app;

class TestSchedulerSmallScreen final : public QObject
{
    Q_OBJECT
private slots:
    void windowOpensInsideTheScreen_data()
    {
        QTest::addColumn<QList<int>>("stored"); // left, top, width, height; -1: nothing stored
        QTest::newRow("erster Start") << QList<int>{-1, -1, -1, -1};
        QTest::newRow("gespeichert größer als der Bildschirm") << QList<int>{-200, -100, 2500, 1800};
        QTest::newRow("gespeichert außerhalb") << QList<int>{3000, 2000, 300, 200};
    }

    void windowOpensInsideTheScreen()
    {
        QFETCH(QList<int>, stored);
        SchedulerWindowFixture f;
        f.start();
        if (stored.at(0) != -1) {
            // A layout as a store (or an imported one) holds it.
            WindowLayout &layout = f.app.state().layout;
            layout.Left = stored.at(0);
            layout.Top = stored.at(1);
            layout.Width = stored.at(2);
            layout.Height = stored.at(3);
            f.app.StateReloaded();
        }
        const QRect available = f.window.screen()->availableGeometry();
        // The window as designed does not fit this screen.
        QVERIFY(available.width() < 786 || available.height() < 379);
        const QRect shown = f.window.frameGeometry();
        QVERIFY2(available.contains(shown),
                 qPrintable(QStringLiteral("%1,%2 %3 x %4").arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())));
    }
};

SMALL_SCREEN_TEST_MAIN(TestSchedulerSmallScreen, 1000, 600)
#include "tst_SchedulerSmallScreen.moc"
