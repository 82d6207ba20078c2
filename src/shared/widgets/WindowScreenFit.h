// Keeps every window and dialog of the application inside the usable area of its screen when it is shown.
#pragma once

#include <QObject>

class QWidget;

namespace shared::widgets {

// Installed on the application: a window about to be shown that is larger
// than its screen's available area (a small screen, a large scale factor) is
// made smaller, its minimum size lowered if need be, and one that sticks out
// is moved inside. Qt centres a dialog over its owner but neither shrinks it
// nor keeps a large one inside.
class WindowScreenFit final : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    static void fit(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace shared::widgets
