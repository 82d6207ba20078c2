// The values of the entry dialog and how they become an entry.
#pragma once

#include "BackupEntry.h"

#include <QString>

namespace backup::profile {

struct EntryFields
{
    QString path;
    QString selection;
    QString exclusion;
    QString remark;
    bool includeSubdirs = true;

    // The fields as the dialog shows `entry`: the box ticked for "Ja" in any case.
    static EntryFields of(const BackupEntry &entry);

    // The entry the dialog's OK makes: the path with a trailing "/", "Ja" or
    // "Nein", and every "|" of the remark replaced by a blank.
    BackupEntry toEntry() const;

    // Path and selection must not be empty (blanks count as content).
    bool isComplete() const;
    // Whether path, selection or exclusion holds "|": a profile file cannot
    // store it (the remark's "|" is replaced instead).
    bool holdsFieldSeparator() const;
};

} // namespace backup::profile
