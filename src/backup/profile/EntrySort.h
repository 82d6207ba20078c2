// Order of the entry list: the text comparison by column and the sort direction.
#pragma once

#include "BackupEntry.h"

#include <QList>
#include <QString>

namespace backup::profile {

// Stored as 0 and 1 in the settings file.
enum TSortDirection { sdAscending = 0, sdDescending = 1 };

namespace EntrySort {

inline constexpr int ColumnCount = 5;

// Code unit by code unit; the letters a to z count as A to Z, every other
// unit (umlauts included) by its value; a prefix comes first. Negative, 0 or
// positive like strcmp.
int CompareText(const QString &a, const QString &b);

// Column 0 the path, 1 … 4 selection, exclusion, subfolder flag, remark.
QString columnText(const BackupEntry &entry, int column);

// The comparison of A with B in `column`, negated for sdAscending: so
// sdAscending lists Z to A and sdDescending A to Z, as the program always did.
int ListViewCompare(const BackupEntry &a, const BackupEntry &b, int column, TSortDirection direction);

// Positions of `entries` in sorted order (entries with equal texts keep their
// relative order).
QList<int> sortedOrder(const QList<BackupEntry> &entries, int column, TSortDirection direction);

} // namespace EntrySort

} // namespace backup::profile
