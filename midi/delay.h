// The busy-wait that paces note runs: it counts, measured against no clock.
#pragma once

#include <cstdint>
#include <optional>

#include "midi/hex.h"

namespace midi {

// Every pass of delay adds one to it. Volatile, so that no pass can be optimised away.
inline volatile std::uint64_t delayPasses = 0;

// The passes delay(d) counts: (d + 1) x 500001, d rounded half to even; none when d is below 0.
// Inline, so that a build linking a counting delay in place of midi/delay.cpp (the widget tests)
// needs nothing else from that file.
inline std::uint64_t delayPassCount(double d)
{
    constexpr std::uint64_t passesPerUnit = 500001;
    const std::optional<std::uint32_t> last = wholeNumber(d);
    return last ? (std::uint64_t{*last} + 1) * passesPerUnit : 0;
}

// Makes delayPassCount(d) passes, one at a time. The user interface is frozen meanwhile.
void delay(double d);

}  // namespace midi
