#include "QtSettingsStore.h"

#include <QSettings>

namespace scratchwell {

QtSettingsStore::QtSettingsStore() = default;
QtSettingsStore::~QtSettingsStore() = default;

QSettings& QtSettingsStore::settingsFor(const QString& application) const
{
    auto& slot = files_[application];
    if (!slot) {
        slot = std::make_shared<QSettings>(QSettings::IniFormat, QSettings::UserScope, application,
                                           application);
        slot->setAtomicSyncRequired(true);
    }
    return *slot;
}

QString QtSettingsStore::read(const QString& application, const QString& section, const QString& key,
                              const QString& defaultValue) const
{
    QSettings& settings = settingsFor(application);
    settings.sync();  // pick up what another instance or the command-line tool wrote
    const QVariant value = settings.value(section + QLatin1Char('/') + key);
    if (!value.isValid()) return defaultValue;
    // Our own writes quote commas, so only a hand-edited file gives a list here (a=b,c).
    if (value.metaType().id() == QMetaType::QStringList) return value.toStringList().join(u',');
    return value.toString();
}

void QtSettingsStore::write(const QString& application, const QString& section, const QString& key,
                            const QString& value)
{
    QSettings& settings = settingsFor(application);
    settings.setValue(section + QLatin1Char('/') + key, value);
    settings.sync();
}

int QtSettingsStore::keyCount(const QString& application, const QString& section) const
{
    QSettings& settings = settingsFor(application);
    settings.sync();
    settings.beginGroup(section);
    const auto count = settings.childKeys().size();
    settings.endGroup();
    return static_cast<int>(count);
}

QString QtSettingsStore::fileName(const QString& application) const
{
    return settingsFor(application).fileName();
}

}  // namespace scratchwell
