/*
 * Ends the sound recording and its file together, and picks the one message that tells what went
 * wrong.
 */
#include "app/wav_output.h"

#include <cerrno>
#include <cstring>

#include "common/escaped_text.h"

namespace froze {

std::optional<std::string> finishWav(WavRecorder& wav, double endTime, OutputFile& file, const std::string& path) {
    const bool whole = wav.finish(endTime);
    if (!wav.valid()) {
        file.discard();
    } else if (!file.finish() && whole) {
        return "cannot write the WAV file " + quote(path, quotedPath) + ": " + std::strerror(errno);
    }
    if (whole) return std::nullopt;
    if (!wav.failure().empty()) return "cannot write the WAV file " + quote(path, quotedPath) + ": " + wav.failure();
    return "the WAV file " + quote(path, quotedPath) + " " + wav.whereTheSoundStops(endTime) +
           ": the WAV format holds no more";
}

}  // namespace froze
