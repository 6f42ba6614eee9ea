#include "session/session_record.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "common/number_text.h"
#include "machine/key_names.h"

namespace froze {

namespace {

// A day of play in a window made a few hundred MiB in the first version; past this a file is not
// one of ours.
constexpr std::size_t maximumRecordBytes = 512u * 1024 * 1024;
// The writer keeps its lines far shorter (a file name is the longest); a longer one is no line of
// a record, and reading stops there.
constexpr std::size_t maximumLineBytes = 64 * 1024;
// The first line is "froze-record VERSION": anything longer is not a record.
constexpr std::size_t maximumFirstLineBytes = 32;
// Thirty years of program time: far beyond any session, and still exact to the microsecond.
constexpr double maximumProgramSeconds = 1e9;
// Relative readings count whole microseconds.
constexpr double microsecondsPerSecond = 1e6;
constexpr std::uint64_t maximumMicroseconds = 1'000'000'000'000'000;
// How much of a record's text an error message shows.
constexpr std::size_t quotedBytes = 40;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// What a message shows of bytes from a record (or of a path): printable ASCII as it is, any other
// byte as \xHH, and no more than `maximum` bytes of it, so that a hostile record can neither
// steer the terminal nor flood it.
std::string printable(std::string_view bytes, std::size_t maximum = quotedBytes) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size() && i < maximum; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            text += static_cast<char>(byte);
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            text += escaped;
        }
    }
    if (bytes.size() > maximum) text += "...";
    return text;
}

// A path as the system spells it: control bytes escaped, Windows' backslashes and names beyond
// ASCII as they are.
std::string printablePath(std::string_view path) {
    std::string text;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            text += c;
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            text += escaped;
        }
    }
    return text;
}

// A whole number as the writer writes it: decimal digits, no sign, no leading zero.
template <typename Number>
std::optional<Number> parseWhole(std::string_view text) {
    if (text.empty() || (text.size() > 1 && text[0] == '0') || !isDigit(text[0])) return std::nullopt;
    Number value{};
    const char* end = text.data() + text.size();
    const std::from_chars_result result = std::from_chars(text.data(), end, value);
    if (result.ec != std::errc{} || result.ptr != end) return std::nullopt;
    return value;
}

// Program time as the writer writes it (the shortest text of a double): no sign, no leading zero
// but the one before the point, and within range.
std::optional<double> parseSeconds(std::string_view text, double maximum) {
    if (text.empty() || !isDigit(text[0]) || (text.size() > 1 && text[0] == '0' && isDigit(text[1])) ||
        text.find('E') != std::string_view::npos || text.ends_with('.'))
        return std::nullopt;
    const std::optional<double> value = parseDecimal(text);
    if (!value || !(*value >= 0 && *value <= maximum)) return std::nullopt;
    return value;
}

// The writer escapes control characters and the backslash, in lower case, and nothing else.
bool needsEscape(unsigned char byte) { return byte < 0x20 || byte == 0x7F || byte == '\\'; }

std::string escapeName(std::string_view name) {
    std::string text;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (needsEscape(byte)) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            text += escaped;
        } else {
            text += c;
        }
    }
    return text;
}

int hexDigit(char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::optional<std::uint32_t> parseCrc(std::string_view text) {
    if (text.size() != 8) return std::nullopt;
    std::uint32_t crc = 0;
    for (const char c : text) {
        const int digit = hexDigit(c);
        if (digit < 0) return std::nullopt;
        crc = crc << 4 | static_cast<std::uint32_t>(digit);
    }
    return crc;
}

std::optional<std::string> unescapeName(std::string_view text) {
    std::string name;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte != '\\') {
            if (needsEscape(byte)) return std::nullopt;
            name += text[i];
            continue;
        }
        if (i + 3 >= text.size()) return std::nullopt;
        const int high = text[i + 1] == 'x' ? hexDigit(text[i + 2]) : -1;
        const int low = hexDigit(text[i + 3]);
        if (high < 0 || low < 0) return std::nullopt;
        const auto escaped = static_cast<unsigned char>(high << 4 | low);
        if (!needsEscape(escaped)) return std::nullopt;
        name += static_cast<char>(escaped);
        i += 3;
    }
    return name;
}

