// The system's text for an errno value in the user's message language (German: "Datei oder Verzeichnis nicht gefunden").
#pragma once

#include <QString>

namespace shared {

// strerror_l with the locale of LC_MESSAGES (from LC_ALL, LC_MESSAGES, LANG).
QString SystemErrorText(int errnum);

} // namespace shared
