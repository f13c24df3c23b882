// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Sound.h"

#include <memory>

class QSoundEffect;

namespace scratchwell {

// QSoundEffect; a file that does not exist or cannot be played is silently ignored.
class QtSound final : public Sound {
public:
    QtSound();
    ~QtSound() override;

    void play(const QString& file) override;
    void stop() override;

private:
    std::unique_ptr<QSoundEffect> effect_;
};

}  // namespace scratchwell
