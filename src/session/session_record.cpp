#include "session/session_record.h"

#include <charconv>
#include <cstring>
#include <type_traits>

#include "common/number_text.h"
#include "common/whole_file.h"
#include "machine/key_names.h"

namespace froze {

namespace {

// A day of play in a window makes a few hundred MiB; past this a file is not one of ours.
constexpr std::size_t maximumRecordBytes = 512u * 1024 * 1024;
// Thirty years of program time: far beyond any session, and still exact to the microsecond.
constexpr double maximumProgramSeconds = 1e9;

template <typename Number>
std::optional<Number> parseNumber(std::string_view text, int base = 10) {
    if constexpr (std::is_floating_point_v<Number>) {
        return parseDecimal(text);
    } else {
        Number value{};
        const char* end = text.data() + text.size();
        const std::from_chars_result result = std::from_chars(text.data(), end, value, base);
        if (text.empty() || result.ec != std::errc{} || result.ptr != end) return std::nullopt;
        return value;
    }
}

// Control characters and the backslash are written as \xHH, so that a name is one line.
std::string escapeName(std::string_view name) {
    std::string text;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '\\') {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            text += escaped;
        } else {
            text += c;
        }
    }
    return text;
}

std::optional<std::string> unescapeName(std::string_view text) {
    std::string name;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            name += text[i];
            continue;
        }
        const std::string_view escape = text.substr(i + 1, 3);  // xHH
        const std::optional<unsigned> byte =
            escape.size() == 3 && escape[0] == 'x' ? parseNumber<unsigned>(escape.substr(1), 16) : std::nullopt;
        if (!byte) return std::nullopt;
        name += static_cast<char>(*byte);
        i += 3;
    }
    return name;
}

