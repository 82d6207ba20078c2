// The scheduler's command line: the switches "a" and "close", or a program with its parameters as a new task.
#pragma once

#include <QString>
#include <QStringList>

namespace scheduler::app {

// Switches start with "/" or "-", ignore letter case and must match the
// whole argument ("/A", "-a", "/CLOSE"; not "/abc" or "a"). They count only
// when the first argument is one of them: a first argument that is no
// switch names a program, and everything after it is that program's
// ("TbxScheduler /usr/bin/prog /close" hands over a task, it ends nothing).
struct CommandLine
{
    bool autostart = false; // "a": started at log-on
    bool close = false;
    // "program|parameters" when argument 1 is no switch and not empty;
    // empty otherwise.
    QString newTask;
    // The new task's name: a first argument "/Name:<text>" (the backup
    // program names its task after the profile); empty otherwise.
    QString newTaskName;

    // `arguments` without the program's own name.
    static CommandLine parse(const QStringList &arguments);
};

// S in double quotes when it contains a blank, else unchanged.
QString QuoteParam(const QString &s);

} // namespace scheduler::app
