/*
 * Answers the information switches before any other start-up work. The shared classifier decides
 * whether the arguments ask for help, for the version or for neither, and only the first two
 * produce an exit code here.
 */
#include "SchedulerSwitches.h"

#include "InfoSwitch.h"

namespace scheduler::app {

namespace {

// Built as one string on each call, so the help switch writes the whole text with a single write
// and gets one success result.
QString helpText()
{
    return QStringLiteral(
        "Tembrix Scheduler – Programme zu festen Zeiten starten\n"
        "\n"
        "Aufruf:  TbxScheduler [/a | /close | <Programm> [<Parameter> ...]]\n"
        "\n"
        "  /a                 beim Anmelden gestartet: nur das Symbol im Infobereich,\n"
        "                     ohne Fenster\n"
        "  /close             den laufenden Scheduler beenden\n"
        "  <Programm> [...]   eine neue Aufgabe für dieses Programm mit diesen\n"
        "                     Parametern anlegen\n"
        "  --help             diese Hilfe zeigen\n"
        "  --version          die Version zeigen\n"
        "\n"
        "Schalter beginnen mit / oder -; Groß- und Kleinschreibung zählt nicht.\n"
        "Alles nach dem Programm gehört zu ihm, auch /a und /close.\n"
        "Je Benutzer läuft ein Scheduler; ein weiterer Aufruf übergibt ihm seinen\n"
        "Auftrag und endet. Der Scheduler braucht eine grafische Sitzung.\n");
}

} // namespace

namespace SchedulerSwitches {

std::optional<int> handle(int argc, char *argv[])
{
    switch (shared::InfoSwitchOf(argc, argv)) {
    case shared::InfoSwitch::Help:
        // Exit code 0 when the text reached standard output and 1 when the write failed, so a
        // failed write shows in the exit status.
        return shared::WriteToStdout(helpText()) ? 0 : 1;
    case shared::InfoSwitch::Version:
        return shared::WriteToStdout(shared::VersionLine(QStringLiteral("TbxScheduler"))) ? 0 : 1;
    case shared::InfoSwitch::None:
        break;
    }
    // No value tells the caller to go on with normal start-up, so a program name, /a or /close
    // keeps its meaning.
    return std::nullopt;
}

} // namespace SchedulerSwitches

} // namespace scheduler::app
