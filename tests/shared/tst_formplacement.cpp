// Window placement: usable desktop over several monitors, clamping on restore, what is saved in which state.
#include "FormPlacement.h"
#include "TtbxIniFile.h"

#include <QtTest>

#include <limits>

using namespace shared;

Q_DECLARE_METATYPE(FormPlacement)
Q_DECLARE_METATYPE(DesktopEdges)

namespace {

// A monitor with a panel of `panel` pixels along one edge.
enum PanelEdge { NoPanel, PanelTop, PanelBottom, PanelLeft, PanelRight };
// Builds a monitor whose full bounds are the given rectangle and whose work area is shrunk by
// `panel` pixels on one edge. QRect's right() and bottom() are inclusive: for 0,0,1920,1080 with a
// 40-pixel bottom panel, bottom() goes from 1079 to 1039, a work area 1040 high.
MonitorArea monitor(int x, int y, int width, int height, PanelEdge edge = NoPanel, int panel = 40)
{
    const QRect bounds(x, y, width, height);
    QRect work = bounds;
    switch (edge) {
    case PanelTop: work.setTop(work.top() + panel); break;
    case PanelBottom: work.setBottom(work.bottom() - panel); break;
    case PanelLeft: work.setLeft(work.left() + panel); break;
    case PanelRight: work.setRight(work.right() - panel); break;
    case NoPanel: break;
    }
    return {bounds, work};
}

// Fields are given in the order left, top, width, height, window state, with normal state by
// default.
FormPlacement placement(int left, int top, int width, int height, int state = fwsNormal)
{
    return {left, top, width, height, state};
}

} // namespace

class TestFormPlacement final : public QObject
{
    Q_OBJECT

private slots:
    void usableDesktop_data();
    void usableDesktop();
    void clamp_data();
    void clamp();
    void readUsesDefaultsForMissingKeys();
    void saveKeepsNormalPlacementWhenMaximized();
    void roundTripThroughTheFile();
};

void TestFormPlacement::usableDesktop_data()
{
    // The expected edges are braced as left, right, top, bottom; right and bottom are exclusive,
    // so a 1920-wide work area at 0 has right 1920.
    QTest::addColumn<QList<MonitorArea>>("monitors");
    QTest::addColumn<DesktopEdges>("expected");

    // The work area's bottom is 1080 - 40 = 1040.
    QTest::newRow("single, panel at bottom") << QList{monitor(0, 0, 1920, 1080, PanelBottom)}
                                             << DesktopEdges{0, 1920, 0, 1040};
    // The left edge is only taken from a monitor that reaches left of 0.
    QTest::newRow("single, panel at left stays at 0") << QList{monitor(0, 0, 1920, 1080, PanelLeft)}
                                                      << DesktopEdges{0, 1920, 0, 1080};
    // A 40-pixel right panel gives right 1920 - 40 = 1880.
    QTest::newRow("single, panel at right") << QList{monitor(0, 0, 1920, 1080, PanelRight)}
                                            << DesktopEdges{0, 1880, 0, 1080};
    // The right edge is 1920 + 1280 - 50 = 3150; the bottom stays at the primary's 1080, not the
    // second monitor's 1024.
    QTest::newRow("two side by side, panel on the second")
        << QList{monitor(0, 0, 1920, 1080), monitor(1920, 0, 1280, 1024, PanelRight, 50)}
        << DesktopEdges{0, 3150, 0, 1080};
    // The left edge comes from the second monitor's work area, -1280 + 30 = -1250; the bottom 1040
    // is still the primary's.
    QTest::newRow("second left of the primary with a left panel")
        << QList{monitor(0, 0, 1920, 1080, PanelBottom), monitor(-1280, 0, 1280, 1024, PanelLeft, 30)}
        << DesktopEdges{-1250, 1920, 0, 1040};
    // The top comes from the upper monitor's work area, -1200 + 25 = -1175.
    QTest::newRow("second above the primary")
        << QList{monitor(0, 0, 1920, 1080), monitor(0, -1200, 1600, 1200, PanelTop, 25)}
        << DesktopEdges{0, 1920, -1175, 1080};
    // The platform's order matters: a later, wider monitor replaces the edge.
    QTest::newRow("taller second monitor decides the bottom")
        << QList{monitor(0, 0, 1920, 1080, PanelBottom), monitor(1920, 0, 1200, 1920, PanelBottom, 60)}
        << DesktopEdges{0, 3120, 0, 1860};
    // An empty monitor list gives all four edges 0.
    QTest::newRow("no monitors") << QList<MonitorArea>{} << DesktopEdges{0, 0, 0, 0};
}

