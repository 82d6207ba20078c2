// Asks the maker's web server whether a newer version exists: loads a PAD file, compares versions, offers the download.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QUrl>

#include <functional>

namespace platform { class MessageService; }

namespace backup::ui {

class TtbxUpdateCheck final
{
public:
    struct Services
    {
        platform::MessageService &messages;
        // Opens the download address in the browser.
        std::function<void(const QString &address)> openExternal;
        QString localVersion;          // the program's own version, "ProductVersion"
        int timeoutMs = 20000;         // a server that stops sending gives up after this
    };

    // A larger file is refused before it is parsed.
    static constexpr qint64 MaxFileBytes = 1024 * 1024;

    static const QString LoadFailed;           // "Die Versionsinformationen konnten nicht geladen werden."
    static const QString LocalVersionUnknown;  // "Lokale Version konnte nicht ermittelt werden."
    static const QString PublishedVersionUnknown; // "Die aktuelle Version konnte nicht ermittelt werden."

    // One whole check with all its questions. With `showMessages` false
    // only a newer version is reported; failures stay silent.
    static void Check(const QUrl &padUrl, bool showMessages, const Services &services);

    // Loads the file (http and https only). Returns an error text, empty on success.
    static QString download(const QUrl &url, int timeoutMs, QByteArray &data);
    // A decimal number with "." as separator, whatever the locale: leading
    // blanks, a sign and an exponent are allowed, nothing else ("6.3.1" fails).
    static bool toVersionNumber(const QString &text, double &value);
    // Only web addresses are handed to the browser.
    static bool isDownloadAddress(const QString &address);
};

} // namespace backup::ui
