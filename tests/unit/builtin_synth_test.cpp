// Tests of the built-in synthesizer: its engine rendered offline, and the device.
#include "platform/midi/builtin_synth_device.h"
#include "platform/midi/midi_out.h"
#include "platform/synth/synth_engine.h"
#include "platform/synth/synth_renderer.h"
#include "support/signal_analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <concepts>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace midiout {
namespace {

using testsupport::fundamentalHz;
using testsupport::rms;

using Bytes = std::vector<std::uint8_t>;

// MIDI note number 69, the note equal temperament tunes to 440 Hz.
constexpr std::uint8_t flute = 73;  // General MIDI program with a clean, steady tone
constexpr std::uint8_t kA4 = 0x45;
// Ten times below soundingRms, so NoteStopTest fails either way for a level between the two
// thresholds, such as 5e-4: a half-faded tail counts as neither sounding nor silent.
constexpr float silentRms = 1e-4f;
constexpr float soundingRms = 1e-3f;

// Parameter rows carry a name, which is how test names and failure messages show them.
template <typename Row>
requires std::same_as<decltype(Row::name), const char*>
void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.name;
}

// Used as the name generator of each INSTANTIATE_TEST_SUITE_P below, so an instance is called by
// its row's name rather than its index; the names must therefore stay letters, digits and
// underscores.
template <typename Row>
std::string rowName(const testing::TestParamInfo<Row>& info)
{
    return info.param.name;
}

// Each test gets a fresh engine from the default create(), so these tests need a General MIDI
// SoundFont on the machine; without one SetUp fails with the engine's reason.
class SynthEngineTest : public testing::Test {
protected:
    void SetUp() override
    {
        SynthEngine::CreateResult created = SynthEngine::create();
        ASSERT_TRUE(std::holds_alternative<std::unique_ptr<SynthEngine>>(created))
            << std::get<std::string>(created);
        // The variant is moved from so that the unique_ptr can be moved out of it.
        engine = std::get<std::unique_ptr<SynthEngine>>(std::move(created));
        // Program change on channel 0, so every note the tests play on channel 0 uses this
        // program.
        send({0xC0, flute});
    }

    void send(const Bytes& bytes) { engine->send(bytes); }

    // The left channel of the next `seconds` of output.
    std::vector<float> render(double seconds)
    {
        // Truncated to whole frames: 0.2 s at 48000 Hz gives 9600.
        const auto frames = static_cast<std::size_t>(seconds * engine->sampleRate());
        std::vector<float> left(frames);
        std::vector<float> right(frames);
        // Both buffers are the same size, so all frames are rendered; the right channel is thrown
        // away.
        engine->render(left, right);
        return left;
    }

    std::unique_ptr<SynthEngine> engine;
};

struct PitchCase {
    const char* name;
    Bytes before;  // sent before the note-on
    std::uint8_t note;
    // The expected fundamental, within 1%; 466.16 is 440 times 2^(1/12), one semitone above A4,
    // and each octave of 12 notes doubles the frequency, so note 57 gives 220 and 81 gives 880.
    double hz;
};

class PitchTest : public SynthEngineTest, public testing::WithParamInterface<PitchCase> {};

TEST_P(PitchTest, NoteSoundsAtItsEqualTemperedFrequency)
{
    send(GetParam().before);
    send({0x90, GetParam().note, 0x64});
    // The first 0.2 s is rendered and discarded so that the note's onset is not part of the
    // measured stretch.
    render(0.2);
    // The tolerance scales with pitch: at 440 Hz it is 4.4 Hz.
    EXPECT_NEAR(fundamentalHz(render(0.5), engine->sampleRate()), GetParam().hz,
                GetParam().hz * 0.01);
}

// Pitch bend 0x3000 is +1 semitone at the default range of 2; its LSB comes first on the wire.
INSTANTIATE_TEST_SUITE_P(
    Notes, PitchTest,
    testing::Values(PitchCase{"A3_220Hz", {}, 57, 220.0}, PitchCase{"A4_440Hz", {}, kA4, 440.0},
                    PitchCase{"A5_880Hz", {}, 81, 880.0},
                    PitchCase{"A4BentUpASemitone_466Hz", {0xE0, 0x00, 0x60}, kA4, 466.16}),
    rowName<PitchCase>);

