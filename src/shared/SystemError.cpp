#include "SystemError.h"

#include <clocale>
#include <cstring>
#include <locale.h>

namespace {

locale_t messageLocale()
{
    // Created once; the environment of a process does not change its language later.
    static const locale_t locale = [] {
        locale_t created = newlocale(LC_MESSAGES_MASK, "", static_cast<locale_t>(nullptr));
        if (!created)
            created = newlocale(LC_MESSAGES_MASK, "C", static_cast<locale_t>(nullptr));
        return created;
    }();
    return locale;
}

} // namespace

QString SystemErrorText(int errnum)
{
    const locale_t locale = messageLocale();
    const char *text = locale ? strerror_l(errnum, locale) : strerror(errnum);
    return QString::fromLocal8Bit(text);
}
