/*
 * Loads a song by reading its file front to back: magic, version, header, then event body. Each
 * read continues where the last one stopped, so the steps can't be reordered. The chip is
 * programmed and the song replaced only once the header has passed, so a refused file leaves the
 * previous song in place. The result is a status code, and each return closes the file first.
 */
#include "music/song_loader.h"

#include <algorithm>
#include <array>
#include <optional>

#include "music/fm_chip.h"
#include "music/song_format.h"
#include "platform/machine.h"

namespace froze {

namespace {

constexpr std::int16_t loaded = 1;
constexpr std::int16_t missing = -1;
constexpr std::int16_t invalid = -2;
constexpr std::int16_t tooNew = -3;
constexpr std::int32_t bodyPiece = 2000;

std::int16_t readInt16(Machine& machine) {
    std::int16_t value = 0;
    machine.readInto(&value, sizeof value);
    return value;
}

// The list of fields follows the file's order, carrier before modulator: eight 16-bit values, 16
// bytes a voice.
FmVoice readVoice(Machine& machine) {
    FmVoice voice;
    for (std::int16_t* field : {&voice.carrierModeMultiple, &voice.carrierScaleLevel, &voice.carrierAttackDecay,
                                &voice.carrierSustainRelease, &voice.modulatorModeMultiple,
                                &voice.modulatorScaleLevel, &voice.modulatorAttackDecay,
                                &voice.modulatorSustainRelease})
        *field = readInt16(machine);
    return voice;
}

struct Header {
    std::int16_t trackCount = 0;
    std::array<FmVoice, qvx::maxTracks> voices{};
    std::int16_t songLength = 0;
    std::array<std::int16_t, qvx::maxTracks> enabled{};
    int tableEntries = 0;
};

// Reads everything before the event body; nothing reaches the chip or the song until all of it
// has been checked, so a broken file changes nothing.
std::optional<Header> readHeader(Machine& machine) {
    Header header;
    if (machine.fileLength() < qvx::trackCountOffset + 2) return std::nullopt;
    header.trackCount = readInt16(machine);
    const int tracks = header.trackCount;
    // The count is bounded first because it sizes the header and indexes the nine-element arrays;
    // nine tracks need 14 + 18 x 9 = 176 bytes.
    if (tracks < 1 || tracks > qvx::maxTracks || machine.fileLength() < qvx::headerBytes(tracks))
        return std::nullopt;
    for (std::size_t c = 0; c < static_cast<std::size_t>(tracks); ++c) header.voices[c] = readVoice(machine);
    header.songLength = readInt16(machine);
    header.tableEntries = (tracks + 1) * header.songLength;
    // Computed in int, the product can't overflow before this test: 9 tracks of length 3276 give
    // 32760 and pass, 3277 gives 32770 and fails, as does a zero or negative length.
    if (header.tableEntries < 1 || header.tableEntries > qvx::maxTableEntries) return std::nullopt;
    for (std::size_t c = 0; c < static_cast<std::size_t>(tracks); ++c) header.enabled[c] = readInt16(machine);
    return header;
}

// Every byte that follows the header goes into the table, low byte of each entry first, as far
// as the table reaches.
void copyBody(Machine& machine, std::vector<std::int16_t>& table) {
    const std::int32_t capacity = static_cast<std::int32_t>(table.size() * 2);
    // Read positions count from 1, so one less is the number of bytes already consumed.
    std::int32_t remaining = machine.fileLength() - (machine.nextReadPosition() - 1);
    std::int32_t offset = 0;
    while (remaining > 0 && offset < capacity) {
        const std::string piece = machine.readBytes(std::min(remaining, bodyPiece));
        // An empty read would leave the remaining count unchanged and loop for ever.
        if (piece.empty()) break;
        for (const char byte : piece) {
            if (offset >= capacity) break;
            std::int16_t& entry = table[static_cast<std::size_t>(offset / 2)];
            const unsigned value = static_cast<unsigned char>(byte);
            const unsigned old = static_cast<std::uint16_t>(entry);
            // Only one half of the entry is replaced: 0x34 then 0x12 makes 0x1234, and a lone last
            // byte leaves the high half at 0.
            const unsigned merged = offset % 2 == 0 ? (old & 0xFF00u) | value : (old & 0x00FFu) | (value << 8);
            entry = static_cast<std::int16_t>(merged);
            ++offset;
        }
        remaining -= static_cast<std::int32_t>(piece.size());
    }
}

}  // namespace

std::int16_t loadSong(Machine& machine, SongState& song, const std::string& fileName) {
    machine.openBinaryFile(fileName);
    const std::int32_t length = machine.fileLength();
    if (length < 2) {
        machine.closeFile();
        // Only an empty file is deleted; a one-byte file stays, though both count as missing.
        if (length == 0) machine.deleteFile(fileName);
        return missing;
    }
    if (machine.readBytes(static_cast<std::int32_t>(qvx::magic.size())) != qvx::magic) {
        machine.closeFile();
        return invalid;
    }
    float formatVersion = 0.0f;
    machine.readInto(&formatVersion, sizeof formatVersion);
    if (formatVersion > qvx::newestVersion) {
        machine.closeFile();
        return tooNew;
    }
    const std::optional<Header> header = readHeader(machine);
    if (!header) {
        machine.closeFile();
        return invalid;
    }

    const int tracks = header->trackCount;
    for (int c = 1; c <= tracks; ++c) programFmVoice(machine, c, header->voices[static_cast<std::size_t>(c - 1)]);
    song.trackCount = header->trackCount;
    song.songLength = header->songLength;
    // Zero is the empty entry, so a body shorter than the table leaves empty entries at the end.
    song.eventTable.assign(static_cast<std::size_t>(header->tableEntries), 0);
    song.trackTable.assign(static_cast<std::size_t>(tracks), TrackState{});
    for (int c = 0; c < tracks; ++c) {
        TrackState& track = song.trackTable[static_cast<std::size_t>(c)];
        track.enabled = header->enabled[static_cast<std::size_t>(c)];
        // Track c reads entry position + c - 1, so position 1 puts each track on the first row.
        track.position = 1;
        track.block = 4;
    }
    copyBody(machine, song.eventTable);
    machine.closeFile();
    return loaded;
}

}  // namespace froze
