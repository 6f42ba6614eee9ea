#pragma once
#include <cstdint>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "machine/key_queue.h"
#include "session/file_fingerprint.h"
#include "sound/fm_emulator.h"

namespace froze {

// The first line of every record names the format and its version.
inline constexpr std::string_view recordFormatName = "froze-record";
inline constexpr int recordFormatVersion = 1;

// A record that cannot be replayed; the message names the problem.
struct RecordError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A session as recorded: everything the program took from outside, in the order it took it.
// Keys arrive during keyboard reads and waits, counted together from 1: the program's input calls.
// A clock reading without a value is "the current time": the latest reading or the deadline of
// the latest wait, whichever is later. On a virtual clock every reading is one.
struct SessionRecord {
    struct KeyArrival {
        std::uint64_t call = 0;  // the input call that delivered the key
        Key key;
    };
    struct OpenedFile {
        std::string name;
        FileFingerprint fingerprint;
    };

    OplCore opl = OplCore::Nuked;
    double startTimeOfDay = 0;
    std::vector<std::optional<double>> readings;       // now(), in order
    std::vector<std::optional<double>> traceReadings;  // nowForTrace(), in order
    std::vector<KeyArrival> keys;
    std::vector<OpenedFile> files;
    std::optional<std::uint64_t> stop;  // the input call at which the backend ended the session
    std::optional<int> endStatus;
};

// Throws RecordError naming the line at fault.
SessionRecord parseSessionRecord(std::string_view text);
// Throws RecordError when the file cannot be read, is too long or is no good record.
SessionRecord loadSessionRecord(const std::string& path);

std::string_view oplName(OplCore core);

// Writes a record as the session goes, one line at a time and flushed, so that whatever ends the
// program leaves every line up to then.
class SessionRecordWriter {
public:
    explicit SessionRecordWriter(std::FILE* out) : out_(out) {}

    void header(OplCore opl, double startTimeOfDay);
    void reading(std::optional<double> value) { clockLine("t", value); }
    void traceReading(std::optional<double> value) { clockLine("d", value); }
    void key(std::uint64_t call, const Key& key);
    void file(const std::string& name, const FileFingerprint& fingerprint);
    void stop(std::uint64_t call);
    void end(int status);

    // False once a line could not be written.
    bool ok() const { return ok_; }

private:
    void clockLine(std::string_view kind, std::optional<double> value);
    void line(const std::string& text);

    std::FILE* out_;
    bool ok_ = true;
};

}  // namespace froze
