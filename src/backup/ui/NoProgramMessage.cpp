/*
 * Builds the warning request shown when no program is set up to open a target. A helper picks a
 * sentence by the kind of target. noProgramMessage puts that sentence above the target itself and
 * gives the request only an OK button.
 */
#include "NoProgramMessage.h"

#include "ShellOpen.h"

#include <QFileInfo>

namespace backup::ui {

namespace {

// "… zum Öffnen von <kind> eingerichtet."
QString missingProgramText(const QString &target)
{
    const QFileInfo file(target);
    // The suffix is compared in lower case, so "Hilfe.HTM" also counts as a web page. Web
    // addresses are checked first, so an address ending in ".pdf" still gets the web-page
    // sentence.
    const QString suffix = file.suffix().toLower();
    if (platform::ShellOpen::isWebAddress(target) || suffix == QLatin1String("html") || suffix == QLatin1String("htm"))
        return QStringLiteral("Es ist kein Programm zum Öffnen von Webseiten eingerichtet.");
    if (suffix == QLatin1String("pdf"))
        return QStringLiteral("Es ist kein Programm zum Öffnen von PDF-Dateien eingerichtet.");
    if (file.isDir())
        return QStringLiteral("Es ist kein Programm zum Öffnen von Verzeichnissen eingerichtet.");
    return QStringLiteral("Es ist kein Programm zum Öffnen dieser Datei eingerichtet.");
}

} // namespace

platform::MessageRequest noProgramMessage(const QString &target)
{
    platform::MessageRequest request;
    request.heading = QStringLiteral("Kein Programm zum Öffnen");
    request.text = missingProgramText(target) + QStringLiteral("\r\r") + target;
    request.kind = platform::MessageKind::Warning;
    request.buttons = platform::MessageButton::Ok;
    return request;
}

} // namespace backup::ui
