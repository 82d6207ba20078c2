/*
 * Splits typed text after its last "/" into folder and name, trims both, and yields nothing when
 * the name has no ".".
 */
#include "PathSplit.h"

namespace backup::profile {

namespace PathSplit {

Parts atLastSeparator(const QString &text)
{
    // Without a "/", lastIndexOf gives -1, so cut is 0 and everything becomes the name; for
    // "a/b.txt" cut is 2, giving "a/" and "b.txt".
    const qsizetype cut = text.lastIndexOf(QLatin1Char('/')) + 1;
    return Parts{text.left(cut), text.mid(cut)};
}

QString trimmed(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

std::optional<Parts> SplitPathAndFileName(const QString &text)
{
    const Parts raw = atLastSeparator(text);
    Parts parts{trimmed(raw.folder), trimmed(raw.name)};
    if (!parts.name.contains(QLatin1Char('.')))
        return std::nullopt;
    return parts;
}

} // namespace PathSplit

} // namespace backup::profile
