/*
 * Writes a systemd user timer for one profile from the command line. writeForCommandLine checks
 * its two raw arguments, make builds the .service and .timer texts with quoteExecArgument and
 * escapeUnitName, and both texts go atomically into userUnitFolder(). Each failure prints one line
 * prefixed "Sarvento: " to stderr and returns its exit code. Success prints the written paths and
 * the systemctl commands to stdout.
 */
#include "SystemdTimerUnits.h"

#include "AtomicFile.h"
#include "InfoSwitch.h"
#include "tbxGlobals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace backup::run {

namespace {

void printError(const QString &text)
{
    const QByteArray bytes = (QStringLiteral("Sarvento: ") + text + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, bytes.size(), stderr);
}

bool isAsciiAlphaNumeric(char c)
{
    // Plain ASCII ranges: a UTF-8 lead or continuation byte falls outside every range, so
    // escapeUnitName escapes it.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// systemd's unit-file lines cannot hold a line break; a calendar text with
// one would add lines of its own to the unit.
bool isSingleLine(const QString &text)
{
    for (const QChar c : text) {
        // Tab counts as a control character too, so a schedule containing a tab is refused.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    return true;
}

} // namespace

namespace SystemdTimerUnits {

QString quoteExecArgument(const QString &argument)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        switch (c.unicode()) {
        case '\\': quoted += QStringLiteral("\\\\"); break;
        case '"': quoted += QStringLiteral("\\\""); break;
        case '\n': quoted += QStringLiteral("\\n"); break;
        case '\t': quoted += QStringLiteral("\\t"); break;
        case '\r': quoted += QStringLiteral("\\r"); break;
        case '%': quoted += QStringLiteral("%%"); break;
        case '$': quoted += QStringLiteral("$$"); break;
        default:
            // Any other control character becomes \x with two lowercase hex digits, so 0x1b gives
            // \x1b; characters from 0x80 on are kept as they are.
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                quoted += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                quoted += c;
        }
    }
    // Example: the path /opt/a b/Sarvento stays one argument as "/opt/a b/Sarvento", and 50%
    // becomes "50%%".
    return quoted + QLatin1Char('"');
}

QString escapeUnitName(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    QString escaped;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Works on UTF-8 bytes, so one non-ASCII character yields several escapes: "ä" (C3 A4)
        // becomes "\xc3\xa4", and a blank becomes "\x20". The uchar cast keeps a high byte from
        // printing as a negative number.
        const char c = bytes[i];
        if (c == '/')
            escaped += QLatin1Char('-');
        else if (isAsciiAlphaNumeric(c) || c == ':' || c == '_' || (c == '.' && i > 0))
            escaped += QLatin1Char(c);
        else
            escaped += QStringLiteral("\\x%1").arg(uchar(c), 2, 16, QLatin1Char('0'));
    }
    return escaped;
}

Units make(const QString &program, const QString &profileFile, const QString &onCalendar)
{
    Units units;
    // completeBaseName drops only the last suffix, so "Büro.alt.kvx" gives "Büro.alt" and the unit
    // name "sarvento-B\xc3\xbcro.alt".
    const QString profileName = QFileInfo(profileFile).completeBaseName();
    units.name = QStringLiteral("sarvento-") + escapeUnitName(profileName);
    // The description is a plain text; "%" would start a specifier there.
    QString description = QStringLiteral("Sarvento-Sicherung %1").arg(profileName);
    description.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // The multi-argument arg() fills all placeholders in one pass, so a "%2" inside the profile
    // name is not replaced again. The /P: prefix sits inside the quotes, which makes the switch
    // and the path one argument.
    units.service = (QStringLiteral("[Unit]\n"
                                    "Description=%1\n"
                                    "\n"
                                    "[Service]\n"
                                    "Type=oneshot\n"
                                    "ExecStart=%2 %3 /S /X /F\n")
                         .arg(description, quoteExecArgument(program),
                              quoteExecArgument(QStringLiteral("/P:") + profileFile)))
                        .toUtf8();
    // onCalendar is inserted unchecked here; writeForCommandLine refuses control characters before
    // it calls make. Persistent=true lets systemd catch up on a run missed while the machine was
    // off.
    units.timer = (QStringLiteral("[Unit]\n"
                                  "Description=Zeitplan der %1\n"
                                  "\n"
                                  "[Timer]\n"
                                  "OnCalendar=%2\n"
                                  "Persistent=true\n"
                                  "Unit=%3.service\n"
                                  "\n"
                                  "[Install]\n"
                                  "WantedBy=timers.target\n")
                       .arg(description, onCalendar, units.name))
                      .toUtf8();
    return units;
}

