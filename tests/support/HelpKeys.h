// Window-test helpers for help: F1 pressed on a widget, and the help contexts a window carries.
// Header only: it needs QtWidgets, which the support library itself does not link.
#pragma once

#include <QSet>
#include <QTest>
#include <QWidget>

namespace HelpKeys {

// F1 with the focus on `widget`, in its own active window.
inline void pressF1(QWidget *widget)
{
    widget->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(widget->window()));
    widget->setFocus();
    QTRY_VERIFY(widget->hasFocus());
    QTest::keyClick(widget, Qt::Key_F1);
}

// The help contexts (property "helpContext") set on `window` and everything in it.
inline QSet<int> contextsIn(const QWidget &window)
{
    QSet<int> contexts;
    QList<const QWidget *> widgets{&window};
    for (const QWidget *child : window.findChildren<QWidget *>())
        widgets.append(child);
    for (const QWidget *widget : widgets) {
        if (const int context = widget->property("helpContext").toInt(); context != 0)
            contexts.insert(context);
    }
    return contexts;
}

} // namespace HelpKeys
