// Help contexts of windows and their parts, and the F1 key that opens the page of the part in use.
#pragma once

#include <functional>

class QWidget;

namespace platform::widgets {

// A help context is a number that names one help page. Windows, dialog pages
// and lists carry theirs as the property "helpContext" (message boxes too);
// F1 opens the context of the part that has the keyboard focus.
namespace HelpContext {

using ShowHelp = std::function<void(int helpContext)>;

void set(QWidget *widget, int helpContext);

// The context of `widget`, else that of the nearest enclosing widget that has
// one, up to its window; 0 when none of them has one.
int of(const QWidget *widget);

// The context F1 opens in `window`: that of the focus widget when it lies in
// the window, else the window's own.
int current(const QWidget *window);

// F1 anywhere in `window` calls `show` with current(window); nothing happens
// when that is 0. The window's own shortcuts for F1 (a help action) are not
// overridden: give the window either this or such an action.
void bindKey(QWidget *window, ShowHelp show);

} // namespace HelpContext

} // namespace platform::widgets
