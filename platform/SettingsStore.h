// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace scratchwell {

// The per-user store of text settings, addressed by application, section and key.
// There is no delete: keys are only ever written or read.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    virtual QString read(const QString& application, const QString& section, const QString& key,
                         const QString& defaultValue) const = 0;
    virtual void write(const QString& application, const QString& section, const QString& key,
                       const QString& value) = 0;
    // Number of keys present in a section; lets readers bound a count read from the store.
    virtual int keyCount(const QString& application, const QString& section) const = 0;
};

}  // namespace scratchwell
