/*
 * Decides a report file's name and folder, turns its text into bytes and stores them. fileName and
 * folder give the path and encode gives the bytes. write hands both to AtomicFile after removing
 * the temporaries left in that folder.
 */
#include "ReportFile.h"

#include "AppError.h"
#include "AtomicFile.h"
#include "BackupProfile.h"

#include <QDir>
#include <QFileInfo>

namespace backup::run {

namespace ReportFile {

QString fileName(const QString &folder, shared::DateTime now)
{
    QString path = folder;
    // An empty folder stays empty, which gives a bare name relative to the current folder. A
    // folder without a trailing slash gets one, so "/x" and "/x/" both yield "/x/Sicherung …".
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    const QDate date = now.date();
    const QTime time = now.time();
    return path + QStringLiteral("Sicherung %1-%2-%3 %4-%5.TXT")
                      .arg(date.year(), 4, 10, QLatin1Char('0'))
                      .arg(date.month(), 2, 10, QLatin1Char('0'))
                      .arg(date.day(), 2, 10, QLatin1Char('0'))
                      .arg(time.hour(), 2, 10, QLatin1Char('0'))
                      .arg(time.minute(), 2, 10, QLatin1Char('0'));
}

QString folder(const profile::BackupProfile &profile, const QString &runDestination)
{
    if (profile.reportInDestination || profile.reportFolder.isEmpty())
        return runDestination;
    return profile.reportFolder;
}

QByteArray encode(const QString &text)
{
    QByteArray data;
    data.reserve(2 + text.size() * 2);
    data.append(char(0xFF));
    data.append(char(0xFE));
    for (QChar c : text) {
        const char16_t unit = c.unicode();
        // Low byte first: 'A' (0x0041) becomes 41 00. A character outside the basic plane arrives
        // as two surrogate units and is written as those two units.
        data.append(char(unit & 0xFF));
        data.append(char(unit >> 8));
    }
    return data;
}

void makeFolder(const QString &folder)
{
    QDir().mkpath(folder);
}

void write(const QString &path, const QString &text)
{
    // Every minute has its own report name, so the save of one name never
    // meets the temporary file of another: look for all of them.
    shared::AtomicFile::removeStaleTemporaries(QFileInfo(path).absolutePath(), QStringLiteral("Sicherung *.TXT"));
    QString reason;
    if (!shared::AtomicFile::write(path, encode(text), &reason))
        throw shared::AppError(QStringLiteral("Datei \"%1\" kann nicht erstellt werden. %2").arg(path, reason));
}

} // namespace ReportFile

} // namespace backup::run
