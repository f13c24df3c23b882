// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoadConfig.h"

#include "SettingsKeys.h"
#include "SettingsStore.h"
#include "codeMain.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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
        if (!ok || value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max()) return defaultValue;
        return static_cast<T>(value);
    }

    // A timer interval of zero or less would make a timer that never rests: such text, like
    // text that is not a number, reads as the default. The dialog offers one second at least;
    // a shorter stored interval would rescan hundreds of times a second, so it reads as one.
    std::int32_t interval(const QString& key, std::int32_t defaultValue) const
    {
        constexpr std::int32_t shortest = 1000;
        const std::int32_t value = number<std::int32_t>(key, defaultValue);
        return value > 0 ? std::max(value, shortest) : defaultValue;
    }

    // A list count that is not a number or is negative reads as 0; one above the number of
    // keys in the section reads as that number, so that bad text never makes a long loop.
    int count(const QString& key) const
    {
        bool ok = false;
        const qlonglong value = text(key, QStringLiteral("0")).trimmed().toLongLong(&ok);
        if (!ok || value <= 0) return 0;
        const qlonglong present = store_.keyCount(keys::Application, keys::Options);
        return static_cast<int>(std::min(value, present));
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
    state.KeepOpenFiles = 1;
    state.KeepNewerThanMinutes = 0;

    state.FoundFolders.clear();
    state.FoundFiles.clear();
    state.ScannedFolders.clear();

    state.FolderCount = options.count(keys::FolderCount);
    if (state.FolderCount == 0) return false;
    state.TempFolder = options.list(keys::TempFolder, state.FolderCount);

    state.Validate = options.number<int>(keys::Validate, 1);

    state.SoundEnabled = options.number<int>(keys::SoundEnabled, 0);
    if (state.SoundEnabled != 0) state.SoundFile = options.text(keys::SoundFile, QStringLiteral("<None>"));

    state.ShortTimerConst = options.interval(keys::ShortTimerConst, 10000);
    state.LongTimerConst = options.interval(keys::LongTimerConst, 30000);
    state.LongTimerFileCount = options.number<int>(keys::LongTimerFileCount, 250);

    state.ExclusionCount = options.count(keys::ExclusionCount);
    if (state.ExclusionCount != 0) state.Exclusion = options.list(keys::Exclusion, state.ExclusionCount);

    state.Boot = options.number<int>(keys::Boot, 0);

    bool ok = false;
    const double stayOnTop =
        store.read(keys::Application, keys::StatusWindow, keys::StayOnTop, QStringLiteral("0")).trimmed().toDouble(&ok);
    state.StayOnTop = ok && !std::isnan(stayOnTop) && stayOnTop != 0.0;

    state.KeepOpenFiles = options.number<int>(keys::KeepOpenFiles, 1);
    // A negative age reads as off; one beyond the longest as the longest.
    state.KeepNewerThanMinutes =
        std::clamp(options.number<int>(keys::KeepNewerThanMinutes, 0), 0, MaxKeepNewerThanMinutes);

    return true;
}

void WriteFolderList(const codeMain& state, SettingsStore& store)
{
    store.write(keys::Application, keys::Options, keys::FolderCount, QString::number(state.FolderCount));
    // value() rather than at(): a count ahead of the list writes empty entries, never reads past it.
    for (int n = 1; n <= state.FolderCount; ++n)
        store.write(keys::Application, keys::Options, keys::numbered(keys::TempFolder, n),
                    state.TempFolder.value(n - 1));
}

}  // namespace scratchwell