void TestFormPlacement::usableDesktop()
{
    QFETCH(QList<MonitorArea>, monitors);
    QFETCH(DesktopEdges, expected);
    // The leading :: is needed because the slot of the same name would otherwise hide the free
    // function.
    const DesktopEdges edges = ::usableDesktop(monitors);
    // Each edge is compared on its own so that a failure names the edge that differs.
    QCOMPARE(edges.left, expected.left);
    QCOMPARE(edges.right, expected.right);
    QCOMPARE(edges.top, expected.top);
    QCOMPARE(edges.bottom, expected.bottom);
}

void TestFormPlacement::clamp_data()
{
    QTest::addColumn<QList<MonitorArea>>("monitors");
    QTest::addColumn<FormPlacement>("current");
    QTest::addColumn<FormPlacement>("stored");
    QTest::addColumn<bool>("resizable");
    QTest::addColumn<FormPlacement>("expected");

    // `single` has a 1920 by 1040 work area; `dual` adds a panel-less 1280-wide monitor to the
    // left of it.
    const QList single{monitor(0, 0, 1920, 1080, PanelBottom)};
    const QList dual{monitor(0, 0, 1920, 1080, PanelBottom), monitor(-1280, 0, 1280, 1024)};
    // The size the window has on creation; the expected rows use it whenever a stored size is
    // rejected or the window has to be pushed back.
    const FormPlacement created = placement(100, 100, 800, 600);

    QTest::newRow("inside stays") << single << created << placement(200, 150, 1000, 700) << true
                                  << placement(200, 150, 1000, 700);
    // When the window is not resizable, only the stored position applies and the size stays at the
    // created 800 by 600.
    QTest::newRow("not resizable keeps its size") << single << created << placement(200, 150, 1000, 700) << false
                                                  << placement(200, 150, 800, 600);
    QTest::newRow("negative left raised to 0") << single << created << placement(-300, 50, 800, 600) << true
                                               << placement(0, 50, 800, 600);
    QTest::newRow("negative top raised to 0") << single << created << placement(10, -20, 800, 600) << true
                                              << placement(10, 0, 800, 600);
    // Pushed back with the size the window had before the stored one applied.
    QTest::newRow("beyond the right edge") << single << created << placement(1700, 100, 1000, 600) << true
                                           << placement(1120, 100, 800, 600);
    QTest::newRow("right edge exactly on the work area") << single << created << placement(1120, 100, 800, 600)
                                                         << true << placement(1120, 100, 800, 600);
    // 1121 + 800 = 1921 lies past the right edge 1920, so the window moves back to 1120.
    QTest::newRow("one pixel beyond the right edge") << single << created << placement(1121, 100, 800, 600) << true
                                                     << placement(1120, 100, 800, 600);
    // The top becomes 1040 - 600 = 440, using the created height rather than the stored 500.
    QTest::newRow("beyond the bottom work area") << single << created << placement(100, 700, 800, 500) << true
                                                 << placement(100, 440, 800, 600);
    // Both dimensions are too large, so the created size is used and the window is pushed to 1120,
    // 440.
    QTest::newRow("bigger than the desktop") << single << created << placement(0, 0, 2500, 1500) << true
                                             << placement(1120, 440, 800, 600);
    QTest::newRow("on a monitor left of the primary") << dual << created << placement(-1000, 100, 800, 600) << true
                                                      << placement(-1000, 100, 800, 600);
    // The left edge is raised to the leftmost usable edge, -1280, and not to 0.
    QTest::newRow("left of every monitor") << dual << created << placement(-3000, 100, 800, 600) << true
                                           << placement(-1280, 100, 800, 600);
    QTest::newRow("maximized applied") << single << created << placement(10, 10, 800, 600, fwsMaximized) << true
                                       << placement(10, 10, 800, 600, fwsMaximized);
    // A stored minimized state is not applied; the window keeps the current state, which here is
    // normal, while the stored position is still used.
    QTest::newRow("minimized never restored") << single << placement(100, 100, 800, 600, fwsNormal)
                                              << placement(10, 10, 800, 600, fwsMinimized) << true
                                              << placement(10, 10, 800, 600, fwsNormal);
    QTest::newRow("minimized keeps a maximized form definition")
        << single << placement(100, 100, 800, 600, fwsMaximized) << placement(10, 10, 800, 600, fwsMinimized) << true
        << placement(10, 10, 800, 600, fwsMaximized);
    // Hand-edited values: the sums must not wrap round, and no size below 1.
    constexpr int Huge = std::numeric_limits<int>::max();
    QTest::newRow("left at the integer limit") << single << created << placement(Huge, 100, 800, 600) << true
                                               << placement(1120, 100, 800, 600);
    QTest::newRow("top at the integer limit") << single << created << placement(100, Huge, 800, 600) << true
                                              << placement(100, 440, 800, 600);
    QTest::newRow("width at the integer limit") << single << created << placement(100, 100, Huge, 600) << true
                                                << placement(1120, 100, 800, 600);
    QTest::newRow("height at the integer limit") << single << created << placement(100, 100, 800, Huge) << true
                                                 << placement(100, 440, 800, 600);
    // A width or height of 0 or less is replaced by the created size, and the position is kept.
    QTest::newRow("zero size counts as missing") << single << created << placement(100, 100, 0, 0) << true
                                                 << placement(100, 100, 800, 600);
    QTest::newRow("negative size counts as missing") << single << created << placement(100, 100, -50, -1) << true
                                                     << placement(100, 100, 800, 600);
    // Fitted into the monitor the window lands on.
    QTest::newRow("created larger than the work area") << single << placement(0, 0, 2400, 1300)
                                                       << placement(0, 0, 2400, 1300) << true
                                                       << placement(0, 0, 1920, 1040);
    // Even when not resizable, an oversized created window is fitted. The stored position 50, 50
    // would then overflow the work area, so it ends at 0, 0.
    QTest::newRow("not resizable and larger than the work area") << single << placement(0, 0, 2400, 1300)
                                                                 << placement(50, 50, 800, 600) << false
                                                                 << placement(0, 0, 1920, 1040);
    // The window spans -200 to 600, which is 200 pixels on the left monitor and 600 on the
    // primary, so it moves fully onto the primary at left 0.
    QTest::newRow("across two monitors onto the one it covers most")
        << dual << created << placement(-200, 100, 800, 600) << true << placement(0, 100, 800, 600);
    const QList withSmall{monitor(0, 0, 1920, 1080, PanelBottom), monitor(1920, 0, 800, 600)};
    // A window at 2000 on the panel-less 800 by 600 monitor is fitted to that monitor's size and
    // placed at its origin, 1920, 0.
    QTest::newRow("taller than the small monitor it is on") << withSmall << created << placement(2000, 50, 1000, 700)
                                                            << true << placement(1920, 0, 800, 600);
    // A state value of 7 is not applied, and the result is normal state.
    QTest::newRow("unknown state ignored") << single << created << placement(10, 10, 800, 600, 7) << true
                                           << placement(10, 10, 800, 600, fwsNormal);
}

