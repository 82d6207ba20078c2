// Splitting a typed path into its folder part and its file name.
#pragma once

#include <QString>

#include <optional>

namespace backup::profile {

namespace PathSplit {

struct Parts
{
    QString folder;  // up to and including the last "/"; empty without one
    QString name;    // the rest
};

// No trimming: the plain cut after the last "/".
Parts atLastSeparator(const QString &text);

// Blanks and control characters (every code unit up to U+0020) cut from both ends.
QString trimmed(const QString &text);

// The split of the entry dialog: both parts trimmed; nothing when the name
// has no "." (an empty name included), since then the text names a folder
// rather than a file.
std::optional<Parts> SplitPathAndFileName(const QString &text);

} // namespace PathSplit

} // namespace backup::profile
