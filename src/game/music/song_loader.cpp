#include "game/music/song_loader.h"

#include <algorithm>
#include <array>
#include <optional>

#include "game/music/fm_voices.h"
#include "game/music/song_format.h"
#include "machine/machine.h"

namespace froze {

namespace {

// The largest number of body bytes asked for in one read.
constexpr std::int32_t bodyPiece = 2000;

FmVoice voiceOf(const std::array<std::int16_t, qvx::voiceFields>& values) {
    return {values[0], values[1], values[2], values[3], values[4], values[5], values[6], values[7]};
}

// Reads the rest of the header after its first `start` bytes; nothing reaches the chip or the
// song until all of it has been checked, so a broken file changes nothing. Only the bytes that
// arrived count, never the length taken at open: a file can shrink while it is read.
std::optional<qvx::SongHeader> readHeader(Machine& machine, std::string start) {
    start += machine.readBytes(static_cast<std::int32_t>(qvx::fieldBytes));
    if (start.size() < qvx::voicesOffset) return std::nullopt;
    const int tracks = qvx::trackCountIn(start);
    if (tracks < 1 || tracks > qvx::maxTracks) return std::nullopt;
    start += machine.readBytes(static_cast<std::int32_t>(qvx::headerBytes(tracks) - qvx::voicesOffset));
    if (start.size() < qvx::headerBytes(tracks)) return std::nullopt;
    const qvx::SongHeader header = qvx::readSongHeader(start);
    if (header.tableEntries() < 1 || header.tableEntries() > qvx::maxTableEntries) return std::nullopt;
    return header;
}

// Every byte that follows the header goes into the table, low byte of each entry first, as far
// as the table reaches.
void copyBody(Machine& machine, std::vector<std::int16_t>& table) {
    const std::int32_t capacity = static_cast<std::int32_t>(table.size() * 2);
    // The read position counts from 1: at position 33 of a 40-byte file, 40 - 32 = 8 bytes remain.
    std::int32_t remaining = machine.fileLength() - (machine.nextReadPosition() - 1);
    std::int32_t offset = 0;
    while (remaining > 0 && offset < capacity) {
        const std::string piece = machine.readBytes(std::min(remaining, bodyPiece));
        // Without this exit a read that yields nothing would leave `remaining` unchanged and the
        // loop would not end.
        if (piece.empty()) break;
        for (const char byte : piece) {
            if (offset >= capacity) break;
            std::int16_t& entry = table[static_cast<std::size_t>(offset / 2)];
            const unsigned value = static_cast<unsigned char>(byte);
            const unsigned old = static_cast<std::uint16_t>(entry);
            // Even offsets replace the low byte, odd ones the high byte: 0xFB then 0x00 gives 251,
            // the end-of-song entry. A body of odd length leaves the last high byte at zero.
            const unsigned merged = offset % 2 == 0 ? (old & 0xFF00u) | value : (old & 0x00FFu) | (value << 8);
            entry = static_cast<std::int16_t>(merged);
            ++offset;
        }
        remaining -= static_cast<std::int32_t>(piece.size());
    }
}

}  // namespace

SongLoad loadSong(Machine& machine, SongState& song, const std::string& fileName) {
    machine.openBinaryFile(fileName);
    const std::int32_t length = machine.fileLength();
    if (length < 2) {
        machine.closeFile();
        if (length == 0) machine.deleteFile(fileName);
        return SongLoad::Missing;
    }
    std::string start = machine.readBytes(static_cast<std::int32_t>(qvx::versionOffset));
    if (start != qvx::magic) {
        machine.closeFile();
        return SongLoad::NotASong;
    }
    // A version cut short by the file's end reads as if the missing bytes were zero.
    start += machine.readBytes(static_cast<std::int32_t>(qvx::trackCountOffset - qvx::versionOffset));
    start.resize(qvx::trackCountOffset, '\0');
    const auto formatVersion = floatFromBits(readLittleEndian(start, qvx::versionOffset, 4));
    if (formatVersion > qvx::newestVersion) {
        machine.closeFile();
        return SongLoad::NewerFormat;
    }
    const std::optional<qvx::SongHeader> header = readHeader(machine, start);
    if (!header) {
        machine.closeFile();
        return SongLoad::NotASong;
    }

    // No failure is reported past this point, so the chip and the song may now be changed.
    const int tracks = header->trackCount;
    for (int c = 1; c <= tracks; ++c)
        programFmVoice(machine, c, voiceOf(header->voices[static_cast<std::size_t>(c - 1)]));
    song.trackCount = header->trackCount;
    song.songLength = header->songLength;
    // Zero is the empty entry, so a body shorter than the table leaves silent entries at its end.
    song.eventTable.assign(static_cast<std::size_t>(header->tableEntries()), 0);
    song.trackTable.assign(static_cast<std::size_t>(tracks), TrackState{});
    for (int c = 0; c < tracks; ++c) {
        TrackState& track = song.trackTable[static_cast<std::size_t>(c)];
        track.enabled = header->enabled[static_cast<std::size_t>(c)];
        // Entry numbers count from 1 in the sequencer, so this is the first row.
        track.position = 1;
        // This octave block holds until the track meets a setBlock entry.
        track.block = 4;
    }
    copyBody(machine, song.eventTable);
    machine.closeFile();
    return SongLoad::Loaded;
}

}  // namespace froze
