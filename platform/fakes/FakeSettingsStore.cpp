// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeSettingsStore.h"

namespace scratchwell::fakes {

// Settings live in a two-level map, section to key to value, and the application argument is
// ignored. write() and set() store a value the same way, but only write() also appends to writes.
// Lookups go through constFind, so asking for an absent section does not create it.
QString FakeSettingsStore::read(const QString&, const QString& section, const QString& key,
                                const QString& defaultValue) const
{
    const auto s = sections_.constFind(section);
    if (s == sections_.constEnd()) return defaultValue;
    const auto k = s->constFind(key);
    return k == s->constEnd() ? defaultValue : *k;
}

void FakeSettingsStore::write(const QString&, const QString& section, const QString& key, const QString& value)
{
    sections_[section][key] = value;
    writes.push_back({section, key, value});
}

int FakeSettingsStore::keyCount(const QString&, const QString& section) const
{
    const auto s = sections_.constFind(section);
    return s == sections_.constEnd() ? 0 : static_cast<int>(s->size());
}

void FakeSettingsStore::set(const QString& section, const QString& key, const QString& value)
{
    sections_[section][key] = value;
}

bool FakeSettingsStore::contains(const QString& section, const QString& key) const
{
    const auto s = sections_.constFind(section);
    return s != sections_.constEnd() && s->contains(key);
}

QString FakeSettingsStore::value(const QString& section, const QString& key) const
{
    // An absent key comes back as a null QString; contains() separates that from a stored empty
    // value.
    return read({}, section, key, {});
}

}  // namespace scratchwell::fakes
