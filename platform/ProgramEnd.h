// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace scratchwell {

// Ends the program at once: no window's unload handling runs and no event is handled.
// Tests replace it to observe the end instead of dying.
class ProgramEnd {
public:
    virtual ~ProgramEnd() = default;
    virtual void endNow() = 0;
};

// The real end: flushes standard streams and leaves the process with exit code 0.
class ImmediateProgramEnd final : public ProgramEnd {
public:
    void endNow() override;
};

}  // namespace scratchwell
