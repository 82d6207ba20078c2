/*
 * Finds a locale for a process whose environment names none, by reading KEY=value configuration
 * files in order and testing each named locale with newlocale. name() consults the environment
 * first and only then the files. adoptForProcess() writes the result back into the process
 * environment, which only has effect on code that reads the locale variables after it runs.
 */
#include "SessionLocale.h"

#include <QDir>
#include <QFile>

#include <locale.h>

namespace shared {

namespace {

QByteArray environmentValue(const char *name)
{
    return qgetenv(name);
}

bool isAvailable(const QByteArray &name)
{
    // Creating and freeing a full locale is the test that it is installed; a name that is not
    // generated yields null.
    const locale_t locale = newlocale(LC_ALL_MASK, name.constData(), static_cast<locale_t>(nullptr));
    if (!locale)
        return false;
    freelocale(locale);
    return true;
}

QByteArray unquoted(QByteArray value)
{
    value = value.trimmed();
    // Only a matching pair is stripped: "de_DE.UTF-8" in double quotes becomes de_DE.UTF-8, while
    // a value opening with ' and closing with " stays as it is.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}

// LC_ALL, else LANG, of one KEY=value file; empty when it names neither.
QByteArray localeOfFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray all;
    QByteArray lang;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QByteArray trimmed = line.trimmed();
        // LC_ALL wins wherever it stands in the file; when a key repeats, its last line counts.
        if (trimmed.startsWith("LC_ALL="))
            all = unquoted(trimmed.mid(7));
        else if (trimmed.startsWith("LANG="))
            lang = unquoted(trimmed.mid(5));
    }
    return all.isEmpty() ? lang : all;
}

} // namespace

bool SessionLocale::isNoLocale(const QByteArray &name)
{
    return name.isEmpty() || name == "C" || name == "POSIX" || name.startsWith("C.");
}

QByteArray SessionLocale::fromEnvironment()
{
    for (const char *variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        const QByteArray value = environmentValue(variable);
        // The first variable that is set decides alone: LC_ALL=C with LANG=de_DE.UTF-8 returns
        // empty.
        if (!value.isEmpty())
            return isNoLocale(value) ? QByteArray() : value;
    }
    return QByteArray();
}

QByteArray SessionLocale::fromConfiguration(const QStringList &files)
{
    for (const QString &path : files) {
        const QByteArray name = localeOfFile(path);
        // A file naming a locale that is not installed is skipped, and the search goes on with the
        // next file.
        if (!isNoLocale(name) && isAvailable(name))
            return name;
    }
    const QByteArray german("de_DE.UTF-8");
    return isAvailable(german) ? german : QByteArray();
}

QStringList SessionLocale::configurationFiles()
{
    QString configHome = QFile::decodeName(qgetenv("XDG_CONFIG_HOME"));
    if (configHome.isEmpty() || !QDir::isAbsolutePath(configHome))
        configHome = QDir::homePath() + QStringLiteral("/.config");
    return {configHome + QStringLiteral("/locale.conf"), QStringLiteral("/etc/locale.conf"),
            QStringLiteral("/etc/default/locale")};
}

QByteArray SessionLocale::name()
{
    if (!fromEnvironment().isEmpty())
        return QByteArray();
    return fromConfiguration(configurationFiles());
}

QByteArray SessionLocale::adoptForProcess()
{
    const QByteArray configured = name();
    if (configured.isEmpty())
        return configured;
    for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LC_TIME", "LANG"}) {
        // Unset variables other than LANG stay unset. For example, LC_ALL=C, LANG unset and
        // configured de_DE.UTF-8 set both LC_ALL and LANG to de_DE.UTF-8.
        if (qEnvironmentVariableIsSet(variable) && isNoLocale(environmentValue(variable)))
            qputenv(variable, configured);
    }
    if (!qEnvironmentVariableIsSet("LANG"))
        qputenv("LANG", configured);
    return configured;
}

} // namespace shared
