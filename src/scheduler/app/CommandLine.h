// The scheduler's command line: the switches "a" and "close", or a program with its parameters as a new task.
#pragma once

#include <QString>
#include <QStringList>

// Switches may stand anywhere, start with "/" or "-", ignore letter case and
// must match the whole argument ("/A", "-a", "/CLOSE"; not "/abc" or "a").
struct CommandLine
{
    bool autostart = false; // "a": started at log-on
    bool close = false;
    // "program|parameters" when neither switch is given and argument 1 is
    // not empty; empty otherwise.
    QString newTask;
    // The new task's name: a first argument "/Name:<text>" (the backup
    // program names its task after the profile); empty otherwise.
    QString newTaskName;

    // `arguments` without the program's own name.
    static CommandLine parse(const QStringList &arguments);
};

// S in double quotes when it contains a blank, else unchanged.
QString QuoteParam(const QString &s);
