// Small helpers both programs share: settings-file location, version texts, debug log, path and field texts.
#pragma once

#include <QChar>
#include <QString>

namespace shared {

// Severity of a debug-log line; stored in one byte like the programs' other enums.
enum TLogLevel : quint8 {
    llVerbose = 0,
    llInformation = 1,
    llWarning = 2,
    llError = 3,
    llCriticalError = 4
};

// Where a settings file is kept: the default path, unless a "Pfad.ini" beside
// the executable names another folder (section "Pfad", key "Ini"; a value
// starting with "*" is relative to the executable's folder). The folder is not
// created here.
QString GetDataFilePath(const QString &defaultPath);
// The same with the executable's folder given, so tests can place a "Pfad.ini".
QString GetDataFilePath(const QString &defaultPath, const QString &executableFolder);

// The user's configuration folder, without trailing "/": $XDG_CONFIG_HOME
// when it is absolute, else ~/.config.
QString userConfigFolder();

// "ProductName" (the application name the program sets at start) or
// "ProductVersion" (the version of the build); "Undefiniert" otherwise.
QString GetVersionInfoValue(const QString &key);

// One line "<executable file name> <tag> <text>" to stderr and to syslog (the
// journal). A level outside the enum gives an empty tag. Never fails visibly.
void WriteDebugLog(TLogLevel level, const QString &text);
// The line WriteDebugLog sends, without line end.
QString FormatDebugLogLine(TLogLevel level, const QString &text);
// "[VERBOSE]" … "[CRITICAL ERROR]"; empty for an unknown level.
QString LogLevelTag(TLogLevel level);

// Appends "/" unless the text is empty or already ends with one.
QString withTrailingSlash(const QString &text);

// Field `fieldNumber` (1-based) of `text` split at `separator`; empty for
// field 0, a negative number, or a field past the last separator.
QString GetDelimitedField(const QString &text, QChar separator, int fieldNumber);

// Throws IniFileError ("In <path> kann nicht geschrieben werden: <reason>") when the
// file exists and this process may not write it. Settings and profile files
// are replaced through a rename, which a writable folder allows even over a
// write-protected file; checking first keeps the protection the user set.
// A missing file passes: creating it is the write's own affair.
void CheckIniFileWritable(const QString &path);

// The folder and the file name (with extension) of the running executable.
QString ExecutableFolder();
QString ExecutableFileName();

} // namespace shared
