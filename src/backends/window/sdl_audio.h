#pragma once
#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "sound/mixer.h"
#include "sound/output_volume.h"

namespace froze {

// The audio device, fed from the Mixer through a stream that converts its 49 716 Hz mono to what
// the device grants. Without a device the program runs silent.
class SdlAudio {
public:
    // `clock` gives program time; it is read on the audio thread.
    SdlAudio(OplCore core, std::function<double()> clock);
    ~SdlAudio();

    // Opens the device; false (and silent) when there is none, with SDL's word on why in `why`.
    bool open(std::string& why);
    bool active() const { return device_ != 0; }
    Mixer& mixer() { return mixer_; }
    OutputVolume& volume() { return volume_; }

private:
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
};

}  // namespace froze
