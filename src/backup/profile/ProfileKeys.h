// The one table between the members of a BackupProfile and the keys of its file.
#pragma once

#include "BackupProfile.h"

#include <span>
#include <variant>

namespace backup::profile {

namespace ProfileKeys {

// What a read does when the key is missing (or, for a report choice, holds
// no valid item).
enum class Missing {
    KeepsValue,       // the member keeps the value it had before the read
    StartValue,       // the member gets its value of a default BackupProfile
    EmptyKeepsValue,  // like KeepsValue, and an empty value counts as missing
};

// One of the two report-folder buttons: read through its setter, so that the
// two stay one radio group.
struct RadioMember
{
    bool BackupProfile::*member;
    void (BackupProfile::*set)(bool);
};

using Member = std::variant<QString BackupProfile::*, bool BackupProfile::*, QDate BackupProfile::*,
                            ReportChoice BackupProfile::*, RadioMember>;

struct Key
{
    const char *section;
    const char *name;
    Member member;
    Missing missing = Missing::KeepsValue;
    // A choice whose key is missing falls back to this older yes/no key:
    // yes reads as "Immer", no as the start value.
    const char *legacyFlag = nullptr;
    // A flag added after files were in use: written only when on, or when
    // the file holds it already, so a profile that leaves it off keeps the
    // bytes it had before the flag existed.
    bool writtenWhenUsed = false;
};

// Every option and statistics key, in the order a new file lists them; the
// lists (entries and the two exclusion lists) have sections of their own.
std::span<const Key> all();

} // namespace ProfileKeys

} // namespace backup::profile
