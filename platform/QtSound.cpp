// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtSound.h"

#include <QSoundEffect>
#include <QUrl>

namespace scratchwell {

QtSound::QtSound() : effect_(std::make_unique<QSoundEffect>()) {}
QtSound::~QtSound() = default;

void QtSound::play(const QString& file)
{
    // Stopping comes before the empty check, so an empty file name silences the current sound and
    // leaves the earlier source set.
    effect_->stop();
    if (file.isEmpty()) return;
    effect_->setSource(QUrl::fromLocalFile(file));
    effect_->play();
}

void QtSound::stop()
{
    effect_->stop();
}

}  // namespace scratchwell
