/*
 * Builds and sends the desktop notice for an unattended run that ended with exit code 3 or 4,
 * naming the profile by its file's base name and saying where the report is, or that none was
 * saved.
 */
#include "FailedRunNotice.h"

#include "DesktopNotifier.h"

#include <QFileInfo>

namespace backup::run {

namespace FailedRunNotice {

bool send(platform::DesktopNotifier &notifier, int exitCode, const QString &profileFile, const QString &reportFile)
{
    // Any other code, 0 included, sends nothing and returns false.
    if (exitCode != 3 && exitCode != 4)
        return false;
    // completeBaseName drops only the last suffix, so a profile file "daily.backup.ini" is shown
    // as "daily.backup".
    const QString profileName = QFileInfo(profileFile).completeBaseName();
    const QString summary = exitCode == 3
                                ? QStringLiteral("Sicherung „%1“ nicht ausgeführt").arg(profileName)
                                : QStringLiteral("Sicherung „%1“ mit Fehlern beendet").arg(profileName);
    QString body = exitCode == 3 ? QStringLiteral("Das Ziellaufwerk ist nicht vorhanden.\n")
                                 : QStringLiteral("Nicht alle Dateien wurden gesichert.\n");
    body += QStringLiteral("Profil: %1\n").arg(profileFile);
    body += reportFile.isEmpty() ? QStringLiteral("Es wurde kein Bericht gespeichert.")
                                 : QStringLiteral("Bericht: %1").arg(reportFile);
    // The result is the notifier's own, so a missing desktop also gives false.
    return notifier.notify(summary, body);
}

} // namespace FailedRunNotice

} // namespace backup::run
