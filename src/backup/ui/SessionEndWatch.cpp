#include "SessionEndWatch.h"

#include "TFrmMain.h"

#include "BackupRun.h"
#include "GnomeSessionClient.h"

#include <QCoreApplication>

namespace SessionEndWatch {

void bind(GnomeSessionClient &client, TFrmMain &window)
{
    QObject::connect(&client, &GnomeSessionClient::queryEndSession, &window, [&client, &window] {
        client.respond(window.queryEndSession(), BackupRun::ShutdownBlockReason);
    });
    QObject::connect(&client, &GnomeSessionClient::endSession, &window, [&client] { client.respond(true); });
    QObject::connect(&client, &GnomeSessionClient::cancelEndSession, &window, &TFrmMain::endSessionCancelled);
    QObject::connect(&client, &GnomeSessionClient::stop, &window, [] { QCoreApplication::quit(); },
                     Qt::QueuedConnection);
}

} // namespace SessionEndWatch
