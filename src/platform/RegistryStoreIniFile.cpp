/*
 * Offers an INI-style interface over one key of a RegistryStore: sections are that key's sub-keys
 * and entries are their values. Reads load the store once, on first use, through loaded(). Every
 * write goes through change(), which runs beginUpdate (take the lock, re-read the file if it
 * changed), applies the edit to the cached key and marks it dirty. It ends with endUpdate, which
 * saves and unlocks. Begin and end calls nest, so only the outermost pair locks and saves, and
 * m_key is cleared whenever the tree is re-read or dropped.
 */
#include "RegistryStoreIniFile.h"

#include "RegistryStoreError.h"

#include <QtEndian>

#include <cstring>

namespace platform {

// Nothing is read until the first access.
RegistryStoreIniFile::RegistryStoreIniFile(const QString &storeFilePath, const QString &keyPath)
    : m_keyPath(keyPath)
    , m_store(storeFilePath, RegistryStore::Deferred{})
{
}

const RegistryStore &RegistryStoreIniFile::loaded() const
{
    // Once loaded, reads do not look at the file again; only beginUpdate, or a failed or cancelled
    // update, brings a fresh read. The first read may throw RegistryStoreError.
    if (!m_loaded) {
        m_store.reload();
        m_loaded = true;
        m_key = nullptr;
    }
    return m_store;
}

RegistryStoreIniFile::~RegistryStoreIniFile() = default;

const RegistryStoreKey *RegistryStoreIniFile::section(const QString &section) const
{
    const RegistryStoreKey *key = loaded().findKey(m_keyPath);
    return key ? key->child(section) : nullptr;
}

std::optional<RegistryStoreValue> RegistryStoreIniFile::ReadValue(const QString &sectionName, const QString &name) const
{
    const RegistryStoreKey *key = section(sectionName);
    const RegistryStoreValue *value = key ? key->value(name) : nullptr;
    if (!value)
        return std::nullopt;
    return *value;
}

QString RegistryStoreIniFile::ReadString(const QString &sectionName, const QString &name, const QString &defaultValue) const
{
    const auto value = ReadValue(sectionName, name);
    if (!value || value->type() != RegistryStoreValue::Type::String)
        return defaultValue;
    return value->text();
}

int RegistryStoreIniFile::ReadInteger(const QString &sectionName, const QString &name, int defaultValue) const
{
    const auto value = ReadValue(sectionName, name);
    if (!value)
        return defaultValue;
    if (value->type() == RegistryStoreValue::Type::DWord)
        return static_cast<int>(value->number());
    if (value->type() == RegistryStoreValue::Type::String) {
        bool ok = false;
        // Text is trimmed and read as decimal: " 42 " gives 42, and "0x10" gives the default. A
        // dword of 4294967295, which is what WriteInteger(-1) stores, comes back as -1 through the
        // int cast.
        const int number = value->text().trimmed().toInt(&ok, 10);
        return ok ? number : defaultValue;
    }
    return defaultValue;
}

bool RegistryStoreIniFile::ReadBool(const QString &sectionName, const QString &name, bool defaultValue) const
{
    // Any non-zero number is true. WriteBool's "1" and "0" are read back through ReadInteger's
    // text branch.
    return ReadInteger(sectionName, name, defaultValue ? 1 : 0) != 0;
}

shared::DateTime RegistryStoreIniFile::ReadDateTime(const QString &sectionName, const QString &name,
                                                    shared::DateTime defaultValue) const
{
    const auto value = ReadValue(sectionName, name);
    if (!value)
        return defaultValue;
    // Unlike the other readers, a value of the wrong kind throws instead of giving the default.
    // The value must be exactly the eight bytes of a little-endian double that counts days.
    if (value->type() != RegistryStoreValue::Type::Binary || value->bytes().size() != int(sizeof(double)))
        throw RegistryStoreError(QStringLiteral("Ungültiger Datentyp für '%1'").arg(name));
    const quint64 bits = qFromLittleEndian<quint64>(value->bytes().constData());
    double days = 0;
    std::memcpy(&days, &bits, sizeof days);
    return shared::DateTime(days);
}

void RegistryStoreIniFile::WriteString(const QString &sectionName, const QString &name, const QString &value)
{
    WriteValue(sectionName, name, RegistryStoreValue::fromString(value));
}

void RegistryStoreIniFile::WriteInteger(const QString &sectionName, const QString &name, int value)
{
    change([&](RegistryStoreKey &key) {
        // A number that someone stored as text stays text, so other readers of it keep working.
        const RegistryStoreValue *existing = key.ensureChild(sectionName).value(name);
        if (existing && existing->type() == RegistryStoreValue::Type::String)
            key.ensureChild(sectionName).setValue(name, RegistryStoreValue::fromString(QString::number(value)));
        else
            key.ensureChild(sectionName).setValue(name, RegistryStoreValue::fromDWord(static_cast<quint32>(value)));
    });
}

void RegistryStoreIniFile::WriteBool(const QString &sectionName, const QString &name, bool value)
{
    WriteString(sectionName, name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void RegistryStoreIniFile::WriteDateTime(const QString &sectionName, const QString &name, shared::DateTime value)
{
    // The double's bit pattern is stored little-endian, the layout ReadDateTime expects.
    const double days = value.value();
    quint64 bits = 0;
    std::memcpy(&bits, &days, sizeof bits);
    QByteArray bytes(int(sizeof bits), Qt::Uninitialized);
    qToLittleEndian(bits, bytes.data());
    WriteValue(sectionName, name, RegistryStoreValue::fromBinary(bytes));
}

void RegistryStoreIniFile::WriteValue(const QString &sectionName, const QString &name, const RegistryStoreValue &value)
{
    change([&](RegistryStoreKey &key) { key.ensureChild(sectionName).setValue(name, value); });
}

bool RegistryStoreIniFile::KeyExists() const
{
    return loaded().keyExists(m_keyPath);
}

bool RegistryStoreIniFile::SectionExists(const QString &sectionName) const
{
    return section(sectionName) != nullptr;
}

bool RegistryStoreIniFile::ValueExists(const QString &sectionName, const QString &name) const
{
    return ReadValue(sectionName, name).has_value();
}

QStringList RegistryStoreIniFile::ReadSection(const QString &sectionName) const
{
    const RegistryStoreKey *key = section(sectionName);
    return key ? key->valueNames() : QStringList();
}

QStringList RegistryStoreIniFile::ReadSections() const
{
    const RegistryStoreKey *key = loaded().findKey(m_keyPath);
    return key ? key->childNames() : QStringList();
}

void RegistryStoreIniFile::EraseSection(const QString &sectionName)
{
    // Clears the values but keeps the section's sub-key. change() marks the store dirty even when
    // there is no such section, so the file is still rewritten.
    change([&](RegistryStoreKey &key) {
        if (RegistryStoreKey *existing = key.child(sectionName))
            existing->clearValues();
    });
}

void RegistryStoreIniFile::DeleteKey(const QString &sectionName, const QString &name)
{
    change([&](RegistryStoreKey &key) {
        // Removes one value, not a key. As with EraseSection, a missing section leaves the tree
        // alone but still saves.
        if (RegistryStoreKey *existing = key.child(sectionName))
            existing->removeValue(name);
    });
}

void RegistryStoreIniFile::beginUpdate()
{
    // Nested calls only count up; the lock and the read belong to the outermost call.
    if (m_updateDepth++ > 0)
        return;
    try {
        m_store.lock();
        // Read under the lock: another process may have saved since this
        // object read or wrote the store. Unchanged, the tree in memory is
        // the file's, and a long-lived object saves without parsing it again.
        const bool read = m_loaded ? m_store.reloadIfChanged() : (m_store.reload(), true);
        if (read) {
            m_loaded = true;
            m_key = nullptr;
        }
    } catch (...) {
        // A failed lock or read leaves no update open: the lock is released and the depth reset,
        // so the next call starts over.
        m_store.unlock();
        m_updateDepth = 0;
        throw;
    }
    m_dirty = false;
}

void RegistryStoreIniFile::endUpdate()
{
    // An end without a matching begin is ignored, and inner ends only count down.
    if (m_updateDepth == 0 || --m_updateDepth > 0)
        return;
    const bool dirty = m_dirty;
    m_dirty = false;
    try {
        // An update that changed nothing skips the save and just unlocks.
        if (dirty)
            m_store.save();
    } catch (...) {
        // Drop the changes that did not reach the file, so reads show what is stored.
        m_loaded = false;
        m_key = nullptr;
        m_store.unlock();
        throw;
    }
    m_store.unlock();
}

void RegistryStoreIniFile::cancelUpdate()
{
    if (m_updateDepth == 0)
        return;
    // Ends all nesting levels at once, so any outer endUpdate calls that follow do nothing.
    m_updateDepth = 0;
    m_dirty = false;
    // The tree may hold changes that never reached the file.
    m_loaded = false;
    m_key = nullptr;
    m_store.unlock();
}

void RegistryStoreIniFile::change(const std::function<void(RegistryStoreKey &key)> &apply)
{
    beginUpdate();
    try {
        // The key stays the same object until the store is read again.
        if (m_key == nullptr)
            m_key = &m_store.ensureKey(m_keyPath);
        // A throw from apply skips the dirty mark, but endUpdate still runs so the lock is
        // released before the exception goes on.
        apply(*m_key);
        m_dirty = true;
    } catch (...) {
        endUpdate();
        throw;
    }
    endUpdate();
}

} // namespace platform
