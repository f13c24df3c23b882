// SPDX-License-Identifier: GPL-3.0-or-later
// Manual look at the options dialog: shows it on the page given, filled with sample settings,
// and quits after a few seconds. With SCRATCHWELL_GRAB=<file.png> it also saves a grab of the
// dialog. Not a test: run it under a real X server and take a screenshot.
#include "FakeServices.h"
#include "LoadConfig.h"
#include "SettingsKeys.h"
#include "codeMain.h"
#include "frmOptions.h"

#include <QApplication>
#include <QTabWidget>
#include <QTimer>

using namespace scratchwell;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int pageIndex = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 0;
    const int seconds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 5;
    const bool firstRun = qEnvironmentVariableIsSet("SCRATCHWELL_FIRST_RUN");

    fakes::FakeServices fakes;
    auto set = [&](const QString& key, const QString& value) { fakes.settings.set(keys::Options, key, value); };
    set(keys::FolderCount, "2");
    set(keys::numbered(keys::TempFolder, 1), "/tmp/");
    set(keys::numbered(keys::TempFolder, 2), "/var/tmp/");
    set(keys::SoundEnabled, "1");
    set(keys::SoundFile, "/usr/share/sounds/alsa/Front_Center.wav");
    set(keys::ShortTimerConst, "10000");
    set(keys::LongTimerConst, "30000");
    set(keys::LongTimerFileCount, "32760");
    set(keys::ExclusionCount, "2");
    set(keys::numbered(keys::Exclusion, 1), "bak");
    set(keys::numbered(keys::Exclusion, 2), "tmp");
    set(keys::Boot, "1");

    codeMain state;
    if (!firstRun) LoadConfig(state, fakes.settings);
    state.FirstRun = firstRun;
    frmOptions dialog(state, fakes.services, nullptr);
    dialog.findChild<QTabWidget*>(QStringLiteral("tbsOptions"))->setCurrentIndex(pageIndex);
    dialog.show();

    QTimer::singleShot(seconds * 1000 / 2, &dialog, [&dialog] {
        const QString grab = qEnvironmentVariable("SCRATCHWELL_GRAB");
        if (!grab.isEmpty()) dialog.grab().save(grab);
    });
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    return QApplication::exec();
}
