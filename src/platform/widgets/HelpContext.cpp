/*
 * Stores help contexts as a dynamic widget property and resolves the one F1 should open by walking
 * from the focus widget up through its parents.
 */
#include "HelpContext.h"

#include <QKeySequence>
#include <QShortcut>
#include <QVariant>
#include <QWidget>

namespace platform::widgets {

namespace {

const char Property[] = "helpContext";

} // namespace

namespace HelpContext {

void set(QWidget *widget, int helpContext)
{
    widget->setProperty(Property, helpContext);
}

int of(const QWidget *widget)
{
    // The walk stops at the window, so a dialog does not inherit its parent window's context; an
    // absent or non-numeric property reads as 0 and counts as none.
    for (const QWidget *w = widget; w != nullptr; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (const int context = w->property(Property).toInt(); context != 0)
            return context;
    }
    return 0;
}

int current(const QWidget *window)
{
    const QWidget *focus = window->focusWidget();
    if (focus != nullptr && focus->window() == window)
        return of(focus);
    return of(window);
}

void bindKey(QWidget *window, ShowHelp show)
{
    auto *key = new QShortcut(QKeySequence(Qt::Key_F1), window);
    key->setContext(Qt::WindowShortcut);
    QObject::connect(key, &QShortcut::activated, window, [window, show = std::move(show)] {
        if (const int context = current(window); context != 0)
            show(context);
    });
}

} // namespace HelpContext

} // namespace platform::widgets
