#include "FormPlacement.h"

#include "TtbxIniFile.h"
#include "tbxGlobals.h"

#include <algorithm>

namespace shared {

namespace {

int exclusiveRight(const QRect &rect) { return rect.x() + rect.width(); }
int exclusiveBottom(const QRect &rect) { return rect.y() + rect.height(); }

const QString KeyLeft = QStringLiteral("Left");
const QString KeyTop = QStringLiteral("Top");
const QString KeyWidth = QStringLiteral("Width");
const QString KeyHeight = QStringLiteral("Height");
const QString KeyWindowState = QStringLiteral("WindowState");

qint64 overlapArea(const QRect &a, const QRect &b)
{
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

// The work area of the monitor the window lands on: the one it covers most,
// else the first (the platform lists the primary first).
QRect landingWorkArea(const FormPlacement &placement, const QList<MonitorArea> &monitors)
{
    const QRect window(placement.left, placement.top, placement.width, placement.height);
    QRect best = monitors.constFirst().workArea;
    qint64 bestArea = overlapArea(window, best);
    for (const MonitorArea &monitor : monitors) {
        const qint64 area = overlapArea(window, monitor.workArea);
        if (area > bestArea) {
            best = monitor.workArea;
            bestArea = area;
        }
    }
    return best;
}

// Shrinks the window to that work area and moves it inside: a window larger
// than its monitor (a small screen, a large scale factor) or straddling two
// monitors would otherwise have its title bar or edges out of reach.
void fitIntoLandingMonitor(FormPlacement &placement, const QList<MonitorArea> &monitors)
{
    if (monitors.isEmpty())
        return;
    const QRect work = landingWorkArea(placement, monitors);
    placement.width = std::min(placement.width, work.width());
    placement.height = std::min(placement.height, work.height());
    placement.left = std::clamp(placement.left, work.x(), exclusiveRight(work) - placement.width);
    placement.top = std::clamp(placement.top, work.y(), exclusiveBottom(work) - placement.height);
}

} // namespace

DesktopEdges usableDesktop(const QList<MonitorArea> &monitors)
{
    DesktopEdges edges;
    // The test uses the full bounds, the value taken is the work area's: a
    // panel on the outer edge of the outermost monitor is kept clear.
    for (const MonitorArea &monitor : monitors) {
        if (monitor.bounds.x() < edges.left)
            edges.left = monitor.workArea.x();
        if (exclusiveRight(monitor.bounds) > edges.right)
            edges.right = exclusiveRight(monitor.workArea);
        if (monitor.bounds.y() < edges.top)
            edges.top = monitor.workArea.y();
        if (exclusiveBottom(monitor.bounds) > edges.bottom)
            edges.bottom = exclusiveBottom(monitor.workArea);
    }
    return edges;
}

FormPlacement clampFormPlacement(const FormPlacement &current, const FormPlacement &stored, bool resizable,
                                 const QList<MonitorArea> &monitors)
{
    const DesktopEdges desktop = usableDesktop(monitors);
    FormPlacement result = current;
    result.left = stored.left;
    result.top = stored.top;
    // A size of zero or less (a hand-edited file) would leave no window to
    // see; it counts as missing, like a value that does not parse.
    if (resizable) {
        result.width = stored.width > 0 ? stored.width : current.width;
        result.height = stored.height > 0 ? stored.height : current.height;
    }
    result.left = std::max(result.left, desktop.left);
    result.top = std::max(result.top, desktop.top);
    // Summed in 64 bits: a stored edge near the integer limit must still be
    // seen as beyond the desktop instead of wrapping round to a small number.
    if (qint64(result.left) + result.width > desktop.right) {
        result.left = desktop.right - current.width;
        result.width = current.width;
    }
    if (qint64(result.top) + result.height > desktop.bottom) {
        result.top = desktop.bottom - current.height;
        result.height = current.height;
    }
    fitIntoLandingMonitor(result, monitors);
    // Never come back minimized; a value that is no state at all is ignored too.
    if (stored.windowState == fwsNormal || stored.windowState == fwsMaximized)
        result.windowState = stored.windowState;
    return result;
}

FormPlacement readFormPlacement(const TtbxIniFile &ini, const QString &section, const FormPlacement &current,
                                bool resizable, const QList<MonitorArea> &monitors)
{
    FormPlacement stored;
    stored.left = ini.ReadInteger(section, KeyLeft, 0);
    stored.top = ini.ReadInteger(section, KeyTop, 0);
    stored.width = ini.ReadInteger(section, KeyWidth, current.width);
    stored.height = ini.ReadInteger(section, KeyHeight, current.height);
    stored.windowState = ini.ReadInteger(section, KeyWindowState, current.windowState);
    return clampFormPlacement(current, stored, resizable, monitors);
}

void writeFormPlacement(TtbxIniFile &ini, const QString &section, const FormPlacement &placement)
{
    ini.beginUpdate();
    ini.WriteInteger(section, KeyWindowState, placement.windowState);
    if (placement.windowState == fwsNormal) {
        ini.WriteInteger(section, KeyLeft, placement.left);
        ini.WriteInteger(section, KeyTop, placement.top);
        ini.WriteInteger(section, KeyWidth, placement.width);
        ini.WriteInteger(section, KeyHeight, placement.height);
    }
    ini.endUpdate();
}

} // namespace shared
