/*
 * Keeps one key's named values and its sub-keys, both matched without regard to case through
 * sameName. Values sit in a vector that is searched linearly and kept in insertion order. Sub-keys
 * are owned through unique_ptr in a vector held sorted case-insensitively, so one lowerBound
 * serves lookup, insertion and removal alike.
 */
#include "RegistryStoreKey.h"

#include <algorithm>

namespace platform {

namespace {

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

RegistryStoreKey::RegistryStoreKey(const QString &name)
    : m_name(name)
{
}

RegistryStoreKey::~RegistryStoreKey() = default;

const RegistryStoreValue *RegistryStoreKey::value(const QString &name) const
{
    for (const auto &entry : m_values) {
        if (sameName(entry.first, name))
            return &entry.second;
    }
    return nullptr;
}

// The first case-insensitive match is overwritten and keeps its stored spelling, so setting
// "Count" after "count" leaves one entry named "count" at its old position.
void RegistryStoreKey::setValue(const QString &name, const RegistryStoreValue &value)
{
    for (auto &entry : m_values) {
        if (sameName(entry.first, name)) {
            entry.second = value;
            return;
        }
    }
    m_values.emplace_back(name, value);
}

bool RegistryStoreKey::removeValue(const QString &name)
{
    // Only the first match is erased; setValue never adds a second entry under a name that already
    // matches.
    const auto it = std::find_if(m_values.begin(), m_values.end(),
                                 [&](const auto &entry) { return sameName(entry.first, name); });
    if (it == m_values.end())
        return false;
    m_values.erase(it);
    return true;
}

void RegistryStoreKey::clearValues()
{
    m_values.clear();
}

QStringList RegistryStoreKey::valueNames() const
{
    QStringList names;
    for (const auto &entry : m_values)
        names << entry.first;
    return names;
}

// Sub-keys are kept in case-insensitive name order, so a lookup is a
// binary search: a scheduler store holds a thousand task sections.
std::vector<std::unique_ptr<RegistryStoreKey>>::const_iterator
RegistryStoreKey::lowerBound(const QString &name) const
{
    return std::lower_bound(m_children.begin(), m_children.end(), name, [](const auto &key, const QString &n) {
        return key->name().compare(n, Qt::CaseInsensitive) < 0;
    });
}

RegistryStoreKey *RegistryStoreKey::child(const QString &name) const
{
    const auto it = lowerBound(name);
    return it != m_children.end() && sameName((*it)->name(), name) ? it->get() : nullptr;
}

RegistryStoreKey &RegistryStoreKey::ensureChild(const QString &name)
{
    const auto it = lowerBound(name);
    if (it != m_children.end() && sameName((*it)->name(), name))
        return **it;
    // Inserting at the lower bound keeps the order: with "Alpha", "beta" and "Gamma",
    // ensureChild("delta") lands before "Gamma", while ensureChild("BETA") returns the existing
    // "beta".
    return **m_children.insert(it, std::make_unique<RegistryStoreKey>(name));
}

bool RegistryStoreKey::removeChild(const QString &name)
{
    const auto it = lowerBound(name);
    // lower_bound yields the first key not ordered before the name, which is a match only when
    // sameName also agrees; otherwise the name is absent.
    if (it == m_children.end() || !sameName((*it)->name(), name))
        return false;
    m_children.erase(it);
    return true;
}

QStringList RegistryStoreKey::childNames() const
{
    QStringList names;
    for (const auto &key : m_children)
        names << key->name();
    return names;
}

} // namespace platform
