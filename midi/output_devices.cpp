// Listing, opening and closing the MIDI output device behind Devicehandle.
#include "midi/output_devices.h"

#include <cstring>
#include <utility>

#include "midi/device_handle.h"

namespace midi {
namespace {

// Whether Devicehandle names a device that is open; it keeps its value after closing.
bool handleOpen = false;

}  // namespace

std::vector<std::string> outputDeviceNames()
{
    std::vector<std::string> names;
    const winmm::UINT count = winmm::midiOutGetNumDevs();
    for (winmm::UINT device = 0; device < count; ++device) {
        winmm::MIDIOUTCAPSA caps{};
        if (winmm::midiOutGetDevCapsA(device, &caps, sizeof caps) == winmm::MMSYSERR_NOERROR) {
            // The name is cut at MAXPNAMELEN, since a name that fills all 32 bytes of szPname has
            // no terminating NUL.
            names.emplace_back(caps.szPname, strnlen(caps.szPname, winmm::MAXPNAMELEN));
        } else {
            names.push_back("Output device " + std::to_string(device));
        }
    }
    return names;
}

void prepareOutputDevices()
{
    midiout::prepareDevices();
}

void chooseSoundFont(std::string path)
{
    midiout::chooseSoundFont(std::move(path));
}

void closeDevice()
{
    winmm::midiOutClose(Devicehandle);
    handleOpen = false;
}

std::string openDevice(unsigned device)
{
    winmm::HMIDIOUT handle = 0;
    // The new device is opened before anything is closed, so a failure returns here with
    // Devicehandle and handleOpen untouched and the old device still in use.
    if (winmm::midiOutOpen(&handle, device, 0, 0, 0) != winmm::MMSYSERR_NOERROR) {
        return winmm::midiOutLastOpenError();
    }
    // Only now is the device opened before closed; on the first open there is none, and
    // closeDevice is refused quietly.
    closeDevice();
    Devicehandle = handle;
    handleOpen = true;
    return {};
}

bool deviceOpen()
{
    return handleOpen;
}

std::string deviceSilenceReason()
{
    return handleOpen ? winmm::midiOutSilenceReason(Devicehandle) : std::string();
}

bool finishOutput()
{
    // The device is closed first; the result is shutDown's alone, since closeDevice reports
    // nothing.
    closeDevice();
    return midiout::shutDown();
}

}  // namespace midi
