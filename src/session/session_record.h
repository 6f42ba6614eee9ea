#pragma once
// What a record holds, and reading and writing it: the tapes in record_tapes.cpp, the reader in
// record_reader.cpp, the writer in record_writer.cpp.
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "session/reading_run.h"
#include "session/record_tapes.h"
#include "sound/fm_emulator.h"

namespace froze {

// The first line of every record names the format and its version. This program writes version
// 2 and reads versions 1 and 2.
inline constexpr std::string_view recordFormatName = "froze-record";
inline constexpr int recordFormatVersion = 2;
inline constexpr int oldestRecordFormatVersion = 1;

// A record that cannot be replayed; the message names the problem.
struct RecordError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A session as recorded: everything the program took from outside, in the order it took it.
// Keys arrive during keyboard reads and waits, counted together from 1: the program's input calls.
// A clock reading without a value is "the current time": the latest reading or the deadline of
// the latest wait, whichever is later. On a virtual clock every reading is one.
struct SessionRecord {
    int version = recordFormatVersion;
    OplCore opl = OplCore::Nuked;
    double startTimeOfDay = 0;
    ReadingTape readings;       // now(), in order
    ReadingTape traceReadings;  // nowForTrace(), in order
    KeyTape keys;
    FileTape files;
    std::optional<std::uint64_t> stop;  // the input call at which the backend ended the session
    std::optional<int> endStatus;
};

// Reads a record from its bytes in pieces of any size, as they come, checking each line as soon as
// it is whole; a copy reads on from where the original stood.
class SessionRecordReader {
public:
    // The next bytes of the record; throws RecordError naming the line at fault.
    void read(std::string_view bytes);
    // The record, once all its bytes are read; throws RecordError when they end in the middle of a
    // line or before the header's last line.
    SessionRecord finish() &&;

private:
    static std::size_t longestLine(std::size_t lineNumber);
    [[noreturn]] static void tooLong(std::size_t lineNumber);
    void takeLine(std::string_view line);

    std::string partial_;  // a line begun in a piece before and not yet ended
    std::size_t lines_ = 0;
    std::optional<std::uint64_t> lastKeyCall_;
    SessionRecord record_;
};

// Throws RecordError naming the line at fault.
SessionRecord parseSessionRecord(std::string_view text);
// Reads the record line by line as it parses it; throws RecordError when the file cannot be
// read, is too long or is no good record.
SessionRecord loadSessionRecord(const std::string& path);

inline std::string_view oplName(OplCore core) { return core == OplCore::Mame ? "mame" : "nuked"; }

// Writes a record as the session goes, flushed at every input call, so that whatever ends the
// program leaves every line up to the last keyboard read or wait. The clock readings since the
// last input call share a line, each written as briefly as it reads back exactly.
class SessionRecordWriter {
public:
    explicit SessionRecordWriter(std::FILE* out) : out_(out) {}

    void header(OplCore opl, double startTimeOfDay);
    // A clock reading, and the current time just before it.
    void reading(double value, double current) { add(readings_, value, current); }
    void traceReading(double value, double current) { add(traceReadings_, value, current); }
    // An input call begins: the readings before it are written out.
    void inputCall() { writePending(); }
    void key(std::uint64_t call, const Key& key);
    void file(const std::string& name, const FileFingerprint& fingerprint);
    void stop(std::uint64_t call);
    void end(int status);

    // False once a line could not be written.
    bool ok() const { return ok_; }
    // The system's error number of that line, or 0.
    int failure() const { return failure_; }

private:
    // The readings of one kind not yet written, with a run of equal items collapsed.
    class PendingReadings {
    public:
        explicit PendingReadings(char kind) : kind_(kind) {}
        void add(double value, double current);
        bool tooLong() const { return text_.size() >= maximumLineBytes; }
        // The line for what is pending (empty when nothing is), which it then forgets.
        std::string takeLine();

    private:
        static constexpr std::size_t maximumLineBytes = 2000;
        // Writes the item of a closed run at the end of the line.
        void append(const std::string& item);

        char kind_;
        std::string text_;
        ReadingRun run_;
    };

    void add(PendingReadings& pending, double value, double current);
    void writePending();
    void line(const std::string& text);

    std::FILE* out_;
    PendingReadings readings_{'t'};
    PendingReadings traceReadings_{'d'};
    bool ok_ = true;
    int failure_ = 0;
};

}  // namespace froze
