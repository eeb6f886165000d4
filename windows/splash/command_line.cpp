// What the program is asked for on its command line.
#include "windows/splash/command_line.h"

#include <string_view>

namespace {

constexpr std::string_view soundFontOption = "--soundfont";

}  // namespace

const char* const commandLineHelp =
    "Usage: vorlik [--soundfont FILE]\n"
    "Tormelin, a small desktop MIDI toy.\n"
    "\n"
    "  --soundfont FILE  the SoundFont the built-in synthesizer (device 0) plays with; the\n"
    "                    VORLIK_SOUNDFONT environment variable does the same. Without either,\n"
    "                    it takes the first of default-GM.sf2, FluidR3_GM.sf2 and\n"
    "                    TimGM6mb.sf2 in /usr/share/sounds/sf2 that loads.\n"
    "  --help            shows this text.\n";

// Arguments are read left to right; the first empty SoundFont value ends the reading, so later
// arguments are not looked at, though an earlier --help stays set.
CommandLine readCommandLine(int argc, const char* const argv[])
{
    CommandLine line;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        std::optional<std::string_view> soundFont;
        if (argument == "--help") {
            line.help = true;
        } else if (argument == soundFontOption) {
            // The next argument is taken as the file even if it starts with "--"; when
            // "--soundfont" comes last the value is empty and becomes the error below.
            soundFont = i + 1 < argc ? argv[++i] : "";
        } else if (argument.starts_with(soundFontOption) &&
                   argument.substr(soundFontOption.size()).starts_with('=')) {
            // "--soundfont" is 11 characters, so "--soundfont=a.sf2" yields "a.sf2"; the '=' check
            // keeps "--soundfonts" from matching.
            soundFont = argument.substr(soundFontOption.size() + 1);
        }
        if (soundFont && soundFont->empty()) {
            line.error = "--soundfont needs a SoundFont file";
            return line;
        }
        if (soundFont) {
            // A later --soundfont replaces an earlier one.
            line.soundFont = std::string(*soundFont);
        }
    }
    return line;
}
