// SPDX-License-Identifier: GPL-3.0-or-later
// The settings reader: the input is the settings file, read through the program's own store
// into the program's state. Reading only; no folder is scanned or cleared.
#include "LoadConfig.h"
#include "QtSettingsStore.h"
#include "codeMain.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace {
std::unique_ptr<QTemporaryDir> home;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    home = std::make_unique<QTemporaryDir>();
    ::setenv("XDG_CONFIG_HOME", QFile::encodeName(home->path()).constData(), 1);
    QDir(home->path()).mkpath(QStringLiteral("Scratchwell"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        QFile file(home->path() + QStringLiteral("/Scratchwell/Scratchwell.ini"));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    scratchwell::QtSettingsStore store;
    scratchwell::codeMain state;
    (void)scratchwell::LoadConfig(state, store);
    return 0;
}
