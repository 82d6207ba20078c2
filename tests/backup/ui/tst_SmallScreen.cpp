// Sarvento's windows on a screen smaller than they were designed for (scaled by 2): they open inside it.
#include "WindowFixture.h"

#include "ProgressModel.h"
#include "ProgressSteps.h"
#include "ErrorCatchingApplication.h"
#include "SmallScreen.h"
#include "TFrmInfo.h"
#include "TFrmProgress.h"

#include <QScreen>
#include <QTimer>

using namespace backup::run;

// Each test compares frame geometries, which include the title bar, with the available geometry of
// the window's own screen, and a failed check prints the rectangle through describe.
class TestSmallScreen final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Sarvento"));
        // Registers the pointer type with Qt's meta-type system, which Qt needs before such a
        // pointer can travel in queued connections or QVariants.
        qRegisterMetaType<ProgressModel *>();
        // Smaller than the main window's minimum size (671 x 400).
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // Stops the whole run if the screen is not below 671 x 400, because every later
        // containment check would then pass without testing anything.
        QVERIFY2(available.width() < 671 && available.height() < 400, qPrintable(u"%1 x %2"_qs.arg(available.width()).arg(available.height())));
    }

    // Three starting points: no stored settings, stored frames larger than the screen, and stored
    // frames far off it. Only with no stored geometry must the progress window also sit centred
    // over the main window.
    void windowsOpenInsideTheScreen_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<bool>("progressCentred");
        QTest::newRow("erster Start") << QByteArray() << true;
        QTest::newRow("gespeichert größer als der Bildschirm")
            << QByteArray("[FrmMain]\nLeft=-500\nTop=-300\nWidth=3000\nHeight=2000\nWindowState=0\n"
                          "[FrmProgress]\nLeft=-20\nTop=10\nWidth=2000\nHeight=1500\nWindowState=0\n")
            << false;
        QTest::newRow("gespeichert außerhalb")
            << QByteArray("[FrmMain]\nLeft=5000\nTop=4000\nWidth=500\nHeight=300\nWindowState=0\n"
                          "[FrmProgress]\nLeft=-4000\nTop=3000\nWidth=300\nHeight=200\nWindowState=0\n")
            << false;
    }

    void windowsOpenInsideTheScreen()
    {
        QFETCH(QByteArray, settings);
        QFETCH(bool, progressCentred);
        WindowFixture f;
        // An empty row writes no settings file, which is the first-start case.
        if (!settings.isEmpty())
            f.tree.writeFile(u"config/Sarvento.ini"_qs, settings);
        f.tree.writeFile(u"q/a.txt"_qs, "a");
        // One source folder holding a.txt gives the profile an entry, so the run can be started.
        const QString profile =
            f.writeProfile(u"S.kvx"_qs, f.tree.filePath(u"z"_qs) + u"/"_qs, {f.tree.filePath(u"q"_qs) + u"/"_qs});
        f.start({u"/P:"_qs + profile});
        const QRect available = f.window.screen()->availableGeometry();
        QVERIFY2(available.contains(f.window.frameGeometry()), qPrintable(describe(f.window.frameGeometry())));

        QRect progress;
        // The progress window only exists while the run shows updates, so its frame is captured
        // inside each update. The last captured frame is checked once trigger has returned.
        onEachShownUpdate(f.run, f.window, [&](ProgressModel &) {
            if (f.window.progressWindow() != nullptr)
                progress = f.window.progressWindow()->frameGeometry();
        });
        f.action("ActEditExecute")->trigger();
        // A null rectangle means no update ever saw a progress window.
        QVERIFY(!progress.isNull());
        QVERIFY2(available.contains(progress), qPrintable(describe(progress)));
        if (progressCentred) {
            const QPoint offset = progress.center() - f.window.frameGeometry().center();
            // Two pixels allow for integer rounding of the two centres.
            QVERIFY2(offset.manhattanLength() <= 2, qPrintable(describe(progress)));
        }
    }

    // A dialog opens over its owner and inside the screen.
    void optionsDialogOpensOverTheMainWindow()
    {
        WindowFixture f;
        f.start();
        QRect shown;
        // trigger does not return while the dialog is shown. A zero-delay timer queued beforehand
        // therefore runs while the dialog is open, records its frame and rejects it, so that
        // trigger can return.
        QTimer::singleShot(0, &f.window, [&] {
            QDialog &dialog = *f.window.infoDialog();
            shown = dialog.frameGeometry();
            dialog.reject();
        });
        f.action("ActExtrasOptions")->trigger();
        QVERIFY(!shown.isNull());
        const QRect available = f.window.screen()->availableGeometry();
        QVERIFY2(available.contains(shown), qPrintable(describe(shown)));
        // Only the dialog's centre must lie on the main window, so a dialog wider than its owner
        // still passes.
        QVERIFY2(f.window.frameGeometry().contains(shown.center()), qPrintable(describe(shown)));
    }

private:
    // Formats as "x,y w x h", for example "10,20 300 x 200".
    static QString describe(const QRect &rect)
    {
        return u"%1,%2 %3 x %4"_qs.arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
    }
};

// At the scale of 2, a 1200 x 760 screen gives at most 600 x 380 logical pixels, which is below
// the 671 x 400 checked in initTestCase.
SMALL_SCREEN_TEST_MAIN(TestSmallScreen, 1200, 760)
#include "tst_SmallScreen.moc"
