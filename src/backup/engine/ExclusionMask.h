// A compiled file-exclusion mask: *, ?, [sets], [!sets], letters a-z without regard to case.
#pragma once

#include <QString>

#include <array>
#include <bitset>
#include <vector>

namespace backup::engine {

// Matching rules:
// - a letter a-z matches itself in either case; every other character
//   (umlauts too) only itself;
// - "*" any run of characters, also none; "?" exactly one character, but a "?"
//   following a "*" adds nothing;
// - "[...]" one character of the set (single characters and ranges "a-f"),
//   "[!...]" one character not in it; letters in sets ignore case; a character
//   above code 255 is never in a set;
// - an empty mask matches only the empty name.
// Invalid masks (unclosed or empty set, "-" at the start of a set, more than
// 30 separate stars) throw AppError "'<mask>' ist eine ungültige Maske für (<pos>)".
class ExclusionMask final
{
public:
    explicit ExclusionMask(const QString &mask);

    bool matches(const QString &name) const;
    const QString &text() const { return m_text; }

    static constexpr int MaxStars = 30;

private:
    enum class Kind { Literal, AnyChar, AnyText, Set };
    struct Token
    {
        Kind kind = Kind::Literal;
        char16_t ch = 0;    // Literal: the character, letters a-z stored in lower case
        int setIndex = -1;  // Set: index into m_sets
        bool negated = false;
    };

    void compile();
    int compileSet(int pos);
    [[noreturn]] void fail(int position) const;
    bool tokenMatches(const Token &token, char16_t c) const;

    QString m_text;
    std::vector<Token> m_tokens;
    std::vector<std::bitset<256>> m_sets;
};

} // namespace backup::engine
