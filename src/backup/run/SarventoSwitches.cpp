/*
 * Answers the few "--" command lines before anything else starts. handle returns an exit code for
 * --systemd-timer, --help and --version, and nullopt for every other command line so that the
 * caller goes on.
 */
#include "SarventoSwitches.h"

#include "InfoSwitch.h"
#include "SystemdTimerUnits.h"
#include "UnattendedStart.h"

#include <cstdio>
#include <cstring>

namespace backup::run {

namespace {

QString helpText()
{
    return UnattendedStart::usageText()
           + QStringLiteral(
               "\n"
               "Weitere Aufrufe:\n"
               "  Sarvento --systemd-timer <Profil> <Zeitplan>\n"
               "                       einen systemd-Timer des Benutzers anlegen, der das\n"
               "                       Profil unbeaufsichtigt sichert (Zeitplan in der Form\n"
               "                       von OnCalendar, etwa \"Mon..Fri 18:00\" oder \"daily\")\n"
               "  Sarvento --help      diese Hilfe zeigen\n"
               "  Sarvento --version   die Version zeigen\n");
}

} // namespace

namespace SarventoSwitches {

std::optional<int> handle(int argc, char *argv[])
{
    // --systemd-timer counts only as the first argument and is checked before InfoSwitchOf. It
    // then needs exactly a profile and a schedule; any other count gives exit code 2.
    if (argc >= 2 && std::strcmp(argv[1], "--systemd-timer") == 0) {
        if (argc != 4) {
            std::fputs("Aufruf: Sarvento --systemd-timer <Profil> <Zeitplan>\n", stderr);
            return 2;
        }
        return SystemdTimerUnits::writeForCommandLine(QByteArray(argv[2]), QByteArray(argv[3]));
    }
    switch (shared::InfoSwitchOf(argc, argv)) {
    case shared::InfoSwitch::Help:
        // A failed write to stdout ends with 1 instead of 0.
        return shared::WriteToStdout(helpText()) ? 0 : 1;
    case shared::InfoSwitch::Version:
        return shared::WriteToStdout(shared::VersionLine(QStringLiteral("Sarvento"))) ? 0 : 1;
    case shared::InfoSwitch::None:
        break;
    }
    return std::nullopt;
}

} // namespace SarventoSwitches

} // namespace backup::run
