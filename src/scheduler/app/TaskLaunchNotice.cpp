/*
 * Builds the German summary and body of the two failure notifications and hands them to the
 * desktop notifier, returning whether it accepted them.
 */
#include "TaskLaunchNotice.h"

#include "DesktopNotifier.h"
#include "TTask.h"

namespace scheduler::app {

namespace TaskLaunchNotice {

bool send(platform::DesktopNotifier &notifier, const tasks::TTask &task)
{
    const QString summary = QStringLiteral("Aufgabe „%1“ konnte nicht gestartet werden").arg(task.Name());
    QString body = QStringLiteral("Programm: %1").arg(task.Cmd());
    // Parameters follow the command after one space, e.g. "Programm: backup.sh -v", then a
    // "Grund:" line.
    if (!task.Params().isEmpty())
        body += QLatin1Char(' ') + task.Params();
    body += QStringLiteral("\nGrund: %1").arg(task.LastExecResult());
    return notifier.notify(summary, body);
}

bool sendProgramFailed(platform::DesktopNotifier &notifier, const QString &taskName, const QString &program,
                       const QString &result)
{
    const QString summary = QStringLiteral("Aufgabe „%1“ ist fehlgeschlagen").arg(taskName);
    QString body;
    // Without a program the body is only the "Ergebnis:" line.
    if (!program.isEmpty())
        body = QStringLiteral("Programm: %1\n").arg(program);
    body += QStringLiteral("Ergebnis: %1").arg(result);
    return notifier.notify(summary, body);
}

} // namespace TaskLaunchNotice

} // namespace scheduler::app
