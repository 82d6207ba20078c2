// One key of the registry store: named typed values in creation order and sub-keys in name order.
#pragma once

#include "RegistryStoreValue.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

namespace platform {

// Names of values and sub-keys match without regard to case, as in the
// desktop registry the store stands in for; the spelling of the first
// creation is kept. Sub-keys are kept sorted case-insensitively, which is the
// order in which they are listed and exported.
class RegistryStoreKey final
{
public:
    explicit RegistryStoreKey(const QString &name);
    ~RegistryStoreKey();
    RegistryStoreKey(const RegistryStoreKey &) = delete;
    RegistryStoreKey &operator=(const RegistryStoreKey &) = delete;

    const QString &name() const { return m_name; }

    // Values
    const RegistryStoreValue *value(const QString &name) const;
    // Replaces an existing value in place (its position stays) or appends a new one.
    void setValue(const QString &name, const RegistryStoreValue &value);
    bool removeValue(const QString &name);
    void clearValues();
    QStringList valueNames() const;
    const std::vector<std::pair<QString, RegistryStoreValue>> &values() const { return m_values; }

    // Sub-keys
    RegistryStoreKey *child(const QString &name) const;
    RegistryStoreKey &ensureChild(const QString &name);
    bool removeChild(const QString &name);
    QStringList childNames() const;
    const std::vector<std::unique_ptr<RegistryStoreKey>> &children() const { return m_children; }

private:
    std::vector<std::unique_ptr<RegistryStoreKey>>::const_iterator lowerBound(const QString &name) const;

    QString m_name;
    std::vector<std::pair<QString, RegistryStoreValue>> m_values;
    std::vector<std::unique_ptr<RegistryStoreKey>> m_children;
};

} // namespace platform
