// The blink clock of the text page: blinking text and the cursor are shown
// in the same phase, toggled every kBlinkToggleMs, so one timer serves both
// (about the rate of the VGA's own blink).
//
// Header only, as everything in platform/display/: the display modules use
// it without linking the core.
#pragma once

#include <cstdint>

namespace display {

inline constexpr std::uint64_t kBlinkToggleMs = 267;

constexpr bool blinkVisible(std::uint64_t ms) { return (ms / kBlinkToggleMs) % 2 == 0; }

// Milliseconds from `ms` until the phase next changes, at least 1.
constexpr int msUntilBlinkChange(std::uint64_t ms) {
    return static_cast<int>(kBlinkToggleMs - ms % kBlinkToggleMs);
}

}  // namespace display