// "chr:N" and "ext:N" name the keys that have no name of their own, as tokenOfKey writes them.
std::optional<Key> parseKey(std::string_view token) {
    if (std::optional<Key> key = keyFromToken(token)) return key;
    for (const std::string_view prefix : {std::string_view("chr:"), std::string_view("ext:")}) {
        if (!token.starts_with(prefix)) continue;
        const std::optional<unsigned> code = parseWhole<unsigned>(token.substr(prefix.size()));
        if (!code || *code > 255) return std::nullopt;
        const char c = static_cast<char>(*code);
        const Key key = prefix == "chr:" ? Key(1, c) : extendedKey(c);
        // A key with a name of its own is written by its name.
        if (tokenOfKey(key) != token) return std::nullopt;
        return key;
    }
    return std::nullopt;
}

// The words of a line, split at single spaces; `limit` words at most, the last one taking the rest.
std::vector<std::string_view> words(std::string_view line, std::size_t limit) {
    std::vector<std::string_view> parts;
    while (parts.size() + 1 < limit) {
        const std::size_t space = line.find(' ');
        if (space == std::string_view::npos) break;
        parts.push_back(line.substr(0, space));
        line.remove_prefix(space + 1);
    }
    parts.push_back(line);
    return parts;
}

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

// An item of a reading line split into its value and how often it repeats ("+3*4": "+3", 4).
struct ReadingItem {
    std::string_view value;
    std::uint64_t repeats = 1;
};

// Checks an item of a 't' or 'd' line of version 2 (or the value of one of version 1).
std::optional<ReadingItem> parseReadingItem(std::string_view text, int version) {
    ReadingItem item{text};
    if (version >= 2) {
        if (const std::size_t star = text.find('*'); star != std::string_view::npos) {
            const std::optional<std::uint64_t> repeats = parseWhole<std::uint64_t>(text.substr(star + 1));
            if (!repeats || *repeats < 2) return std::nullopt;
            item = {text.substr(0, star), *repeats};
        }
        if (item.value == "=") return item;
        if (item.value.starts_with('+') || item.value.starts_with('-')) {
            const std::optional<std::uint64_t> micros = parseWhole<std::uint64_t>(item.value.substr(1));
            if (!micros || *micros > maximumMicroseconds || (item.value[0] == '-' && *micros == 0)) return std::nullopt;
            return item;
        }
        if (item.repeats != 1) return std::nullopt;
    }
    if (!parseSeconds(item.value, maximumProgramSeconds)) return std::nullopt;
    return item;
}

// What cannot be read of a record file, before any line is at fault.
struct ReadFailure {
    int error = 0;  // errno; 0 when the file is too long
};

// The lines of a record, from memory or read from a file as they are needed.
class RecordLines {
public:
    explicit RecordLines(std::string_view text) : text_(text) {}
    explicit RecordLines(std::FILE* file) : file_(file) {}

    enum class Kind { Whole, End, Cut, TooLong };
    struct Line {
        Kind kind;
        std::string_view text;  // valid until the next call
    };

