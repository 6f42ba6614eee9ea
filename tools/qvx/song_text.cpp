/*
 * Turns song sources into the bytes of song files, and such bytes back into sources. Compiling
 * first reads all lines, keeping each track's event words as tokens, then parses every track into
 * a column of 16-bit entries, and at last writes the header and the columns interleaved row by
 * row. Printing checks the header, takes the columns apart again and words each so that the parser
 * reads the same entries back. Both directions share the rules for rests, repeats and raw values,
 * so a change to one usually needs its match in the other. Mistakes are thrown as SongTextError.
 */
#include "song_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "game/music/song_format.h"

namespace froze::qvx {

namespace {

// Nested repeats could ask for any number of entries; far more than a table holds is a mistake.
constexpr std::size_t maxSourceEntries = 1'000'000;
// Bounds the counts read from a source and also the runs that countedRuns joins, so that a printed
// count can be read back.
constexpr int maxRepeat = 10'000;
// Each bracket level is one level of recursion; a bound keeps a hostile source off the stack's end.
constexpr int maxNesting = 64;
constexpr std::size_t tokensPerPrintedLine = 16;

// A word with the line it stood on, since events are parsed only after the whole source has been
// read and a mistake must still name its line.
struct Token {
    std::string text;
    int line;
};

// `tokens` gathers while the lines are read; `entries` is made from it once at the end. A track
// without a 'voice' line keeps eight zeros, one without 'enabled' stays on.
struct TrackSource {
    int line = 0;
    std::array<std::int16_t, 8> voice{};  // in file order: carrier, then modulator
    std::int16_t enabled = 1;
    std::vector<Token> tokens;
    std::vector<std::int16_t> entries;
};

// The line is kept for mistakes that show only later, such as 'entries' being too small for a
// track.
struct Setting {
    long value = 0;
    int line = 0;
};

// Lines count from 1, so a versionLine of 0 means that no version was given and the newest stands.
// An empty length or entries is worked out from the tracks; an empty tail adds no byte.
struct SongSource {
    std::uint32_t versionBits = std::bit_cast<std::uint32_t>(newestVersion);
    int versionLine = 0;
    std::optional<Setting> length, entries, tail;
    std::vector<TrackSource> tracks;
};

std::string lowered(std::string_view text) {
    std::string result(text);
    // tolower is undefined for negative values, which bytes above 127 can be as plain char; hence
    // the cast to unsigned char.
    for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

// Reads decimal or 0x numbers with an optional sign, so "-0x10" gives -16. The number must fill
// the text: "12a", an empty text and a value too large for long long give nothing.
std::optional<long long> parseNumber(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    // A bare "0x" is not taken as hexadecimal; it is read as decimal, stops at the x and is
    // refused.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return negative ? -value : value;
}

// Checks the range while the value is still a long long, so that callers can narrow the result
// without losing any of it.
long long numberIn(const Token& token, long long low, long long high, std::string_view what) {
    const std::optional<long long> value = parseNumber(token.text);
    if (!value || *value < low || *value > high)
        throw SongTextError(token.line, std::string(what) + " must be a number from " + std::to_string(low) + " to " +
                                            std::to_string(high) + ", not '" + token.text + "'");
    return *value;
}

std::int16_t int16In(const Token& token, std::string_view what) {
    return static_cast<std::int16_t>(numberIn(token, -32768, 32767, what));
}

// Register values may be written as unsigned 16-bit numbers too.
std::int16_t registerValueIn(const Token& token) {
    // Values above 32767 keep their 16 bits but turn negative: 65535 is stored as -1. hexValue
    // prints them unsigned again.
    return static_cast<std::int16_t>(numberIn(token, -32768, 65535, "a voice value"));
}

// Expects a word in lower case. Flats are respelled as sharps first, because "db" and "c#" share
// one code; an unknown word gives nothing, and the caller reports it.
std::optional<std::int16_t> noteCode(std::string_view word) {
    static constexpr std::pair<std::string_view, std::string_view> flats[] = {
        {"db", "c#"}, {"eb", "d#"}, {"gb", "f#"}, {"ab", "g#"}, {"bb", "a#"}};
    for (const auto& [flat, sharp] : flats)
        if (word == flat) word = sharp;
    for (const Note& note : notes)
        if (word == note.name) return note.code;
    return std::nullopt;
}

// Cuts off the comment after ';' and splits the rest at blanks. Brackets need no blanks around
// them: "[c d]*2" gives "[", "c", "d" and "]*2". The carriage return counts as a blank, so sources
// with Windows line ends read the same.
std::vector<Token> tokensOfLine(std::string_view line, int lineNumber) {
    std::string spaced;
    for (const char c : line.substr(0, line.find(';'))) {
        if (c == '[') {
            spaced += " [ ";
        } else if (c == ']') {
            // No blank after it, so that a repeat count stays in the same token as its bracket.
            spaced += " ]";
        } else {
            spaced += c;
        }
    }
    std::vector<Token> tokens;
    std::size_t start = 0;
    while ((start = spaced.find_first_not_of(" \t\r", start)) != std::string::npos) {
        // The last word has no blank after it; find_first_of then gives npos, which min turns into
        // the end of the text.
        const std::size_t end = std::min(spaced.find_first_of(" \t\r", start), spaced.size());
        tokens.push_back({spaced.substr(start, end - start), lineNumber});
        start = end;
    }
    return tokens;
}

// Turns one track's tokens into its column of entries, with one call of parseSequence for each
// bracket level. Position, step length and nesting run on through all levels, so a parser is good
// for one parse. It refers to the tokens without copying them, and they must outlive it.
class EventParser {
public:
    explicit EventParser(const std::vector<Token>& tokens) : tokens_(tokens) {}

    std::vector<std::int16_t> parse() {
        std::vector<std::int16_t> entries;
        parseSequence(entries, nullptr);
        return entries;
    }

private:
    // Takes the next token whatever it is and leaves it to the caller to refuse one that is not a
    // number. The number may stand on a later line than its command.
    const Token& parameterOf(const Token& command) {
        if (next_ >= tokens_.size())
            throw SongTextError(command.line, "'" + command.text + "' needs a number after it");
        return tokens_[next_++];
    }

    // Every entry passes through here, those of inner groups too, so nested repeats stop at the
    // limit at whatever level reaches it. In "[[c*10000]*100]*2" the outer group just holds its
    // 1,000,000 entries, and the first entry of its second copy throws.
    void append(std::vector<std::int16_t>& entries, std::int16_t value, int line) {
        if (entries.size() >= maxSourceEntries) throw SongTextError(line, "the song is far too long");
        entries.push_back(value);
    }

    // "word*N" repeats the word N times.
    static std::pair<std::string, int> splitRepeat(const Token& token) {
        // "C*4" gives "c" and 4. "c*" leaves an empty count, which numberIn refuses.
        const std::size_t star = token.text.find('*');
        if (star == std::string::npos) return {lowered(token.text), 1};
        const Token count{token.text.substr(star + 1), token.line};
        return {lowered(token.text.substr(0, star)), static_cast<int>(numberIn(count, 1, maxRepeat, "a repeat count"))};
    }

    // Appends entries up to the ']' that closes this level, or to the end of the tokens at the
    // outermost level, where `opening` is null. The closing bracket leaves its count in
    // groupRepeat_ for the caller.
    void parseSequence(std::vector<std::int16_t>& entries, const Token* opening) {
        while (next_ < tokens_.size()) {
            const Token& token = tokens_[next_++];
            if (token.text == "[") {
                if (nesting_ == maxNesting)
                    throw SongTextError(token.line, "brackets nest at most " + std::to_string(maxNesting) + " deep");
                // The count is known only at the closing bracket, so the group is collected apart
                // and copied afterwards. Its tokens are read once: an "r" in it has the same
                // length in every copy, even if a later 'step' in the group changes the length.
                std::vector<std::int16_t> group;
                ++nesting_;
                parseSequence(group, &token);
                --nesting_;
                // Groups inside this one have set groupRepeat_ as well, but this group's own
                // bracket came last.
                const int times = groupRepeat_;
                for (int i = 0; i < times; ++i)
                    for (const std::int16_t entry : group) append(entries, entry, token.line);
                continue;
            }
            if (token.text.starts_with("]")) {
                if (!opening) throw SongTextError(token.line, "']' without a '[' before it");
                // "]" alone counts once; "]*3" and "]3" both give 3.
                groupRepeat_ = token.text == "]"
                                   ? 1
                                   : static_cast<int>(
                                         numberIn({token.text.substr(token.text.starts_with("]*") ? 2 : 1), token.line},
                                                  1, maxRepeat, "a repeat count"));
                return;
            }
            parseWord(entries, token);
        }
        if (opening) throw SongTextError(opening->line, "'[' without a ']' after it");
    }

    // Words with a number after them come first and return; what is left may carry a repeat count.
    // So "rest*2" is an unknown word, while "r*2" is not.
    void parseWord(std::vector<std::int16_t>& entries, const Token& token) {
        const std::string word = lowered(token.text);
        if (word == "|") return;
        if (word == "end") return append(entries, endOfSong, token.line);
        if (word == "block" || word == "step" || word == "rest" || word == "raw") {
            const Token& parameter = parameterOf(token);
            const std::int16_t value = int16In(parameter, "'" + word + "'");
            // Writes the value alone and leaves stepLength_ as it is, even if the value is the
            // code of a command.
            if (word == "raw") return append(entries, value, token.line);
            if (word == "step") stepLength_ = value;
            // A command fills two rows of the column: its code, and its number in the row below.
            append(entries, word == "block" ? setBlock : word == "step" ? setStepLength : rest, token.line);
            return append(entries, value, parameter.line);
        }
        if (word == "wave") {
            const Token& parameter = parameterOf(token);
            // The range is shifted by the bias, so that the sum stored below still fits 16 bits.
            const long long value = numberIn(parameter, -32768 - waveformBias, 32767 - waveformBias, "'wave'");
            append(entries, setWaveform, token.line);
            return append(entries, static_cast<std::int16_t>(value + waveformBias), parameter.line);
        }
        const auto [name, times] = splitRepeat(token);
        if (name == "r") {
            // After "step 6", "r*3" gives six entries: the rest code and 6, three times over.
            for (int i = 0; i < times; ++i) {
                append(entries, rest, token.line);
                append(entries, stepLength_, token.line);
            }
            return;
        }
        std::optional<std::int16_t> code = name == "-" ? std::optional<std::int16_t>(emptyEntry) : noteCode(name);
        if (!code) throw SongTextError(token.line, "unknown word '" + token.text + "'");
        for (int i = 0; i < times; ++i) append(entries, *code, token.line);
    }

    const std::vector<Token>& tokens_;
    std::size_t next_ = 0;
    int groupRepeat_ = 1;
    int nesting_ = 0;
    std::int16_t stepLength_ = 0;  // what "r" rests for: the last step length set before it
};

// With the keywords at 0, 1 and 6, the carrier's values are tokens 2 to 5 and go to voice[0] to
// voice[3]; the modulator's are tokens 7 to 10 and go to voice[4] to voice[7].
void parseVoice(TrackSource& track, const std::vector<Token>& tokens) {
    // voice carrier A B C D modulator E F G H
    if (tokens.size() != 11 || lowered(tokens[1].text) != "carrier" || lowered(tokens[6].text) != "modulator")
        throw SongTextError(tokens[0].line,
                            "a voice reads: voice carrier A B C D modulator A B C D (mode, level, attack/decay, "
                            "sustain/release)");
    for (int i = 0; i < 4; ++i) {
        track.voice[static_cast<std::size_t>(i)] = registerValueIn(tokens[static_cast<std::size_t>(2 + i)]);
        track.voice[static_cast<std::size_t>(4 + i)] = registerValueIn(tokens[static_cast<std::size_t>(7 + i)]);
    }
}

// Numbers other than 0 and 1 are kept as given, because a song file may hold them and
// printSongText writes them out.
std::int16_t parseEnabled(const std::vector<Token>& tokens) {
    if (tokens.size() != 2) throw SongTextError(tokens[0].line, "'enabled' takes one word: on, off or a number");
    const std::string word = lowered(tokens[1].text);
    if (word == "on") return 1;
    if (word == "off") return 0;
    return int16In(tokens[1], "'enabled'");
}

// The file holds the version as the bits of a float: 1.1 becomes 0x3F8CCCCD. The 0x form gives
// these bits directly, for values such as NaN that the decimal form refuses. It must be tested
// first, as strtof would read "0x10" as the number 16.
std::uint32_t parseVersion(const std::vector<Token>& tokens) {
    if (tokens.size() != 2) throw SongTextError(tokens[0].line, "'version' takes one number");
    const std::string& text = tokens[1].text;
    if (text.size() > 2 && (text.starts_with("0x") || text.starts_with("0X")))
        return static_cast<std::uint32_t>(numberIn(tokens[1], 0, 0xFFFFFFFFLL, "a version's bits"));
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(value))
        throw SongTextError(tokens[1].line, "'version' must be a number such as 1.1, not '" + text + "'");
    return std::bit_cast<std::uint32_t>(value);
}

// An optional that is already filled shows that the setting was given before, so a second one is
// refused even with the same value.
void setOnce(std::optional<Setting>& setting, const std::vector<Token>& tokens, long low, long high) {
    const std::string& name = tokens[0].text;
    if (setting) throw SongTextError(tokens[0].line, "'" + name + "' is given twice");
    if (tokens.size() != 2) throw SongTextError(tokens[0].line, "'" + name + "' takes one number");
    setting = Setting{static_cast<long>(numberIn(tokens[1], low, high, "'" + name + "'")), tokens[0].line};
}

// Settings of the whole song may stand anywhere, also after a track line, since they are tested
// before the need for a track. Other lines belong to the latest 'track'.
SongSource parseSource(std::string_view source) {
    SongSource song;
    int lineNumber = 0;
    std::size_t start = 0;
    // With <=, the piece after the last line break is read as a line too, even when it is empty.
    // For that piece `end` is the size of the source, and start moves past it, which ends the
    // loop.
    while (start <= source.size()) {
        const std::size_t end = std::min(source.find('\n', start), source.size());
        ++lineNumber;
        const std::vector<Token> tokens = tokensOfLine(source.substr(start, end - start), lineNumber);
        start = end + 1;
        if (tokens.empty()) continue;
        const std::string keyword = lowered(tokens[0].text);
        if (keyword == "track") {
            if (song.tracks.size() == maxTracks) throw SongTextError(lineNumber, "a song has at most 9 tracks");
            // Tracks are numbered by their order; words after 'track' on its line are not read.
            TrackSource track;
            track.line = lineNumber;
            song.tracks.push_back(std::move(track));
        } else if (keyword == "version") {
            if (song.versionLine) throw SongTextError(lineNumber, "'version' is given twice");
            song.versionBits = parseVersion(tokens);
            song.versionLine = lineNumber;
        } else if (keyword == "length") {
            setOnce(song.length, tokens, 1, 32767);
        } else if (keyword == "entries") {
            setOnce(song.entries, tokens, 0, static_cast<long>(maxSourceEntries));
        } else if (keyword == "tail") {
            setOnce(song.tail, tokens, 0, 255);
        } else if (song.tracks.empty()) {
            throw SongTextError(lineNumber, "'" + tokens[0].text + "' comes before the first 'track' line");
        } else if (keyword == "voice") {
            parseVoice(song.tracks.back(), tokens);
        } else if (keyword == "enabled") {
            song.tracks.back().enabled = parseEnabled(tokens);
        } else {
            // Tokens of all event lines are joined, so a bracket group or a command and its number
            // may run over several lines.
            std::vector<Token>& trackTokens = song.tracks.back().tokens;
            trackTokens.insert(trackTokens.end(), tokens.begin(), tokens.end());
        }
    }
    if (song.tracks.empty()) throw SongTextError(lineNumber, "the song has no 'track'");
    for (TrackSource& track : song.tracks) track.entries = EventParser(track.tokens).parse();
    return song;
}

// The smallest length whose table keeps every row of the body before the point where a track goes
// back to row 1.
long lengthForRows(long rows, long tracks) {
    // For 64 rows of 3 tracks the last row begins at position 190, and 3 * 190 / 4 + 1 gives a
    // length of 143: 143 * 4 = 572 exceeds 3 * 190 = 570, while 142 * 4 = 568 does not. Without
    // rows the result is raised to 1.
    const long lastRowPosition = 1 + (rows - 1) * tracks;
    return std::max(1L, tracks * lastRowPosition / (tracks + 1) + 1);
}

}  // namespace

std::string compileSongText(std::string_view source) {
    const SongSource song = parseSource(source);
    const long n = static_cast<long>(song.tracks.size());
    // The longest track sets the number of rows; shorter ones are filled up with empty entries
    // when the body is written.
    std::size_t rows = 0;
    for (const TrackSource& track : song.tracks) rows = std::max(rows, track.entries.size());

    std::size_t bodyEntries = rows * static_cast<std::size_t>(n);
    if (song.entries) {
        bodyEntries = static_cast<std::size_t>(song.entries->value);
        for (std::size_t c = 0; c < song.tracks.size(); ++c) {
            const std::size_t count = song.tracks[c].entries.size();
            // Row r of track c lies at r * n + c, counted from 0, and the last row used must lie
            // inside the body. With 3 tracks and 7 entries the first track may have 3 rows
            // (position 6), the second only 2, as its third would lie at 7. Testing count first
            // keeps count - 1 from wrapping round.
            if (count > 0 && (count - 1) * static_cast<std::size_t>(n) + c >= bodyEntries)
                throw SongTextError(song.entries->line, "track " + std::to_string(c + 1) + " does not fit in " +
                                                            std::to_string(bodyEntries) + " entries");
        }
    }
    const long length = song.length ? song.length->value : lengthForRows(static_cast<long>(rows), n);
    // The table is larger than the body by this rule: one column more than there are tracks,
    // `length` times. Its size is checked before the length is narrowed to 16 bits for the header.
    const long tableEntries = (n + 1) * length;
    if (tableEntries > maxTableEntries)
        throw SongTextError(song.length ? song.length->line : song.tracks.front().line,
                            "the song needs a table of " + std::to_string(tableEntries) + " entries; at most " +
                                std::to_string(maxTableEntries) + " fit (fewer rows or fewer tracks)");

    SongHeader header;
    header.versionBits = song.versionBits;
    header.trackCount = static_cast<std::int16_t>(n);
    for (std::size_t c = 0; c < song.tracks.size(); ++c) {
        header.voices[c] = song.tracks[c].voice;
        header.enabled[c] = song.tracks[c].enabled;
    }
    header.songLength = static_cast<std::int16_t>(length);
    std::string bytes = songHeaderBytes(header);
    // Writes row by row, one entry for each track: columns "c d e" and "g" become c g, d -, e -.
    // When 'entries' is not a multiple of the track count, the last row breaks off early.
    for (std::size_t k = 0; k < bodyEntries; ++k) {
        const std::vector<std::int16_t>& column = song.tracks[k % static_cast<std::size_t>(n)].entries;
        const std::size_t row = k / static_cast<std::size_t>(n);
        appendInt16LittleEndian(bytes, row < column.size() ? column[row] : emptyEntry);
    }
    // One byte after the last entry, for files whose body has an odd number of bytes.
    if (song.tail) bytes += static_cast<char>(song.tail->value);
    return bytes;
}

namespace {

// Goes through uint16_t so that negative values print as their 16 bits: -1 is 0xFFFF, which
// registerValueIn takes back.
std::string hexValue(std::int16_t value) {
    const auto bits = static_cast<std::uint16_t>(value);
    char text[8];
    std::snprintf(text, sizeof text, bits > 0xFF ? "0x%04X" : "0x%02X", bits);
    return text;
}

// Tries the shortest decimal first and takes the one that reads back to the same bits: for 1.1,
// one digit gives "1", two give "1.1". Nine digits are enough for any finite float; infinity and
// NaN go out as their bits.
std::string versionText(std::uint32_t bits) {
    const float value = std::bit_cast<float>(bits);
    if (std::isfinite(value)) {
        for (int precision = 1; precision <= 9; ++precision) {
            char text[32];
            std::snprintf(text, sizeof text, "%.*g", precision, static_cast<double>(value));
            if (std::bit_cast<std::uint32_t>(std::strtof(text, nullptr)) == bits) return text;
        }
    }
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", bits);
    return text;
}

// One column as the words that give it back: a command takes the entry below it as its number,
// a rest as long as the step before it reads "r", and runs of one word are counted.
std::vector<std::string> wordsOfColumn(const std::vector<std::int16_t>& column) {
    std::vector<std::string> words;
    // Starts at 0 like the parser's stepLength_, or an "r" printed before the first 'step' would
    // be read back with another length.
    std::int16_t stepLength = 0;
    for (std::size_t i = 0; i < column.size(); ++i) {
        const std::int16_t entry = column[i];
        // A command in the last row has no entry below it to be its number, so it is handled as a
        // lone entry; its word would make the parser ask for a number.
        const bool hasParameter = i + 1 < column.size();
        const bool command = entry == setBlock || entry == setStepLength || entry == rest || entry == setWaveform;
        if (command && hasParameter) {
            const std::int16_t parameter = column[++i];
            if (entry == setWaveform) {
                words.push_back("wave " + std::to_string(parameter - waveformBias));
            } else if (entry == rest) {
                words.push_back(parameter == stepLength ? "r" : "rest " + std::to_string(parameter));
            } else {
                if (entry == setStepLength) stepLength = parameter;
                words.push_back((entry == setBlock ? "block " : "step ") + std::to_string(parameter));
            }
        } else if (entry == emptyEntry) {
            words.emplace_back("-");
        } else if (entry == endOfSong) {
            words.emplace_back("end");
        } else if (const auto note = noteOfCode(entry)) {
            words.emplace_back(note->name);
        } else {
            words.push_back("raw " + std::to_string(entry));
        }
    }
    return words;
}

// Runs of three or more of one note, "-" or "r" as "word*N".
std::vector<std::string> countedRuns(const std::vector<std::string>& words) {
    std::vector<std::string> counted;
    for (std::size_t i = 0; i < words.size();) {
        std::size_t run = 1;
        // Words with a blank carry a number of their own, and the parser takes no count on them or
        // on "end".
        const bool countable = words[i].find(' ') == std::string::npos && words[i] != "end";
        while (countable && i + run < words.size() && words[i + run] == words[i] && run < maxRepeat) ++run;
        counted.push_back(run >= 3 ? words[i] + "*" + std::to_string(run) : words[i]);
        // Two of a word are shorter without a count. The first is written alone, and the second is
        // looked at again in the next round.
        if (run < 3) run = 1;
        i += run;
    }
    return counted;
}

}  // namespace

std::string printSongText(std::string_view file) {
    if (file.size() < trackCountOffset || file.substr(0, magic.size()) != magic)
        throw SongTextError(0, "not a song file: it does not begin with the song magic");
    if (file.size() < headerBytes(0)) throw SongTextError(0, "not a song file: it ends inside the header");
    const int n = trackCountIn(file);
    if (n < 1 || n > maxTracks) throw SongTextError(0, "not a song file: " + std::to_string(n) + " tracks");
    if (file.size() < headerBytes(n)) throw SongTextError(0, "not a song file: it ends inside the header");
    const SongHeader header = readSongHeader(file);
    const int length = header.songLength;
    const long tableEntries = header.tableEntries();
    if (tableEntries < 1 || tableEntries > maxTableEntries)
        throw SongTextError(0, "not a song file: a table of " + std::to_string(tableEntries) + " entries");

    const std::string_view body = file.substr(headerBytes(n));
    // Rounds down; an odd byte left over is printed as 'tail' below.
    const std::size_t entries = body.size() / 2;

    std::string text = "; song source printed by qvx\nversion " + versionText(header.versionBits) + "\nlength " +
                       std::to_string(length) + "\n";
    // Needed only when the last row is incomplete, since compiling otherwise fills whole rows. For
    // 3 tracks, 7 entries print as "entries 7" with columns of 3, 2 and 2.
    if (entries % static_cast<std::size_t>(n) != 0) text += "entries " + std::to_string(entries) + "\n";
    if (body.size() % 2 != 0) text += "tail " + std::to_string(static_cast<unsigned char>(body.back())) + "\n";
    for (int c = 0; c < n; ++c) {
        text += "\ntrack " + std::to_string(c + 1) + "\nvoice carrier";
        const auto& voice = header.voices[static_cast<std::size_t>(c)];
        for (std::size_t i = 0; i < voiceFields; ++i) {
            if (i == 4) text += " modulator";
            text += " " + hexValue(voice[i]);
        }
        const std::int16_t enabled = header.enabled[static_cast<std::size_t>(c)];
        text += "\nenabled " + (enabled == 1 ? std::string("on") : enabled == 0 ? "off" : std::to_string(enabled));
        std::vector<std::int16_t> column;
        // Every n-th entry from c on belongs to this track; an entry takes two bytes, hence the
        // offset 2 * k.
        for (std::size_t k = static_cast<std::size_t>(c); k < entries; k += static_cast<std::size_t>(n))
            column.push_back(readInt16LittleEndian(body, 2 * k));
        std::size_t onLine = 0;
        for (const std::string& word : countedRuns(wordsOfColumn(column))) {
            text += (onLine == 0 ? "\n" : " ") + word;
            // 0 makes the next word begin a new line, after "end" or after a full line.
            onLine = word == "end" || onLine + 1 == tokensPerPrintedLine ? 0 : onLine + 1;
        }
        text += "\n";
    }
    return text;
}

}  // namespace froze::qvx
