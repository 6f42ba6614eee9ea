#pragma once
#include <SDL.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sound/audio_device_keeper.h"
#include "sound/mixer.h"
#include "sound/output_volume.h"

namespace froze {

// The audio device, fed from the Mixer through a stream that converts its 49 716 Hz mono to what
// the device grants. Without a device the program runs silent. While the game is silent the
// device is closed (AudioDeviceKeeper): SDL's audio thread would wake for every buffer even paused.
class SdlAudio : private AudioDevice {
public:
    // `clock` gives program time; it is read on the audio thread.
    SdlAudio(OplCore core, std::function<double()> clock);
    ~SdlAudio() override;

    // Opens the device; false (and silent) when there is none, with SDL's word on why in `why`.
    bool open(std::string& why);
    // A device is there to play on, open or closed while silent.
    bool active() const { return keeper_ && keeper_->deviceState() != AudioDeviceKeeper::DeviceState::lost; }
    // Where the game's sound goes: the mixer, and the device woken for it.
    SoundSink& output();
    const AudioDeviceKeeper* keeper() const { return keeper_ ? &*keeper_ : nullptr; }
    OutputVolume& volume() { return volume_; }

private:
    bool openDevice(std::string& why);
    bool reopen(std::string& why) override { return openDevice(why); }
    void start() override;
    void close() override;
    void lost(const std::string& why) override;
    static void SDLCALL fill(void* self, Uint8* stream, int length);
    void fill(Uint8* stream, int length);
    void renderIntoStream(std::size_t frames);

    Mixer mixer_;
    OutputVolume volume_;
    std::function<double()> clock_;
    SDL_AudioDeviceID device_ = 0;
    SDL_AudioStream* stream_ = nullptr;
    SDL_AudioSpec granted_{};
    std::vector<std::int16_t> block_;
    std::optional<AudioDeviceKeeper> keeper_;  // once the device has opened
};

}  // namespace froze
