/*
 * Orders entries. CompareText compares texts with a to z folded to upper case, columnText picks
 * the column, ListViewCompare applies the direction, and sortedOrder returns a stable permutation
 * of positions.
 */
#include "EntrySort.h"

#include <algorithm>
#include <numeric>

namespace backup::profile {

namespace EntrySort {

namespace {

char16_t upperAscii(char16_t unit)
{
    // Only a to z are folded, so "ä" and "Ä" stay different units.
    return unit >= u'a' && unit <= u'z' ? char16_t(unit - (u'a' - u'A')) : unit;
}

} // namespace

int CompareText(const QString &a, const QString &b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t left = upperAscii(a.at(i).unicode());
        const char16_t right = upperAscii(b.at(i).unicode());
        // For example, "b" against "A" compares 'B' (66) with 'A' (65), which gives 1.
        if (left != right)
            return left < right ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    // Equal up to the shorter length: "ab" comes before "abc".
    return a.size() < b.size() ? -1 : 1;
}

QString columnText(const BackupEntry &entry, int column)
{
    switch (column) {
    case 1: return entry.Auswahl;
    case 2: return entry.Ausnahme;
    case 3: return entry.Untervz;
    case 4: return entry.Bemerkung;
    // Any column outside 1 to 4, negatives included, sorts by the path.
    default: return entry.Pfad;
    }
}

int ListViewCompare(const BackupEntry &a, const BackupEntry &b, int column, TSortDirection direction)
{
    const int order = CompareText(columnText(a, column), columnText(b, column));
    return direction == sdAscending ? -order : order;
}

QList<int> sortedOrder(const QList<BackupEntry> &entries, int column, TSortDirection direction)
{
    QList<int> order(entries.size());
    // The positions 0 to n-1 are sorted, not the entries. stable_sort keeps equal texts in their
    // list order.
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int left, int right) {
        return ListViewCompare(entries.at(left), entries.at(right), column, direction) < 0;
    });
    return order;
}

} // namespace EntrySort

} // namespace backup::profile
