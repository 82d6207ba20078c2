// Remembering a window's placement in a settings file, for real windows on real screens.
#pragma once

#include "FormPlacement.h"

class QWidget;
namespace shared { class TtbxIniFile; }

namespace shared::widgets {

// The section is the window's objectName() ("FrmMain", "FrmProgress").
// Position and size are the frame position and the client size, as Qt sets
// them with move() and resize(). A window counts as resizable unless its
// minimum and maximum sizes are equal. A window with an owner (`owner`, else
// its parent) and nothing stored yet opens centred over the owner's window.
void RestoreFormPlacement(QWidget *form, const TtbxIniFile &ini, const QWidget *owner = nullptr);
void SaveFormPlacement(QWidget *form, TtbxIniFile &ini);

// Moves and sizes the window to a placement that clampFormPlacement() made,
// lowering a minimum size larger than the placement (a small screen); the
// window state stays as it is.
void applyFormPlacement(QWidget *form, const FormPlacement &placement);

// The window's placement as it would be saved; in a maximized or minimized
// state the position and size are those of the normal state.
FormPlacement currentFormPlacement(const QWidget *form);
// Every screen's geometry and available geometry, in the platform's order.
QList<MonitorArea> currentMonitorAreas();

} // namespace shared::widgets
