// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SettingsStore.h"

#include <QMap>
#include <QString>
#include <QVector>

namespace scratchwell::fakes {

// An in-memory store that also records every write in order.
class FakeSettingsStore final : public SettingsStore {
public:
    struct Write {
        QString section;
        QString key;
        QString value;
        bool operator==(const Write&) const = default;
    };

    QString read(const QString& application, const QString& section, const QString& key,
                 const QString& defaultValue) const override;
    void write(const QString& application, const QString& section, const QString& key, const QString& value) override;
    int keyCount(const QString& application, const QString& section) const override;

    // Sets a value without recording it as a write (test setup).
    void set(const QString& section, const QString& key, const QString& value);
    bool contains(const QString& section, const QString& key) const;
    QString value(const QString& section, const QString& key) const;

    QVector<Write> writes;

private:
    QMap<QString, QMap<QString, QString>> sections_;  // application is always "Scratchwell"
};

}  // namespace scratchwell::fakes
