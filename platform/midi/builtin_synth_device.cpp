// Device 0: the built-in synthesizer as a MIDI output device.
#include "platform/midi/builtin_synth_device.h"

#include <utility>

#include "platform/midi/midi_out.h"
#include "platform/midi/short_message.h"

namespace midiout {
namespace {

// Empty until chooseSoundFont sets it, which leaves the choice to SynthEngine::create() and its
// own search.
std::string chosenSoundFont;

SynthEngine::CreateResult createEngine()
{
    return chosenSoundFont.empty() ? SynthEngine::create() : SynthEngine::create(chosenSoundFont);
}

class BuiltinSynthDevice final : public OutputDevice {
public:
    std::optional<std::string> name() const override { return std::string(builtinSynthName); }

    // The device number is ignored; each open builds a new engine from chosenSoundFont as it
    // stands then, so a SoundFont chosen between opens applies from the next one.
    OpenResult open(std::uint32_t) override
    {
        SynthEngine::CreateResult created = createEngine();
        // A creation failure's reason, such as "SoundFont not found: " with the path, becomes the
        // open's failure unchanged.
        if (auto* reason = std::get_if<std::string>(&created)) {
            return std::move(*reason);
        }
        std::string reason;
        // start fills reason when it returns null, and that reason becomes the open's failure.
        auto output = BuiltinSynthOutput::start(
            std::get<std::unique_ptr<SynthEngine>>(std::move(created)), reason);
        if (!output) {
            return reason;
        }
        return output;
    }
};

}  // namespace

std::unique_ptr<BuiltinSynthOutput> BuiltinSynthOutput::start(std::unique_ptr<SynthEngine> engine,
                                                              std::string& reason,
                                                              std::string_view only)
{
    std::unique_ptr<BuiltinSynth> synth = BuiltinSynth::start(std::move(engine), reason, only);
    if (!synth) {
        return nullptr;
    }
    return std::unique_ptr<BuiltinSynthOutput>(new BuiltinSynthOutput(std::move(synth)));
}

bool BuiltinSynthOutput::send(std::uint32_t packed)
{
    // The packed value is unpacked into its bytes before the synth plays them; play's answer is
    // the send's result.
    return synth_->play(unpackShortMessage(packed).bytes());
}

std::unique_ptr<OutputDevice> makeBuiltinSynth()
{
    return std::make_unique<BuiltinSynthDevice>();
}

void chooseSoundFont(std::string path)
{
    chosenSoundFont = std::move(path);
}

}  // namespace midiout
