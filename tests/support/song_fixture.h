#pragma once
#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/little_endian.h"
#include "game/state/song_state.h"
#include "support/temp_folder.h"

namespace froze::testing {

// The bytes of a song file, built field by field so that a test can break any one of them.
struct SongFile {
    std::string magic = "Qorvix";
    float version = 1.1f;
    std::int16_t trackCount = 1;
    std::vector<std::int16_t> voiceValues;  // 8 per track; zeros when left short
    std::int16_t songLength = 10;
    std::vector<std::int16_t> enabled;  // 1 per track; on when left short
    std::vector<std::int16_t> body;
    std::string extraBytes;

    std::string bytes() const {
        std::string out = magic;
        appendLittleEndian(out, std::bit_cast<std::uint32_t>(version), 4);
        put(out, trackCount);
        for (int i = 0; i < 8 * trackCount; ++i)
            put(out, i < static_cast<int>(voiceValues.size()) ? voiceValues[static_cast<std::size_t>(i)] : 0);
        put(out, songLength);
        for (int c = 0; c < trackCount; ++c)
            put(out, c < static_cast<int>(enabled.size()) ? enabled[static_cast<std::size_t>(c)] : 1);
        for (const std::int16_t entry : body) put(out, entry);
        return out + extraBytes;
    }

    static void put(std::string& out, std::int16_t value) { appendInt16LittleEndian(out, value); }
};

// A loaded song of `tracks` tracks at row 1, built without a file; rows are given row by row.
inline SongState songOf(int tracks, int songLength, const std::vector<std::vector<std::int16_t>>& rows) {
    SongState song;
    song.trackCount = static_cast<std::int16_t>(tracks);
    song.songLength = static_cast<std::int16_t>(songLength);
    song.eventTable.assign(static_cast<std::size_t>((tracks + 1) * songLength), 0);
    std::size_t k = 0;
    for (const auto& row : rows)
        for (int c = 0; c < tracks; ++c, ++k)
            song.eventTable.at(k) = c < static_cast<int>(row.size()) ? row[static_cast<std::size_t>(c)] : 0;
    song.trackTable.assign(static_cast<std::size_t>(tracks), TrackState{});
    for (TrackState& track : song.trackTable) {
        track.enabled = 1;
        track.position = 1;
        track.block = 4;
    }
    return song;
}

}  // namespace froze::testing
