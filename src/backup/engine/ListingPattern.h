// Name patterns of a folder listing: * and ?, letter case ignored, "*.*" for every name.
#pragma once

#include <QString>

// The selection masks of an entry are listing patterns, not exclusion masks:
// they know no sets, ignore letter case by the full Unicode rules, and a
// trailing ".*" also matches names without a dot, so "*.*" lists every file
// and "bericht.*" also lists "bericht". An empty pattern lists nothing.
class ListingPattern final
{
public:
    explicit ListingPattern(const QString &pattern);

    bool matches(const QString &name) const;
    bool matchesEverything() const { return m_everything; }

private:
    QString m_folded;        // pattern in case-folded form, trailing ".*" removed
    bool m_dotStarTail = false;
    bool m_everything = false;
    bool m_empty = false;
};