    // The next line without its line feed (and without a carriage return before it); throws
    // ReadFailure.
    Line next(std::size_t maximum) {
        for (;;) {
            const std::string_view rest = text_.substr(at_);
            const std::size_t feed = rest.find('\n', searched_);
            if (feed != std::string_view::npos) {
                if (feed > maximum) return {Kind::TooLong, rest.substr(0, maximum)};
                std::string_view line = rest.substr(0, feed);
                at_ += feed + 1;
                searched_ = 0;
                if (line.ends_with('\r')) line.remove_suffix(1);
                return {Kind::Whole, line};
            }
            searched_ = rest.size();
            if (rest.size() > maximum) return {Kind::TooLong, rest.substr(0, maximum)};
            if (!fill()) return {rest.empty() ? Kind::End : Kind::Cut, rest};
        }
    }

private:
    // More of the file after what is left unread; false at its end.
    bool fill() {
        if (!file_) return false;
        buffer_.erase(0, at_);
        at_ = 0;
        const std::size_t kept = buffer_.size();
        constexpr std::size_t chunk = 64 * 1024;
        buffer_.resize(kept + chunk);
        const std::size_t got = std::fread(buffer_.data() + kept, 1, chunk, file_);
        buffer_.resize(kept + got);
        text_ = buffer_;
        total_ += got;
        if (total_ > maximumRecordBytes) throw ReadFailure{};
        if (got == 0 && std::ferror(file_)) throw ReadFailure{errno ? errno : EIO};
        return got > 0;
    }

    std::string_view text_;
    std::FILE* file_ = nullptr;
    std::string buffer_;
    std::size_t at_ = 0;        // where the next line begins in text_
    std::size_t searched_ = 0;  // how much after it holds no line feed
    std::size_t total_ = 0;
};

class RecordParser {
public:
    explicit RecordParser(RecordLines& lines) : lines_(lines) {}

    SessionRecord parse() {
        parseFirstLine();
        parseHeader();
        while (const std::optional<std::string_view> line = nextLine()) parseEvent(*line);
        return std::move(record_);
    }

private:
    [[noreturn]] static void notARecord() {
        throw RecordError("this is not a session record (its first line is not '" + std::string(recordFormatName) +
                          " VERSION')");
    }

    void parseFirstLine() {
        const RecordLines::Line first = lines_.next(maximumFirstLineBytes);
        lineNumber_ = 1;
        const std::string prefix = std::string(recordFormatName) + " ";
        if (first.kind == RecordLines::Kind::End || first.kind == RecordLines::Kind::TooLong ||
            !first.text.starts_with(prefix))
            notARecord();
        const std::string_view versionText = first.text.substr(prefix.size());
        const std::optional<int> version = parseWhole<int>(versionText);
        if (!version || *version < oldestRecordFormatVersion || *version > recordFormatVersion)
            throw RecordError("record format '" + printable(versionText) +
                              "' is not known: this froze replays versions " +
                              std::to_string(oldestRecordFormatVersion) + " to " + std::to_string(recordFormatVersion));
        if (first.kind == RecordLines::Kind::Cut) cut();
        record_.version = *version;
    }

    // The next line, or nullopt at the end of the record.
    std::optional<std::string_view> nextLine() {
        const RecordLines::Line line = lines_.next(maximumLineBytes);
        if (line.kind == RecordLines::Kind::End) return std::nullopt;
        ++lineNumber_;
        if (line.kind == RecordLines::Kind::TooLong)
            fail("longer than " + std::to_string(maximumLineBytes / 1024) + " KiB: no line of a record");
        if (line.kind == RecordLines::Kind::Cut) cut();
        return line.text;
    }

    // A header line that must be there.
    std::string_view headerLine(const std::string& expected) {
        const std::optional<std::string_view> line = nextLine();
        if (!line) {
            ++lineNumber_;
            fail("missing: expected " + expected);
        }
        return *line;
    }

    [[noreturn]] void cut() const {
        throw RecordError("the record is cut in the middle of line " + std::to_string(lineNumber_));
    }

    [[noreturn]] void fail(const std::string& problem) const {
        throw RecordError("line " + std::to_string(lineNumber_) + ": " + problem);
    }

