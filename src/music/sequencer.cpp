#include "music/sequencer.h"

#include "music/fm_chip.h"
#include "music/song_format.h"
#include "platform/machine.h"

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

void moveRows(TrackState& track, int entries) {
    track.position = static_cast<std::int16_t>(track.position + entries);
}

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
    const int n = song.trackCount;
    if (n <= 0 || static_cast<int>(song.trackTable.size()) < n) return;

    for (int c = 1; c <= n; ++c) {
        TrackState& t = song.trackTable[static_cast<std::size_t>(c - 1)];
        const int channel = c - 1;
        if (t.enabled == 0) continue;
        if (t.advancePending) {
            moveRows(t, n);
            t.advancePending = false;
            t.waiting = false;
        }
        const std::int16_t entry = entryAt(song, t.position + c - 1);
        if (!t.waiting && entry != qvx::emptyEntry) {
            setDue(machine, t, t.stepLength);
            const std::int16_t parameter = entryAt(song, t.position + n + c - 1);
            if (const auto note = qvx::noteOfCode(entry)) {
                playNote(machine, t, channel, *note);
            } else if (entry == qvx::rest) {
                t.waiting = true;
                setDue(machine, t, static_cast<float>(parameter) / 100.0f);
                t.restPending = true;
            } else if (entry == qvx::setBlock) {
                t.block = parameter;
                moveRows(t, n);
            } else if (entry == qvx::setStepLength) {
                t.stepLength = static_cast<float>(parameter) / 100.0f;
                moveRows(t, n);
            } else if (entry == qvx::setWaveform) {
                t.waveform = static_cast<std::int16_t>(parameter - qvx::waveformBias);
                moveRows(t, n);
                machine.writeFmRegister(0xE0 + operatorSlot(c), t.waveform);
            } else if (entry == qvx::endOfSong) {
                restartSong(song);
                silenceFmChannels(machine, song);
                return;
            }
        }
        if (t.waiting && reached(machine.readClock(), t)) {
            machine.writeFmRegister(0xB0 + channel, 0);
            t.advancePending = true;
            if (t.restPending) {
                moveRows(t, n);
                t.restPending = false;
            }
        }
        if (!t.waiting && t.position > n + 1 && entryAt(song, t.position + c - 1) != qvx::emptyEntry &&
            entryAt(song, t.position - n + c - 1) < untimedBelow)
            t.waiting = true;
    }

    const double wrapPosition = static_cast<double>(song.eventTable.size()) / n;
    for (int c = 1; c <= n; ++c) {
        TrackState& t = song.trackTable[static_cast<std::size_t>(c - 1)];
        if (t.waiting) continue;
        // Tested before it is stored: near 32767 the sum would not fit a position.
        const int next = t.position + n;
        t.position = next >= wrapPosition ? std::int16_t{1} : static_cast<std::int16_t>(next);
    }
}

}  // namespace froze
