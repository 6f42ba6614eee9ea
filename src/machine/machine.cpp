/*
 * Carries out what the game asks for by joining the backend, which supplies time, keys and sound,
 * to the screen, key queue, open file and trace that the Machine holds. The constructor hands the
 * backend the screen and the queue; keys land there, and readKey takes them out. Waits run on the
 * backend's clock, with lastEmptyPoll_ and speakerFreeAt_ carrying times from one call to the
 * next, and the trace is flushed before a wait. An ending closes the file and yields a ProgramEnd.
 */
#include "machine/machine.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/number_text.h"
#include "host/files.h"
#include "machine/key_names.h"

namespace froze {

namespace {

constexpr double secondsPerDay = 86400.0;

std::string hexByte(int value) {
    char text[3];
    std::snprintf(text, sizeof text, "%02x", value & 0xFF);
    return text;
}

}  // namespace

// Only a reference to the backend is kept, so it must outlive the machine.
Machine::Machine(Backend& backend, Trace trace) : backend_(backend), trace_(trace) { backend_.attach(screen_, keys_); }

double Machine::traceTime() { return timeOfDayAt(backend_.startTimeOfDay(), backend_.nowForTrace()); }

void Machine::traceEventAt(double timeOfDay, std::string_view event, std::string_view args) {
    trace_.write(timeOfDay, event, args);
}

void Machine::traceEvent(std::string_view event, std::string_view args) {
    // Testing first spares the clock reading while the trace is off.
    if (trace_.enabled()) trace_.write(traceTime(), event, args);
}

void Machine::setScreenMode(int mode) {
    if (screen_.setMode(mode)) traceEvent("mode", std::to_string(mode));
}

void Machine::beforeWaiting() { trace_.flush(); }

Key Machine::readKey() {
    beforeWaiting();
    backend_.keyboardRead(false);
    // After an empty poll at 1.000 s, another at 1.004 s waits until about 1.014 s. A negative
    // lastEmptyPoll_ means that the last poll gave a key or that there was none yet, so nothing is
    // waited for.
    if (keys_.empty() && lastEmptyPoll_ >= 0.0 && backend_.now() < lastEmptyPoll_ + frameSeconds) {
        // Counting from the frame, not from when the wait returned, keeps a spinning loop at 70 Hz
        // however late the host wakes us.
        const double nextFrame = lastEmptyPoll_ + frameSeconds;
        backend_.waitUntil(nextFrame);
        backend_.keyboardRead(false);
        if (keys_.empty()) {
            lastEmptyPoll_ = nextFrame;
            return {};
        }
    }
    if (keys_.empty()) {
        lastEmptyPoll_ = backend_.now();
        return {};
    }
    lastEmptyPoll_ = -1.0;
    Key key = keys_.pop();
    traceEvent("key", tokenOfKey(key));
    return key;
}

// Watches the count of presses, not the queue, so keys typed earlier do not end the wait.
void Machine::waitForKey() {
    const std::uint64_t pressesBefore = keys_.pressCount();
    double frame = backend_.now();
    beforeWaiting();
    for (;;) {
        backend_.keyboardRead(true);
        if (keys_.pressCount() != pressesBefore) return;
        frame += frameSeconds;
        backend_.waitUntil(frame);
    }
}

void Machine::playMusicString(std::string_view text) {
    traceEvent("play", text);
    const std::vector<ToneStep> steps = musicMacro_.parse(text);
    // A string that follows the one before within a frame goes on from where that one ended, so
    // pauses in a row add up exactly however late the host woke us from the last one.
    const double now = backend_.now();
    // Only a tone or pause that really ended can be continued.
    double start = speakerFreeAt_ && now < *speakerFreeAt_ + frameSeconds ? *speakerFreeAt_ : now;
    double foregroundEnd = now;
    for (const ToneStep& step : steps) {
        if (step.frequency > 0.0 && step.sounding > 0.0)
            backend_.sound().speakerTone(start, start + step.sounding, step.frequency);
        // Advancing by the whole length, not just the sounding part, keeps the silence between
        // notes. Only steps marked foreground hold the program up.
        start += step.length;
        if (step.foreground) foregroundEnd = start;
    }
    speakerFreeAt_ = start;
    beforeWaiting();
    backend_.waitUntil(foregroundEnd);
}

Machine::ClockReading Machine::readClock() {
    constexpr double hundredthsPerDay = secondsPerDay * 100.0;
    // The small addition keeps a product such as 0.29 * 100, which comes out just under 29, from
    // being floored to 28. With a start at 86399.5, one second later gives 8640050 hundredths: 0.5
    // s and one midnight.
    const double hundredths = std::floor((backend_.startTimeOfDay() + backend_.now()) * 100.0 + 1e-6);
    return {static_cast<float>(std::fmod(hundredths, hundredthsPerDay) / 100.0),
            static_cast<std::int64_t>(std::floor(hundredths / hundredthsPerDay))};
}

void Machine::seedRandom(float seed) {
    // The shortest text that reads back as the same float: the trace shows the seed exactly.
    traceEvent("seed", shortestFloatText(seed));
    random_.seed(seed);
}

void Machine::openBinaryFile(const std::string& name) {
    backend_.fileWanted(name);
    traceEvent("open", name);
    file_.open(name);
    backend_.fileOpened(name);
}

std::string Machine::readBytes(std::int32_t count) {
    if (count < 0) raiseIllegalFunctionCall();
    return file_.read(count);
}

// Clearing target first makes a short read end in zeros: a single byte 0x41 read for size 2 gives
// 0x41, 0x00. target must have room for size bytes.
void Machine::readInto(void* target, int size) {
    if (size < 0) raiseIllegalFunctionCall();
    const std::string bytes = file_.read(size);
    std::memset(target, 0, static_cast<std::size_t>(size));
    std::memcpy(target, bytes.data(), bytes.size());
}

void Machine::deleteFile(const std::string& name) {
    traceEvent("delete", name);
    removeEmptyFile(name);
}

void Machine::endProgram() {
    file_.close();
    throw ProgramEnd{0, {}};
}

void Machine::failProgram(std::string_view message) {
    screen_.printText(message, true);
    file_.close();
    // The message is copied, since the text behind the view may be gone once the stack unwinds.
    throw ProgramEnd{statusFailure, std::string(message)};
}

ProgramEnd Machine::reportRuntimeError(const RuntimeError& error) {
    screen_.printText(error.what(), true);
    file_.close();
    return ProgramEnd{statusFailure, error.what()};
}

void Machine::writeFmRegister(int reg, int value) {
    if (trace_.enabled()) traceEvent("fm", hexByte(reg) + " " + hexByte(value));
    backend_.sound().fmWrite(backend_.now(), static_cast<std::uint8_t>(reg & 0xFF),
                             static_cast<std::uint8_t>(value & 0xFF));
}

}  // namespace froze