    void parseHeader() {
        const std::string_view opl = headerLine("'opl nuked' or 'opl mame'");
        if (opl == "opl nuked") {
            record_.opl = OplCore::Nuked;
        } else if (opl == "opl mame") {
            record_.opl = OplCore::Mame;
        } else {
            fail("expected 'opl nuked' or 'opl mame'");
        }
        // A leap second's clock reads 23:59:60.
        const std::string expected = "'start SECONDS' with SECONDS from 0 to below 86401";
        const std::string_view start = headerLine(expected);
        // A time of day below 86401, with no more digits than the shortest text of its double.
        const std::optional<double> seconds =
            start.starts_with("start ") ? parseSeconds(start.substr(6), 86401) : std::nullopt;
        if (!seconds || *seconds == 86401 || shortestDoubleText(*seconds) != start.substr(6))
            fail("expected " + expected);
        record_.startTimeOfDay = *seconds;
    }

    void parseReadings(std::string_view line, ReadingTape& tape) {
        if (line.size() == 1) {
            tape.append("=", 1);
            return;
        }
        // A line of the first version holds one reading, which may not hold a space.
        for (std::string_view rest = line.substr(2);;) {
            const std::size_t space = record_.version == 1 ? std::string_view::npos : rest.find(' ');
            const std::optional<ReadingItem> item = parseReadingItem(rest.substr(0, space), record_.version);
            if (!item) failReadings(line.substr(0, 1));
            tape.append(item->value, item->repeats);
            if (space == std::string_view::npos) return;
            rest.remove_prefix(space + 1);
        }
    }

    [[noreturn]] void failReadings(std::string_view kind) const {
        const std::string name(kind);
        if (record_.version == 1) fail("expected '" + name + "' or '" + name + " SECONDS' with SECONDS from 0 to 1e9");
        fail("expected '" + name + "' followed by readings: '=', '+N' or '-N' microseconds, or SECONDS from 0 to 1e9");
    }

    void parseEvent(std::string_view line) {
        if (record_.endStatus) fail("nothing may follow the 'end' line");
        const std::string_view kind = line.substr(0, line.find(' '));
        if (record_.stop && kind != "end" && kind != "d")
            fail("only trace readings and 'end' may follow the 'stop' line");
        // Nearly every line is one of readings.
        if (kind == "t") return parseReadings(line, record_.readings);
        if (kind == "d") return parseReadings(line, record_.traceReadings);
        const std::vector<std::string_view> parts = words(line, 4);
        if (kind == "key") {
            parseKeyLine(words(line, 3));
        } else if (kind == "file") {
            parseFileLine(parts);
        } else if (kind == "stop") {
            parseStopLine(words(line, 2));
        } else if (kind == "end") {
            const std::optional<int> status = parts.size() == 2 ? parseWhole<int>(parts[1]) : std::nullopt;
            if (!status || *status > 255) fail("expected 'end STATUS'");
            record_.endStatus = *status;
        } else {
            fail("unknown event '" + printable(kind) + "'");
        }
    }

    void parseKeyLine(const std::vector<std::string_view>& parts) {
        const std::optional<std::uint64_t> call =
            parts.size() == 3 ? parseWhole<std::uint64_t>(parts[1]) : std::nullopt;
        if (!call || *call < 1) fail("expected 'key CALL TOKEN'");
        if (lastKeyCall_ && *call < *lastKeyCall_)
            fail("input call " + std::to_string(*call) + " comes after call " + std::to_string(*lastKeyCall_));
        const std::optional<Key> key = parseKey(parts[2]);
        if (!key) fail("unknown key '" + printable(parts[2]) + "'");
        record_.keys.append(*call, *key);
        lastKeyCall_ = *call;
    }

    void parseFileLine(const std::vector<std::string_view>& parts) {
        const std::optional<std::int64_t> size = parts.size() == 4 ? parseWhole<std::int64_t>(parts[1]) : std::nullopt;
        const std::optional<std::uint32_t> crc = parts.size() == 4 ? parseCrc(parts[2]) : std::nullopt;
        const std::optional<std::string> name = parts.size() == 4 ? unescapeName(parts[3]) : std::nullopt;
        if (!size || !crc || !name || name->empty()) fail("expected 'file SIZE CRC32 NAME'");
        record_.files.append(*name, {*size, *crc});
    }

