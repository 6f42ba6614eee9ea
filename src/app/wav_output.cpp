#include "app/wav_output.h"

#include <cerrno>
#include <cstring>

namespace froze {

namespace {

std::string quoted(const std::string& text) { return "'" + text + "'"; }

}  // namespace

std::optional<std::string> finishWav(WavRecorder& wav, double endTime, OutputFile& file, const std::string& path) {
    const bool whole = wav.finish(endTime);
    if (!wav.valid()) {
        file.discard();
    } else if (!file.finish() && whole) {
        return "cannot write the WAV file " + quoted(path) + ": " + std::strerror(errno);
    }
    if (whole) return std::nullopt;
    if (!wav.failure().empty()) return "cannot write the WAV file " + quoted(path) + ": " + wav.failure();
    return "the WAV file " + quoted(path) + " " + wav.whereTheSoundStops(endTime) + ": the WAV format holds no more";
}

}  // namespace froze
