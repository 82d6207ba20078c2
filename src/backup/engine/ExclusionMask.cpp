/*
 * Compiles a mask once into a list of tokens and a table of 256-bit character sets, then matches
 * names against the tokens. compile walks the text, handing each "[" to compileSet, which returns
 * the position after its "]". Letters a-z are folded to lower case both when tokens are stored and
 * when name characters are compared. Any syntax error stops compilation by throwing from fail with
 * a 1-based position.
 */
#include "ExclusionMask.h"

#include "AppError.h"

namespace backup::engine {

namespace {

bool isAsciiUpper(char16_t c) { return c >= u'A' && c <= u'Z'; }
bool isAsciiLower(char16_t c) { return c >= u'a' && c <= u'z'; }

// Only the 26 Latin letters fold; "Ä" and "ä" stay different on purpose.
char16_t foldAscii(char16_t c) { return isAsciiUpper(c) ? char16_t(c + 32) : c; }

} // namespace

ExclusionMask::ExclusionMask(const QString &mask)
    : m_text(mask)
{
    compile();
}

void ExclusionMask::fail(int position) const
{
    throw shared::AppError(QStringLiteral("'%1' ist eine ungültige Maske für (%2)").arg(m_text).arg(position));
}

void ExclusionMask::compile()
{
    const int length = int(m_text.size());
    int stars = 0;
    bool afterStar = false;
    for (int pos = 0; pos < length;) {
        const char16_t c = m_text.at(pos).unicode();
        // afterStar stays true across a run of "*" and "?", so "*?*" and "**" each yield a single
        // AnyText token.
        if (c == u'*' || (c == u'?' && afterStar)) {
            // Stars standing together (and a "?" right behind a star) are one star.
            if (c == u'*' && !afterStar) {
                // Only stars that open a new run count toward MaxStars, so "a**b" counts one.
                if (++stars > MaxStars)
                    fail(pos + 1);
                m_tokens.push_back({Kind::AnyText});
            }
            afterStar = true;
            ++pos;
            continue;
        }
        afterStar = false;
        if (c == u'?') {
            m_tokens.push_back({Kind::AnyChar});
            ++pos;
        } else if (c == u'[') {
            pos = compileSet(pos + 1);
        } else {
            m_tokens.push_back({Kind::Literal, foldAscii(c)});
            ++pos;
        }
    }
}

// Parses a set starting after its "["; returns the position after its "]".
int ExclusionMask::compileSet(int pos)
{
    const int length = int(m_text.size());
    Token token{Kind::Set};
    if (pos < length && m_text.at(pos) == u'!') {
        token.negated = true;
        ++pos;
    }
    std::bitset<256> set;
    bool empty = true;
    auto add = [&set](char16_t c) {
        // Characters above 255 cannot be stored and are dropped; an uppercase or lowercase ASCII
        // letter also sets its other case.
        if (c > 255)
            return;
        set.set(c);
        if (isAsciiUpper(c))
            set.set(c + 32);
        else if (isAsciiLower(c))
            set.set(c - 32);
    };
    while (true) {
        if (pos >= length)
            fail(length + 1); // unclosed set: the text ended inside it
        const char16_t c = m_text.at(pos).unicode();
        if (c == u']') {
            if (empty)
                fail(pos + 1);
            ++pos;
            break;
        }
        // A "-" counts as a literal only after the first element of the set.
        if (c == u'-' && empty)
            fail(pos + 1);
        // A "-" directly before "]" is a literal, so "[a-]" holds "a" and "-".
        if (pos + 2 < length && m_text.at(pos + 1) == u'-' && m_text.at(pos + 2) != u']') {
            // A range: both ends compared without regard to letter case.
            char16_t low = foldAscii(c);
            char16_t high = foldAscii(m_text.at(pos + 2).unicode());
            // Both ends are folded first, so "[A-c]" adds a..c and, through add, A..C.
            for (char16_t r = low; r <= high && r <= 255; ++r)
                add(r);
            pos += 3;
        } else {
            add(c);
            ++pos;
        }
        empty = false;
    }
    token.setIndex = int(m_sets.size());
    m_sets.push_back(set);
    m_tokens.push_back(token);
    return pos;
}

bool ExclusionMask::tokenMatches(const Token &token, char16_t c) const
{
    switch (token.kind) {
    case Kind::Literal:
        return token.ch == foldAscii(c);
    case Kind::AnyChar:
        return true;
    case Kind::Set: {
        // A name character above 255 is never in the set, so a negated set always matches it.
        const bool inSet = c <= 255 && m_sets[size_t(token.setIndex)].test(c);
        return inSet != token.negated;
    }
    case Kind::AnyText:
        break;
    }
    return false;
}

bool ExclusionMask::matches(const QString &name) const
{
    // Every token but "*" consumes exactly one character, so the classic
    // two-pointer match with backtracking to the last star is complete.
    const size_t tokenCount = m_tokens.size();
    const qsizetype nameLength = name.size();
    size_t t = 0;
    qsizetype n = 0;
    // SIZE_MAX marks that no star has been seen yet, so a mismatch ends the match.
    size_t starToken = SIZE_MAX;
    qsizetype starName = 0;
    while (n < nameLength) {
        if (t < tokenCount && m_tokens[t].kind == Kind::AnyText) {
            starToken = t++;
            starName = n;
        } else if (t < tokenCount && tokenMatches(m_tokens[t], name.at(n).unicode())) {
            ++t;
            ++n;
        } else if (starToken != SIZE_MAX) {
            t = starToken + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // Stars left at the end of the mask match the empty remainder of the name.
    while (t < tokenCount && m_tokens[t].kind == Kind::AnyText)
        ++t;
    return t == tokenCount;
}

} // namespace backup::engine