struct MessageCase {
    const char* name;
    Bytes message;
    // Whether a tone is expected to sound after the message.
    bool sounds;
};

// Sent on a silent engine: does a tone start?
class NoteStartTest : public SynthEngineTest, public testing::WithParamInterface<MessageCase> {};

TEST_P(NoteStartTest, StartsAToneOnlyForACompleteValidNoteOn)
{
    send(GetParam().message);
    render(0.2);
    const float level = rms(render(0.3));
    // Compared as booleans, so a missing tone and an unexpected tone both fail.
    EXPECT_EQ(level > soundingRms, GetParam().sounds) << "RMS " << level;
}

// 0xE4 masked with 0x7F is 0x64 and 0xC5 is 0x45, A4; a masking engine would play these two, which
// is why they must stay silent.
INSTANTIATE_TEST_SUITE_P(
    Messages, NoteStartTest,
    testing::Values(MessageCase{"NoteOn", {0x90, kA4, 0x64}, true},
                    MessageCase{"NoteOnMissingVelocity", {0x90, kA4}, false},
                    MessageCase{"VelocityAbove7FIsNotMaskedIntoRange", {0x90, kA4, 0xE4}, false},
                    MessageCase{"KeyAbove7FIsNotMaskedIntoRange", {0x90, 0xC5, 0x64}, false},
                    MessageCase{"DataBytesWithoutStatus", {kA4, 0x64, 0x00}, false},
                    MessageCase{"SystemExclusiveStatus", {0xF0, kA4, 0x64}, false}),
    rowName<MessageCase>);

// Sent while A4 sounds on channel 1: is it silent a second later, release tail and reverb done?
class NoteStopTest : public SynthEngineTest, public testing::WithParamInterface<MessageCase> {};

TEST_P(NoteStopTest, SilencesOnlyForAMessageThatEndsTheNote)
{
    // A4 on channel 0, the channel the comment above counts as 1.
    send({0x90, kA4, 0x64});
    render(0.3);
    send(GetParam().message);
    // A full second is discarded so a stopped note's release and reverb have died down before
    // measuring.
    render(1.0);
    const float level = rms(render(0.5));
    EXPECT_EQ(level > soundingRms, GetParam().sounds) << "RMS " << level;
    // The second check demands true silence, not just a quiet level, when the note should have
    // ended.
    EXPECT_EQ(level < silentRms, !GetParam().sounds) << "RMS " << level;
}

// A note-off with only its key is incomplete and dropped, and 0xFF is not a channel message, so in
// both cases the note keeps sounding.
INSTANTIATE_TEST_SUITE_P(
    Messages, NoteStopTest,
    testing::Values(MessageCase{"NothingSent", {}, true},
                    MessageCase{"AllNotesOff", {0xB0, 0x7B, 0x00}, false},
                    MessageCase{"AllNotesOffOnAnotherChannel", {0xB1, 0x7B, 0x00}, true},
                    MessageCase{"NoteOff", {0x80, kA4, 0x40}, false},
                    MessageCase{"NoteOnVelocityZero", {0x90, kA4, 0x00}, false},
                    MessageCase{"NoteOffMissingVelocity", {0x80, kA4}, true},
                    MessageCase{"NoteOffKeyAbove7FIsNotMaskedIntoRange", {0x80, 0xC5, 0x40}, true},
                    MessageCase{"SystemReset", {0xFF}, true}),
    rowName<MessageCase>);

TEST_F(SynthEngineTest, SurvivesEveryStatusByteWithAnyDataAndStillPlays)
{
    constexpr std::uint8_t data[] = {0x00, 0x01, 0x40, kA4, 0x7F, 0x80, 0xC5, 0xFF};
    // 256 statuses, 64 pairs of data bytes and lengths 0 to 3 make 65536 sends, truncated ones
    // included.
    for (int status = 0x00; status <= 0xFF; ++status) {
        for (const std::uint8_t first : data) {
            for (const std::uint8_t second : data) {
                const Bytes message = {static_cast<std::uint8_t>(status), first, second};
                for (std::size_t length = 0; length <= message.size(); ++length) {
                    engine->send(std::span(message).first(length));
                }
            }
        }
        // A millisecond is rendered per status so the synth processes what was sent alongside the
        // messages.
        render(0.001);
    }
    for (std::uint8_t channel = 0; channel < 16; ++channel) {
        // Controller 0x78 on each of the 16 channels cuts whatever voices the random messages left
        // playing.
        send({static_cast<std::uint8_t>(0xB0 | channel), 0x78, 0x00});  // all sound off
    }
    render(1.0);
    EXPECT_LT(rms(render(0.2)), silentRms);

    // The random messages may have changed channel 0's controllers, bank, volume and program, so
    // this resets controllers (0x79), sets bank select MSB and LSB to 0, volume to 100 and the
    // program back before the final note.
    for (const Bytes& restore :
         {Bytes{0xB0, 0x79, 0x00}, Bytes{0xB0, 0x00, 0x00}, Bytes{0xB0, 0x20, 0x00},
          Bytes{0xB0, 0x07, 0x64}, Bytes{0xC0, flute}, Bytes{0x90, kA4, 0x64}}) {
        send(restore);
    }
    render(0.2);
    EXPECT_GT(rms(render(0.3)), soundingRms);
}

