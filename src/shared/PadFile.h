// Reads an update-information file in the PAD format (root element
// XML_DIZ_INFO): program name, published version, release date and the
// download address. The file comes from the network, so anything may be in it.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

namespace shared {

class PadFile final
{
public:
    struct Info
    {
        QString programName;
        QString version;
        QString downloadUrl;
        QDate releaseDate;
    };

    // Reads the elements into `info`. Returns an error text, empty on success;
    // on success the release date is valid and the address has no outer blanks.
    static QString parse(const QByteArray &data, Info &info);
};

} // namespace shared
