// Name patterns of a folder listing: * and ?, letter case ignored, "*.*" for every name.
#pragma once

#include <QList>
#include <QString>

namespace backup::engine {

// The selection masks of an entry are listing patterns, not exclusion masks:
// they know no sets, ignore letter case character by character (simple
// Unicode case folding, so "ß" stays one character and "?" matches it), and a
// trailing ".*" also matches names without a dot, so "*.*" lists every file
// and "bericht.*" also lists "bericht". An empty pattern lists nothing.
class ListingPattern final
{
public:
    explicit ListingPattern(const QString &pattern);

    bool matches(const QString &name) const;
    bool matchesEverything() const { return m_everything; }

private:
    QList<char32_t> m_folded; // code points, case-folded one by one, trailing ".*" removed
    bool m_dotStarTail = false;
    bool m_everything = false;
    bool m_empty = false;
};

} // namespace backup::engine
