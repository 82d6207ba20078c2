// Export of a registry store key with all its sub-keys as a "Windows Registry Editor Version 5.00" file.
#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

class RegistryStore;
class RegistryStoreKey;

// The text is UTF-16LE with a byte-order mark and CRLF line ends: the header,
// then for every key, depth-first with sub-keys in name order, a blank line,
// "[HKEY_CURRENT_USER\...]" and its values, and one more CRLF at the end.
// Text values are "name"="text" with \ and " escaped; text holding a line
// break is written as hex(1): (its UTF-16LE bytes and the closing zero), since
// a raw line break would end the entry; numbers are dword:%08x; binary data is
// hex:xx,xx,… wrapped with "\" so that no line runs past column 78.
namespace RegExport {

// The file contents for `keyPath` below HKEY_CURRENT_USER; a key that does not
// exist gives the header alone.
QByteArray exportKey(const RegistryStore &store, const QString &keyPath);
QString exportText(const RegistryStoreKey &key, const QString &fullKeyName);

// Writes the export atomically; false and the system's reason on failure.
bool writeFile(const RegistryStore &store, const QString &keyPath, const QString &fileName,
               QString *errorText = nullptr);

} // namespace RegExport

} // namespace platform