struct SoundFontCase {
    const char* name;
    std::string path;
    std::string contents;  // written to path first unless empty
};

// No fixture engine is made here, since each case builds its own from a bad path.
class UnloadableSoundFontTest : public testing::TestWithParam<SoundFontCase> {};

TEST_P(UnloadableSoundFontTest, GivesAReasonNamingTheFileAndPrintsNothing)
{
    const SoundFontCase& file = GetParam();
    // Empty contents leave the path as it is, so the Missing case refers to a file that does not
    // exist.
    if (!file.contents.empty()) {
        std::ofstream(file.path, std::ios::binary) << file.contents;
    }
    // create() must report through its result only; any FluidSynth log line reaching stderr fails
    // the test.
    testing::internal::CaptureStderr();
    SynthEngine::CreateResult created = SynthEngine::create(file.path);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(std::holds_alternative<std::string>(created));
    EXPECT_NE(std::get<std::string>(created).find(file.path), std::string::npos)
        << std::get<std::string>(created);
}

// The truncated file's length is given explicitly because the literal holds zero bytes that would
// otherwise end the string early.
INSTANTIATE_TEST_SUITE_P(
    Files, UnloadableSoundFontTest,
    testing::Values(
        SoundFontCase{"Missing", "/nonexistent.sf2", ""},
        SoundFontCase{"NotASoundFont", testing::TempDir() + "vorlik_text.sf2", "not a SoundFont"},
        SoundFontCase{"TruncatedAfterHeader", testing::TempDir() + "vorlik_truncated.sf2",
                      std::string("RIFF\x10\0\0\0sfbkLIST\x04\0\0\0INFO", 24)}),
    rowName<SoundFontCase>);

// A second engine beside the fixture's, fed the same messages, played through a SynthRenderer
// into buffers that start dirty, as an audio driver's may.
class SynthRendererTest : public SynthEngineTest {
protected:
    static constexpr int blockFrames = 128;
    // Output buffers start filled with this value, so any frame the callback leaves unwritten
    // shows up as 0.5 rather than a lucky zero.
    static constexpr float dirt = 0.5f;

    void SetUp() override
    {
        // `engine` from the base fixture stays the offline reference, while `played` is driven
        // only through the renderer.
        SynthEngineTest::SetUp();
        SynthEngine::CreateResult created = SynthEngine::create();
        ASSERT_TRUE(std::holds_alternative<std::unique_ptr<SynthEngine>>(created));
        played = std::get<std::unique_ptr<SynthEngine>>(std::move(created));
        renderer = std::make_unique<SynthRenderer>(*played);
        sendBoth({0xC0, flute});
    }

    void sendBoth(const Bytes& bytes)
    {
        send(bytes);
        played->send(bytes);
        // Called after each message so the renderer knows one arrived; the wake-up test below
        // depends on it.
        renderer->messageSent();
    }

    // One block through FluidSynth's audio callback: left and right.
    std::array<std::vector<float>, 2> processBlock()
    {
        std::array<std::vector<float>, 2> out{std::vector<float>(blockFrames, dirt),
                                              std::vector<float>(blockFrames, dirt)};
        float* buffers[] = {out[0].data(), out[1].data()};
        // Called like FluidSynth's audio callback: no effect buffers, two output buffers, left
        // then right.
        EXPECT_EQ(SynthRenderer::process(renderer.get(), blockFrames, 0, nullptr, 2, buffers),
                  FLUID_OK);
        return out;
    }

