/*
 * Recognizes a lone --help or --version switch, builds the version line from the product version,
 * and writes text to standard output as UTF-8.
 */
#include "InfoSwitch.h"

#include "tbxGlobals.h"

#include <cstdio>
#include <cstring>

namespace shared {

InfoSwitch InfoSwitchOf(int argc, const char *const *argv)
{
    // Any other argument count, even one with a switch among the arguments, means no switch.
    if (argc != 2)
        return InfoSwitch::None;
    if (std::strcmp(argv[1], "--help") == 0)
        return InfoSwitch::Help;
    if (std::strcmp(argv[1], "--version") == 0)
        return InfoSwitch::Version;
    return InfoSwitch::None;
}

QString VersionLine(const QString &programName)
{
    return programName + QStringLiteral(" ") + GetVersionInfoValue(QStringLiteral("ProductVersion")) + QStringLiteral("\n");
}

bool WriteToStdout(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    const bool written = std::fwrite(bytes.constData(), 1, bytes.size(), stdout) == static_cast<size_t>(bytes.size());
    return std::fflush(stdout) == 0 && written;
}

} // namespace shared
