#pragma once
#include <cmath>
#include <string>

#include "machine/sound_sink.h"

namespace froze {

class Screen;
class KeyInput;

// What a backend supplies: a clock and a way to wait, input, presenting frames, a sound sink.
// Everything else of the PC lives in the machine, which never knows which backend runs.
class Backend {
public:
    virtual ~Backend() = default;

    // Called once by the Machine before anything else: what to present and where typed keys go
    // (through the wrappers around this backend to the machine's queue).
    virtual void attach(const Screen& screen, KeyInput& keys) = 0;

    // Program time: seconds since the program started.
    virtual double now() = 0;
    // Seconds since midnight at program time 0.
    virtual double startTimeOfDay() = 0;
    // Program time for trace lines and screen dumps. Kept apart from now() because nothing the
    // program does depends on it: a session replays the same with or without a trace.
    virtual double nowForTrace() { return now(); }

    // Wait until program time reaches `deadline`, keeping the window responsive and presenting
    // frames meanwhile. Returns at once when the deadline has passed.
    virtual void waitUntil(double deadline) = 0;

    // The program is about to look at the key queue: type the pending input.
    // `waitingForPress` is set while waitForKey waits for a new key, queued ones or not.
    // May throw ProgramEnd (window closed, key script used up).
    virtual void keyboardRead(bool waitingForPress) = 0;

    virtual SoundSink& sound() = 0;

    // The program is about to open the file `name` of the working directory: a backend whose
    // files may still be on their way (the page's) waits here until it is in place or known missing.
    virtual void fileWanted(const std::string& /*name*/) {}
    // The program has just opened the file `name` of the working directory for reading.
    virtual void fileOpened(const std::string& /*name*/) {}
};

// Seconds since midnight at program time `now`: the clock of trace lines and screen dumps.
inline double timeOfDayAt(double startTimeOfDay, double now) { return std::fmod(startTimeOfDay + now, 86400.0); }

}  // namespace froze