    // Enough blocks that a synth silent all along has passed its hold time.
    void processPastTheTail()
    {
        // Three seconds' worth of whole blocks: at 48000 Hz, 144000 / 128 = 1125 blocks.
        for (int i = 0; i < static_cast<int>(3 * played->sampleRate()) / blockFrames; ++i) {
            processBlock();
        }
    }

    std::unique_ptr<SynthEngine> played;
    std::unique_ptr<SynthRenderer> renderer;
};

TEST_F(SynthRendererTest, CallbackPlaysExactlyWhatTheSynthRendersWhileSounding)
{
    sendBoth({0x90, kA4, 0x64});
    for (int block = 0; block < 20; ++block) {
        std::vector<float> left(blockFrames);
        std::vector<float> right(blockFrames);
        // The reference engine renders the same 128 frames offline, having received the same
        // messages.
        engine->render(left, right);
        const auto out = processBlock();
        for (int i = 0; i < blockFrames; ++i) {
            // ASSERT stops at the first mismatch rather than reporting thousands of frames.
            ASSERT_NEAR(out[0][i], left[i], 1e-6f) << "block " << block << " frame " << i;
            ASSERT_NEAR(out[1][i], right[i], 1e-6f) << "block " << block << " frame " << i;
        }
    }
    // Confirms the match was not just two silences.
    EXPECT_GT(rms(processBlock()[0]), soundingRms);
}

TEST_F(SynthRendererTest, SilentSynthGivesZerosOverDirtyBuffersAndWakesOnTheNextNote)
{
    processPastTheTail();
    const auto silent = processBlock();
    // Exact zeros, though the buffers started at 0.5: a silent synth must still overwrite the
    // driver's buffers.
    EXPECT_TRUE(std::ranges::all_of(silent[0], [](float x) { return x == 0.0f; }));
    EXPECT_TRUE(std::ranges::all_of(silent[1], [](float x) { return x == 0.0f; }));
    std::vector<float> stereo(std::size_t{2} * blockFrames, dirt);
    // False marks a silent block, and the buffer is zeroed anyway.
    EXPECT_FALSE(renderer->renderInterleaved(stereo));
    EXPECT_TRUE(std::ranges::all_of(stereo, [](float x) { return x == 0.0f; }));

    sendBoth({0x90, kA4, 0x64});
    // A message after silence wakes the renderer at once.
    EXPECT_TRUE(renderer->renderInterleaved(stereo));
    std::vector<float> sounding;
    // 40 blocks, 5120 frames, give the pitch measurement enough cycles; 4.4 Hz is 1% of 440.
    for (int block = 0; block < 40; ++block) {
        const auto out = processBlock();
        sounding.insert(sounding.end(), out[0].begin(), out[0].end());
    }
    EXPECT_NEAR(fundamentalHz(sounding, played->sampleRate()), 440.0, 4.4);
}

TEST_F(SynthRendererTest, KeepsRenderingTheReleaseAndReverbTailAfterAllNotesOff)
{
    sendBoth({0x90, kA4, 0x64});
    for (int block = 0; block < 40; ++block) {
        processBlock();
    }
    // All Notes Off on channel 0 ends the note but leaves its release and reverb to fade.
    sendBoth({0xB0, 0x7B, 0x00});
    processBlock();
    // Two blocks on, the note's release still sounds although no message came since.
    EXPECT_GT(rms(processBlock()[0]), 0.0f);
    processPastTheTail();
    std::vector<float> stereo(std::size_t{2} * blockFrames);
    // After the tail the renderer reports silence again.
    EXPECT_FALSE(renderer->renderInterleaved(stereo));
}

// Sets environment variables for the test's life, restoring them after.
class ScopedEnvironment {
public:
    ScopedEnvironment(std::initializer_list<std::pair<const char*, const char*>> values)
    {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name);
            // Keeps whether the variable existed at all, so the destructor can unset it instead of
            // setting it empty.
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            setenv(name, value, 1);
        }
    }
    ~ScopedEnvironment()
    {
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }
    // A copy would restore the same variables a second time when destroyed.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Without a JACK, PipeWire or PulseAudio server only ALSA is left; on a machine without a sound
