/*
 * Plays the mixer's sound through an SDL audio device. open starts the audio subsystem, opens the
 * device and hands it to keeper_, which from then on is also the sink the game's sounds go to. SDL
 * calls fill for each buffer: it compares the mixer's position with the clock, renders what is
 * missing into stream_, which converts it to the device's format, and reports the buffer to the
 * keeper.
 */
#include "backends/window/sdl_audio.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "host/standard_streams.h"
#include "sound/stream_resync.h"

namespace froze {

namespace {

// Requested device buffer: short enough that effects follow the keys closely.
constexpr Uint16 requestedBufferFrames = 512;

bool sameFormat(const SDL_AudioSpec& a, const SDL_AudioSpec& b) {
    return a.freq == b.freq && a.format == b.format && a.channels == b.channels;
}

}  // namespace

SdlAudio::SdlAudio(OplCore core, std::function<double()> clock) : mixer_(core), clock_(std::move(clock)) {}

SdlAudio::~SdlAudio() {
    // Without a keeper, open never succeeded or was never called, and a failed open has already
    // shut down what it started.
    if (!keeper_) return;
    keeper_->stop();
    keeper_.reset();
    SDL_FreeAudioStream(stream_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudio::open(std::string& why) {
    {
        // The sound libraries that SDL tries in turn each print why they found no device.
        const StandardErrorMuted quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            why = SDL_GetError();
            return false;
        }
        if (!openDevice(why)) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
    }
    // The keeper must exist before the device plays, since fill calls it for every buffer.
    keeper_.emplace(mixer_, static_cast<AudioDevice&>(*this), clock_);
    keeper_->start();
    return true;
}

// Without an open device, sounds still go to the mixer, so callers need not know that nothing is
// heard.
SoundSink& SdlAudio::output() {
    if (keeper_) return *keeper_;
    return mixer_;
}

bool SdlAudio::openDevice(std::string& why) {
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
    // Kept because opening overwrites granted_; the comparison below decides whether the old
    // stream's conversion still fits.
    const SDL_AudioSpec before = granted_;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &granted_, allowedChanges);
    if (device_ == 0) {
        why = SDL_GetError();
        return false;
    }
    // Opened again: what the stream still holds is silence from before the close.
    if (stream_ != nullptr && sameFormat(before, granted_)) {
        SDL_AudioStreamClear(stream_);
    } else {
        if (stream_ != nullptr) SDL_FreeAudioStream(stream_);
        stream_ =
            SDL_NewAudioStream(AUDIO_S16SYS, 1, Mixer::sampleRate, granted_.format, granted_.channels, granted_.freq);
        if (stream_ == nullptr) {
            why = SDL_GetError();
            close();
            return false;
        }
    }
    // An event stamped now lands in a buffer not yet rendered: the one after the next.
    const double bufferSeconds = static_cast<double>(granted_.samples) / granted_.freq;
    // With 512 frames at 48000 Hz a buffer lasts about 10.7 ms, which makes the latency about 21.3
    // ms.
    mixer_.setLatency(2.0 * bufferSeconds);
    return true;
}

// SDL opens a device paused, so fill does not run before this call, and by then openDevice has set
// up the stream.
void SdlAudio::start() { SDL_PauseAudioDevice(device_, 0); }

void SdlAudio::close() {
    SDL_CloseAudioDevice(device_);
    device_ = 0;
}

void SdlAudio::lost(const std::string& why) {
    std::fprintf(stderr, "froze: the sound device would not open again (%s): the game plays silent\n", why.c_str());
}

void SDLCALL SdlAudio::fill(void* self, Uint8* stream, int length) {
    static_cast<SdlAudio*>(self)->fill(stream, length);
}

void SdlAudio::renderIntoStream(std::size_t frames) {
    block_.resize(frames);
    mixer_.render(block_.data(), frames);
    volume_.scale(block_.data(), frames);
    SDL_AudioStreamPut(stream_, block_.data(), static_cast<int>(frames * sizeof(std::int16_t)));
}

void SdlAudio::fill(Uint8* out, int length) {
    const double now = clock_();
    const double streamTime = static_cast<double>(mixer_.renderedFrames()) / Mixer::sampleRate;
    // Behind at the start, and after lost callbacks.
    const StreamResync resync = resyncStream(streamTime, now);
    // Nothing is rendered here, so the mixer's position stands still while the clock moves on. The
    // buffer still counts as played for the keeper.
    if (resync.holdBack) {
        std::memset(out, granted_.silence, static_cast<std::size_t>(length));
        keeper_->bufferPlayed();
        return;
    }
    catchUp(mixer_, resync.catchUp);
    const int frameBytes = SDL_AUDIO_BITSIZE(granted_.format) / 8 * granted_.channels;
    while (SDL_AudioStreamAvailable(stream_) < length) {
        // Device frames still missing, rounded up: 2048 bytes at 4 bytes a frame give 512 + 1 =
        // 513. If the device runs at twice the mixer's rate, that takes 513 / 2 + 16, cut to 272
        // mixer frames. The extra 16 allow for samples the converter holds back, and the loop goes
        // round again if that is not enough.
        const int missingFrames = (length - SDL_AudioStreamAvailable(stream_)) / frameBytes + 1;
        const auto frames =
            static_cast<std::size_t>(static_cast<double>(missingFrames) * Mixer::sampleRate / granted_.freq + 16);
        renderIntoStream(frames);
    }
    const int got = SDL_AudioStreamGet(stream_, out, length);
    // SDL returns -1 on failure; taken as 0, it fills the whole buffer with silence instead of
    // starting before it.
    if (got < length)
        std::memset(out + std::max(got, 0), granted_.silence, static_cast<std::size_t>(length - std::max(got, 0)));
    keeper_->bufferPlayed();
}

}  // namespace froze
