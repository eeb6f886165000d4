// Short messages as the program hands them to midiOutShortMsg: status in the low byte, then the
// data bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace testsupport {

using Values = std::vector<std::uint32_t>;

constexpr std::uint32_t noteOn(std::uint32_t channel, std::uint32_t note,
                               std::uint32_t velocity = 64)
{
    return 0x90 + channel + (note << 8) + (velocity << 16);
}

constexpr std::uint32_t programChange(std::uint32_t channel, std::uint32_t program)
{
    return 0xC0 + channel + (program << 8);
}

constexpr std::uint32_t allNotesOff(std::uint32_t channel)
{
    return 0x7BB0 + channel;
}

constexpr bool isAllNotesOff(std::uint32_t value)
{
    return (value & 0xFFFFF0) == allNotesOff(0);
}

// All Notes Off on channels 0 to 15, in order.
inline Values sixteenAllNotesOff()
{
    Values values;
    for (std::uint32_t channel = 0; channel < 16; ++channel) {
        values.push_back(allNotesOff(channel));
    }
    return values;
}

}  // namespace testsupport
