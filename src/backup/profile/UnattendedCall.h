// The backup program's command line for a profile run without its window: desktop shortcut and scheduler task.
#pragma once

#include <QString>
#include <QStringList>

namespace backup::profile {

namespace UnattendedCall {

// The ticked boxes of the switch dialog.
struct Switches
{
    bool start = true;         // " /S"
    bool close = true;         // " /X"
    bool hideProgress = false; // " /F"
};

// "/P:" joined to the profile path as one argument, then "/S", "/X", "/F" as ticked.
QStringList arguments(const QString &profilePath, const Switches &switches);

// One argument in double quotes by the Windows command-line rules, so that
// splitting the text gives back exactly `argument`: a quote inside becomes \",
// and backslashes before a quote or before the closing quote are doubled.
QString quoteArgument(const QString &argument);

// The parameter text the scheduler is started with: the program in quotes,
// the quoted profile argument, and the switches, each after one blank:
// "/opt/Sarvento/Sarvento" "/P:/home/anna/Woche.kvx" /S /X /F
QString schedulerParameters(const QString &programPath, const QString &profilePath, const Switches &switches);

// The scheduler beside the backup program: its folder (with trailing "/") and "TbxScheduler".
QString schedulerProgram(const QString &programFolder);

} // namespace UnattendedCall

} // namespace backup::profile
