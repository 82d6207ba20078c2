/*
 * exec builds the whole windowed program on its own stack, in dependency order. First come the
 * application object and Qt's own translations. Then come the services: clock, desktop opener,
 * message, file dialog and clipboard services, session and sound. Next is the BackupRun built from
 * them, and last the TFrmMain that receives the run and the services. The function then wires the
 * opener, the error handler, session saving and an optional GNOME session client to the window. It
 * passes the command line to the window and enters the event loop only if prepareFirstShow agrees.
 * Objects declared later are destroyed first, so the window goes before the run and the services
 * above it.
 */
#include "WindowStart.h"

#include "InstalledData.h"
#include "ErrorCatchingApplication.h"
#include "SessionEndWatch.h"
#include "TFrmMain.h"

#include "AppError.h"
#include "BackupRun.h"
#include "Clock.h"
#include "DesktopOpener.h"
#include "DestinationDrive.h"
#include "GnomeSessionClient.h"
#include "LogindSystemSession.h"
#include "ProgramSettingsFile.h"
#include "QtClipboardService.h"
#include "QtFileDialogService.h"
#include "QtMessageService.h"
#include "QtSoundPlayer.h"
#include "SessionRunSystem.h"
#include "SystemHelpers.h"
#include "tbxGlobals.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QSessionManager>
#include <QTranslator>

namespace backup::ui {

namespace WindowStart {

int exec(int argc, char **argv)
{
    shared::widgets::ErrorCatchingApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral(SARVENTO_PRODUCT_NAME));
    QApplication::setApplicationVersion(QStringLiteral(SARVENTO_VERSION_TEXT));
    // Closing the last window ends app.exec, unlike the unattended display.
    QApplication::setQuitOnLastWindowClosed(true);
    QTranslator qtTexts;
    // Loads Qt's own texts for the user's locale from the installed folder (for example a German
    // qtbase file). If none is found, no translator is installed. The translator is a local so
    // that it lives until exec returns.
    if (qtTexts.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                     shared::InstalledData::qtTranslationsFolder()))
        QApplication::installTranslator(&qtTexts);

    shared::SystemClock clock;
    // Web addresses, help pages, the manual and folders; the window says
    // when the desktop has no program for them.
    platform::DesktopOpener opener;
    const auto openWithDesktop = [&opener](const QString &target) { opener.open(target); };
    // F1 in a message box opens the page of its help context.
    const auto showHelp = [&opener](int helpContext) {
        const QString page = shared::InstalledData::helpPage(QStringLiteral("Sarvento"), helpContext);
        // A help context with no page opens nothing.
        if (!page.isEmpty())
            opener.open(page);
    };
    // Boxes and dialogs belong to the active window: during a run that is the
    // progress window, while the main window is disabled.
    platform::widgets::QtMessageService messages(nullptr, showHelp);
    platform::widgets::QtFileDialogService dialogs;
    platform::widgets::QtClipboardService clipboard;
    platform::LogindSystemSession session(QStringLiteral(SARVENTO_PRODUCT_NAME));
    platform::SystemHelpers helpers(session, messages);
    run::SessionRunSystem system(helpers);
    platform::QtSoundPlayer sound;
    engine::DestinationDrive drive;
    // The run is built before the window because the window receives it.
    run::BackupRun run({clock, messages, &dialogs, system, &sound, drive});
    TFrmMain window({clock, messages, dialogs, clipboard, run, &sound, profile::ProgramSettingsFile::locate(),
                     shared::withTrailingSlash(shared::ExecutableFolder()), openWithDesktop});

    QObject::connect(&opener, &platform::DesktopOpener::noProgram, &window, &TFrmMain::reportNoProgramFor);
    // Errors caught by the application object are shown by the window.
    app.setErrorHandler([&window](const QString &message) { window.ApplicationEvents1Exception(message); });
    // A direct connection makes commitData run while the session manager's request is still being
    // handled, not later from the event queue.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window, &TFrmMain::commitData,
                     Qt::DirectConnection);
    platform::GnomeSessionClient gnomeSession(QStringLiteral(SARVENTO_PRODUCT_NAME));
    // The end-of-session watch is bound only if registering with the GNOME session succeeded.
    if (gnomeSession.registerClient())
        SessionEndWatch::bind(gnomeSession, window);
    try {
        // mid(1) drops the program path. An AppError thrown while starting is shown, and startup
        // then continues.
        window.startWith(app.arguments().mid(1));
    } catch (const shared::AppError &error) {
        window.ApplicationEvents1Exception(error.message());
    }
    // When prepareFirstShow refuses, the event loop never runs and the window's return code
    // becomes the exit code.
    if (!window.prepareFirstShow())
        return window.returnCode();
    window.show();
    return app.exec();
}

} // namespace WindowStart

} // namespace backup::ui
