#include "backends/window/sdl_audio.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace froze {

namespace {

// Requested device buffer: short enough that effects follow the keys closely.
constexpr Uint16 requestedBufferFrames = 512;
// When the stream's place drifts this far from program time (device clock, lost callbacks), it
// is set right instead of letting every later event sound late or early.
constexpr double resyncTolerance = 0.05;

}  // namespace

SdlAudio::SdlAudio(OplCore core, std::function<double()> clock) : mixer_(core), clock_(std::move(clock)) {}

SdlAudio::~SdlAudio() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (stream_ != nullptr) SDL_FreeAudioStream(stream_);
    if (device_ != 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudio::open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec wanted{};
    wanted.freq = Mixer::sampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = requestedBufferFrames;
    wanted.callback = &SdlAudio::fill;
    wanted.userdata = this;
    // Any rate, format and channels, but our buffer size: a larger one would put the sound late.
    constexpr int allowedChanges =
        SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_FORMAT_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &granted_, allowedChanges);
    if (device_ == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    stream_ = SDL_NewAudioStream(AUDIO_S16SYS, 1, Mixer::sampleRate, granted_.format, granted_.channels,
                                 granted_.freq);
    if (stream_ == nullptr) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // An event stamped now lands in a buffer not yet rendered: the one after the next.
    const double bufferSeconds = static_cast<double>(granted_.samples) / granted_.freq;
    mixer_.setLatency(2.0 * bufferSeconds);
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SDLCALL SdlAudio::fill(void* self, Uint8* stream, int length) { static_cast<SdlAudio*>(self)->fill(stream, length); }

void SdlAudio::renderIntoStream(std::size_t frames) {
    block_.resize(frames);
    mixer_.render(block_.data(), frames);
    SDL_AudioStreamPut(stream_, block_.data(), static_cast<int>(frames * sizeof(std::int16_t)));
}

void SdlAudio::fill(Uint8* out, int length) {
    const double now = clock_();
    const double streamTime = static_cast<double>(mixer_.renderedFrames()) / Mixer::sampleRate;
    if (streamTime > now + resyncTolerance) {
        // Ahead of the program: hold the stream back with silence.
        std::memset(out, granted_.silence, static_cast<std::size_t>(length));
        return;
    }
    if (streamTime < now - resyncTolerance) {
        // Behind (at start, or after lost callbacks): the skipped part is rendered and dropped so
        // the chip's state still follows every write.
        auto behind = static_cast<std::size_t>(std::lround((now - streamTime) * Mixer::sampleRate));
        block_.resize(behind);
        mixer_.render(block_.data(), behind);
    }
    const int frameBytes = SDL_AUDIO_BITSIZE(granted_.format) / 8 * granted_.channels;
    while (SDL_AudioStreamAvailable(stream_) < length) {
        const int missingFrames = (length - SDL_AudioStreamAvailable(stream_)) / frameBytes + 1;
        const auto frames = static_cast<std::size_t>(
            static_cast<double>(missingFrames) * Mixer::sampleRate / granted_.freq + 16);
        renderIntoStream(frames);
    }
    const int got = SDL_AudioStreamGet(stream_, out, length);
    if (got < length) std::memset(out + std::max(got, 0), granted_.silence, static_cast<std::size_t>(length - std::max(got, 0)));
}

}  // namespace froze
