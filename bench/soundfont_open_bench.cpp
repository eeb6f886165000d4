// Opening device 0 with each SoundFont, through the main window: the window thread's longest
// stall from the click on "open device" until device 0 sounds, the time until it sounds, and the
// program's own memory (proportional set size) before and once it sounds:
//   scripts/with-test-servers.sh build/bench/soundfont_open_bench [runs] [SoundFont...]
// TimGM6mb.sf2 and FluidR3_GM.sf2 (package fluid-soundfont-gm) unless SoundFonts are named. Each
// run is a process of its own, started in turn for each SoundFont; the files are in the page
// cache after their first run. Device 0 plays through the test servers' JACK server.
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "guarded_main.h"
#include "midi/output_devices.h"
#include "platform/toolkit/window_registry.h"
#include "support/jack_audio_level.h"
#include "support/statistics.h"
#include "windows/main/tessaro1.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int defaultRuns = 5;
constexpr const char* openOption = "--open";
constexpr const char* synthPort = "vorlik:synth-left";
constexpr float audible = 0.01f;                   // the synth renders silence as exact zeros
constexpr std::chrono::seconds soundDeadline{60};  // for the first note to be heard
constexpr int noteEveryMilliseconds = 5;           // the raw entry's note-on, until it sounds

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The process's proportional set size: its own pages whole, shared ones in part.
double pssMiB()
{
    std::ifstream rollup("/proc/self/smaps_rollup");
    for (std::string line; std::getline(rollup, line);) {
        if (line.starts_with("Pss:")) {
            return std::atof(line.c_str() + 4) / 1024;
        }
    }
    return 0;
}

struct Opening {
    double stallMs = 0;
    double soundMs = 0;
    double pssBeforeMiB = 0;
    double pssOpenMiB = 0;
};

// In a process of its own: the main window opens device 0, its raw entry is played every few ms
// until device 0's left port is loud, and a 1 ms timer tells how long the event loop was held.
Opening openOnce()
{
    tessaro1& main = toolkit::WindowRegistry::window<tessaro1>();
    main.show();
    QApplication::processEvents();
    main.List3->setCurrentRow(0);
    const auto level = testsupport::JackAudioLevel::open("soundfont-bench");
    if (level == nullptr) {
        throw std::runtime_error("no JACK server");
    }
    Opening opening;
    opening.pssBeforeMiB = pssMiB();

    const Clock::time_point start = Clock::now();
    Clock::time_point lastTick = start;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        opening.stallMs = std::max(opening.stallMs, millisecondsSince(lastTick));
        lastTick = Clock::now();
    });
    bool listening = false;
    QTimer player;
    player.setInterval(noteEveryMilliseconds);
    QObject::connect(&player, &QTimer::timeout, [&] {
        if (level->peak() > audible) {
            opening.soundMs = millisecondsSince(start);
            QApplication::quit();
            return;
        }
        listening = listening || level->listenTo(synthPort);
        main.Command5->click();
        if (Clock::now() - start > soundDeadline) {
            QApplication::quit();
        }
    });
    ticker.start();
    QTimer::singleShot(0, [&] {
        main.Command1->click();
        player.start();
    });
    QApplication::exec();
    if (opening.soundMs == 0) {
        throw std::runtime_error("device 0 did not sound");
    }
    opening.pssOpenMiB = pssMiB();
    midi::finishOutput();
    return opening;
}

// Runs one opening in a new process of this program and reads its figures.
Opening openInChild(const std::string& self, const std::string& soundFont)
{
    const std::string command =
        "VORLIK_SOUNDFONT='" + soundFont + "' '" + self + "' " + openOption + " 2>/dev/null";
    FILE* child = popen(command.c_str(), "r");
    Opening opening;
    const int read = child != nullptr
                         ? std::fscanf(child, "%lf %lf %lf %lf", &opening.stallMs, &opening.soundMs,
                                       &opening.pssBeforeMiB, &opening.pssOpenMiB)
                         : 0;
    if (child == nullptr || pclose(child) != 0 || read != 4) {
        throw std::runtime_error("the opening with " + soundFont + " failed");
    }
    return opening;
}

void report(const std::string& soundFont, const std::vector<Opening>& openings)
{
    std::vector<double> stalls, sounds, before, open;
    for (const Opening& opening : openings) {
        stalls.push_back(opening.stallMs);
        sounds.push_back(opening.soundMs);
        before.push_back(opening.pssBeforeMiB);
        open.push_back(opening.pssOpenMiB);
    }
    std::printf("%s (%zu runs, medians; max in brackets)\n", soundFont.c_str(), openings.size());
    std::printf("  window thread's longest stall: %.0f ms [%.0f ms]\n", bench::median(stalls),
                bench::percentile(stalls, 100));
    std::printf("  until device 0 sounds:          %.0f ms [%.0f ms]\n", bench::median(sounds),
                bench::percentile(sounds, 100));
    std::printf("  own memory (PSS): %.1f MiB before, %.1f MiB with device 0 open (+%.1f)\n",
                bench::median(before), bench::median(open),
                bench::median(open) - bench::median(before));
}

}  // namespace

int main(int argc, char* argv[])
{
    return bench::guardedMain("soundfont_open_bench", [&] {
        if (argc > 1 && std::string(argv[1]) == openOption) {
            QApplication app(argc, argv);
            const Opening opening = openOnce();
            std::printf("%f %f %f %f\n", opening.stallMs, opening.soundMs, opening.pssBeforeMiB,
                        opening.pssOpenMiB);
            return 0;
        }
        const int runs = argc > 1 ? std::atoi(argv[1]) : defaultRuns;
        std::vector<std::string> soundFonts(argv + std::min(argc, 2), argv + argc);
        if (soundFonts.empty()) {
            soundFonts = {"/usr/share/sounds/sf2/TimGM6mb.sf2",
                          "/usr/share/sounds/sf2/FluidR3_GM.sf2"};
        }
        const std::string self = std::filesystem::read_symlink("/proc/self/exe");
        std::map<std::string, std::vector<Opening>> openings;
        for (int run = 0; run < runs; ++run) {
            for (const std::string& soundFont : soundFonts) {
                openings[soundFont].push_back(openInChild(self, soundFont));
            }
        }
        for (const std::string& soundFont : soundFonts) {
            report(soundFont, openings[soundFont]);
        }
        return 0;
    });
}