void TestFormPlacement::clamp()
{
    QFETCH(QList<MonitorArea>, monitors);
    QFETCH(FormPlacement, current);
    QFETCH(FormPlacement, stored);
    QFETCH(bool, resizable);
    QFETCH(FormPlacement, expected);
    // Arguments are the current (as-created) placement, the stored one, whether the window may be
    // resized, and the monitors.
    const FormPlacement result = clampFormPlacement(current, stored, resizable, monitors);
    QCOMPARE(result.left, expected.left);
    QCOMPARE(result.top, expected.top);
    QCOMPARE(result.width, expected.width);
    QCOMPARE(result.height, expected.height);
    QCOMPARE(result.windowState, expected.windowState);
}

void TestFormPlacement::readUsesDefaultsForMissingKeys()
{
    // The file is not created here; the first read finds no file at all.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Sarvento.ini"));
    const QList single{monitor(0, 0, 1920, 1080)};
    const FormPlacement current = placement(300, 200, 800, 600, fwsMaximized);

    // No file at all: left and top 0, size and state as created.
    QCOMPARE(readFormPlacement(TtbxIniFile(path), QStringLiteral("FrmMain"), current, true, single),
             placement(0, 0, 800, 600, fwsMaximized));

    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file has CRLF line ends. Width "abc" is not a number, and the hex value 0x190 is read as
    // 400. The Top line belongs to a different section and must not be used.
    file.write("[FrmMain]\r\nLeft=50\r\nWidth=abc\r\nHeight=0x190\r\n[FrmProgress]\r\nTop=99\r\n");
    file.close();
    // The section name is matched regardless of case. Left 50 is read, Top falls back to 0, Width
    // falls back to the current 800, and the state stays maximized.
    QCOMPARE(readFormPlacement(TtbxIniFile(path), QStringLiteral("frmmain"), current, true, single),
             placement(50, 0, 800, 400, fwsMaximized));
}

