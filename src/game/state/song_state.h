#pragma once
#include <cstdint>
#include <vector>

namespace froze {

struct TrackState {
    std::int16_t enabled = 0;
    float stepLength = 0.0f;
    std::int16_t position = 0;
    float dueTime = 0.0f;
    std::int64_t dueMidnights = 0;  // midnights the program had seen when dueTime was set
    std::int16_t block = 0;
    std::int16_t waveform = 0;
    // The track holds its row while a note sounds or a rest runs; the end of the step moves
    // every other track on.
    bool waiting = false;
    // The wait is a rest: its command and length take two rows, so the end of the rest moves one
    // row more than the end of a note.
    bool restPending = false;
    // The due time has passed and the note is keyed off; the next step moves the track one row
    // on and reads it.
    bool advancePending = false;
    bool operator==(const TrackState&) const = default;
};

// The loaded song. Tables are 1-based in the file format; index 0 here is entry 1.
struct SongState {
    std::int16_t trackCount = 0;
    std::int16_t songLength = 0;
    std::vector<TrackState> trackTable = std::vector<TrackState>(2);
    std::vector<std::int16_t> eventTable = std::vector<std::int16_t>(2, 0);
    bool operator==(const SongState&) const = default;
};

}  // namespace froze
