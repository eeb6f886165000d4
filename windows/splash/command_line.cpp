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

CommandLine readCommandLine(int argc, const char* const argv[])
{
    CommandLine line;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help") {
            line.help = true;
        } else if (argument == soundFontOption) {
            if (i + 1 == argc || std::string_view(argv[i + 1]).empty()) {
                line.error = "--soundfont needs a SoundFont file";
                return line;
            }
            line.soundFont = argv[++i];
        } else if (argument.starts_with(std::string(soundFontOption) + "=")) {
            line.soundFont = std::string(argument.substr(soundFontOption.size() + 1));
            if (line.soundFont->empty()) {
                line.error = "--soundfont needs a SoundFont file";
                return line;
            }
        }
    }
    return line;
}
