// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtSettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace scratchwell {

namespace {

// QSettings says only that saving failed; trying the same steps (the folder, a new file of the
// file's size beside it, written and flushed) finds the system's reason.
int WriteErrorOf(const QString& fileName)
{
    const QString folder = QFileInfo(fileName).path();
    if (!QFileInfo(folder).isDir()) {
        const QByteArray path = QFile::encodeName(folder);
        return ::mkdir(path.constData(), 0700) != 0 ? errno : EIO;
    }
    std::string probe = QFile::encodeName(folder).toStdString() + "/.scratchwell-probe-XXXXXX";
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) return errno;
    int error = EIO;
    const std::vector<char> bytes(static_cast<std::size_t>(QFileInfo(fileName).size()) + 4096, '\n');
    if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || ::fsync(fd) != 0)
        error = errno != 0 ? errno : ENOSPC;
    ::close(fd);
    ::unlink(probe.c_str());
    return error;
}

// A process killed between making QSettings' lock file and writing its owner into it leaves
// the file empty, and QSettings takes an empty one for stale only once it is 30 s old: every
// save would wait that long. An owner writes itself in at once, so a file still empty after a
// moment has none: it is waited for that long at most, then removed.
void RemoveAbandonedLock(const QString& fileName)
{
    constexpr long abandonedAfterMs = 2000;
    const QByteArray lock = QFile::encodeName(fileName + QStringLiteral(".lock"));
    const auto ageMs = [](const timespec& then) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        return (now.tv_sec - then.tv_sec) * 1000L + (now.tv_nsec - then.tv_nsec) / 1000000L;
    };
    for (;;) {
        struct stat st {};
        if (::lstat(lock.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != 0) return;
        const long age = ageMs(st.st_mtim);
        if (age >= 0 && age < abandonedAfterMs) {
            ::usleep(50 * 1000);
            continue;
        }
        // Still that very empty file: not one another process made and owns meanwhile.
        struct stat again {};
        if (::lstat(lock.constData(), &again) == 0 && again.st_ino == st.st_ino && again.st_dev == st.st_dev &&
            again.st_size == 0)
            ::unlink(lock.constData());
        return;
    }
}

}  // namespace

QtSettingsStore::QtSettingsStore() = default;
QtSettingsStore::~QtSettingsStore() = default;

QSettings& QtSettingsStore::settingsFor(const QString& application) const
{
    auto& slot = files_[application];
    if (!slot) {
        slot = std::make_shared<QSettings>(QSettings::IniFormat, QSettings::UserScope, application, application);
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
    const QString name = section + QLatin1Char('/') + key;
    settings.sync();
    const QVariant before = settings.value(name);
    settings.setValue(name, value);
    RemoveAbandonedLock(settings.fileName());
    settings.sync();
    if (settings.status() == QSettings::NoError) {
        failing_ = false;
        return;
    }
    const int error = WriteErrorOf(settings.fileName());
    // Back to what the file holds; a fresh QSettings then reads it and reports anew.
    if (before.isValid()) settings.setValue(name, before);
    else
        settings.remove(name);
    files_.remove(application);
    if (!failing_ && writeFailed_) writeFailed_(QString::fromLocal8Bit(std::strerror(error)));
    failing_ = true;
}

void QtSettingsStore::setWriteFailureHandler(std::function<void(const QString& reason)> handler)
{
    writeFailed_ = std::move(handler);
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
