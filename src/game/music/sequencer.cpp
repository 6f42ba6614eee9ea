#include "game/music/sequencer.h"

#include "game/music/fm_voices.h"
#include "game/music/song_format.h"
#include "machine/machine.h"

namespace froze {

namespace {

constexpr double secondsPerDay = 86400.0;
// A note right below an entry of this value or more (a command, a waveform parameter) is not timed.
constexpr std::int16_t untimedBelow = 250;

// The clock starts again at 0 at midnight; counting the midnights passed since the due time was
// set, a note timed just before midnight still ends on time, and one left for longer than a day
// ends at the next call. On the same day this is the plain comparison of the two clock values.
bool reached(const Machine::ClockReading& now, const TrackState& track) {
    const double days = static_cast<double>(now.midnightsPassed - track.dueMidnights);
    return days * secondsPerDay + static_cast<double>(now.secondsSinceMidnight) >= static_cast<double>(track.dueTime);
}

// dueTime := now + length, the clock read anew.
void setDue(Machine& machine, TrackState& track, float length) {
    const Machine::ClockReading now = machine.readClock();
    track.dueTime = now.secondsSinceMidnight + length;
    track.dueMidnights = now.midnightsPassed;
}

// Entry numbers count from 1; one outside the table reads as empty.
std::int16_t entryAt(const SongState& song, int number) {
    if (number < 1 || number > static_cast<int>(song.eventTable.size())) return qvx::emptyEntry;
    return song.eventTable[static_cast<std::size_t>(number - 1)];
}

void moveRows(TrackState& track, int entries) { track.position = static_cast<std::int16_t>(track.position + entries); }

void playNote(Machine& machine, const TrackState& track, int channel, const qvx::Note& note) {
    machine.writeFmRegister(0xA0 + channel, note.fNumber & 0xFF);
    machine.writeFmRegister(0xB0 + channel, (track.block * 4 + 0x20 + (note.fNumber >> 8)) & 0xFF);
}

void restartSong(SongState& song) {
    for (TrackState& track : song.trackTable) {
        track.position = 1;
        track.waiting = false;
        track.advancePending = false;
    }
}

}  // namespace

void musicStep(Machine& machine, SongState& song) {
    const int tracks = song.trackCount;
    if (tracks <= 0 || static_cast<int>(song.trackTable.size()) < tracks) return;

    // A track's position is the entry number at which its current row starts; its own entry lies
    // trackNumber - 1 further on, and the entry below it (a command's parameter) one row further.
    for (int trackNumber = 1; trackNumber <= tracks; ++trackNumber) {
        TrackState& track = song.trackTable[static_cast<std::size_t>(trackNumber - 1)];
        const int channel = trackNumber - 1;
        if (track.enabled == 0) continue;
        if (track.advancePending) {
            moveRows(track, tracks);
            track.advancePending = false;
            track.waiting = false;
        }
        const std::int16_t entry = entryAt(song, track.position + trackNumber - 1);
        if (!track.waiting && entry != qvx::emptyEntry) {
            setDue(machine, track, track.stepLength);
            const std::int16_t parameter = entryAt(song, track.position + tracks + trackNumber - 1);
            if (const auto note = qvx::noteOfCode(entry)) {
                playNote(machine, track, channel, *note);
            } else if (entry == qvx::rest) {
                track.waiting = true;
                setDue(machine, track, static_cast<float>(parameter) / 100.0f);
                track.restPending = true;
            } else if (entry == qvx::setBlock) {
                track.block = parameter;
                moveRows(track, tracks);
            } else if (entry == qvx::setStepLength) {
                track.stepLength = static_cast<float>(parameter) / 100.0f;
                moveRows(track, tracks);
            } else if (entry == qvx::setWaveform) {
                track.waveform = static_cast<std::int16_t>(parameter - qvx::waveformBias);
                moveRows(track, tracks);
                machine.writeFmRegister(0xE0 + operatorSlot(trackNumber), track.waveform);
            } else if (entry == qvx::endOfSong) {
                restartSong(song);
                silenceFmChannels(machine, song);
                return;
            }
        }
        if (track.waiting && reached(machine.readClock(), track)) {
            machine.writeFmRegister(0xB0 + channel, 0);
            track.advancePending = true;
            if (track.restPending) {
                moveRows(track, tracks);
                track.restPending = false;
            }
        }
        if (!track.waiting && track.position > tracks + 1 &&
            entryAt(song, track.position + trackNumber - 1) != qvx::emptyEntry &&
            entryAt(song, track.position - tracks + trackNumber - 1) < untimedBelow)
            track.waiting = true;
    }

    const double wrapPosition = static_cast<double>(song.eventTable.size()) / tracks;
    for (int trackNumber = 1; trackNumber <= tracks; ++trackNumber) {
        TrackState& track = song.trackTable[static_cast<std::size_t>(trackNumber - 1)];
        if (track.waiting) continue;
        // Tested before it is stored: near 32767 the sum would not fit a position.
        const int next = track.position + tracks;
        track.position = next >= wrapPosition ? std::int16_t{1} : static_cast<std::int16_t>(next);
    }
}

}  // namespace froze
