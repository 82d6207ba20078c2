// Entry of the Sarvento program: the window on a desktop (from its module), or an unattended backup run, with or without a display.
#include "BackupRun.h"
#include "CommandLine.h"
#include "FailedRunNotice.h"
#include "ModuleSoundPlayer.h"
#include "RunDisplay.h"
#include "SarventoSwitches.h"
#include "SessionRunSystem.h"
#include "UnattendedStart.h"
#include "WindowLaunch.h"

#include "Clock.h"
#include "DBusDesktopNotifier.h"
#include "DestinationDrive.h"
#include "InstalledData.h"
#include "LogindSystemSession.h"
#include "MirroredMessageService.h"
#include "ProgramSettingsFile.h"
#include "SessionLocale.h"
#include "StderrMessageService.h"
#include "SystemHelpers.h"
#include "tbxGlobals.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLibraryInfo>
#include <QLocale>
#include <QTextStream>
#include <QTranslator>

#include <memory>
#include <optional>

using namespace backup::engine;
using namespace backup::profile;
using namespace backup::run;
using namespace backup::ui;
using namespace platform;
using namespace shared;

namespace {

// An end sound outlives the run by a moment; give it that moment (bounded)
// before the process ends.
void letSoundFinish(const ModuleSoundPlayer &sound)
{
    const QDeadlineTimer deadline(30000);
    while (sound.activeCount() > 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
}

} // namespace

int main(int argc, char *argv[])
{
    // Started by cron or a timer without a locale: system error texts, Qt's
    // texts, dates and numbers all take the user's desktop locale.
    SessionLocale::adoptForProcess();
    if (const auto code = SarventoSwitches::handle(argc, argv))
        return *code;
    // On a desktop, and unless the start is unattended, the program opens its window.
    // The window and everything it needs (Qt Widgets, Gui, Network) come from
    // a module loaded only here; the unattended run below never maps them.
    if (WindowLaunch::wanted(argc, argv))
        return WindowLaunch::exec(argc, argv);

    // No window is created yet, so no display is needed: cron, systemd
    // timers and ssh sessions run the backup the same way. On a desktop the
    // run shows its progress window and boxes (not with "/F"); its messages
    // still go to stderr.
    const std::unique_ptr<RunDisplay> display =
        WindowLaunch::runDisplayWanted(argc, argv) ? WindowLaunch::createRunDisplay(argc, argv) : nullptr;
    std::optional<QCoreApplication> application;
    if (!display)
        application.emplace(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral(SARVENTO_PRODUCT_NAME));
    QCoreApplication::setApplicationVersion(QStringLiteral(SARVENTO_VERSION_TEXT));
    // Qt's own texts (file errors and the like) in the user's language.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                     InstalledData::qtTranslationsFolder()))
        QCoreApplication::installTranslator(&qtTexts);

    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (!UnattendedStart::isUnattended(arguments) && !UnattendedStart::isPreview(arguments)) {
        QTextStream(arguments.isEmpty() ? stdout : stderr) << UnattendedStart::usageText();
        return arguments.isEmpty() ? 0 : 2;
    }

    SystemClock clock;
    StderrMessageService stderrMessages;
    std::optional<MirroredMessageService> boxesAndStderr;
    if (display)
        boxesAndStderr.emplace(display->messages(), stderrMessages);
    MessageService &messages = display ? static_cast<MessageService &>(*boxesAndStderr) : stderrMessages;
    LogindSystemSession session(QStringLiteral(SARVENTO_PRODUCT_NAME));
    SystemHelpers helpers(session, messages);
    SessionRunSystem system(helpers);
    // Qt Multimedia only when the run ends with a sound.
    ModuleSoundPlayer sound;
    DestinationDrive drive;
    BackupRun run({clock, messages, nullptr, system, &sound, drive});
    if (display)
        display->attach(run);
    UnattendedStart start(run, clock, messages, ProgramSettingsFile::locate(), ExecutableFolder());
    QList<QByteArray> rawArguments;
    for (int i = 1; i < argc; ++i)
        rawArguments.append(QByteArray(argv[i]));
    const int exitCode = start.exec(arguments, CommandLine::hasUndecodableProfile(rawArguments));
    DBusDesktopNotifier notifier(QStringLiteral(SARVENTO_PRODUCT_NAME), QStringLiteral("de.tembrix.Sarvento"));
    FailedRunNotice::send(notifier, exitCode, start.profileName(), run.reportFileName());
    letSoundFinish(sound);
    return exitCode;
}
