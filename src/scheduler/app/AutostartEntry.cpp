/*
 * Manages the per-user autostart desktop entry: its path under the user's config folder, whether
 * it is set, writing it through DesktopEntryWriter and AtomicFile, and removing it. isSet only
 * reads the file, so an entry with an Exec line counts as set no matter who wrote it.
 */
#include "AutostartEntry.h"

#include "AtomicFile.h"
#include "DesktopEntryWriter.h"
#include "tbxGlobals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstring>

namespace scheduler::app {

namespace AutostartEntry {

QString filePath()
{
    return shared::userConfigFolder() + QStringLiteral("/autostart/tembrix-scheduler.desktop");
}

bool isSet()
{
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        // Lines are trimmed first, so indentation and the trailing newline are ignored. A bare
        // "Exec=" with nothing after it does not count as set.
        if (line.startsWith("Exec=") && line.size() > 5)
            return true;
    }
    return false;
}

bool write(const QString &programPath, QString *errorText)
{
    const QString path = filePath();
    // The autostart folder may not exist yet. mkpath reports only failure, so the error text comes
    // from errno.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (errorText)
            *errorText = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    shared::DesktopEntryWriter entry;
    entry.addValue(QStringLiteral("Type"), QStringLiteral("Application"));
    entry.addValue(QStringLiteral("Name"), QStringLiteral("Tembrix Scheduler"));
    entry.addExec(programPath, {QStringLiteral("/a")});
    entry.addValue(QStringLiteral("Terminal"), QStringLiteral("false"));
    entry.addValue(QStringLiteral("X-GNOME-Autostart-enabled"), QStringLiteral("true"));
    return shared::AtomicFile::write(path, entry.text().toUtf8(), errorText);
}

bool remove(QString *errorText)
{
    QFile file(filePath());
    // A file that does not exist already means no autostart, so removing it succeeds.
    if (!file.exists() || file.remove())
        return true;
    if (errorText)
        *errorText = file.errorString();
    return false;
}

} // namespace AutostartEntry

} // namespace scheduler::app
