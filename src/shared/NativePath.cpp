#include "NativePath.h"

#include <algorithm>

namespace shared {

namespace NativePath {

namespace {

constexpr char16_t EscapeBase = 0xDC00;
constexpr char16_t Replacement = 0xFFFD;

bool isContinuation(uchar byte)
{
    return (byte & 0xC0) == 0x80;
}

// Length of the valid UTF-8 sequence at `at` (its code point in `codePoint`), or 0.
int validSequence(const uchar *at, qsizetype left, char32_t &codePoint)
{
    const uchar lead = at[0];
    int length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        minimum = 0x80;
        codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        minimum = 0x800;
        codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        minimum = 0x10000;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (left < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if (!isContinuation(at[i]))
            return 0;
        codePoint = (codePoint << 6) | (at[i] & 0x3F);
    }
    // Overlong forms, surrogates and values beyond Unicode are not valid UTF-8.
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

bool isEscape(char16_t unit)
{
    return unit >= EscapeBase + 0x80 && unit <= EscapeBase + 0xFF;
}

// Control characters (C0, DEL, C1) and the Unicode line and paragraph
// separators: in a report or on stderr they would split one name over
// several lines or move the cursor.
bool isControlOrLineBreak(QChar c)
{
    const char16_t unit = c.unicode();
    return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F) || unit == 0x2028 || unit == 0x2029;
}

} // namespace

QString decode(QByteArrayView bytes)
{
    // QString::fromUtf8 drops a leading byte-order mark, which is part of a
    // name like any other character: such names take the loop below.
    if (bytes.isValidUtf8() && !bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes);
    QString text;
    text.reserve(bytes.size());
    const auto *at = reinterpret_cast<const uchar *>(bytes.data());
    for (qsizetype i = 0; i < bytes.size();) {
        char32_t codePoint = 0;
        const int length = validSequence(at + i, bytes.size() - i, codePoint);
        if (length == 0) {
            text.append(QChar(char16_t(EscapeBase + at[i])));
            ++i;
            continue;
        }
        if (QChar::requiresSurrogates(codePoint)) {
            text.append(QChar(QChar::highSurrogate(codePoint)));
            text.append(QChar(QChar::lowSurrogate(codePoint)));
        } else {
            text.append(QChar(char16_t(codePoint)));
        }
        i += length;
    }
    return text;
}

QByteArray encode(QStringView text)
{
    const auto escaped = [](QChar c) { return isEscape(c.unicode()); };
    if (std::none_of(text.begin(), text.end(), escaped))
        return text.toUtf8();
    QByteArray bytes;
    bytes.reserve(text.size() * 3);
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        // An escape is a lone low surrogate: one that follows a high surrogate is half of a pair.
        if (!isEscape(unit) || (i > 0 && text[i - 1].isHighSurrogate()))
            continue;
        bytes.append(text.mid(runStart, i - runStart).toUtf8());
        bytes.append(char(unit - EscapeBase));
        runStart = i + 1;
    }
    bytes.append(text.mid(runStart).toUtf8());
    return bytes;
}

QString display(QStringView text)
{
    QString shown = text.toString();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QChar c = shown.at(i);
        if (c.isHighSurrogate() && i + 1 < shown.size() && shown.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            shown[i] = QChar(Replacement);
        else if (isControlOrLineBreak(c))
            shown[i] = QLatin1Char('?');
    }
    return shown;
}

} // namespace NativePath

} // namespace shared
