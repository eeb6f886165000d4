// The busy-wait that paces note runs: it counts, measured against no clock.
#include "midi/delay.h"

namespace midi {

void delay(double d)
{
    const std::uint64_t passes = delayPassCount(d);
    for (std::uint64_t i = 0; i < passes; ++i) {
        delayPasses = delayPasses + 1;
    }
}

}  // namespace midi