QString userUnitFolder()
{
    return shared::userConfigFolder() + QStringLiteral("/systemd/user");
}

int writeForCommandLine(const QByteArray &profileArgument, const QByteArray &onCalendarArgument)
{
    const QString profile = QFile::decodeName(profileArgument);
    const QString onCalendar = QString::fromUtf8(onCalendarArgument);
    // The round trip through encodeName must give back the same bytes. A path that the local
    // encoding cannot decode exactly is refused as a wrong call.
    if (profile.isEmpty() || QFile::encodeName(profile) != profileArgument) {
        printError(QStringLiteral("Der Pfad des Sicherungsprofils ist leer oder kein gültiger UTF-8-Text."));
        return 2;
    }
    if (onCalendar.trimmed().isEmpty() || !isSingleLine(onCalendar)) {
        printError(QStringLiteral("Der Zeitplan (OnCalendar) ist leer oder enthält Steuerzeichen."));
        return 2;
    }
    // Argument errors (code 2) are reported before a missing profile file (code 1).
    const QFileInfo profileInfo(profile);
    if (!profileInfo.isFile()) {
        printError(QStringLiteral("Die Profildatei \"%1\" ist nicht vorhanden.").arg(profile));
        return 1;
    }
    const QString program = shared::ExecutableFolder() + QLatin1Char('/') + shared::ExecutableFileName();
    const Units units = make(program, profileInfo.absoluteFilePath(), onCalendar);
    const QString folder = userUnitFolder();
    QString error;
    if (!QDir().mkpath(folder)) {
        printError(QStringLiteral("Das Verzeichnis \"%1\" kann nicht angelegt werden.").arg(folder));
        return 1;
    }
    const QString servicePath = folder + QLatin1Char('/') + units.name + QStringLiteral(".service");
    const QString timerPath = folder + QLatin1Char('/') + units.name + QStringLiteral(".timer");
    // The service is written before the timer. If the timer write fails, the service file already
    // written stays in place.
    for (const auto &[path, data] : {std::pair{servicePath, units.service}, std::pair{timerPath, units.timer}}) {
        if (!shared::AtomicFile::write(path, data, &error)) {
            printError(QStringLiteral("\"%1\" kann nicht geschrieben werden: %2").arg(path, error));
            return 1;
        }
    }
    // The unit name may hold "\x.." escapes: quoted for the shell the user pastes into.
    const QString shellName = QLatin1Char('\'') + units.name + QStringLiteral(".timer'");
    shared::WriteToStdout(QStringLiteral("Geschrieben:\n  %1\n  %2\n\n"
                                         "Den Timer einschalten:\n"
                                         "  systemctl --user daemon-reload\n"
                                         "  systemctl --user enable --now %3\n\n"
                                         "Nächste Ausführung anzeigen:  systemctl --user list-timers %3\n"
                                         "Ausgaben der Sicherungen:     journalctl --user -u %4\n"
                                         "Damit der Timer auch ohne Anmeldung läuft:  loginctl enable-linger\n")
                      .arg(servicePath, timerPath, shellName, QLatin1Char('\'') + units.name + QStringLiteral(".service'")));
    return 0;
}

} // namespace SystemdTimerUnits

} // namespace backup::run
