/*
 * Column captions, designed widths and per-task cell texts of the task list follow the Column enum
 * order, so one column number indexes all three; text() also gives the keys of the text sort.
 */
#include "TaskColumns.h"

#include "TTask.h"

namespace scheduler::app {

namespace TaskColumns {

QStringList captions()
{
    return {QStringLiteral("Name"), QStringLiteral("Anwendung"), QStringLiteral("Geplante Ausführung"),
            QStringLiteral("Nächste Laufzeit"), QStringLiteral("Letzte Laufzeit"), QStringLiteral("Letzte Ausführung")};
}

std::array<int, Count> designedWidths()
{
    return {150, 100, 200, 105, 105, 80};
}

QString GetApplicationText(const tasks::TTask &task)
{
    const QString &cmd = task.Cmd();
    for (const char *scheme : {"HTTP:", "HTTPS:", "MAILTO:"}) {
        if (cmd.startsWith(QLatin1String(scheme), Qt::CaseInsensitive))
            return cmd;
    }
    // lastIndexOf gives -1 when a separator is absent, so with neither one the whole command is
    // returned. For "C:/Tools/app.exe" the '/' at 8 beats the ':' at 1, leaving "app.exe".
    const qsizetype cut = qMax(cmd.lastIndexOf(QLatin1Char('/')), cmd.lastIndexOf(QLatin1Char(':')));
    return cmd.mid(cut + 1);
}

QString text(const tasks::TTask &task, int column)
{
    switch (column) {
    case Name: return task.Name();
    case Application: return GetApplicationText(task);
    case Plan: return task.Plan();
    case NextExec: return task.NextExecText();
    case LastExec: return task.LastExecText();
    case LastResult: return task.LastExecResult();
    default: return QString();
    }
}

} // namespace TaskColumns

} // namespace scheduler::app
