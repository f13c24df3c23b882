// SPDX-License-Identifier: GPL-3.0-or-later
// A second process for the platform tests: it holds the instance lock, or reads and writes the
// settings store, so the tests can see what another process (or a killed one) leaves behind.
#include "InstanceLock.h"
#include "QtSettingsStore.h"

#include <QByteArray>
#include <QString>

#include <unistd.h>
#include <cstdio>
#include <cstring>

namespace {

const QString App = QStringLiteral("Scratchwell");

int usage()
{
    std::fputs(
        "usage: platform_test_helper lock NAME | lockat PATH | read SECTION KEY | write SECTION KEY HEX | "
        "hammer SECTION KEY SIZE\n",
        stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) return usage();
    const QByteArray command = argv[1];

    if ((command == "lock" || command == "lockat") && argc == 3) {
        const QString name = QString::fromLocal8Bit(argv[2]);
        scratchwell::InstanceLock lock =
            command == "lock" ? scratchwell::InstanceLock(name) : scratchwell::InstanceLock::AtPath(name);
        const auto result = lock.tryAcquire();
        if (result != scratchwell::InstanceLock::Result::Held) {
            std::puts(result == scratchwell::InstanceLock::Result::Taken ? "refused" : "unavailable");
            return 1;
        }
        std::puts("locked");
        std::fflush(stdout);
        // Hold the lock until the test closes our input or kills us.
        char buffer[64];
        while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
        }
        return 0;
    }

    if (argc < 4) return usage();
    const QString section = QString::fromLocal8Bit(argv[2]);
    const QString key = QString::fromLocal8Bit(argv[3]);
    scratchwell::QtSettingsStore store;

    if (command == "read") {
        const QString missing = QStringLiteral("\x01missing");
        const QString value = store.read(App, section, key, missing);
        std::puts(value == missing ? "missing" : value.toUtf8().toHex().constData());
        return 0;
    }
    if (command == "write" && argc == 5) {
        store.write(App, section, key, QString::fromUtf8(QByteArray::fromHex(argv[4])));
        return 0;
    }
    if (command == "hammer" && argc == 5) {
        // Writes ever new values of one size until killed: "A..A" and "B..B" in turn.
        const auto size = static_cast<qsizetype>(std::strtoll(argv[4], nullptr, 10));
        for (long n = 0;; ++n) {
            store.write(App, section, key, QString(size, n % 2 == 0 ? u'A' : u'B'));
            if (n == 0) {
                std::puts("writing");
                std::fflush(stdout);
            }
        }
    }
    return usage();
}
