#pragma once

#include "SettingsStore.h"

#include <QHash>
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
    void write(const QString& application, const QString& section, const QString& key,
               const QString& value) override;
    int keyCount(const QString& application, const QString& section) const override;

    // Where the file of an application lives (for tests and diagnostics).
    QString fileName(const QString& application) const;

private:
    QSettings& settingsFor(const QString& application) const;

    mutable QHash<QString, std::shared_ptr<QSettings>> files_;
};

}  // namespace scratchwell
