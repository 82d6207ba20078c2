#include "NoProgramMessage.h"

#include "ShellOpen.h"

#include <QFileInfo>

namespace {

// "… zum Öffnen von <kind> eingerichtet."
QString missingProgramText(const QString &target)
{
    const QFileInfo file(target);
    const QString suffix = file.suffix().toLower();
    if (ShellOpen::isWebAddress(target) || suffix == QLatin1String("html") || suffix == QLatin1String("htm"))
        return QStringLiteral("Es ist kein Programm zum Öffnen von Webseiten eingerichtet.");
    if (suffix == QLatin1String("pdf"))
        return QStringLiteral("Es ist kein Programm zum Öffnen von PDF-Dateien eingerichtet.");
    if (file.isDir())
        return QStringLiteral("Es ist kein Programm zum Öffnen von Verzeichnissen eingerichtet.");
    return QStringLiteral("Es ist kein Programm zum Öffnen dieser Datei eingerichtet.");
}

} // namespace

MessageRequest noProgramMessage(const QString &target)
{
    MessageRequest request;
    request.heading = QStringLiteral("Kein Programm zum Öffnen");
    request.text = missingProgramText(target) + QStringLiteral("\r\r") + target;
    request.kind = MessageKind::Warning;
    request.buttons = MessageButton::Ok;
    return request;
}
