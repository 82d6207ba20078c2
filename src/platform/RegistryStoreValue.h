// One typed value of the per-user registry store: text, 32-bit number or binary.
#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

class RegistryStoreValue final
{
public:
    enum class Type { String, DWord, Binary };

    RegistryStoreValue() = default;
    static RegistryStoreValue fromString(const QString &text);
    static RegistryStoreValue fromDWord(quint32 number);
    static RegistryStoreValue fromBinary(const QByteArray &bytes);

    Type type() const { return m_type; }
    // Meaningful only for the matching type; the others hold empty values.
    const QString &text() const { return m_text; }
    quint32 number() const { return m_number; }
    const QByteArray &bytes() const { return m_bytes; }

    friend bool operator==(const RegistryStoreValue &, const RegistryStoreValue &) = default;

private:
    Type m_type = Type::String;
    QString m_text;
    quint32 m_number = 0;
    QByteArray m_bytes;
};

} // namespace platform
