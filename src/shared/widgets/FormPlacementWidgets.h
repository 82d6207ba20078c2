// Remembering a window's placement in a settings file, for real windows on real screens.
#pragma once

#include "FormPlacement.h"

class QWidget;
class TtbxIniFile;

// The section is the window's objectName() ("FrmMain", "FrmProgress").
// Position and size are the frame position and the client size, as Qt sets
// them with move() and resize(). A window counts as resizable unless its
// minimum and maximum sizes are equal.
void RestoreFormPlacement(QWidget *form, const TtbxIniFile &ini);
void SaveFormPlacement(QWidget *form, TtbxIniFile &ini);

// The window's placement as it would be saved; in a maximized or minimized
// state the position and size are those of the normal state.
FormPlacement currentFormPlacement(const QWidget *form);
// Every screen's geometry and available geometry, in the platform's order.
QList<MonitorArea> currentMonitorAreas();
