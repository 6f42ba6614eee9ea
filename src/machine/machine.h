#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "machine/backend.h"
#include "machine/byte_file.h"
#include "machine/key_queue.h"
#include "machine/program_end.h"
#include "machine/random_source.h"
#include "machine/screen.h"
#include "machine/tone_macro.h"
#include "machine/trace.h"

namespace froze {

// The machine the game runs on: every screen, keyboard, tone, clock, file and FM operation that
// the game calls. Holds no backend knowledge beyond the Backend interface.
class Machine {
public:
    static constexpr double frameSeconds = 1.0 / 70.0;

    explicit Machine(Backend& backend, Trace trace = {});

    // Screen and keyboard
    void setScreenMode(int mode);
    void clearScreen() { screen_.clear(); }
    void setTextColour(int foreground) { screen_.setTextColour(foreground); }
    void setTextColour(int foreground, int background) { screen_.setTextColour(foreground, background); }
    void moveCursor(int row, int column) { screen_.moveCursor(row, column); }
    void printText(std::string_view text, bool endLine) { screen_.printText(text, endLine); }
    void printNumber(std::int16_t n) { screen_.printNumber(n); }
    void plotPixel(int x, int y, int attribute) { screen_.plotPixel(x, y, attribute); }
    void drawFilledBox(int x1, int y1, int x2, int y2, int attribute) {
        screen_.drawFilledBox(x1, y1, x2, y2, attribute);
    }
    void drawCircle(int x, int y, double radius) { screen_.drawCircle(x, y, radius); }
    void floodFill(int x, int y) { screen_.floodFill(x, y); }
    void setPaletteEntry(int attribute, std::int32_t colour) { screen_.setPaletteEntry(attribute, colour); }
    // Never waits for a key; an empty poll right after another empty one waits for the next frame.
    Key readKey();
    // Blocks until a key is pressed during the wait; that key stays queued for readKey.
    void waitForKey();

    // Timing and tone
    void playMusicString(std::string_view text);
    float secondsSinceMidnight() { return readClock().secondsSinceMidnight; }
    // The clock as secondsSinceMidnight reads it, and how many midnights the program has seen:
    // two readings compare across any gap, while the time of day wraps as the game shows it.
    struct ClockReading {
        float secondsSinceMidnight;
        std::int64_t midnightsPassed;
    };
    ClockReading readClock();
    void seedRandom(float seed);
    float randomUnit() { return random_.next(); }

    // Files: always file number 1
    void openBinaryFile(const std::string& name);
    std::int32_t fileLength() const { return file_.length(); }
    std::string readBytes(std::int32_t count);
    // Moves on by `count` bytes as readBytes would, without holding them.
    void skipBytes(std::int32_t count) { file_.skip(count); }
    // Copies the next `size` bytes into target, least significant first; missing bytes read as 0.
    void readInto(void* target, int size);
    std::int32_t nextReadPosition() const { return file_.nextPosition(); }
    bool atEndOfFile() const { return file_.atEnd(); }
    void closeAllFiles() { file_.close(); }
    void closeFile() { file_.close(); }
    void deleteFile(const std::string& name);

    // Ending
    [[noreturn]] void endProgram();
    // Prints the message with a line end at the cursor, then ends with status 1.
    [[noreturn]] void failProgram(std::string_view message);

    // The FM chip's register port; only the low 8 bits of each are sent.
    void writeFmRegister(int reg, int value);

    const Screen& screen() const { return screen_; }
    Screen& screen() { return screen_; }
    Backend& backend() { return backend_; }
    double traceTime();  // seconds since midnight, unrounded, for trace lines and screen dumps
    bool tracing() const { return trace_.enabled(); }
    const Trace& trace() const { return trace_; }
    void traceEvent(std::string_view event, std::string_view args = {});
    // An event stamped with a time read earlier by traceTime().
    void traceEventAt(double timeOfDay, std::string_view event, std::string_view args = {});
    // Prints a run-time error at the cursor; the program then ends with status 1.
    ProgramEnd reportRuntimeError(const RuntimeError& error);

private:
    // The program may wait for a long time, or be ended, from here: what it traced goes out first.
    void beforeWaiting();

    Backend& backend_;
    Trace trace_;
    Screen screen_;
    KeyQueue keys_;
    ToneMacroPlayer musicMacro_;
    RandomSource random_;
    ByteFile file_;
    double lastEmptyPoll_ = -1.0;
    std::optional<double> speakerFreeAt_;  // when the last tone or pause ended; none yet
};

}  // namespace froze
