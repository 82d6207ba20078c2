#include "SystemError.h"

#include <clocale>
#include <cstring>
#include <locale.h>

namespace shared {

namespace {

locale_t messageLocale()
{
    // Created once; the environment of a process does not change its language later.
    // The language comes from the user's LC_MESSAGES; the character set is
    // always UTF-8, which is how the text is decoded. Without a character set
    // (the "C" one of a bare LC_MESSAGES locale) the C library writes "?" for
    // every umlaut: "Auf dem Ger?t ist kein Speicherplatz mehr verf?gbar".
    static const locale_t locale = [] {
        locale_t characters = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        if (!characters)
            return newlocale(LC_MESSAGES_MASK, "C", static_cast<locale_t>(nullptr));
        locale_t created = newlocale(LC_MESSAGES_MASK, "", characters);
        if (!created)
            created = newlocale(LC_MESSAGES_MASK, "C", characters);
        return created;
    }();
    return locale;
}

} // namespace

QString SystemErrorText(int errnum)
{
    const locale_t locale = messageLocale();
    const char *text = locale ? strerror_l(errnum, locale) : strerror(errnum);
    return QString::fromUtf8(text);
}

} // namespace shared
