// TbxScheduler: one scheduler per user in the notification area; a second start hands its request to the first.
#include "CommandLine.h"
#include "DBusDesktopNotifier.h"
#include "InstalledData.h"
#include "LogindSystemSession.h"
#include "QtFileDialogService.h"
#include "QtMessageService.h"
#include "RegistryStore.h"
#include "SchedulerApp.h"
#include "SchedulerApplicationSetup.h"
#include "SchedulerHelp.h"
#include "ErrorCatchingApplication.h"
#include "GnomeSessionClient.h"
#include "SchedulerSwitches.h"
#include "SchedulerTray.h"
#include "SessionLocale.h"
#include "ShellOpen.h"
#include "TFrmTbxSchedulerMain.h"
#include "ShutdownDelayWatch.h"
#include "SingleInstance.h"
#include "SystemHelpers.h"
#include "TaskLaunchNotice.h"
#include "TerminationSignal.h"

#include <QSessionManager>
#include <QTimer>

#include <csignal>
#include <cstdio>

using namespace platform;
using namespace platform::widgets;
using namespace scheduler::app;
using namespace scheduler::app::widgets;
using namespace scheduler::tasks;
using namespace shared;
using namespace shared::widgets;

namespace {

void printError(const QString &text)
{
    // Converted to the local 8-bit encoding so the terminal shows umlauts as its locale expects.
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

bool hasDisplay()
{
    // Any one of the three variables counts. QT_QPA_PLATFORM alone lets the program start with a
    // platform such as offscreen.
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
           || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// The request of a later start: "show" is posted, "close" and a new task are sent and wait.
int handToRunningInstance(const CommandLine &line)
{
    InstanceMessage message{InstanceMessage::Type::Show, {}};
    bool wait = false;
    // With the autostart switch, close and new-task requests are ignored, and the running instance
    // is only asked to show.
    if (!line.autostart && line.close) {
        message.type = InstanceMessage::Type::Close;
        wait = true;
    } else if (!line.autostart && !line.newTask.isEmpty()) {
        message = InstanceMessage::newTask(line.newTask, line.newTaskName);
        wait = true;
    }
    // No running instance to be found: the request is dropped.
    SingleInstance::send(SingleInstance::defaultFolder(), message, wait);
    // A later start always ends with 0, whether or not the message arrived.
    return 0;
}

// F1 in a message box opens the page of its help topic.
void showHelp(int topic)
{
    const QString address = SchedulerHelp::address(QCoreApplication::applicationFilePath(), topic);
    // An empty address, meaning no help is installed, makes F1 do nothing.
    if (!address.isEmpty())
        ShellOpen::openWithDesktop(address, QString());
}

} // namespace

int main(int argc, char *argv[])
{
    // Started without a locale (an autostart entry, a systemd unit): texts,
    // dates and numbers take the user's desktop locale all the same.
    SessionLocale::adoptForProcess();
    // Switches are handled before the display check, so they also work in a terminal without a
    // desktop. A returned code ends the process at once.
    if (const auto code = SchedulerSwitches::handle(argc, argv))
        return *code;
    if (!hasDisplay()) {
        printError(QStringLiteral("TbxScheduler: Keine grafische Sitzung gefunden (DISPLAY und WAYLAND_DISPLAY sind "
                                  "nicht gesetzt); der Scheduler läuft nur auf dem Desktop."));
        return 1;
    }
    // Writing to a closed pipe then fails with an error instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    ErrorCatchingApplication application(argc, argv);
    InstalledData::installQtTranslations();
    SetUpSchedulerApplication(QStringLiteral(SCHEDULER_PRODUCT_NAME));
    const CommandLine line = CommandLine::parse(QCoreApplication::arguments().mid(1));

    SingleInstance instance;
    QString error;
    // A failed claim with an error text is fatal. A failed claim without one means another
    // instance holds the claim, so the request is passed to it. A claim that succeeds with an
    // error text only prints a warning.
    if (!instance.claim(&error)) {
        if (!error.isEmpty()) {
            printError(QStringLiteral("TbxScheduler: ") + error);
            return 1;
        }
        return handToRunningInstance(line);
    }
    if (!error.isEmpty())
        printError(QStringLiteral("TbxScheduler: ") + error);

    QtMessageService messages(nullptr, showHelp);
    LogindSystemSession session(QStringLiteral("TbxScheduler"));
    SystemHelpers helpers(session, messages);
    SchedulerApp::Services services{messages, SystemClock::instance(), RegistryStore::defaultFilePath(),
                                    TaskListStore::LegacyIniFileName(), {}, {}};
    // Without logind the block-reason callbacks stay empty, and the core sets no reason.
    if (helpers.logindReachable()) {
        services.setBlockReason = [&helpers](const QString &reason) { helpers.SetShutdownBlockReason(reason); };
        services.clearBlockReason = [&helpers] { helpers.ClearShutdownBlockReason(); };
    }
    SchedulerApp scheduler(services);
    DBusDesktopNotifier notifier(QStringLiteral("Tembrix Scheduler"), QStringLiteral("de.tembrix.TbxScheduler"));
    // A task that cannot be started is reported as a desktop notification.
    scheduler.executor().SetLaunchFailedHandler([&notifier](const TTask &task) { TaskLaunchNotice::send(notifier, task); });
    QObject::connect(&scheduler, &SchedulerApp::programFailed, &scheduler,
                     [&notifier](const QString &taskName, const QString &program, const QString &result) {
                         TaskLaunchNotice::sendProgramFailed(notifier, taskName, program, result);
                     });
    QtFileDialogService dialogs;
    const auto openExternal = [](const QString &target) {
        const ProcessLauncher::Result result = ShellOpen::openWithDesktop(target, QString());
        return result.ok() ? QString() : result.errorText();
    };
    TFrmTbxSchedulerMain window({scheduler, messages, dialogs, SystemClock::instance(), openExternal,
                                 QCoreApplication::applicationFilePath()});
    // Errors caught by the application object are shown by the scheduler.
    application.setErrorHandler([&scheduler](const QString &message) { scheduler.showError(message); });
    QObject::connect(&instance, &SingleInstance::messageReceived, &scheduler, &SchedulerApp::handleMessage);
    // Every end saves first and takes the save's outcome as its exit code.
    QObject::connect(
        &scheduler, &SchedulerApp::quitRequested, &application,
        [&] { QCoreApplication::exit(scheduler.Finish(false)); }, Qt::QueuedConnection);

    // The end of the session, whichever way it is announced.
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &scheduler, [&scheduler](QSessionManager &m) {
        // The end is refused only when the session manager allows interaction; otherwise it goes
        // ahead.
        if (!scheduler.logoff().QueryEndSession() && m.allowsInteraction())
            m.cancel();
    });
    GnomeSessionClient gnomeSession(QStringLiteral("TbxScheduler"));
    // If registration fails, none of these GNOME signals are connected, and only the Qt commit
    // request applies.
    if (gnomeSession.registerClient()) {
        QObject::connect(&gnomeSession, &GnomeSessionClient::queryEndSession, &scheduler, [&] {
            // Answers whether the session may end, with the block reason as the text shown to the
            // user.
            gnomeSession.respond(scheduler.logoff().QueryEndSession(), LogoffTasks::BlockReason);
        });
        // Saved before the answer: once every client has answered, the session may end at any moment.
        QObject::connect(&gnomeSession, &GnomeSessionClient::endSession, &scheduler, [&] {
            scheduler.EndOfSession();
            gnomeSession.respond(true);
        });
        // The session manager's stop ends the program with the exit code of Finish(true).
        QObject::connect(&gnomeSession, &GnomeSessionClient::stop, &application,
                         [&] { QCoreApplication::exit(scheduler.Finish(true)); });
    }
    ShutdownDelayWatch shutdownWatch;
    // If the watch cannot start, nothing holds the shutdown back.
    if (shutdownWatch.start()) {
        QObject::connect(&scheduler, &SchedulerApp::logoffPendingChanged, &shutdownWatch,
                         &ShutdownDelayWatch::setHeld);
        QObject::connect(&shutdownWatch, &ShutdownDelayWatch::shutdownStarting, &scheduler, [&] {
            scheduler.EndOfSession();
            // Released after saving, so the shutdown is not held longer than needed.
            shutdownWatch.setHeld(false);
        });
    }
    TerminationSignal termination;
    termination.install();
    // SIGTERM and similar signals end the program with the exit code of Terminate.
    QObject::connect(&termination, &TerminationSignal::terminationRequested, &scheduler,
                     [&] { QCoreApplication::exit(scheduler.Terminate()); });
    // FormDestroy runs on every exit path that leaves the event loop.
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &scheduler, &SchedulerApp::FormDestroy);

    // The store is read before the window is shown or any message is handled.
    scheduler.StartUp(line);
    if (line.close)
        QTimer::singleShot(0, &scheduler, &SchedulerApp::quitRequested);
    else if (!line.autostart)
        window.show();
    // On a first start a new task is handled the same way as a message from a later start.
    if (!line.close && !line.newTask.isEmpty())
        scheduler.handleMessage(InstanceMessage::newTask(line.newTask, line.newTaskName));
    // The tray icon is shown in every case, including autostart and close.
    window.tray().show();
    return application.exec();
}
