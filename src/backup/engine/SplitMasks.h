// Splitting of a ";"-separated mask text into single masks.
#pragma once

#include <QString>
#include <QStringList>

namespace backup::engine {

// Appends the parts of `text` split at ";" to `list`, exactly as written: no
// blanks are trimmed, empty parts stay, and the part after the last ";" is
// always appended ("" gives one empty part, "a;" gives "a" and "").
void SplitMasks(const QString &text, QStringList &list);

} // namespace backup::engine
