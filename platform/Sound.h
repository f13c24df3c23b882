// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace scratchwell {

// Asynchronous wave playback: a new request replaces what is playing.
class Sound {
public:
    virtual ~Sound() = default;

    // Starts playing file and returns at once; empty text stops what plays.
    virtual void play(const QString& file) = 0;
    virtual void stop() = 0;
};

}  // namespace scratchwell