void TestFormPlacement::saveKeepsNormalPlacementWhenMaximized()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Sarvento.ini"));
    TtbxIniFile ini(path);
    writeFormPlacement(ini, QStringLiteral("FrmMain"), placement(10, 20, 900, 700, fwsNormal));
    // The maximized write changes only the stored state, to 2. Left, top, width and height keep
    // the values of the earlier normal write.
    writeFormPlacement(ini, QStringLiteral("FrmMain"), placement(0, 0, 1920, 1080, fwsMaximized));

    const TtbxIniFile reread(path);
    QCOMPARE(reread.ReadInteger(QStringLiteral("FrmMain"), QStringLiteral("WindowState"), -1), 2);
    QCOMPARE(reread.ReadInteger(QStringLiteral("FrmMain"), QStringLiteral("Left"), -1), 10);
    QCOMPARE(reread.ReadInteger(QStringLiteral("FrmMain"), QStringLiteral("Top"), -1), 20);
    QCOMPARE(reread.ReadInteger(QStringLiteral("FrmMain"), QStringLiteral("Width"), -1), 900);
    QCOMPARE(reread.ReadInteger(QStringLiteral("FrmMain"), QStringLiteral("Height"), -1), 700);

    // A minimized close stores its state, and the next start ignores it.
    writeFormPlacement(ini, QStringLiteral("FrmMain"), placement(0, 0, 160, 30, fwsMinimized));
    const FormPlacement restored = readFormPlacement(TtbxIniFile(path), QStringLiteral("FrmMain"),
                                                     placement(0, 0, 800, 600), true, {monitor(0, 0, 1920, 1080)});
    QCOMPARE(restored, placement(10, 20, 900, 700, fwsNormal));
}

void TestFormPlacement::roundTripThroughTheFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Sarvento.ini"));
    TtbxIniFile ini(path);
    // A negative left is saved as is.
    writeFormPlacement(ini, QStringLiteral("FrmProgress"), placement(-900, 40, 500, 300));
    const QList dual{monitor(0, 0, 1920, 1080), monitor(-1280, 0, 1280, 1024)};
    // While the left monitor exists, the saved placement comes back unchanged.
    QCOMPARE(readFormPlacement(TtbxIniFile(path), QStringLiteral("FrmProgress"), placement(0, 0, 400, 200), true,
                               dual),
             placement(-900, 40, 500, 300));
    // Unplugging the left monitor brings the window back onto the desktop.
    QCOMPARE(readFormPlacement(TtbxIniFile(path), QStringLiteral("FrmProgress"), placement(0, 0, 400, 200), true,
                               {monitor(0, 0, 1920, 1080)}),
             placement(0, 40, 500, 300));
}

// No GUI application object is needed, since every monitor is passed in by the test.
QTEST_GUILESS_MAIN(TestFormPlacement)
#include "tst_formplacement.moc"
