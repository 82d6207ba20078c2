#include "QtClipboardService.h"

#include <QClipboard>
#include <QGuiApplication>

QString QtClipboardService::text() const
{
    return QGuiApplication::clipboard()->text();
}

void QtClipboardService::setText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}