// card the reason then names all four outputs in order, each with its own reason.
TEST(BuiltinSynthDevice, WithoutSoundServersFallsToAlsaOrNamesEachOutputsReason)
{
    // Each name points at a server that does not exist, so jack, pipewire and pulseaudio fail and
    // only ALSA can open.
    const ScopedEnvironment noServers{{"JACK_DEFAULT_SERVER", "vorlik-no-such-server"},
                                      {"PIPEWIRE_REMOTE", "vorlik-no-such-daemon"},
                                      {"PULSE_SERVER", "unix:/nonexistent/vorlik-pulse"}};
    testing::internal::CaptureStderr();
    OpenResult opened = makeBuiltinSynth()->open(1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // A reason means every output failed, ALSA included.
    if (auto* reason = std::get_if<std::string>(&opened)) {
        EXPECT_TRUE(
            reason->starts_with("No audio output could be started (tried: jack (the JACK "
                                "server is not running), pipewire (no PipeWire daemon "
                                "answers), pulseaudio ("))
            << *reason;
        // ALSA's own reason depends on the machine, so only its place after pulseaudio's is
        // checked.
        EXPECT_NE(reason->find("), alsa ("), std::string::npos) << *reason;
        return;
    }
    auto* output =
        dynamic_cast<BuiltinSynthOutput*>(std::get<std::unique_ptr<OpenOutput>>(opened).get());
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->audioDriver(), "alsa");
}

// The SoundFont named on the command line comes before the environment's, which comes before the
// system's usual places; a file that is not a SoundFont is named in the reason.
TEST(BuiltinSynthDevice, TakesTheChosenSoundFontBeforeTheEnvironmentsAndNamesABadOne)
{
    // Success reads as "opened", so a mismatch in EXPECT_EQ shows which way open went.
    const auto reasonOf = [](OpenResult opened) {
        const std::string* reason = std::get_if<std::string>(&opened);
        return reason != nullptr ? *reason : std::string("opened");
    };
    const std::string chosen = testing::TempDir() + "vorlik_chosen.sf2";
    const std::string named = testing::TempDir() + "vorlik_named.sf2";
    std::ofstream(chosen) << "not a SoundFont";
    std::ofstream(named) << "not one either";
    const ScopedEnvironment environment{{"VORLIK_SOUNDFONT", named.c_str()}};
    // With no SoundFont chosen, the environment's file is the one tried and named.
    EXPECT_EQ(reasonOf(makeBuiltinSynth()->open(1)), "Not a SoundFont file: " + named);
    chooseSoundFont(chosen);
    const std::string reason = reasonOf(makeBuiltinSynth()->open(1));
    // The choice is cleared before checking so it does not carry into later tests.
    chooseSoundFont({});
    EXPECT_EQ(reason, "Not a SoundFont file: " + chosen);
}

TEST(BuiltinSynthDevice, IsNamedWithinThe32ByteLimit)
{
    const std::optional<std::string> name = makeBuiltinSynth()->name();
    ASSERT_TRUE(name.has_value());
    EXPECT_EQ(*name, "Built-in Synthesizer");
    // Strictly less than 32 leaves room for a terminating zero byte.
    EXPECT_LT(name->size(), 32u);
}

// With no sound card and no audio server every driver fails; then the reason must say so.
TEST(BuiltinSynthDevice, OpenPlaysOrGivesAReasonAndPrintsNothingToTheTerminal)
{
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    OpenResult opened = makeBuiltinSynth()->open(1);
    const std::string printed =
        testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed, "");

    if (auto* reason = std::get_if<std::string>(&opened)) {
        EXPECT_FALSE(reason->empty());
        // Recorded in the test report so a run on a machine without sound shows why it did not
        // open.
        RecordProperty("open_failure", *reason);
        return;
    }
    auto* output =
        dynamic_cast<BuiltinSynthOutput*>(std::get<std::unique_ptr<OpenOutput>>(opened).get());
    ASSERT_NE(output, nullptr);
    const std::vector<std::string> drivers = {"jack", "pipewire", "pulseaudio", "alsa"};
    EXPECT_NE(std::find(drivers.begin(), drivers.end(), output->audioDriver()), drivers.end());
    RecordProperty("audio_driver", output->audioDriver());
    // Note-on in the low-byte layout: status 0x90, key 0x45, velocity 0x64, on channel 0.
    output->send(0x644590);
    // Note-off for the same key, so no note is left hanging when the output is destroyed.
    output->send(0x004580);
}

}  // namespace
}  // namespace midiout