// "chr:N" and "ext:N" name the keys that have no name of their own, as tokenOfKey writes them.
std::optional<Key> parseKey(std::string_view token) {
    if (std::optional<Key> key = keyFromToken(token)) return key;
    for (const std::string_view prefix : {std::string_view("chr:"), std::string_view("ext:")}) {
        if (!token.starts_with(prefix)) continue;
        const std::optional<unsigned> code = parseNumber<unsigned>(token.substr(prefix.size()));
        if (!code || *code > 255) return std::nullopt;
        const char c = static_cast<char>(*code);
        return prefix == "chr:" ? Key(1, c) : extendedKey(c);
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

class RecordParser {
public:
    explicit RecordParser(std::string_view text) : text_(text) {}

    SessionRecord parse() {
        const std::optional<std::string_view> first = nextLine();
        if (!first || !first->starts_with(std::string(recordFormatName) + " "))
            throw RecordError("this is not a session record (its first line is not '" + std::string(recordFormatName) +
                              " VERSION')");
        const std::optional<int> version = parseNumber<int>(first->substr(recordFormatName.size() + 1));
        if (!version || *version != recordFormatVersion)
            throw RecordError("record format '" + std::string(first->substr(recordFormatName.size() + 1)) +
                              "' is not known: this froze replays version " + std::to_string(recordFormatVersion));
        if (!text_.ends_with('\n'))
            throw RecordError("the record is cut in the middle of line " + std::to_string(countLines()));
        parseHeader();
        while (const std::optional<std::string_view> line = nextLine()) parseEvent(*line);
        return std::move(record_);
    }

private:
    std::optional<std::string_view> nextLine() {
        if (at_ >= text_.size()) return std::nullopt;
        std::size_t end = text_.find('\n', at_);
        if (end == std::string_view::npos) end = text_.size();
        std::string_view line = text_.substr(at_, end - at_);
        at_ = end + 1;
        ++lineNumber_;
        if (line.ends_with('\r')) line.remove_suffix(1);
        return line;
    }

    std::size_t countLines() const {
        std::size_t lines = 1;
        for (const char c : text_) lines += c == '\n';
        return lines;
    }

    [[noreturn]] void fail(const std::string& problem) const {
        throw RecordError("line " + std::to_string(lineNumber_) + ": " + problem);
    }

    void parseHeader() {
        const std::optional<std::string_view> opl = nextLine();
        if (opl == "opl nuked") {
            record_.opl = OplCore::Nuked;
        } else if (opl == "opl mame") {
            record_.opl = OplCore::Mame;
        } else {
            fail("expected 'opl nuked' or 'opl mame'");
        }
        const std::optional<std::string_view> start = nextLine();
        const std::optional<double> seconds =
            start && start->starts_with("start ") ? parseNumber<double>(start->substr(6)) : std::nullopt;
        // A leap second's clock reads 23:59:60.
        if (!seconds || !(*seconds >= 0 && *seconds < 86401))
            fail("expected 'start SECONDS' with SECONDS from 0 to 86400");
        record_.startTimeOfDay = *seconds;
    }

    std::optional<double> clockValue(const std::vector<std::string_view>& parts) const {
        if (parts.size() == 1) return std::nullopt;
        const std::optional<double> value = parseNumber<double>(parts[1]);
        if (parts.size() > 2 || !value || !(*value >= 0 && *value <= maximumProgramSeconds))
            fail("expected '" + std::string(parts[0]) + "' or '" + std::string(parts[0]) +
                 " SECONDS' with SECONDS from 0 to 1e9");
        return value;
    }

    void parseEvent(std::string_view line) {
        if (record_.endStatus) fail("nothing may follow the 'end' line");
        const std::vector<std::string_view> parts = words(line, 4);
        const std::string_view kind = parts[0];
        if (record_.stop && kind != "end" && kind != "d")
            fail("only trace readings and 'end' may follow the 'stop' line");
        if (kind == "t") {
            record_.readings.push_back(clockValue(words(line, 3)));
        } else if (kind == "d") {
            record_.traceReadings.push_back(clockValue(words(line, 3)));
        } else if (kind == "key") {
            parseKeyLine(words(line, 3));
        } else if (kind == "file") {
            parseFileLine(parts);
        } else if (kind == "stop") {
            parseStopLine(words(line, 2));
        } else if (kind == "end") {
            const std::optional<int> status = parts.size() == 2 ? parseNumber<int>(parts[1]) : std::nullopt;
            if (!status || *status < 0 || *status > 255) fail("expected 'end STATUS'");
            record_.endStatus = *status;
        } else {
            fail("unknown event '" + std::string(kind) + "'");
        }
    }

    void parseKeyLine(const std::vector<std::string_view>& parts) {
        const std::optional<std::uint64_t> call =
            parts.size() == 3 ? parseNumber<std::uint64_t>(parts[1]) : std::nullopt;
        if (!call || *call < 1) fail("expected 'key CALL TOKEN'");
        if (!record_.keys.empty() && *call < record_.keys.back().call)
            fail("input call " + std::to_string(*call) + " comes after call " +
                 std::to_string(record_.keys.back().call));
        const std::optional<Key> key = parseKey(parts[2]);
        if (!key) fail("unknown key '" + std::string(parts[2]) + "'");
        record_.keys.push_back({*call, *key});
    }

    void parseFileLine(const std::vector<std::string_view>& parts) {
        const std::optional<std::int64_t> size = parts.size() == 4 ? parseNumber<std::int64_t>(parts[1]) : std::nullopt;
        const std::optional<std::uint32_t> crc =
            parts.size() == 4 && parts[2].size() == 8 ? parseNumber<std::uint32_t>(parts[2], 16) : std::nullopt;
        const std::optional<std::string> name = parts.size() == 4 ? unescapeName(parts[3]) : std::nullopt;
        if (!size || *size < 0 || !crc || !name || name->empty()) fail("expected 'file SIZE CRC32 NAME'");
        record_.files.push_back({*name, {*size, *crc}});
    }

    void parseStopLine(const std::vector<std::string_view>& parts) {
        const std::optional<std::uint64_t> call =
            parts.size() == 2 ? parseNumber<std::uint64_t>(parts[1]) : std::nullopt;
        if (!call || *call < 1) fail("expected 'stop CALL'");
        if (!record_.keys.empty() && *call < record_.keys.back().call)
            fail("the session stops before input call " + std::to_string(record_.keys.back().call));
        record_.stop = *call;
    }

    std::string_view text_;
    std::size_t at_ = 0;
    std::size_t lineNumber_ = 0;
    SessionRecord record_;
};

}  // namespace

std::string_view oplName(OplCore core) { return core == OplCore::Mame ? "mame" : "nuked"; }

SessionRecord parseSessionRecord(std::string_view text) { return RecordParser(text).parse(); }

SessionRecord loadSessionRecord(const std::string& path) {
    const WholeFile file = readWholeFile(path, maximumRecordBytes);
    if (file.error) throw RecordError("cannot read the record '" + path + "': " + std::strerror(file.error));
    if (file.tooLong) throw RecordError("the record '" + path + "' is longer than 512 MiB");
    try {
        return parseSessionRecord(file.bytes);
    } catch (const RecordError& problem) {
        throw RecordError("cannot replay '" + path + "': " + problem.what());
    }
}

void SessionRecordWriter::header(OplCore opl, double startTimeOfDay) {
    line(std::string(recordFormatName) + " " + std::to_string(recordFormatVersion));
    line("opl " + std::string(oplName(opl)));
    line("start " + shortestDoubleText(startTimeOfDay));
}

void SessionRecordWriter::clockLine(std::string_view kind, std::optional<double> value) {
    line(value ? std::string(kind) + " " + shortestDoubleText(*value) : std::string(kind));
}

void SessionRecordWriter::key(std::uint64_t call, const Key& key) {
    line("key " + std::to_string(call) + " " + tokenOfKey(key));
}

void SessionRecordWriter::file(const std::string& name, const FileFingerprint& fingerprint) {
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08x", fingerprint.crc32);
    line("file " + std::to_string(fingerprint.size) + " " + crc + " " + escapeName(name));
}

void SessionRecordWriter::stop(std::uint64_t call) { line("stop " + std::to_string(call)); }

void SessionRecordWriter::end(int status) { line("end " + std::to_string(status)); }

void SessionRecordWriter::line(const std::string& text) {
    if (!ok_) return;
    ok_ = std::fputs(text.c_str(), out_) >= 0 && std::fputc('\n', out_) != EOF && std::fflush(out_) == 0;
}

}  // namespace froze
