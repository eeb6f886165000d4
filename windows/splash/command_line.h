// What the program is asked for on its command line.
#pragma once

#include <optional>
#include <string>

struct CommandLine {
    bool help = false;
    // The SoundFont file device 0 plays with, when one is named.
    std::optional<std::string> soundFont;
    // What is wrong with the command line, in words for the user; empty when nothing is.
    std::string error;
};

// Reads the arguments after the program's name: --help, and --soundfont FILE (or
// --soundfont=FILE). Anything else, Qt's own options among it, is left to Qt.
CommandLine readCommandLine(int argc, const char* const argv[]);

// What --help prints.
extern const char* const commandLineHelp;
