/*
 * Reads and replaces the desktop session's clipboard text through the application's QClipboard,
 * passing the text through unchanged.
 */
#include "QtClipboardService.h"

#include <QClipboard>
#include <QGuiApplication>

namespace platform::widgets {

QString QtClipboardService::text() const
{
    return QGuiApplication::clipboard()->text();
}

void QtClipboardService::setText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}

} // namespace platform::widgets
