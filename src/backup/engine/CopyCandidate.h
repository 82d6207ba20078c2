// One selected file: source path, destination path and the size read when it was listed.
#pragma once

#include <QString>

// Held as fields in memory; toLine()/fromLine() give the tab-separated text
// form "<source>\t<destination>\t<size>" used where a line of text is wanted.
struct CopyCandidate
{
    QString source;
    QString destination;
    qint64 size = 0;

    QString toLine() const;
    // Fields 1, 2 and 3 of the line split at tabs; a size that is not a number reads as 0.
    static CopyCandidate fromLine(const QString &line);

    friend bool operator==(const CopyCandidate &, const CopyCandidate &) = default;
};
