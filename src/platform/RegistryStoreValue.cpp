/*
 * Each factory starts from a default String value with empty fields and fills in only the type and
 * its matching field, so unused fields stay empty and compare equal in operator==.
 */
#include "RegistryStoreValue.h"

namespace platform {

RegistryStoreValue RegistryStoreValue::fromString(const QString &text)
{
    RegistryStoreValue value;
    value.m_type = Type::String;
    value.m_text = text;
    return value;
}

RegistryStoreValue RegistryStoreValue::fromDWord(quint32 number)
{
    RegistryStoreValue value;
    value.m_type = Type::DWord;
    value.m_number = number;
    return value;
}

RegistryStoreValue RegistryStoreValue::fromBinary(const QByteArray &bytes)
{
    RegistryStoreValue value;
    value.m_type = Type::Binary;
    value.m_bytes = bytes;
    return value;
}

} // namespace platform
