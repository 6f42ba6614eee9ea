#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace froze::qvx {

// The layout of a song file: all values little-endian.
inline constexpr std::string_view magic = "Qorvix";
inline constexpr float newestVersion = 1.1f;
inline constexpr int maxTracks = 9;            // one per FM channel
inline constexpr int maxTableEntries = 32767;  // entries are counted in 16 bits
inline constexpr int trackCountOffset = 10;
inline constexpr int voiceBytes = 16;

// Bytes before the event body of a song with `tracks` tracks.
constexpr int headerBytes(int tracks) { return 14 + 18 * tracks; }

// Event entries.
inline constexpr std::int16_t emptyEntry = 0;
inline constexpr std::int16_t endOfSong = 251;
inline constexpr std::int16_t setWaveform = 252;
inline constexpr std::int16_t setStepLength = 253;
inline constexpr std::int16_t setBlock = 254;
inline constexpr std::int16_t rest = 255;
inline constexpr int waveformBias = 300;  // setWaveform's parameter is the waveform plus this

struct Note {
    std::int16_t code;
    std::string_view name;
    int fNumber;
};

// The twelve notes of one octave block, in pitch order: C sharp up to the C above the B.
inline constexpr Note notes[12] = {
    {17, "c#", 0x16B}, {68, "d", 0x181}, {18, "d#", 0x198}, {69, "e", 0x1B0},
    {70, "f", 0x1CA},  {20, "f#", 0x1E5}, {71, "g", 0x202}, {21, "g#", 0x220},
    {65, "a", 0x241},  {15, "a#", 0x263}, {66, "b", 0x287}, {67, "c", 0x2AE},
};

constexpr std::optional<Note> noteOfCode(std::int16_t code) {
    for (const Note& note : notes)
        if (note.code == code) return note;
    return std::nullopt;
}

}  // namespace froze::qvx
