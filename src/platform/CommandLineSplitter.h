// Splits a parameter text into program arguments by the Windows command-line rules.
#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Blanks and tabs separate arguments except inside double quotes. A run of 2n
// backslashes before a quote gives n backslashes and the quote opens or closes
// a quoted part; 2n+1 backslashes before a quote give n backslashes and a
// literal quote; backslashes anywhere else stand as they are. "" gives an
// empty argument. No other character is special: no variables, no globbing.
namespace CommandLineSplitter {

QStringList split(const QString &parameters);

} // namespace CommandLineSplitter

} // namespace platform
