// Names under which a copy or a new folder is filled before it takes its own name.
#pragma once

#include "RunRecords.h"

#include <QByteArray>
#include <QByteArrayView>

namespace backup::engine {

namespace TemporaryName {

inline constexpr char Tag[] = ".sarvento-tmp-";
inline constexpr int RandomLength = 6;
// The run's id and the random letters after the tag.
inline constexpr int SuffixLength = RunRecords::IdLength + RandomLength;
inline constexpr size_t MaxNameBytes = 255;

// ".<name><tag><run id>XXXXXX": the id of this run (RunRecords) and six random
// letters or digits, the name cut (at a UTF-8 character border) so that the
// whole stays within 255 bytes.
QByteArray make(const char *name, const char *tag = Tag);
// The run id in a name of the form make() gives with `tag`; empty for any other name.
QByteArrayView runOf(const char *name, const char *tag = Tag);
// Whether `name` is a temporary name of a run that died (RunRecords): only
// such a name is removed as a leftover. A user's file never is, whatever its name.
bool isLeftover(const char *name);
// Whether `name` looks like a temporary name (with the default tag), of a
// run of this or an older version, or a user's file named like one.
bool isTemporary(const char *name);

} // namespace TemporaryName

} // namespace backup::engine
