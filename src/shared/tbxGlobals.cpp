/*
 * Helpers shared by the programs: locating a data file through an optional Pfad.ini beside the
 * executable, the user's configuration folder, version texts, log lines sent to both stderr and
 * syslog, field splitting, and a writability check that throws IniFileError. Executable paths come
 * from /proc/self/exe, so they need no QCoreApplication; the product name is taken from
 * QCoreApplication::applicationName.
 */
#include "tbxGlobals.h"

#include "AppError.h"
#include "SystemError.h"
#include "TtbxIniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <syslog.h>
#include <unistd.h>

#ifndef PROJECT_VERSION_TEXT
#define PROJECT_VERSION_TEXT ""
#endif

namespace shared {

namespace {

const QString Undefined = QStringLiteral("Undefiniert");

// Folder part up to and including the last "/" (empty when there is none).
QString folderPart(const QString &path)
{
    // lastIndexOf gives -1 without a slash, so left(0) yields empty; "/a/b.ini" gives "/a/".
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString fileNamePart(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// A Pfad.ini value relative to the executable: "*" stands for its folder, and
// a "/" right after a star is dropped so "*/Daten" and "*Daten" mean the same.
QString expandStars(QString value, const QString &executableFolder)
{
    // One pass: only the slash directly after a star goes ("*//x" keeps one).
    value.replace(QStringLiteral("*/"), QStringLiteral("*"));
    return value.replace(QLatin1Char('*'), withTrailingSlash(executableFolder));
}

int syslogPriority(TLogLevel level)
{
    switch (level) {
    case llVerbose: return LOG_DEBUG;
    case llInformation: return LOG_INFO;
    case llWarning: return LOG_WARNING;
    case llError: return LOG_ERR;
    case llCriticalError: return LOG_CRIT;
    }
    // Reached only for a value outside the listed levels.
    return LOG_NOTICE;
}

QString executablePath()
{
    // /proc/self/exe works before (and without) a QCoreApplication.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

} // namespace

QString GetDataFilePath(const QString &defaultPath)
{
    return GetDataFilePath(defaultPath, ExecutableFolder());
}

QString GetDataFilePath(const QString &defaultPath, const QString &executableFolder)
{
    const QString defaultFolder = folderPart(defaultPath);
    const QString pfadIni = withTrailingSlash(executableFolder) + QStringLiteral("Pfad.ini");
    // Without Pfad.ini the result is defaultPath itself, rebuilt from its two parts.
    if (!QFileInfo(pfadIni).isFile())
        return defaultFolder + fileNamePart(defaultPath);

    // The value is read raw in the locale's encoding; a missing key or unreadable file yields the
    // default folder.
    QString folder = TtbxIniFile::ReadRawString(pfadIni, QStringLiteral("Pfad"), QStringLiteral("Ini"),
                                                defaultFolder);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // Only a leading star triggers expansion. For example, Ini=*Daten, an executable in /opt/app
    // and default "/etc/x/app.ini" give "/opt/app/Daten/app.ini".
    if (folder.startsWith(QLatin1Char('*')))
        folder = expandStars(folder, executableFolder);
    return folder + fileNamePart(defaultPath);
}

QString userConfigFolder()
{
    // The XDG rules ignore a relative XDG_CONFIG_HOME.
    const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    // withTrailingSlash: a home of "/" (no HOME set, as for some services) must not give "//.config".
    QString folder = QDir::isAbsolutePath(configHome) ? configHome
                                                      : withTrailingSlash(QDir::homePath()) + QStringLiteral(".config");
    // Trailing slashes go but a lone "/" stays: "/home/u/.config//" becomes "/home/u/.config".
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

QString GetVersionInfoValue(const QString &key)
{
    if (key == QLatin1String("ProductName")) {
        const QString name = QCoreApplication::applicationName();
        return name.isEmpty() ? Undefined : name;
    }
    if (key == QLatin1String("ProductVersion")) {
        const QString version = QStringLiteral(PROJECT_VERSION_TEXT);
        return version.isEmpty() ? Undefined : version;
    }
    // Any other key also gets this placeholder text.
    return Undefined;
}

QString LogLevelTag(TLogLevel level)
{
    static const std::array<const char *, 5> tags = {
        "[VERBOSE]", "[INFORMATION]", "[WARNING]", "[ERROR]", "[CRITICAL ERROR]"};
    const auto index = static_cast<unsigned>(level);
    // The level's numeric value indexes the tags; a value of 5 or more gives empty text.
    return index < tags.size() ? QString::fromLatin1(tags[index]) : QString();
}

QString FormatDebugLogLine(TLogLevel level, const QString &text)
{
    return ExecutableFileName() + QLatin1Char(' ') + LogLevelTag(level) + QLatin1Char(' ') + text;
}

void WriteDebugLog(TLogLevel level, const QString &text)
{
    const QByteArray line = FormatDebugLogLine(level, text).toUtf8();
    // Passing the line as a %s argument keeps a "%" in the text from being read as a format. The
    // flush puts the line out before the syslog entry is made.
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
    syslog(syslogPriority(level), "%s", line.constData());
}

QString withTrailingSlash(const QString &text)
{
    if (text.isEmpty() || text.endsWith(QLatin1Char('/')))
        return text;
    return text + QLatin1Char('/');
}

QString GetDelimitedField(const QString &text, QChar separator, int fieldNumber)
{
    if (fieldNumber <= 0)
        return {};
    qsizetype start = 0;
    // Fields count from 1 and each pass skips one separator. "a;b;c" with field 2 skips once to
    // start 2 and ends at 3, giving "b"; field 4 runs out of separators and gives empty; "a;;c"
    // field 2 gives empty too.
    for (int skipped = 1; skipped < fieldNumber; ++skipped) {
        const qsizetype next = text.indexOf(separator, start);
        if (next < 0)
            return {};
        start = next + 1;
    }
    const qsizetype end = text.indexOf(separator, start);
    return end < 0 ? text.mid(start) : text.mid(start, end - start);
}

void CheckIniFileWritable(const QString &path)
{
    // Effective ids, as the write itself will use them.
    if (::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0)
        return;
    // A missing file or folder is no refusal here; the write itself reports what then fails.
    if (errno == ENOENT || errno == ENOTDIR)
        return;
    throw IniFileError(QStringLiteral("In %1 kann nicht geschrieben werden: %2").arg(path, SystemErrorText(errno)));
}

QString ExecutableFolder()
{
    return QFileInfo(executablePath()).absolutePath();
}

QString ExecutableFileName()
{
    return QFileInfo(executablePath()).fileName();
}

} // namespace shared
