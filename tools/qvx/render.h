#pragma once
#include <string>

namespace froze::qvx {

// Plays a song file as the game does, polling the sequencer `stepsPerSecond` times a second of
// program time, and records `seconds` of its sound into a WAV file. Returns an error message, or
// an empty string when the WAV file was written.
std::string renderSong(const std::string& songPath, const std::string& wavPath, double seconds, double stepsPerSecond);

}  // namespace froze::qvx
