// Lossless conversion between native file names (bytes) and QString, and display text for such names.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace shared {

// Linux file names are bytes and need not be valid UTF-8. decode() reads
// valid UTF-8 as usual and maps every byte that is not part of a valid
// sequence to the lone surrogate U+DC80 + byte; encode() turns such a
// surrogate back into its byte. So encode(decode(bytes)) == bytes for every
// name, and a path can travel through QString without losing a file.
// display() makes one line of text for people and reports: lone surrogates
// become U+FFFD, control characters and line breaks "?".
namespace NativePath {

QString decode(QByteArrayView bytes);
QByteArray encode(QStringView text);
QString display(QStringView text);

} // namespace NativePath

} // namespace shared
