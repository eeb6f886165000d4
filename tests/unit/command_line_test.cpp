// The program's command line: --help, --soundfont FILE, and Qt's own options left alone.
#include <gtest/gtest.h>

#include <vector>

#include "windows/splash/command_line.h"

namespace {

// Prepends a program name so that readCommandLine receives the arguments as main would, with the
// options starting at the second entry.
CommandLine read(std::vector<const char*> arguments)
{
    arguments.insert(arguments.begin(), "vorlik");
    return readCommandLine(static_cast<int>(arguments.size()), arguments.data());
}

TEST(CommandLine, NamesTheSoundFontInEitherFormAndLeavesQtsOptionsAlone)
{
    EXPECT_EQ(read({}).soundFont, std::nullopt);
    // The file may be given as the next argument, blanks and all, or joined to the option by an
    // equals sign, as in the next line.
    EXPECT_EQ(read({"--soundfont", "/tmp/a b.sf2"}).soundFont, "/tmp/a b.sf2");
    EXPECT_EQ(read({"--soundfont=/tmp/big.sf2"}).soundFont, "/tmp/big.sf2");
    // Qt's options such as -platform with its value, and -reverse, are passed over: they are
    // neither taken as the file nor reported as errors.
    const CommandLine withQt = read({"-platform", "offscreen", "--soundfont", "x.sf2", "-reverse"});
    EXPECT_EQ(withQt.soundFont, "x.sf2");
    EXPECT_TRUE(withQt.error.empty());
    EXPECT_FALSE(withQt.help);
    EXPECT_TRUE(read({"-platform", "offscreen", "--help"}).help);
}

TEST(CommandLine, SoundFontWithoutAFileIsAnError)
{
    // A missing next argument, an empty value after the equals sign and an empty next argument all
    // give the same error.
    for (const auto& arguments : std::vector<std::vector<const char*>>{
             {"--soundfont"}, {"--soundfont="}, {"--soundfont", ""}}) {
        EXPECT_EQ(read(arguments).error, "--soundfont needs a SoundFont file");
    }
}

}  // namespace
