#include "session/session_record.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <vector>

#include "common/escaped_text.h"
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
// How much of a record file is read at a time.
constexpr std::size_t pieceBytes = 64 * 1024;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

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

// Seconds as the writer writes them, and only so: the shortest text that reads back as the same
// double, without a sign, and within range.
std::optional<double> parseSeconds(std::string_view text, double maximum) {
    if (text.empty() || !isDigit(text[0])) return std::nullopt;
    const std::optional<double> value = parseDecimal(text);
    if (!value || !(*value >= 0 && *value <= maximum) || shortestDoubleText(*value) != text) return std::nullopt;
    return value;
}

// The writer escapes control characters and the backslash, in lower case, and nothing else.
bool needsEscape(unsigned char byte) { return isControlByte(byte) || byte == '\\'; }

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

[[noreturn]] void notARecord() {
    throw RecordError("this is not a session record (its first line is not '" + std::string(recordFormatName) +
                      " VERSION')");
}

[[noreturn]] void failAt(std::size_t lineNumber, const std::string& problem) {
    throw RecordError("line " + std::to_string(lineNumber) + ": " + problem);
}

const std::string firstLinePrefix = std::string(recordFormatName) + " ";
const std::string oplExpected = "'opl nuked' or 'opl mame'";
// A leap second's clock reads 23:59:60.
const std::string startExpected = "'start SECONDS' with SECONDS from 0 to below 86401";

// Checks one whole line of a record, the `lineNumber`-th, into what the lines before it made.
class LineParser {
public:
    LineParser(SessionRecord& record, std::size_t lineNumber, std::optional<std::uint64_t>& lastKeyCall)
        : record_(record), lineNumber_(lineNumber), lastKeyCall_(lastKeyCall) {}

    void parse(std::string_view line) {
        if (lineNumber_ == 1) return parseFirstLine(line);
        if (lineNumber_ == 2) return parseOpl(line);
        if (lineNumber_ == 3) return parseStart(line);
        parseEvent(line);
    }

private:
    [[noreturn]] void fail(const std::string& problem) const { failAt(lineNumber_, problem); }

    void parseFirstLine(std::string_view line) {
        if (!line.starts_with(firstLinePrefix)) notARecord();
        const std::string_view versionText = line.substr(firstLinePrefix.size());
        const std::optional<int> version = parseWhole<int>(versionText);
        if (!version || *version < oldestRecordFormatVersion || *version > recordFormatVersion)
            throw RecordError("record format " + quote(versionText) + " is not known: this froze replays versions " +
                              std::to_string(oldestRecordFormatVersion) + " to " + std::to_string(recordFormatVersion));
        record_.version = *version;
    }

    void parseOpl(std::string_view line) {
        if (line == "opl nuked") {
            record_.opl = OplCore::Nuked;
        } else if (line == "opl mame") {
            record_.opl = OplCore::Mame;
        } else {
            fail("expected " + oplExpected);
        }
    }

    void parseStart(std::string_view line) {
        const std::optional<double> seconds =
            line.starts_with("start ") ? parseSeconds(line.substr(6), 86401) : std::nullopt;
        if (!seconds || *seconds == 86401) fail("expected " + startExpected);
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
            fail("unknown event " + quote(kind));
        }
    }

    void parseKeyLine(const std::vector<std::string_view>& parts) {
        const std::optional<std::uint64_t> call =
            parts.size() == 3 ? parseWhole<std::uint64_t>(parts[1]) : std::nullopt;
        if (!call || *call < 1) fail("expected 'key CALL TOKEN'");
        if (lastKeyCall_ && *call < *lastKeyCall_)
            fail("input call " + std::to_string(*call) + " comes after call " + std::to_string(*lastKeyCall_));
        const std::optional<Key> key = parseKey(parts[2]);
        if (!key) fail("unknown key " + quote(parts[2]));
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

    SessionRecord& record_;
    std::size_t lineNumber_;
    std::optional<std::uint64_t>& lastKeyCall_;
};

}  // namespace

void SessionRecordReader::read(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t feed = bytes.find('\n');
        const std::string_view piece = bytes.substr(0, feed);
        // A line is refused as soon as it is too long, before its line feed is read.
        if (partial_.size() + piece.size() > longestLine(lines_ + 1)) tooLong(lines_ + 1);
        if (feed == std::string_view::npos) {
            partial_ += piece;
            return;
        }
        if (partial_.empty()) {
            takeLine(piece);
        } else {
            std::string line = std::move(partial_);
            partial_.clear();
            line += piece;
            takeLine(line);
        }
        bytes.remove_prefix(feed + 1);
    }
}

SessionRecord SessionRecordReader::finish() && {
    if (!partial_.empty()) {
        // A first line without its line feed may be a longer version cut short.
        if (lines_ == 0 && !partial_.starts_with(firstLinePrefix)) notARecord();
        throw RecordError("the record is cut in the middle of line " + std::to_string(lines_ + 1));
    }
    if (lines_ == 0) notARecord();
    if (lines_ < 3) failAt(lines_ + 1, "missing: expected " + (lines_ == 1 ? oplExpected : startExpected));
    return std::move(record_);
}

std::size_t SessionRecordReader::longestLine(std::size_t lineNumber) {
    return lineNumber == 1 ? maximumFirstLineBytes : maximumLineBytes;
}

void SessionRecordReader::tooLong(std::size_t lineNumber) {
    if (lineNumber == 1) notARecord();
    failAt(lineNumber, "longer than " + std::to_string(maximumLineBytes / 1024) + " KiB: no line of a record");
}

void SessionRecordReader::takeLine(std::string_view line) {
    ++lines_;
    if (line.ends_with('\r')) line.remove_suffix(1);
    LineParser(record_, lines_, lastKeyCall_).parse(line);
}

SessionRecord parseSessionRecord(std::string_view text) {
    SessionRecordReader reader;
    reader.read(text);
    return std::move(reader).finish();
}

SessionRecord loadSessionRecord(const std::string& path) {
    const std::string shownPath = escaped(path, quotedPath);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) throw RecordError("cannot read the record '" + shownPath + "': " + std::strerror(errno));
    try {
        SessionRecordReader reader;
        std::string piece(pieceBytes, '\0');
        std::size_t total = 0;
        while (const std::size_t got = std::fread(piece.data(), 1, piece.size(), file)) {
            total += got;
            if (total > maximumRecordBytes) throw ReadFailure{};
            reader.read(std::string_view(piece).substr(0, got));
        }
        if (std::ferror(file)) throw ReadFailure{errno ? errno : EIO};
        SessionRecord record = std::move(reader).finish();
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

}  // namespace froze