    void parseStopLine(const std::vector<std::string_view>& parts) {
        const std::optional<std::uint64_t> call =
            parts.size() == 2 ? parseWhole<std::uint64_t>(parts[1]) : std::nullopt;
        if (!call || *call < 1) fail("expected 'stop CALL'");
        if (lastKeyCall_ && *call < *lastKeyCall_)
            fail("the session stops before input call " + std::to_string(*lastKeyCall_));
        record_.stop = *call;
    }

    RecordLines& lines_;
    std::size_t lineNumber_ = 0;
    std::optional<std::uint64_t> lastKeyCall_;
    SessionRecord record_;
};

// The reading that an item of a record stands for, at the current time `current`.
double readingOf(std::string_view item, double current) {
    if (item == "=") return current;
    if (item[0] != '+' && item[0] != '-') return *parseDecimal(item);
    const auto micros = static_cast<double>(*parseWhole<std::uint64_t>(item.substr(1)));
    const double base = std::round(current * microsecondsPerSecond);
    // Only a record made by hand leaves the range a clock can read.
    const double reading = (item[0] == '+' ? base + micros : base - micros) / microsecondsPerSecond;
    return std::clamp(reading, 0.0, maximumProgramSeconds);
}

}  // namespace

void ByteBlocks::append(std::string_view piece) {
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
    const bool relative = item[0] == '=' || item[0] == '+' || item[0] == '-';
    if (runLength_ > 0 && relative && item == runItem_) {
        runLength_ += repeats;
        return;
    }
    closeRun();
    runItem_ = item;
    runLength_ = repeats;
}

void ReadingTape::closeRun() {
    if (runLength_ == 0) return;
    if (runLength_ > 1) runItem_ += "*" + std::to_string(runLength_);
    runItem_ += ' ';
    items_.append(runItem_);
    runLength_ = 0;
}

bool ReadingTape::usedUp() const {
    ByteBlocks::Cursor at = at_;
    return repeatsLeft_ == 0 && runLength_ == 0 && items_.rest(at).empty();
}

