// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SettingsStore.h"

#include <QHash>
#include <functional>
#include <memory>

class QSettings;

namespace scratchwell {

// INI files at $XDG_CONFIG_HOME/<application>/<application>.ini, one per application name.
// Every write is synced at once (QSettings saves through a temporary file and a rename), so a
// program that ends at once loses nothing and a crash while saving leaves the old file whole.
class QtSettingsStore final : public SettingsStore {
public:
    QtSettingsStore();
    ~QtSettingsStore() override;

    QString read(const QString& application, const QString& section, const QString& key,
                 const QString& defaultValue) const override;
    void write(const QString& application, const QString& section, const QString& key, const QString& value) override;
    int keyCount(const QString& application, const QString& section) const override;

    // Where the file of an application lives (for tests and diagnostics).
    QString fileName(const QString& application) const;

    // Called with the system's reason when a write fails, once until a write succeeds again,
    // so that one save of many keys tells the user once. A failed write leaves the value as
    // the file holds it, for this program too: nothing runs on settings that were not saved.
    void setWriteFailureHandler(std::function<void(const QString& reason)> handler);

private:
    QSettings& settingsFor(const QString& application) const;

    mutable QHash<QString, std::shared_ptr<QSettings>> files_;
    std::function<void(const QString&)> writeFailed_;
    bool failing_ = false;
};

}  // namespace scratchwell
