// One selected file: its folder, its native name and the size read when it was listed.
#pragma once

#include <QByteArray>

#include <cstdint>

namespace backup::engine {

// The folder is an index into the selection's walked folders (SelectedFiles),
// which know their destination folder; full paths are made from them only
// where a human reads them. The name is the file's native name (bytes, not
// necessarily UTF-8).
struct CopyCandidate
{
    std::uint32_t folder = 0;
    QByteArray name;
    qint64 size = 0;

    friend bool operator==(const CopyCandidate &, const CopyCandidate &) = default;
};

} // namespace backup::engine
