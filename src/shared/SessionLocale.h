// The locale of the user's desktop session, for runs started without one (cron, systemd timers, ssh).
#pragma once

#include <QByteArray>
#include <QStringList>

namespace shared {

// A process started by cron or a systemd unit often has no locale: LANG
// unset, "C", "POSIX" or "C.UTF-8". Dates in profiles and statistics must
// still read and write as on the desktop, or a date filter saved there
// selects other files from cron. Such a process takes the user's locale
// from $XDG_CONFIG_HOME/locale.conf, else /etc/locale.conf, else
// /etc/default/locale (LC_ALL, else LANG of the first file that names one),
// else de_DE.UTF-8 where it is generated (the programs speak German).
namespace SessionLocale {

// Whether a locale name means "no locale": empty, "C", "POSIX", "C.UTF-8".
bool isNoLocale(const QByteArray &name);

// The locale the environment names for dates (LC_ALL, LC_TIME, LANG), or
// empty when it names none.
QByteArray fromEnvironment();

// The first locale named in `files` (KEY=value lines, values may be quoted)
// that exists on this system; else de_DE.UTF-8 when generated; else empty.
QByteArray fromConfiguration(const QStringList &files);

// The configuration files of the rule above, in their order.
QStringList configurationFiles();

// The locale for dates and numbers: the environment's, or, when it names
// none, the configured one. Empty means the environment as it is.
QByteArray name();

// For a process whose environment names no locale: sets LANG (when unset)
// and every one of LC_ALL, LC_MESSAGES, LC_TIME and LANG that is set to a
// value naming no locale to the configured locale. Called first thing
// in main(), before setlocale() and before Qt reads the environment, so that
// system error texts and Qt's own texts follow the same locale as dates and
// numbers. Returns the locale set, or empty when nothing was changed.
QByteArray adoptForProcess();

} // namespace SessionLocale

} // namespace shared