std::optional<double> ReadingTape::next(double current) {
    if (repeatsLeft_ == 0) {
        closeRun();
        const std::string_view rest = items_.rest(at_);
        if (rest.empty()) return std::nullopt;
        const std::string_view text = rest.substr(0, rest.find(' '));
        at_.offset += text.size() + 1;
        const std::size_t star = text.find('*');
        item_ = text.substr(0, star);
        repeatsLeft_ = star == std::string_view::npos ? 1 : *parseWhole<std::uint64_t>(text.substr(star + 1));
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

Key KeyTape::take() {
    const std::string_view entry = entries_.rest(at_);
    std::string_view rest = entry;
    readVarint(rest);
    const auto length = static_cast<unsigned char>(rest.front());
    Key key(rest.substr(1, length));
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
    ByteBlocks::Cursor& at = resumeAt_[name];
    for (std::string_view entry = entries_.rest(at); !entry.empty(); entry = entries_.rest(at)) {
        std::string_view rest = entry;
        FileFingerprint fingerprint;
        fingerprint.size = static_cast<std::int64_t>(readVarint(rest));
        fingerprint.crc32 = static_cast<std::uint32_t>(readVarint(rest));
        const auto length = static_cast<std::size_t>(readVarint(rest));
        const bool same = rest.substr(0, length) == name;
        at.offset += entry.size() - rest.size() + length;
        if (same) return fingerprint;
    }
    return std::nullopt;
}

std::string_view oplName(OplCore core) { return core == OplCore::Mame ? "mame" : "nuked"; }

SessionRecord parseSessionRecord(std::string_view text) {
    RecordLines lines(text);
    return RecordParser(lines).parse();
}

SessionRecord loadSessionRecord(const std::string& path) {
    const std::string shownPath = printablePath(path);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) throw RecordError("cannot read the record '" + shownPath + "': " + std::strerror(errno));
    try {
        RecordLines lines(file);
        SessionRecord record = RecordParser(lines).parse();
        std::fclose(file);
        return record;
    } catch (const ReadFailure& failure) {
        std::fclose(file);
        if (failure.error == 0) throw RecordError("the record '" + shownPath + "' is longer than 512 MiB");
        throw RecordError("cannot read the record '" + shownPath + "': " + std::strerror(failure.error));
    } catch (const RecordError& problem) {
        std::fclose(file);
        throw RecordError("cannot replay '" + shownPath + "': " + problem.what());
    } catch (...) {
        std::fclose(file);
        throw;
    }
}

void SessionRecordWriter::header(OplCore opl, double startTimeOfDay) {
    line(std::string(recordFormatName) + " " + std::to_string(recordFormatVersion));
    line("opl " + std::string(oplName(opl)));
    line("start " + shortestDoubleText(startTimeOfDay));
}

void SessionRecordWriter::PendingReadings::add(double value, double current) {
    std::string item = "=";
    if (value != current) {
        // A reading of whole microseconds is written as its distance from the current time.
        const double micros = std::round(value * microsecondsPerSecond);
        const double base = std::round(current * microsecondsPerSecond);
        if (micros / microsecondsPerSecond == value && std::abs(micros - base) <= maximumMicroseconds) {
            const auto distance = static_cast<std::int64_t>(micros - base);
            item = (distance < 0 ? "-" : "+") + std::to_string(distance < 0 ? -distance : distance);
        } else {
            item = shortestDoubleText(value);
        }
    }
    // Equal readings in a row are one item; the same relative step in a row too.
    const bool relative = item[0] == '=' || item[0] == '+' || item[0] == '-';
    if (runLength_ > 0 && relative && item == runItem_) {
        ++runLength_;
        return;
    }
    closeRun();
    runItem_ = std::move(item);
    runLength_ = 1;
}

void SessionRecordWriter::PendingReadings::closeRun() {
    if (runLength_ == 0) return;
    text_ += ' ';
    text_ += runItem_;
    if (runLength_ > 1) text_ += "*" + std::to_string(runLength_);
    runLength_ = 0;
}

std::string SessionRecordWriter::PendingReadings::takeLine() {
    closeRun();
    if (text_.empty()) return {};
    // One reading at the current time is the bare kind, as in the first version.
    std::string line = text_ == " =" ? std::string(1, kind_) : kind_ + text_;
    text_.clear();
    return line;
}

void SessionRecordWriter::add(PendingReadings& pending, double value, double current) {
    pending.add(value, current);
    if (pending.tooLong()) writePending();
}

void SessionRecordWriter::writePending() {
    for (PendingReadings* pending : {&readings_, &traceReadings_})
        if (const std::string text = pending->takeLine(); !text.empty()) line(text);
}

void SessionRecordWriter::key(std::uint64_t call, const Key& key) {
    writePending();
    line("key " + std::to_string(call) + " " + tokenOfKey(key));
}

void SessionRecordWriter::file(const std::string& name, const FileFingerprint& fingerprint) {
    writePending();
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08x", fingerprint.crc32);
    line("file " + std::to_string(fingerprint.size) + " " + crc + " " + escapeName(name));
}

void SessionRecordWriter::stop(std::uint64_t call) {
    writePending();
    line("stop " + std::to_string(call));
}

void SessionRecordWriter::end(int status) {
    writePending();
    line("end " + std::to_string(status));
}

void SessionRecordWriter::line(const std::string& text) {
    if (!ok_) return;
    ok_ = std::fputs(text.c_str(), out_) >= 0 && std::fputc('\n', out_) != EOF && std::fflush(out_) == 0;
}

}  // namespace froze
