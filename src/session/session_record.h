#pragma once
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "machine/key_queue.h"
#include "session/file_fingerprint.h"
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

// Bytes appended in pieces and read back in order, held in blocks of a fixed size so that growing
// never copies (and for a while doubles) what is held. A piece never straddles two blocks.
class ByteBlocks {
public:
    struct Cursor {
        std::size_t block = 0;
        std::size_t offset = 0;
    };
    void append(std::string_view piece);
    // What is held from `at` to the end of its block (moving `at` to the next block when its own
    // is read to the end); empty at the end of all.
    std::string_view rest(Cursor& at) const;

private:
    static constexpr std::size_t blockBytes = 1 << 20;
    std::vector<std::string> blocks_;
};

// Clock readings as the record words them, already checked, taken one at a time during the
// replay: a reading may be given relative to the current time, which only the replay knows.
// Held as the record's own words, so that it takes no more memory than the record's lines.
class ReadingTape {
public:
    // One checked item of a 't' or 'd' line: "=" (the current time), "+N" or "-N" (N whole
    // microseconds from it), SECONDS, each but SECONDS perhaps followed by "*K" (K times).
    void append(std::string_view item, std::uint64_t repeats);
    // The next reading, given the current time; nullopt once the tape is used up.
    std::optional<double> next(double current);
    bool usedUp() const;
    // How many readings the tape holds in all.
    std::uint64_t count() const { return count_; }

private:
    // Hands the run of equal items being gathered to `items_`.
    void closeRun();

    ByteBlocks items_;     // items, each ended by a space
    std::string runItem_;  // equal items in a row, even over lines, are held as one
    std::uint64_t runLength_ = 0;
    ByteBlocks::Cursor at_;
    std::string item_;  // the item being repeated
    std::uint64_t repeatsLeft_ = 0;
    std::uint64_t count_ = 0;
};

// The recorded keys with the input call that delivered each, in order.
class KeyTape {
public:
    void append(std::uint64_t call, const Key& key);
    // The input call of the next key; nullopt once all are taken.
    std::optional<std::uint64_t> nextCall() const;
    Key take();
    std::uint64_t count() const { return count_; }

private:
    ByteBlocks entries_;  // call, length of the key and the key's bytes, one entry after another
    ByteBlocks::Cursor at_;
    std::uint64_t count_ = 0;
};

// The files the session opened, with their fingerprints, in order.
class FileTape {
public:
    void append(std::string_view name, const FileFingerprint& fingerprint);
    // The recorded opening of `name` after the one found last for it (the n-th opening of a
    // name is compared with its n-th recorded opening); nullopt when the record has no more.
    std::optional<FileFingerprint> nextOpening(const std::string& name);
    std::uint64_t count() const { return count_; }

private:
    ByteBlocks entries_;                                  // size, CRC, length of the name and the name
    std::map<std::string, ByteBlocks::Cursor> resumeAt_;  // where to look for each name's next opening
    std::uint64_t count_ = 0;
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

// Throws RecordError naming the line at fault.
SessionRecord parseSessionRecord(std::string_view text);
// Reads the record line by line as it parses it; throws RecordError when the file cannot be
// read, is too long or is no good record.
SessionRecord loadSessionRecord(const std::string& path);

std::string_view oplName(OplCore core);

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
        void closeRun();

        char kind_;
        std::string text_;
        std::string runItem_;
        std::uint64_t runLength_ = 0;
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
