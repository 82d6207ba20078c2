// A systemd user timer that runs a profile unattended: the .service and .timer units, for machines without a desktop.
#pragma once

#include <QString>

namespace backup::run {

namespace SystemdTimerUnits {

struct Units
{
    QString name;        // "sarvento-<escaped profile name>", without suffix
    QByteArray service;  // <name>.service
    QByteArray timer;    // <name>.timer
};

// The units for `profileFile` (an absolute path) run by `program` (an
// absolute path) at `onCalendar` (systemd's calendar syntax, checked by
// systemd itself). The ExecStart arguments are quoted so that any path
// (blanks, quotes, backslashes, "$", "%") arrives as one exact argument.
Units make(const QString &program, const QString &profileFile, const QString &onCalendar);

// One ExecStart argument in double quotes with systemd's escapes: \ and "
// get a backslash, control characters their C escape, "%" becomes "%%"
// (specifiers) and "$" becomes "$$" (variables).
QString quoteExecArgument(const QString &argument);

// A unit-name part by the rules of systemd-escape: "/" becomes "-",
// ASCII letters, digits, ":", "_" and "." (not leading) stay, every other
// byte of the UTF-8 text becomes "\xNN".
QString escapeUnitName(const QString &text);

// $XDG_CONFIG_HOME/systemd/user (default ~/.config/systemd/user).
QString userUnitFolder();

// The command line `Sarvento --systemd-timer PROFILE ONCALENDAR`: writes
// both units into the user's unit folder (atomically, creating the folder)
// and explains on stdout how to switch the timer on. Returns the exit code:
// 0 written, 1 the profile is missing or a unit could not be written,
// 2 a wrong call; the reason goes to stderr.
int writeForCommandLine(const QByteArray &profileArgument, const QByteArray &onCalendarArgument);

} // namespace SystemdTimerUnits

} // namespace backup::run
