#include "SchedulerApplicationSetup.h"

#include "SchedulerIcons.h"

#include <QGuiApplication>

void SetUpSchedulerApplication(const QString &productName)
{
    QCoreApplication::setApplicationName(productName);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QGuiApplication::setWindowIcon(SchedulerIcons::programIcon());
}
