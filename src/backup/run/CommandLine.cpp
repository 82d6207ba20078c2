/*
 * Turns program arguments into CommandLineOptions by testing each upper-cased argument against
 * every switch prefix, and resolves a "/P:" name through the two folders given at construction,
 * which are kept with a trailing slash so a name can be appended directly.
 */
#include "CommandLine.h"

#include <QFileInfo>

namespace backup::run {

namespace {

// An empty folder stays empty, so a bare name appended to it remains a relative path.
QString withSlash(const QString &folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

// The extension is what follows the last "." of the file-name part.
QString withKvxExtension(const QString &path)
{
    // For "dir.v2/prof" the last dot (3) lies before the last slash (6), so nothing is cut and the
    // result is "dir.v2/prof.kvx"; "a/prof.bak" becomes "a/prof.kvx".
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > slash ? path.left(dot) : path;
    return stem + QStringLiteral(".kvx");
}

bool hasFolderPart(const QString &path)
{
    // Only a forward slash counts, so a name holding backslashes is treated as bare.
    return path.contains(QLatin1Char('/'));
}

bool isSwitch(const QString &upperArgument, QLatin1String letters)
{
    // Matched by prefix alone, so "/SILENT" also sets the start switch.
    return upperArgument.startsWith(QLatin1Char('/') + letters)
        || upperArgument.startsWith(QLatin1Char('\\') + letters);
}

} // namespace

CommandLine::CommandLine(const QString &dataFolder, const QString &programFolder)
    : m_dataFolder(withSlash(dataFolder)), m_programFolder(withSlash(programFolder))
{
}

CommandLineOptions CommandLine::parse(const QStringList &arguments) const
{
    CommandLineOptions options;
    for (const QString &argument : arguments) {
        const QString upper = argument.toUpper();
        if (isSwitch(upper, QLatin1String("P:"))) {
            // A later "/P:" replaces an earlier one; exactly three characters leave profName
            // empty. The name is taken from the original argument, keeping its letter case.
            options.profileNameMissing = argument.size() <= 3;
            options.profName = options.profileNameMissing ? QString() : resolveProfile(argument);
        }
        if (isSwitch(upper, QLatin1String("S")))
            options.autoStart = true;
        if (isSwitch(upper, QLatin1String("X")))
            options.autoClose = true;
        if (isSwitch(upper, QLatin1String("F")))
            options.hideProgressDialog = true;
        if (isSwitch(upper, QLatin1String("V")))
            options.preview = true;
    }
    return options;
}

bool CommandLine::hasUndecodableProfile(const QList<QByteArray> &rawArguments)
{
    for (const QByteArray &argument : rawArguments) {
        const QByteArray upper = argument.left(3).toUpper();
        if ((upper == "/P:" || upper == "\\P:") && !argument.isValidUtf8())
            return true;
    }
    return false;
}

QString CommandLine::resolveProfile(const QString &argument) const
{
    const QString name = argument.mid(3, MaxProfileNameLength);
    const QString profName = withKvxExtension(name);
    if (hasFolderPart(profName))
        return profName;
    // A bare name is taken as typed, without the extension rule.
    const QString inDataFolder = m_dataFolder + name;
    // The data folder wins only where the file exists; otherwise the program-folder path is
    // returned without a check.
    if (QFileInfo(inDataFolder).isFile())
        return inDataFolder;
    return m_programFolder + name;
}

} // namespace backup::run
