/*
 * Turns a RegistryStore key and all its sub-keys into the text of a registry export, then encodes
 * that text for a file. exportKey walks the store down to the key, and exportText writes the
 * header and calls appendKey, which recurses through the sub-keys. valueLine formats each value,
 * using quoted for text and hexData for byte data. The finished string becomes UTF-16LE with a
 * byte-order mark, and writeFile hands those bytes to AtomicFile.
 */
#include "RegExport.h"

#include "AtomicFile.h"
#include "RegistryStore.h"

#include <QStringList>

namespace platform {

namespace {

const QString Crlf = QStringLiteral("\r\n");
const QString Header = QStringLiteral("Windows Registry Editor Version 5.00");
// A hex line holds at most this many characters before its continuation "\", which so stays within column 78.
constexpr int HexLineLimit = 77;

// Backslashes are doubled before quotes are escaped, so the backslash added for a quote is not
// doubled again: a"b gives "a\"b" and a\b gives "a\\b".
QString quoted(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// An empty value name is the key's default value, written as @.
QString valueName(const QString &name)
{
    return name.isEmpty() ? QStringLiteral("@") : quoted(name);
}

// Take the 8-character prefix "x"=hex: as an example. The first line takes 23 bytes (8 + 23 × 3 =
// 77 characters), and each continuation line, starting at its two blanks, takes 25 (2 + 75). The
// last byte counts 2 because it has no comma. The i > 0 test keeps at least one byte on the prefix
// line.
QString hexData(const QString &prefix, const QByteArray &bytes)
{
    QString text = prefix;
    qsizetype lineLength = prefix.size();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const bool last = i + 1 == bytes.size();
        const int width = last ? 2 : 3; // "xx" or "xx,"
        if (i > 0 && lineLength + width > HexLineLimit) {
            text += QStringLiteral("\\") + Crlf + QStringLiteral("  ");
            lineLength = 2;
        }
        text += QStringLiteral("%1").arg(uint(static_cast<uchar>(bytes[i])), 2, 16, QLatin1Char('0'));
        if (!last)
            text += QLatin1Char(',');
        lineLength += width;
    }
    return text;
}

// Each UTF-16 unit is written low byte first, then two zero bytes form the terminating null: "A"
// gives 41,00,00,00.
QByteArray utf16WithTerminator(const QString &text)
{
    QByteArray bytes;
    for (const QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xff));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    bytes.append(2, '\0');
    return bytes;
}

QString valueLine(const QString &name, const RegistryStoreValue &value)
{
    const QString lead = valueName(name) + QLatin1Char('=');
    switch (value.type()) {
    case RegistryStoreValue::Type::String:
        if (value.text().contains(QLatin1Char('\r')) || value.text().contains(QLatin1Char('\n')))
            return hexData(lead + QStringLiteral("hex(1):"), utf16WithTerminator(value.text()));
        return lead + quoted(value.text());
    case RegistryStoreValue::Type::DWord:
        // Eight hex digits padded with zeros: 255 gives dword:000000ff.
        return lead + QStringLiteral("dword:%1").arg(value.number(), 8, 16, QLatin1Char('0'));
    case RegistryStoreValue::Type::Binary:
        return hexData(lead + QStringLiteral("hex:"), value.bytes());
    }
    return lead;
}

void appendKey(QString &text, const RegistryStoreKey &key, const QString &fullName)
{
    // Each key is preceded by an empty line, its values come before its sub-keys, and a sub-key's
    // header carries the whole path from the root.
    text += Crlf + QLatin1Char('[') + fullName + QLatin1Char(']') + Crlf;
    for (const auto &[name, value] : key.values())
        text += valueLine(name, value) + Crlf;
    for (const auto &child : key.children())
        appendKey(text, *child, fullName + QLatin1Char('\\') + child->name());
}

QByteArray utf16LeWithBom(const QString &text)
{
    QByteArray bytes("\xff\xfe", 2);
    bytes.reserve(2 + text.size() * 2);
    for (const QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xff));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

} // namespace

namespace RegExport {

QString exportText(const RegistryStoreKey &key, const QString &fullKeyName)
{
    QString text = Header + Crlf;
    appendKey(text, key, fullKeyName);
    return text + Crlf;
}

QByteArray exportKey(const RegistryStore &store, const QString &keyPath)
{
    const QStringList names = RegistryStore::splitKeyPath(keyPath);
    QString fullName = QString::fromLatin1(RegistryStore::RootName);
    const RegistryStoreKey *key = &store.root();
    // The header uses the stored spelling of each name, since lookups ignore case. A step that is
    // missing ends the walk, and the result is just the header and an empty line.
    for (const QString &name : names) {
        key = key->child(name);
        if (!key)
            return utf16LeWithBom(Header + Crlf + Crlf);
        fullName += QLatin1Char('\\') + key->name();
    }
    return utf16LeWithBom(exportText(*key, fullName));
}

bool writeFile(const RegistryStore &store, const QString &keyPath, const QString &fileName, QString *errorText)
{
    return shared::AtomicFile::write(fileName, exportKey(store, keyPath), errorText);
}

} // namespace RegExport

} // namespace platform
