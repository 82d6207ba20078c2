#include "WindowScreenFit.h"

#include <QEvent>
#include <QLayout>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace shared::widgets {

namespace {

bool isFramedWindow(const QWidget *widget)
{
    const Qt::WindowType type = widget->windowType();
    return widget->isWindow() && (type == Qt::Window || type == Qt::Dialog);
}

// Wrapped texts need more lines the narrower their window is, which the
// layout's own minimum size does not count: the minimum height is raised to
// what the layout needs at the minimum width.
void keepWrappedTextsWhole(QWidget *window)
{
    const QLayout *layout = window->layout();
    if (layout == nullptr || !layout->hasHeightForWidth())
        return;
    const int width = qMax(window->minimumWidth(), layout->totalMinimumSize().width());
    window->setMinimumHeight(qMax(window->minimumHeight(), layout->totalHeightForWidth(width)));
}

} // namespace

void WindowScreenFit::fit(QWidget *window)
{
    keepWrappedTextsWhole(window);
    const QScreen *screen = window->screen();
    // A maximized or full-screen window is the platform's to place.
    if (screen == nullptr || (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const QRect available = screen->availableGeometry();
    const QSize size = window->size().boundedTo(available.size());
    if (size != window->size()) {
        window->setMinimumSize(window->minimumSize().boundedTo(size));
        window->resize(size);
    }
    const int left = std::clamp(window->x(), available.x(), available.x() + available.width() - size.width());
    const int top = std::clamp(window->y(), available.y(), available.y() + available.height() - size.height());
    if (left != window->x() || top != window->y())
        window->move(left, top);
}

bool WindowScreenFit::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (isFramedWindow(widget))
            fit(widget);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace shared::widgets
