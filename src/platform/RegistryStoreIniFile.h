// Sections and values of one registry store key, read and written like an ini file.
#pragma once

#include "DateTime.h"
#include "RegistryStore.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace platform {

// Each section is a sub-key of the opened key, each value a named value of
// that sub-key. Integers are written as 32-bit numbers (or as decimal text
// when the value already exists as text), booleans as the texts "1" and "0",
// date-times as 8-byte little-endian doubles.
//
// Every write outside a batch is one locked read-modify-write of the store
// file. Between beginUpdate() and endUpdate() the lock is held, writes are
// collected and the file is replaced once; endUpdate() throws
// RegistryStoreError when that fails, and the old file stays intact. A batch
// still open at destruction (an exception escaped) is dropped unsaved.
class RegistryStoreIniFile final
{
public:
    // The store is read on the first read, or under the lock by the first
    // write; a damaged store throws RegistryStoreError there. A batch of
    // writes thus reads the file once.
    RegistryStoreIniFile(const QString &storeFilePath, const QString &keyPath);
    ~RegistryStoreIniFile();
    RegistryStoreIniFile(const RegistryStoreIniFile &) = delete;
    RegistryStoreIniFile &operator=(const RegistryStoreIniFile &) = delete;

    const QString &keyPath() const { return m_keyPath; }
    const RegistryStore &store() const { return loaded(); }

    QString ReadString(const QString &section, const QString &name, const QString &defaultValue) const;
    void WriteString(const QString &section, const QString &name, const QString &value);
    // A number value, or text holding a decimal number; the default otherwise.
    int ReadInteger(const QString &section, const QString &name, int defaultValue) const;
    void WriteInteger(const QString &section, const QString &name, int value);
    bool ReadBool(const QString &section, const QString &name, bool defaultValue) const;
    void WriteBool(const QString &section, const QString &name, bool value);
    // The default when absent; RegistryStoreError when the value is not 8 bytes of binary data.
    shared::DateTime ReadDateTime(const QString &section, const QString &name, shared::DateTime defaultValue) const;
    void WriteDateTime(const QString &section, const QString &name, shared::DateTime value);

    std::optional<RegistryStoreValue> ReadValue(const QString &section, const QString &name) const;
    void WriteValue(const QString &section, const QString &name, const RegistryStoreValue &value);

    bool KeyExists() const;
    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &name) const;
    QStringList ReadSection(const QString &section) const;
    QStringList ReadSections() const;
    // Removes every value of the section; the section's key itself stays.
    void EraseSection(const QString &section);
    void DeleteKey(const QString &section, const QString &name);

    void beginUpdate();
    void endUpdate();
    // Drops an open batch unsaved and releases the lock (after an error
    // while collecting the writes of an object that lives on).
    void cancelUpdate();

private:
    const RegistryStoreKey *section(const QString &section) const;
    const RegistryStore &loaded() const;
    void change(const std::function<void(RegistryStoreKey &key)> &apply);

    QString m_keyPath;
    mutable RegistryStore m_store;
    mutable bool m_loaded = false;
    mutable RegistryStoreKey *m_key = nullptr; // the opened key while the tree is unchanged
    int m_updateDepth = 0;
    bool m_dirty = false;
};

} // namespace platform
