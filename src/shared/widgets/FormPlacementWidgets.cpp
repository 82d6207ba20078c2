/*
 * Ties readFormPlacement, clampFormPlacement and writeFormPlacement to real windows and screens.
 * RestoreFormPlacement takes the window's current placement and the screen list, reads the stored
 * values against them, and recentres an owned window that has nothing stored. It then moves and
 * resizes the window and sets its state. SaveFormPlacement writes the normal-state geometry. Both
 * use objectName() as the section, so it must be set before either call.
 */
#include "FormPlacementWidgets.h"

#include "TtbxIniFile.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace shared::widgets {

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
    // A window without an explicit maximum has QWIDGETSIZE_MAX as its maximum size, so it counts
    // as resizable.
    return form->minimumSize() != form->maximumSize();
}

void applyWindowState(QWidget *form, int state)
{
    // Only the minimized and maximized bits are replaced, so other bits such as full screen stay.
    // A stored fwsMinimized comes back as a normal window, because only fwsMaximized sets a bit.
    Qt::WindowStates states = form->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (state == fwsMaximized)
        states |= Qt::WindowMaximized;
    form->setWindowState(states);
}

// A window shown for the first time (nothing stored yet) that has an owner
// opens centred over the owner's window, not in the corner of the screen.
bool centresOverOwner(const QWidget *form, const QWidget *owner, const TtbxIniFile &ini)
{
    // Only a stored Left key counts as "stored". Other keys present without it still centre the
    // window.
    return owner != nullptr && !ini.ValueExists(form->objectName(), QStringLiteral("Left"));
}

FormPlacement centredOver(const QWidget *owner, FormPlacement placement)
{
    const QPoint centre = owner->window()->frameGeometry().center();
    // A centre of (800, 450) with a 400 × 300 placement gives left 600 and top 300. The caller
    // clamps the result again.
    placement.left = centre.x() - placement.width / 2;
    placement.top = centre.y() - placement.height / 2;
    return placement;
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

void applyFormPlacement(QWidget *form, const FormPlacement &placement)
{
    // The placement fits the screen; a minimum size from the form must not
    // make the window larger than that again.
    form->setMinimumSize(form->minimumSize().boundedTo(QSize(placement.width, placement.height)));
    form->move(placement.left, placement.top);
    form->resize(placement.width, placement.height);
}

void RestoreFormPlacement(QWidget *form, const TtbxIniFile &ini, const QWidget *owner)
{
    // With no explicit owner, the parent widget (a dialog's owner) is used.
    if (owner == nullptr)
        owner = form->parentWidget();
    const FormPlacement current = currentFormPlacement(form);
    const QList<MonitorArea> monitors = currentMonitorAreas();
    FormPlacement placement = readFormPlacement(ini, form->objectName(), current, isResizable(form), monitors);
    if (centresOverOwner(form, owner, ini))
        placement = clampFormPlacement(current, centredOver(owner, placement), isResizable(form), monitors);
    applyFormPlacement(form, placement);
    applyWindowState(form, placement.windowState);
}

void SaveFormPlacement(QWidget *form, TtbxIniFile &ini)
{
    writeFormPlacement(ini, form->objectName(), currentFormPlacement(form));
}

} // namespace shared::widgets
