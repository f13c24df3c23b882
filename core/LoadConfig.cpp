#include "LoadConfig.h"

#include "SettingsKeys.h"
#include "SettingsStore.h"
#include "codeMain.h"

#include <algorithm>
#include <limits>

namespace scratchwell {

namespace {

class OptionsReader {
public:
    explicit OptionsReader(const SettingsStore& store) : store_(store) {}

    QString text(const QString& key, const QString& defaultValue) const
    {
        return store_.read(keys::Application, keys::Options, key, defaultValue);
    }

    // A number that does not parse or does not fit its field reads as the key's default.
    template <typename T>
    T number(const QString& key, T defaultValue) const
    {
        bool ok = false;
        const qlonglong value = text(key, QString::number(defaultValue)).trimmed().toLongLong(&ok);
        if (!ok || value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max())
            return defaultValue;
        return static_cast<T>(value);
    }

    // An interval must be a positive number of milliseconds; anything else is the default.
    std::int32_t interval(const QString& key, std::int32_t defaultValue) const
    {
        const std::int32_t value = number<std::int32_t>(key, defaultValue);
        return value > 0 ? value : defaultValue;
    }

    // A count that is not a number or is negative reads as 0; one above the number of keys
    // in the section reads as that number, so that bad text can never make a long loop.
    int count(const QString& key) const
    {
        const int value = number<std::int16_t>(key, 0);
        const int present = store_.keyCount(keys::Application, keys::Options);
        return std::clamp(value, 0, present);
    }

    QStringList list(const QString& prefix, int count) const
    {
        QStringList entries;
        entries.reserve(count);
        for (int n = 1; n <= count; ++n) entries.push_back(text(keys::numbered(prefix, n), {}));
        return entries;
    }

private:
    const SettingsStore& store_;
};

}  // namespace

bool LoadConfig(codeMain& state, const SettingsStore& store)
{
    const OptionsReader options(store);

    state.TempFolder.clear();
    state.Exclusion.clear();
    state.FolderCount = 0;
    state.Validate = 0;
    state.SoundEnabled = 0;
    state.ShortTimerConst = 0;
    state.LongTimerConst = 0;
    state.LongTimerFileCount = 0;
    state.ExclusionCount = 0;
    state.Boot = 0;
    state.SoundFile.clear();

    state.FoundFolders.clear();
    state.FoundFiles.clear();

    state.FolderCount = options.count(keys::FolderCount);
    if (state.FolderCount == 0) return false;
    state.TempFolder = options.list(keys::TempFolder, state.FolderCount);

    state.Validate = options.number<std::int16_t>(keys::Validate, 1);

    state.SoundEnabled = options.number<std::int16_t>(keys::SoundEnabled, 0);
    if (state.SoundEnabled != 0) state.SoundFile = options.text(keys::SoundFile, QStringLiteral("<None>"));

    state.ShortTimerConst = options.interval(keys::ShortTimerConst, 10000);
    state.LongTimerConst = options.interval(keys::LongTimerConst, 30000);
    state.LongTimerFileCount = options.number<std::int16_t>(keys::LongTimerFileCount, 250);

    state.ExclusionCount = options.count(keys::ExclusionCount);
    if (state.ExclusionCount != 0) state.Exclusion = options.list(keys::Exclusion, state.ExclusionCount);

    state.Boot = options.number<std::int16_t>(keys::Boot, 0);

    bool ok = false;
    const double stayOnTop =
        store.read(keys::Application, keys::StatusWindow, keys::StayOnTop, QStringLiteral("0"))
            .trimmed()
            .toDouble(&ok);
    state.StayOnTop = ok && stayOnTop != 0.0;

    return true;
}

void WriteFolderList(const codeMain& state, SettingsStore& store)
{
    store.write(keys::Application, keys::Options, keys::FolderCount, QString::number(state.FolderCount));
    for (int n = 1; n <= state.FolderCount; ++n)
        store.write(keys::Application, keys::Options, keys::numbered(keys::TempFolder, n),
                    state.TempFolder.at(n - 1));
}

}  // namespace scratchwell
