// Ini file whose text values are stored as UTF-8 bytes, following the Windows private-profile rules.
#pragma once

#include "DateTime.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace shared {

class IniDocument;

// Section and key names match without regard to case, the first matching key
// wins, blanks around a value are dropped, a new key goes to the end of its
// section and a new section to the end of the file. Values read back to at
// most 2047 bytes; bytes that are not valid UTF-8 read as U+FFFD.
//
// Every write replaces the file atomically. Between beginUpdate() and
// endUpdate() writes are collected and the file is replaced once, which makes
// saving thousands of keys cheap. A refused write throws IniFileError with
// "In <path> kann nicht geschrieben werden: <system reason>"; the old file stays intact.
class TtbxIniFile final
{
public:
    explicit TtbxIniFile(const QString &fileName);
    ~TtbxIniFile();
    TtbxIniFile(const TtbxIniFile &) = delete;
    TtbxIniFile &operator=(const TtbxIniFile &) = delete;

    const QString &fileName() const { return m_fileName; }

    // 0 when the file was read to its end or does not exist, else the errno
    // value of the failed open or read. The file then reads as empty, and a
    // write throws IniFileError instead of replacing it.
    int readError() const;

    QString ReadString(const QString &section, const QString &key, const QString &defaultValue) const;
    void WriteString(const QString &section, const QString &key, const QString &value);

    // Decimal, or hexadecimal after "0x"; the default when unreadable.
    int ReadInteger(const QString &section, const QString &key, int defaultValue) const;
    void WriteInteger(const QString &section, const QString &key, int value);
    // Read as an integer, non-zero is true; written as "1" or "0".
    bool ReadBool(const QString &section, const QString &key, bool defaultValue) const;
    void WriteBool(const QString &section, const QString &key, bool value);
    // The user's short date and long time; the default when the text does not parse.
    DateTime ReadDateTime(const QString &section, const QString &key, DateTime defaultValue) const;
    void WriteDateTime(const QString &section, const QString &key, DateTime value);
    // The user's short date alone.
    QDate ReadDate(const QString &section, const QString &key, QDate defaultValue) const;
    void WriteDate(const QString &section, const QString &key, QDate value);

    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;
    // Key names of a section in file order (each name once).
    QStringList ReadSection(const QString &section) const;
    QStringList ReadSections() const;
    void EraseSection(const QString &section);
    void DeleteKey(const QString &section, const QString &key);

    // Collect writes until endUpdate(), which replaces the file once (and
    // throws IniFileError when that fails). Nested calls are counted.
    void beginUpdate();
    void endUpdate();

    // The value as the plain platform reader returns it: the bytes decoded in
    // the locale's encoding, no UTF-8 rule (used for "Pfad.ini"). The default
    // when the file cannot be read to its end.
    static QString ReadRawString(const QString &fileName, const QString &section, const QString &key,
                                 const QString &defaultValue);

    static constexpr int MaxValueBytes = 2047;

private:
    void load() const;
    void commit();

    QString m_fileName;
    mutable std::unique_ptr<IniDocument> m_document;
    mutable bool m_loaded = false;
    mutable int m_readError = 0;
    int m_updateDepth = 0;
    bool m_dirty = false;
};

} // namespace shared
