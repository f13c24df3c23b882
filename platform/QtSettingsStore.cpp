// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtSettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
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

}  // namespace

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
    const QString name = section + QLatin1Char('/') + key;
    settings.sync();
    const QVariant before = settings.value(name);
    settings.setValue(name, value);
    settings.sync();
    if (settings.status() == QSettings::NoError) {
        failing_ = false;
        return;
    }
    const int error = WriteErrorOf(settings.fileName());
    // Back to what the file holds; a fresh QSettings then reads it and reports anew.
    if (before.isValid())
        settings.setValue(name, before);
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
