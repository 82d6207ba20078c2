/*
 * Implements the two commands that let a saved profile run without the program window. Both refuse
 * a profile that was never saved and ask for the run switches in a TFrmCreateTask dialog through
 * askSwitches. Both then build the call from UnattendedCall. The desktop command passes its
 * arguments to DesktopShortcut::CreateShortcut. The scheduler command splits schedulerParameters
 * into an argument list and starts the program chosen by schedulerProgram, detached. Every outcome
 * is reported through showOkMessage on the context's MessageService.
 */
#include "UnattendedCallCommands.h"

#include "TFrmCreateTask.h"

#include "CommandLineSplitter.h"
#include "DesktopShortcut.h"
#include "MessageService.h"
#include "OkMessage.h"
#include "ProcessLauncher.h"
#include "UnattendedCall.h"
#include "tbxGlobals.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace backup::ui {

namespace UnattendedCallCommands {

namespace {

// The switches of the dialog; nothing when it was not left with OK.
std::optional<profile::UnattendedCall::Switches> askSwitches(QWidget *parent, const QString &caption)
{
    // The dialog lives only for this call; its switches are read before it is destroyed.
    TFrmCreateTask dialog(parent);
    // An empty caption keeps the dialog's own title, which is how the scheduler command calls it.
    if (!caption.isEmpty())
        dialog.setWindowTitle(caption);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.switches();
}

} // namespace

void ActCreateDesktopLinkExecute(const Context &context)
{
    if (context.profileName.isEmpty()) {
        showOkMessage(context.messages, platform::MessageKind::Error, QStringLiteral("Kein Profil"),
             QStringLiteral("Um eine Verknüpfung zu erstellen müssen die Einstellungen zuvor als Profil gespeichert "
                            "werden."));
        return;
    }
    const std::optional<profile::UnattendedCall::Switches> switches =
        askSwitches(context.parent, QStringLiteral("Desktopverknüpfung erstellen"));
    if (!switches)
        return;
    QString error;
    const QString path = profile::DesktopShortcut::CreateShortcut(context.programPath, profile::slDesktop, QString(),
                                                                  context.profileName, QString(),
                                                                  profile::UnattendedCall::arguments(context.profileName, *switches),
                                                                  QString(), &error);
    // There are three outcomes. A path means the shortcut was created. An empty path with an error
    // text is reported as a failure. An empty path without an error shows nothing.
    if (!path.isEmpty()) {
        showOkMessage(context.messages, platform::MessageKind::Information, QStringLiteral("Verknüpfung erstellt"),
             QStringLiteral("Auf dem Desktop wurde eine Verknüpfung zum Aufruf des Profils erstellt (%1).").arg(path));
    } else if (!error.isEmpty()) {
        // A launcher that could not be written is not reported as created.
        showOkMessage(context.messages, platform::MessageKind::Error, QStringLiteral("Verknüpfung nicht erstellt"),
             QStringLiteral("Die Verknüpfung konnte nicht geschrieben werden: %1").arg(error));
    }
}

void BtnSchedulerClick(const Context &context)
{
    if (context.profileName.isEmpty()) {
        showOkMessage(context.messages, platform::MessageKind::Error, QStringLiteral("Kein Profil"),
             QStringLiteral("Um eine Task zu planen müssen die Einstellungen zuvor als Sicherungsprofil gespeichert "
                            "werden."));
        return;
    }
    const std::optional<profile::UnattendedCall::Switches> switches = askSwitches(context.parent, QString());
    if (!switches)
        return;
    // The call is built as one text and split into separate arguments below, since startDetached
    // takes a list.
    const QString parameters =
        profile::UnattendedCall::schedulerParameters(context.programPath, context.profileName, *switches);
    // Started directly with the arguments the text stands for, the task
    // named after the profile; the scheduler's outcome is not awaited.
    const QString program = schedulerProgram(context.programFolder);
    // completeBaseName drops the folder and only the last extension, so "profiles/Daily.bak.ini"
    // names the task "Daily.bak".
    const QStringList arguments = QStringList{QStringLiteral("/Name:") + QFileInfo(context.profileName).completeBaseName()}
                                  + platform::CommandLineSplitter::split(parameters);
    const platform::ProcessLauncher::Result result = platform::ProcessLauncher::startDetached(program, arguments, QString());
    // Only a failure to start is reported; what the scheduler does afterwards is not checked.
    if (!result.ok()) {
        showOkMessage(context.messages, platform::MessageKind::Error, QStringLiteral("Fehler"),
                      QStringLiteral("Die Zeitsteuerung \"%1\" konnte nicht gestartet werden: %2")
                          .arg(program, result.errorText()));
    }
}

QString schedulerProgram(const QString &programFolder)
{
    // A candidate counts only if it is a regular file with execute permission; a folder of that
    // name or a non-executable file is skipped.
    const auto runnable = [](const QString &path) {
        const QFileInfo file(path);
        return file.isFile() && file.isExecutable();
    };
    const QString beside = profile::UnattendedCall::schedulerProgram(programFolder);
    if (runnable(beside))
        return beside;
    // findExecutable searches PATH and returns an empty string when nothing is found.
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("TbxScheduler"));
    if (!onPath.isEmpty())
        return onPath;
    // The build-tree path is appended to the program folder, and cleanPath normalises the result
    // by removing "." and ".." segments and doubled slashes.
    const QString built =
        QDir::cleanPath(programFolder + QStringLiteral(SARVENTO_SCHEDULER_IN_BUILD_TREE "/TbxScheduler"));
    if (runnable(built))
        return built;
    // Its failure names the place where an installed scheduler belongs.
    return beside;
}

} // namespace UnattendedCallCommands

} // namespace backup::ui
