#include "FormPlacementWidgets.h"

#include "TtbxIniFile.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

int windowStateOf(const QWidget *form)
{
    if (form->isMinimized())
        return fwsMinimized;
    if (form->isMaximized())
        return fwsMaximized;
    return fwsNormal;
}

bool isResizable(const QWidget *form)
{
    return form->minimumSize() != form->maximumSize();
}

void applyWindowState(QWidget *form, int state)
{
    Qt::WindowStates states = form->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (state == fwsMaximized)
        states |= Qt::WindowMaximized;
    form->setWindowState(states);
}

} // namespace

QList<MonitorArea> currentMonitorAreas()
{
    QList<MonitorArea> monitors;
    for (const QScreen *screen : QGuiApplication::screens())
        monitors.append({screen->geometry(), screen->availableGeometry()});
    return monitors;
}

FormPlacement currentFormPlacement(const QWidget *form)
{
    FormPlacement placement;
    placement.windowState = windowStateOf(form);
    if (placement.windowState == fwsNormal) {
        placement.left = form->x();
        placement.top = form->y();
        placement.width = form->width();
        placement.height = form->height();
    } else {
        // normalGeometry() is the client rectangle of the normal state.
        const QRect normal = form->normalGeometry();
        placement.left = normal.x();
        placement.top = normal.y();
        placement.width = normal.width();
        placement.height = normal.height();
    }
    return placement;
}

void RestoreFormPlacement(QWidget *form, const TtbxIniFile &ini)
{
    const FormPlacement placement =
        readFormPlacement(ini, form->objectName(), currentFormPlacement(form), isResizable(form), currentMonitorAreas());
    form->move(placement.left, placement.top);
    form->resize(placement.width, placement.height);
    applyWindowState(form, placement.windowState);
}

void SaveFormPlacement(QWidget *form, TtbxIniFile &ini)
{
    writeFormPlacement(ini, form->objectName(), currentFormPlacement(form));
}
