#include "BusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace shared::widgets {

// The cursor is a setting, not a stack: busy twice and default once ends busy.
void SetBusyCursor()
{
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void SetDefaultCursor()
{
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

} // namespace shared::widgets
