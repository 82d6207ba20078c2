/*
 * Checks single names and "/"-separated paths for names that Windows-style file systems refuse.
 * hasRefusedName splits the path at each "/" and hands every piece to isRefused.
 */
#include "WindowsName.h"

namespace backup::engine {

bool WindowsName::isRefused(QByteArrayView name)
{
    // An empty name, such as the piece between two slashes or after a final "/", is not refused.
    if (name.isEmpty())
        return false;
    for (const char c : name) {
        const auto byte = uchar(c);
        if (byte < 0x20 || c == ':' || c == '?' || c == '*' || c == '"' || c == '<' || c == '>' || c == '|'
            || c == '\\')
            return true;
    }
    // "." and ".." end in a dot but are still allowed.
    const char last = name.back();
    return (last == '.' || last == ' ') && name != "." && name != "..";
}

bool WindowsName::hasRefusedName(QByteArrayView path)
{
    for (qsizetype start = 0; start < path.size();) {
        qsizetype end = path.indexOf('/', start);
        if (end < 0)
            end = path.size();
        if (isRefused(path.sliced(start, end - start)))
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace backup::engine
