#include "ListingPattern.h"

namespace {

bool wildcardMatch(QStringView pattern, QStringView name)
{
    qsizetype p = 0;
    qsizetype n = 0;
    qsizetype starPattern = -1;
    qsizetype starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            starPattern = p++;
            starName = n;
        } else if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (starPattern >= 0) {
            p = starPattern + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

} // namespace

ListingPattern::ListingPattern(const QString &pattern)
{
    m_empty = pattern.isEmpty();
    QString folded = pattern.toCaseFolded();
    if (folded.endsWith(QLatin1String(".*"))) {
        m_dotStarTail = true;
        folded.chop(2);
    }
    m_folded = folded;
    // "*", "*.*", "**.*": every name, with or without a dot.
    m_everything = !m_folded.isEmpty() && m_folded.count(QLatin1Char('*')) == m_folded.size();
}

bool ListingPattern::matches(const QString &name) const
{
    if (m_empty)
        return false;
    if (m_everything)
        return true;
    const QString folded = name.toCaseFolded();
    if (wildcardMatch(m_folded, folded))
        return true;
    if (!m_dotStarTail)
        return false;
    // "base.*": the part before some dot matches the base, any extension follows.
    for (qsizetype i = folded.size() - 1; i >= 0; --i) {
        if (folded.at(i) == u'.' && wildcardMatch(m_folded, QStringView(folded).left(i)))
            return true;
    }
    return false;
}
