// Window position and size remembered in a settings file, clamped to the monitors' usable area on restore.
#pragma once

#include <QList>
#include <QRect>
#include <QString>

namespace shared {

class TtbxIniFile;

// Stored window states: 0 normal, 1 minimized, 2 maximized.
enum FormWindowState { fwsNormal = 0, fwsMinimized = 1, fwsMaximized = 2 };

// A window's outer position and size and its state, in screen pixels.
struct FormPlacement
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int windowState = fwsNormal;

    friend bool operator==(const FormPlacement &, const FormPlacement &) = default;
};

// One monitor: its full bounds and its work area (without panels and docks).
struct MonitorArea
{
    QRect bounds;
    QRect workArea;
};

// The usable desktop as edges; right and bottom are exclusive (left + width).
struct DesktopEdges
{
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;

    friend bool operator==(const DesktopEdges &, const DesktopEdges &) = default;
};

// Starting from 0 on every edge, a monitor whose full bounds reach beyond an
// edge so far moves that edge to its work area's edge.
DesktopEdges usableDesktop(const QList<MonitorArea> &monitors);

// Where a window goes when restored: `current` is the window as created,
// `stored` what the file holds (fields missing from the file already replaced
// by the defaults: 0 for left and top, the current size and state otherwise).
// Only a resizable window takes the stored size (a size below 1 counts as
// missing); a window that would stick out
// on the right or bottom is pushed back inside with its current size. Then
// the window is fitted into the work area of the monitor it covers most (the
// first monitor when it covers none): never larger, never partly outside. A
// stored minimized state (or an unknown one) keeps the current state.
FormPlacement clampFormPlacement(const FormPlacement &current, const FormPlacement &stored, bool resizable,
                                 const QList<MonitorArea> &monitors);

// Reads the section's Left, Top, Width, Height and WindowState with the
// defaults above and clamps the result.
FormPlacement readFormPlacement(const TtbxIniFile &ini, const QString &section, const FormPlacement &current,
                                bool resizable, const QList<MonitorArea> &monitors);

// Writes WindowState; Left, Top, Width and Height only in normal state, so a
// maximized window keeps the normal position of an earlier save.
// Throws IniFileError when the file is write-protected or cannot be written.
void writeFormPlacement(TtbxIniFile &ini, const QString &section, const FormPlacement &placement);

} // namespace shared
