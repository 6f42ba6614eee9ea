#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/key_queue.h"
#include "session/file_fingerprint.h"
#include "session/reading_run.h"

namespace froze {

// Thirty years of program time: far beyond any session, and still exact to the microsecond.
inline constexpr double maximumProgramSeconds = 1e9;
// Relative readings count whole microseconds.
inline constexpr double microsecondsPerSecond = 1e6;
inline constexpr std::uint64_t maximumMicroseconds = 1'000'000'000'000'000;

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

    ByteBlocks items_;  // items, each ended by a space
    ReadingRun run_;    // equal items in a row, even over lines, are held as one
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

}  // namespace froze
