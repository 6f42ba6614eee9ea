#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/little_endian.h"

namespace froze::qvx {

// The layout of a song file, numbers little-endian, 16-bit unless said otherwise:
//   magic "Qorvix" | format version (a 32-bit float) | track count N |
//   N voices of 8 values (carrier mode/multiple, level, attack/decay, sustain/release, then the
//   modulator's four) | song length | N enabled flags | event body: entries, row by row, N a row.
// The loader, the song tool's compiler and printer all place the header's fields through
// SongHeader below, so the three cannot disagree.
inline constexpr std::string_view magic = "Qorvix";
inline constexpr float newestVersion = 1.1f;
inline constexpr int maxTracks = 9;            // one per FM channel
inline constexpr int maxTableEntries = 32767;  // entries are counted in 16 bits
inline constexpr std::size_t fieldBytes = 2;
inline constexpr std::size_t versionOffset = magic.size();
inline constexpr std::size_t trackCountOffset = versionOffset + 4;
inline constexpr std::size_t voicesOffset = trackCountOffset + fieldBytes;
inline constexpr std::size_t voiceFields = 8;
inline constexpr std::size_t voiceBytes = voiceFields * fieldBytes;

constexpr std::size_t voiceOffset(int track) { return voicesOffset + voiceBytes * static_cast<std::size_t>(track); }
constexpr std::size_t songLengthOffset(int tracks) { return voiceOffset(tracks); }
constexpr std::size_t enabledOffset(int tracks, int track) {
    return songLengthOffset(tracks) + fieldBytes * static_cast<std::size_t>(1 + track);
}
// Bytes before the event body of a song with `tracks` tracks.
constexpr std::size_t headerBytes(int tracks) { return enabledOffset(tracks, tracks); }

// The header's fields; tracks count from 0 here.
struct SongHeader {
    std::uint32_t versionBits = floatBits(newestVersion);
    std::int16_t trackCount = 0;
    std::array<std::array<std::int16_t, voiceFields>, maxTracks> voices{};
    std::int16_t songLength = 0;
    std::array<std::int16_t, maxTracks> enabled{};

    int tableEntries() const { return (trackCount + 1) * songLength; }
};

// The track count of a file that has at least `voicesOffset` bytes.
inline int trackCountIn(std::string_view file) { return readInt16LittleEndian(file, trackCountOffset); }

// Reads a header whose track count is 1 to maxTracks and whose bytes are all there.
inline SongHeader readSongHeader(std::string_view file) {
    SongHeader header;
    header.versionBits = readLittleEndian(file, versionOffset, 4);
    header.trackCount = static_cast<std::int16_t>(trackCountIn(file));
    for (int c = 0; c < header.trackCount; ++c)
        for (std::size_t i = 0; i < voiceFields; ++i)
            header.voices[static_cast<std::size_t>(c)][i] =
                readInt16LittleEndian(file, voiceOffset(c) + fieldBytes * i);
    header.songLength = readInt16LittleEndian(file, songLengthOffset(header.trackCount));
    for (int c = 0; c < header.trackCount; ++c)
        header.enabled[static_cast<std::size_t>(c)] = readInt16LittleEndian(file, enabledOffset(header.trackCount, c));
    return header;
}

// The header's bytes, for a track count of 1 to maxTracks.
inline std::string songHeaderBytes(const SongHeader& header) {
    std::string file(headerBytes(header.trackCount), '\0');
    file.replace(0, magic.size(), magic);
    writeLittleEndian(file, versionOffset, header.versionBits, 4);
    writeLittleEndian(file, trackCountOffset, static_cast<std::uint16_t>(header.trackCount), fieldBytes);
    for (int c = 0; c < header.trackCount; ++c)
        for (std::size_t i = 0; i < voiceFields; ++i)
            writeLittleEndian(file, voiceOffset(c) + fieldBytes * i,
                              static_cast<std::uint16_t>(header.voices[static_cast<std::size_t>(c)][i]), fieldBytes);
    writeLittleEndian(file, songLengthOffset(header.trackCount), static_cast<std::uint16_t>(header.songLength),
                      fieldBytes);
    for (int c = 0; c < header.trackCount; ++c)
        writeLittleEndian(file, enabledOffset(header.trackCount, c),
                          static_cast<std::uint16_t>(header.enabled[static_cast<std::size_t>(c)]), fieldBytes);
    return file;
}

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
    {17, "c#", 0x16B}, {68, "d", 0x181},  {18, "d#", 0x198}, {69, "e", 0x1B0},  {70, "f", 0x1CA}, {20, "f#", 0x1E5},
    {71, "g", 0x202},  {21, "g#", 0x220}, {65, "a", 0x241},  {15, "a#", 0x263}, {66, "b", 0x287}, {67, "c", 0x2AE},
};

constexpr std::optional<Note> noteOfCode(std::int16_t code) {
    for (const Note& note : notes)
        if (note.code == code) return note;
    return std::nullopt;
}

}  // namespace froze::qvx
