/*
 * Packs the readings, keys and file openings of a session into byte blocks and hands them back in
 * order during a replay. Entries are appended whole, so a reader can decode one from a single view
 * without looking for a block's end. Cursors remember how far reading has come. The decoders check
 * nothing themselves, so reading items have to be valid before they are appended.
 */
#include "session/record_tapes.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "common/number_text.h"

namespace froze {

namespace {

// Seven bits to a byte, lowest first, with the high bit set on all but the last: 300 becomes 0xAC
// 0x02.
void appendVarint(std::string& bytes, std::uint64_t value) {
    while (value >= 0x80) {
        bytes += static_cast<char>((value & 0x7F) | 0x80);
        value >>= 7;
    }
    bytes += static_cast<char>(value);
}

// Reads a number that appendVarint wrote at the front of `bytes`, and moves past it.
std::uint64_t readVarint(std::string_view& bytes) {
    std::uint64_t value = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(bytes.front());
        bytes.remove_prefix(1);
        value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
        if (byte < 0x80) return value;
    }
}

// A whole number of an item that the reader has checked.
std::uint64_t wholeNumber(std::string_view digits) {
    std::uint64_t value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

// The reading that an item of a record stands for, at the current time `current`.
double readingOf(std::string_view item, double current) {
    if (item == "=") return current;
    if (item[0] != '+' && item[0] != '-') return *parseDecimal(item);
    const auto micros = static_cast<double>(wholeNumber(item.substr(1)));
    // The writer rounds the current time in the same way before it takes the distance, so adding
    // it here gives the same reading: "+250" at 1.5 s is 1500250 microseconds, or 1.50025 s.
    const double base = std::round(current * microsecondsPerSecond);
    // Only a record made by hand leaves the range a clock can read.
    const double reading = (item[0] == '+' ? base + micros : base - micros) / microsecondsPerSecond;
    return std::clamp(reading, 0.0, maximumProgramSeconds);
}

}  // namespace

void ByteBlocks::append(std::string_view piece) {
    // Compared with the capacity, not with blockBytes, so that a block never reallocates; a piece
    // longer than blockBytes gets a block of its own size.
    if (blocks_.empty() || blocks_.back().size() + piece.size() > blocks_.back().capacity()) {
        blocks_.emplace_back();
        blocks_.back().reserve(std::max(blockBytes, piece.size()));
    }
    blocks_.back() += piece;
}

std::string_view ByteBlocks::rest(Cursor& at) const {
    while (at.block < blocks_.size() && at.offset >= blocks_[at.block].size()) at = {at.block + 1, 0};
    if (at.block >= blocks_.size()) return {};
    return std::string_view(blocks_[at.block]).substr(at.offset);
}

void ReadingTape::append(std::string_view item, std::uint64_t repeats) {
    count_ += repeats;
    if (const std::string closed = run_.add(item, repeats); !closed.empty()) items_.append(closed + ' ');
}

void ReadingTape::closeRun() {
    if (const std::string closed = run_.close(); !closed.empty()) items_.append(closed + ' ');
}

bool ReadingTape::usedUp() const {
    // A copy, because rest() moves the cursor it is given.
    ByteBlocks::Cursor at = at_;
    return repeatsLeft_ == 0 && run_.empty() && items_.rest(at).empty();
}

std::optional<double> ReadingTape::next(double current) {
    if (repeatsLeft_ == 0) {
        // The last run may still be in run_ and not yet in items_; without this the end of the
        // tape would be lost.
        closeRun();
        const std::string_view rest = items_.rest(at_);
        if (rest.empty()) return std::nullopt;
        const std::string_view text = rest.substr(0, rest.find(' '));
        at_.offset += text.size() + 1;
        // "+3*4" leaves "+3" in item_ and 4 in repeatsLeft_. The step is applied anew to the
        // current time of each call, so from 0 it can give 3, 6, 9 and 12 microseconds.
        const std::size_t star = text.find('*');
        item_ = text.substr(0, star);
        repeatsLeft_ = star == std::string_view::npos ? 1 : wholeNumber(text.substr(star + 1));
    }
    --repeatsLeft_;
    return readingOf(item_, current);
}

void KeyTape::append(std::uint64_t call, const Key& key) {
    std::string entry;
    appendVarint(entry, call);
    entry += static_cast<char>(key.size());
    entry += key;
    entries_.append(entry);
    ++count_;
}

std::optional<std::uint64_t> KeyTape::nextCall() const {
    ByteBlocks::Cursor at = at_;
    std::string_view rest = entries_.rest(at);
    if (rest.empty()) return std::nullopt;
    return readVarint(rest);
}

// Call it only while nextCall() gives a value: an empty tape has no length byte to read.
Key KeyTape::take() {
    const std::string_view entry = entries_.rest(at_);
    std::string_view rest = entry;
    readVarint(rest);
    const auto length = static_cast<unsigned char>(rest.front());
    Key key(rest.substr(1, length));
    // The bytes of the call number, the length byte and the key: 2 + 1 + 1 for call 300 and a key
    // of one byte.
    at_.offset += entry.size() - rest.size() + 1 + length;
    return key;
}

void FileTape::append(std::string_view name, const FileFingerprint& fingerprint) {
    std::string entry;
    appendVarint(entry, static_cast<std::uint64_t>(fingerprint.size));
    appendVarint(entry, fingerprint.crc32);
    appendVarint(entry, name.size());
    entry += name;
    entries_.append(entry);
    ++count_;
}

std::optional<FileFingerprint> FileTape::nextOpening(const std::string& name) {
    // A reference, so that the progress is kept; a name asked for the first time starts at the
    // front.
    ByteBlocks::Cursor& at = resumeAt_[name];
    for (std::string_view entry = entries_.rest(at); !entry.empty(); entry = entries_.rest(at)) {
        std::string_view rest = entry;
        FileFingerprint fingerprint;
        fingerprint.size = static_cast<std::int64_t>(readVarint(rest));
        fingerprint.crc32 = static_cast<std::uint32_t>(readVarint(rest));
        const auto length = static_cast<std::size_t>(readVarint(rest));
        const bool same = rest.substr(0, length) == name;
        // Entries of other names are passed for good too. With openings A, B, A, the second search
        // for A goes on at B and finds the third entry.
        at.offset += entry.size() - rest.size() + length;
        if (same) return fingerprint;
    }
    return std::nullopt;
}

}  // namespace froze
