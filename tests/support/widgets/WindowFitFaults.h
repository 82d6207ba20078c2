// What makes a shown window unreadable on its screen: controls cut off, overlapping or squeezed, texts elided.
#pragma once

#include <QStringList>

class QWidget;

// Every fault of the shown window `window`, one line each, naming the
// widget (its object name, else its class) and the sizes involved; empty
// when the window is whole. Looked at, all measured in the window's own
// logical pixels with each widget's font metrics:
//  - the window lies inside the available area of its screen;
//  - every visible widget lies inside its window and inside the widgets
//    around it (the contents of a scroll area may reach past its viewport:
//    they are scrolled, not cut);
//  - a widget with a layout is at least as large as the layout's minimum,
//    so nothing in it is squeezed below its own minimum;
//  - no two input controls overlap, and none is lower than its minimum
//    (a combo box or line edit cut at top and bottom);
//  - the text of a label, button, check box, group box title or tab fits its
//    widget's width (and a label's lines its height).
QStringList windowFitFaults(const QWidget &window);
