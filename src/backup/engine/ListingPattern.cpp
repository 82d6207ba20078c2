#include "ListingPattern.h"

#include <QVarLengthArray>

#include <algorithm>

namespace backup::engine {

namespace {

// Folding one code point at a time keeps every character a single unit, so
// "?" stands for exactly one character of the name as the user sees it.
// Names fit the inline buffer, so matching a name allocates nothing.
using CodePoints = QVarLengthArray<char32_t, 256>;

void foldCodePoints(QStringView text, CodePoints &out)
{
    out.clear();
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < length && QChar::isLowSurrogate(text[i + 1].unicode()))
            c = QChar::surrogateToUcs4(char16_t(c), text[++i].unicode());
        out.append(QChar::toCaseFolded(c));
    }
}

bool wildcardMatch(const char32_t *pattern, qsizetype patternLength, const char32_t *name, qsizetype nameLength)
{
    qsizetype p = 0;
    qsizetype n = 0;
    qsizetype starPattern = -1;
    qsizetype starName = 0;
    while (n < nameLength) {
        if (p < patternLength && pattern[p] == U'*') {
            starPattern = p++;
            starName = n;
        } else if (p < patternLength && (pattern[p] == U'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (starPattern >= 0) {
            p = starPattern + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < patternLength && pattern[p] == U'*')
        ++p;
    return p == patternLength;
}

} // namespace

ListingPattern::ListingPattern(const QString &pattern)
{
    m_empty = pattern.isEmpty();
    CodePoints folded;
    foldCodePoints(pattern, folded);
    m_folded = QList<char32_t>(folded.cbegin(), folded.cend());
    const qsizetype length = m_folded.size();
    if (length >= 2 && m_folded.at(length - 2) == U'.' && m_folded.at(length - 1) == U'*') {
        m_dotStarTail = true;
        m_folded.resize(length - 2);
    }
    // "*", "*.*", "**.*": every name, with or without a dot.
    m_everything = !m_folded.isEmpty()
        && std::all_of(m_folded.cbegin(), m_folded.cend(), [](char32_t c) { return c == U'*'; });
}

bool ListingPattern::matches(const QString &name) const
{
    if (m_empty)
        return false;
    if (m_everything)
        return true;
    CodePoints folded;
    foldCodePoints(name, folded);
    if (wildcardMatch(m_folded.constData(), m_folded.size(), folded.constData(), folded.size()))
        return true;
    if (!m_dotStarTail)
        return false;
    // "base.*": the part before some dot matches the base, any extension follows.
    for (qsizetype i = folded.size() - 1; i >= 0; --i) {
        if (folded.at(i) == U'.' && wildcardMatch(m_folded.constData(), m_folded.size(), folded.constData(), i))
            return true;
    }
    return false;
}

} // namespace backup::engine
